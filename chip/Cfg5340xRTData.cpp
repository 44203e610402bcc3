/*
 * Reads and writes the nRF5340 UICR fields at fixed offsets in the option buffer. The regulator,
 * counter and NFC pins are single bytes, and the protection settings are 32-bit words.
 */
#include "chip/Cfg5340xRTData.h"

namespace quenby {
namespace {

constexpr std::size_t kRegOutOffset = 0x10;
constexpr std::size_t kHfxOffset = 0x14;
constexpr std::size_t kSecureApProtectOffset = 0x1C;
constexpr std::size_t kEraseProtectOffset = 0x20;
constexpr std::size_t kNfcPinsOffset = 0x28;
constexpr std::size_t kNetApProtectOffset = 0x1004;

constexpr std::uint8_t kRegOutMask = 0x07;
constexpr std::uint8_t kRegOutFixedBits = 0xF8;

}  // namespace

TNrf5340UicrChoice ReadNrf5340UicrChoice(const TConfigBuf &buf) {
    TNrf5340UicrChoice c;
    c.RegOutItem = buf[kRegOutOffset] & kRegOutMask;
    c.HfxCount = buf[kHfxOffset];
    // Any word other than kWordOpen counts as protected, but erase protection needs exactly
    // kWordCleared.
    c.SecureApProtect = ConfigWord(buf, kSecureApProtectOffset) != kWordOpen;
    c.EraseProtect = ConfigWord(buf, kEraseProtectOffset) == kWordCleared;
    // NfcAsGpio is true when bit 0 is clear, matching the 0xFE it is stored as.
    c.NfcAsGpio = (buf[kNfcPinsOffset] & 1) == 0;
    c.NetCoreProtect = buf[kNetApProtectOffset] == 0;
    return c;
}

void StoreNrf5340UicrChoice(const TNrf5340UicrEdits &edited, const TNrf5340UicrChoice &chosen,
                            TConfigBuf &buf) {
    if (edited.RegOut) buf[kRegOutOffset] = static_cast<std::uint8_t>(chosen.RegOutItem) | kRegOutFixedBits;
    if (edited.HfxCount) buf[kHfxOffset] = static_cast<std::uint8_t>(chosen.HfxCount);
    if (edited.SecureApProtect) {
        SetConfigWord(buf, kSecureApProtectOffset, chosen.SecureApProtect ? kWordCleared : kWordOpen);
    }
    // Turning a protection off writes kWordErased here and for the network core, but kWordOpen for
    // the secure access port.
    if (edited.EraseProtect) {
        SetConfigWord(buf, kEraseProtectOffset, chosen.EraseProtect ? kWordCleared : kWordErased);
    }
    if (edited.NfcAsGpio) buf[kNfcPinsOffset] = chosen.NfcAsGpio ? 0xFE : 0xFF;
    if (edited.NetCoreProtect) {
        SetConfigWord(buf, kNetApProtectOffset, chosen.NetCoreProtect ? kWordCleared : kWordErased);
    }
}

}  // namespace quenby
