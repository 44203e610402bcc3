// Writes the seed corpus of the receive-side target: each file is one state selector byte (see
// RxPath_fuzz.cpp) followed by the bytes a box would send in that state. Replies echo command
// headers made by the host's own header builder; the box's packets come from the simulator's
// makers, so the seeds do not share the receive path's framing code.
//
//     quenby_fuzz_seeds <folder>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "tests/boxsim/BoxWire.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace quenby;

// Selector bytes: indexes into the target's state table.
constexpr std::uint8_t kSelNoBox = 0, kSelIdle = 1, kSelDownload = 2, kSelBlankCheck = 3, kSelProgram = 5,
                       kSelVerify = 6, kSelReadFlash = 10, kSelReadChipId = 11, kSelReadAddress = 14;

Bytes Frame(const Bytes &packet) {
    Bytes out;
    boxsim::AppendSlipFrame(packet, out);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The first eight bytes of a command packet as the host builds it.
Bytes CommandHeader(std::uint8_t cmd, std::uint16_t dataLen) {
    PutCmdHeader(cmd, 0, dataLen, 0);
    return Bytes(gTxFrameBuf[0].begin(), gTxFrameBuf[0].begin() + kCmdHeaderLen);
}

Bytes StatusReply(std::uint8_t cmd, std::uint8_t status) {
    return Frame(boxsim::MakeStatusReply(CommandHeader(cmd, 2), status));
}

// A data reply of `n` bytes whose content escapes often (0xC0 and 0xDB among them).
Bytes DataReply(std::uint8_t cmd, std::size_t n) {
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0xC0 : i % 3 == 1 ? 0xDB : i);
    return Frame(boxsim::MakeDataReply(CommandHeader(cmd, static_cast<std::uint16_t>(n)), data));
}

bool Write(const std::string &folder, const std::string &name, std::uint8_t selector, const Bytes &stream) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char *>(stream.data()), static_cast<std::streamsize>(stream.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ResetDataModel();
    gChipFamily = '$';
    gChipSeries = 0x20;
    const Bytes ident = Frame(boxsim::MakeIdentReply("Quenby310VQ V1.2", "SN00012345"));
    const Bytes status = Frame(boxsim::MakeStatusPacket(0x20, 0, 1, 2));
    const Bytes final = Frame(boxsim::MakeStatusPacket(0xF0, 6, 0, 0));
    const Bytes info = Frame(boxsim::MakeDataInfoPacket(1, Bytes{'V', '1', '.', '2'}));
    const Bytes junk = {0xFF, 0xFF, 0x00, 0xDB, 0x41};
    bool ok = true;
    ok &= Write(folder, "ident", kSelNoBox, Cat({junk, ident}));
    ok &= Write(folder, "ident-doubled-flag", kSelNoBox, Cat({Bytes{0xC0}, ident, status}));
    ok &= Write(folder, "status-and-info", kSelIdle, Cat({status, info, final}));
    ok &= Write(folder, "download-ok", kSelDownload, StatusReply(0x10, 0));
    ok &= Write(folder, "blank-check-fail", kSelBlankCheck, Cat({status, StatusReply(0x20, 0x31)}));
    ok &= Write(folder, "program-ok", kSelProgram, Cat({StatusReply(0x30, 6), final}));
    ok &= Write(folder, "verify-bad-escape", kSelVerify, Cat({Bytes{0xC0, 0x01, 0xDB, 0x02, 0xC0}, StatusReply(0x40, 0)}));
    ok &= Write(folder, "read-flash-block", kSelReadFlash, DataReply(0x50, 4096));
    // Longer than any legal reply: the receive path drops it and must find the next frame.
    ok &= Write(folder, "oversized-then-status", kSelIdle, Cat({DataReply(0x50, 6000), status}));
    ok &= Write(folder, "read-chip-id", kSelReadChipId, DataReply(0x60, 16));
    ok &= Write(folder, "read-address", kSelReadAddress, DataReply(0x70, 256));
    if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
