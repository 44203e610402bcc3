#include "chip/UicrWords.h"

#include <cstdint>

#include "chip/ChipCatalogue.h"
#include "link/DefinVQX4.h"

namespace quenby {
namespace {

constexpr std::uint32_t kCustomerFirst = 0x200;
constexpr std::uint32_t kCustomerSize = 0x200;
constexpr std::uint32_t kPselReset0 = 0x200;
constexpr std::uint32_t kPselReset1 = 0x204;
constexpr std::uint32_t kApProtect = 0x208;
constexpr std::uint32_t kNfcPins = 0x20C;
constexpr std::uint32_t kDebugCtrl = 0x210;
constexpr std::uint32_t kExtSupply = 0x300;
constexpr std::uint32_t kRegOut0 = 0x304;

// The pin number goes into the low byte; the connect bit is bit 31 of the word, and it is clear
// (byte 3 = 0x7F) when bit 7 of the option says the pin is connected.
void PutPselReset(std::uint32_t offset, std::uint8_t option) {
    gConfigBuf[offset] = option | 0x80;
    if ((option & 0x80) == 0) gConfigBuf[offset + 3] = 0x7F;
}

std::uint8_t ZeroWhenSet(std::uint8_t flags, std::uint8_t bit) { return (flags & bit) ? 0x00 : 0xFF; }

}  // namespace

void ComposeUICRWords() {
    for (std::uint32_t i = 0; i < kCustomerSize; ++i) gConfigBuf[kCustomerFirst + i] = 0xFF;
    if (gChipSeries != csNrf52) return;
    PutPselReset(kPselReset0, gUicrPselReset0);
    PutPselReset(kPselReset1, gUicrPselReset1);
    gConfigBuf[kApProtect] = static_cast<std::uint8_t>(gLockWord);
    gConfigBuf[kNfcPins] = static_cast<std::uint8_t>(0xFE + (gUicrNfcPins & 0x01));
    gConfigBuf[kDebugCtrl] = ZeroWhenSet(gUicrOptFlags, 0x01);
    gConfigBuf[kDebugCtrl + 1] = ZeroWhenSet(gUicrOptFlags, 0x02);
    gConfigBuf[kExtSupply] = (gUicrOptFlags & 0x10) ? 0xFE : 0xFF;
    gConfigBuf[kRegOut0] = gUicrRegOut0;
}

}  // namespace quenby
