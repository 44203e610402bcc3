#include "chip/ParsHexMxDx.h"

#include <algorithm>
#include <array>

#include "link/BufferAccess.h"
#include "link/CRC16_32.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "chip/IntelHexParser.h"
#include "chip/ObjFileBufferOps.h"
#include "chip/ObjFileTexts.h"

namespace quenby {
namespace {

constexpr std::uint32_t kImageWrap = 0x100000;      // offsets are taken modulo the first megabyte
constexpr std::uint32_t kMxdLenReset = 0x20002000;  // a record starting here restarts the count
constexpr std::string_view kMxdEndLines[] = {":00000001FF", ":00FFFF0101"};
constexpr std::array<std::uint8_t, 8> kMxdHeaderTail = {0xF0, 0x03, 0x00, 0x00, 0x4D, 0xD8, 0x9D, 0x6F};

enum class TMxdAction : std::uint8_t { Store, Ignore, BelowWindow };

// One row of MxdAddressMap: data from First on (up to the next row) goes to image offset
// Base + (address - First), modulo the first megabyte.
struct TMxdWindow {
    bool LayoutB;
    std::uint32_t First;
    std::uint32_t Base;
    TMxdAction Action;
    bool Checked;    // the record checksum is checked
    bool CountsLen;  // every byte counts in gMxdLen
};

// Per layout, highest window first; the first row whose First <= address wins.
constexpr TMxdWindow kMxdAddressMap[] = {
    {true, 0x20002800, 0x00000, TMxdAction::Store, false, false},
    {true, 0x20002000, 0x38000, TMxdAction::Store, false, false},
    {true, 0x00018800, 0x04800, TMxdAction::Store, false, false},
    {true, 0x00000000, 0x00000, TMxdAction::Ignore, false, false},
    {false, 0x20001FF0, 0x37FF0, TMxdAction::Store, true, true},
    {false, 0x00014000, 0x00000, TMxdAction::Store, true, false},
    {false, 0x00000000, 0x00000, TMxdAction::BelowWindow, false, false},
};

const TMxdWindow &FindMxdWindow(bool layoutB, std::uint32_t address) {
    for (const TMxdWindow &w : kMxdAddressMap)
        if (w.LayoutB == layoutB && address >= w.First) return w;
    return kMxdAddressMap[std::size(kMxdAddressMap) - 1];  // not reached: each layout ends at 0
}

// Stores the bytes from image offset `offset` on, wrapping at the end of the first megabyte.
void StoreWrapped(std::uint32_t offset, std::span<const std::uint8_t> data) {
    offset %= kImageWrap;
    const std::size_t head = std::min<std::size_t>(data.size(), kImageWrap - offset);
    CopyToBuffer(gImageBuf, offset, data.first(head));
    CopyToBuffer(gImageBuf, 0, data.subspan(head));
    gFileAcc32 += SumBufferBytes(data, 0, kWholeBuffer);
}

TParseResult ParseMxdData(const THexRecord &rec, std::uint32_t address) {
    if (!gMxdFirstRecordSeen) {
        gMxdFirstRecordSeen = 1;
        gMxdHexVersionB = address == kMxdLayoutBStart;
    }
    const TMxdWindow &w = FindMxdWindow(gMxdHexVersionB != 0, address);
    if (w.Action == TMxdAction::Ignore) return prOk;
    if (w.Action == TMxdAction::BelowWindow) return prBelowWindow;
    StoreWrapped(w.Base + (address - w.First), rec.Bytes());
    if (w.CountsLen) {
        if (address == kMxdLenReset) gMxdLen = 0;
        gMxdLen = static_cast<std::uint16_t>(gMxdLen + rec.Count);
    }
    return (!w.Checked || rec.ChecksumOk) ? prOk : prChecksumError;
}

}  // namespace

TParseResult ParseMxdHexRecord(std::string_view line, std::uint32_t &linearBase, std::uint32_t &segmentBase) {
    THexRecord rec;
    const TParseResult decoded = DecodeHexRecord(line, rec);
    if (decoded != prOk || rec.Count == 0) return decoded;
    if (rec.Type == kHexData) return ParseMxdData(rec, linearBase + segmentBase + rec.Offset);
    if (IsHexExtAddressType(rec.Type)) return ApplyHexExtAddress(rec, linearBase, segmentBase);
    return prOk;  // types 1, 3 and 5
}

TFileResult LoadMxdHexFile(const QString &fileName) {
    gMxdFirstRecordSeen = 0;
    gMxdLen = 0;
    std::uint32_t linearBase = 0;
    std::uint32_t segmentBase = 0;
    const TRecordFileFormat format{
        [](std::string_view line) { return line == kMxdEndLines[0] || line == kMxdEndLines[1]; },
        [&](std::string_view line) { return ParseMxdHexRecord(line, linearBase, segmentBase); },
        nullptr,
    };
    return LoadRecordFile(fileName, format);
}

bool BuildMxdImageHeader() {
    if (gMxdLen < kMxdHeaderBlock) {
        ShowMessage(QString::fromLatin1(kTxtMxdTooShort));
        return false;
    }
    const std::span<std::uint8_t> image(gImageBuf);
    std::array<std::uint8_t, 4> loadedTail{};
    std::copy_n(image.begin() + 0x37FF4, 4, loadedTail.begin());
    CopyToBuffer(image, kMxdHeaderOffset + 4, loadedTail);
    CopyToBuffer(image, kMxdHeaderOffset + 8, kMxdHeaderTail);

    std::array<std::uint8_t, 16> headerCopy{};  // header bytes 0-7, then eight zeros
    std::copy_n(image.begin() + kMxdHeaderOffset, 8, headerCopy.begin());
    CopyToBuffer(gConfigBuf, 0x100, headerCopy);

    gMxdLen = static_cast<std::uint16_t>(gMxdLen - kMxdHeaderBlock);
    std::array<std::uint8_t, 8> lengthAndCrc{};
    PutLe32(lengthAndCrc.data(), gMxdLen);
    PutLe32(lengthAndCrc.data() + 4, CalcCrc32NoXor(image.subspan(kMxdCrcDataOffset), gMxdLen));
    CopyToBuffer(gConfigBuf, 0, lengthAndCrc);
    return true;
}

}  // namespace quenby
