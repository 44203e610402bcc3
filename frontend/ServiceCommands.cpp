/*
 * Runs the main window's service commands on channel 0 through hooks the window supplies. Bar-code
 * mode and the address read wait for FrontEdition's device search, and their lambdas copy the
 * hooks so they outlive the caller. The check-value line is a table CRC-32 over erased flash, and
 * the lock warning reads the chip globals.
 */
#include "frontend/ServiceCommands.h"

#include <array>

#include "frontend/FrontEdition.h"
#include "link/CRC16_32.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/HdlReadBack.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/SPCOMMA.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr int kChannel1 = 0;
constexpr std::uint8_t kMxdSeries = 0x90;
constexpr std::uint8_t kMxdLockSubType = 32;
constexpr std::uint8_t kErasedByte = 0xFF;

constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    // Entry i is Crc32ByteStep of byte i, built at compile time so each check-value byte costs one
    // table lookup.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = Crc32ByteStep(static_cast<std::uint8_t>(i));
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrc32Table = MakeCrc32Table();

}  // namespace

void EnterBarcodeMode(const TServiceHooks &hooks) {
    FrontEdition().RunAfterDeviceSearch([hooks] {
        LogLine(QString::fromUtf8(kBarcodeMonitorLine));
        if (TComm *comm = gChannelComm[kChannel1]; comm != nullptr && comm->IsOpen())
            SendRestartCmd(cmdBoxRestart, kChannel1);
        LogLine(QString::fromUtf8(kBarcodeModeLine));
        if (hooks.RunBarcodeDialog) hooks.RunBarcodeDialog();
    });
}

void ReadSpecialAddress(const TServiceHooks &hooks) {
    FrontEdition().RunAfterDeviceSearch([hooks] {
        if (gChannelBusy[kChannel1] != 0) return;
        // An unset hook lets the command go on; only a hook that returns false stops it.
        if (hooks.CollectControlSettings && !hooks.CollectControlSettings()) return;
        if (hooks.RunReadAddressDialog) hooks.RunReadAddressDialog();
        StartReadAddress(kChannel1);
    });
}

QString CheckValueTestLine(std::uint16_t flashKB) {
    std::uint32_t reg = 0xFFFFFFFF;
    // Widened before multiplying: 65535 KB gives 67,107,840 bytes, which still fits in 32 bits.
    const std::uint32_t count = std::uint32_t{flashKB} * 1024;
    // With flashKB 0 the loop never runs, so the register stays 0xFFFFFFFF and its final-XOR value
    // is 0.
    for (std::uint32_t i = 0; i < count; ++i) reg = kCrc32Table[(reg ^ kErasedByte) & 0xFF] ^ (reg >> 8);
    return FormatText("CRC32=0x%0.8x/0x%0.8x.", reg, reg ^ 0xFFFFFFFFu);
}

void RunCheckValueTest() {
    if (gLogMemo) gLogMemo->AddLine(CheckValueTestLine(gFlashSizeKB));
}

bool LockWarningApplies(bool checked) {
    return checked && gChipFamily == kFamilyTi && gChipSeries == kMxdSeries &&
           gChipSubType >= kMxdLockSubType;
}

void WarnIfChipLocked(bool checked) {
    if (LockWarningApplies(checked))
        Prompts().Ask(TPromptKind::Warning, QString(), QString::fromLatin1(kLockWarningText));
}

}  // namespace quenby
