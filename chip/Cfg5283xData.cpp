/*
 * Maps the global nRF52 UICR option bytes to the dialog's control values and back, setting fixed
 * upper bits when encoding, and picks the visible controls and form size from the chip's sub-type.
 */
#include "chip/Cfg5283xData.h"

#include "link/DefinVQX4.h"

namespace quenby {
namespace {

constexpr std::uint8_t kPinMask = 0x1F;
constexpr std::uint8_t kPortBit = 0x20;
constexpr std::uint8_t kDisconnectBit = 0x80;
// These are the port, bit 6 and disconnect bits; encoding starts with all three set and clears the
// ones the choice turns off.
constexpr std::uint8_t kResetPinFixedBits = 0xE0;
constexpr std::uint8_t kItmBit = 0x01;
constexpr std::uint8_t kFpbBit = 0x02;
constexpr std::uint8_t kExtSupplyBit = 0x10;
constexpr std::uint8_t kRegOutMask = 0x07;
constexpr std::uint8_t kRegOutFixedBits = 0xF8;

TNrf52ResetPin ReadResetPin(std::uint8_t value) {
    // 0xFF reads as pin 31, not connected, port set; 0x15 reads as pin 21, connected, no port.
    return {value & kPinMask, (value & kDisconnectBit) == 0, (value & kPortBit) != 0};
}

std::uint8_t EncodeOptFlags(const TNrf52UicrChoice &c) {
    std::uint8_t flags = 0;
    if (c.DisableItm) flags |= kItmBit;
    if (c.DisableFpb) flags |= kFpbBit;
    // Item 0 sets bit 4 and item 1 leaves it clear, the same mapping ReadNrf52UicrChoice reads
    // back.
    if (c.ExtSupplyItem == 0) flags |= kExtSupplyBit;
    return flags;
}

}  // namespace

TNrf52UicrChoice ReadNrf52UicrChoice() {
    TNrf52UicrChoice c;
    c.Reset[0] = ReadResetPin(gUicrPselReset0);
    c.Reset[1] = ReadResetPin(gUicrPselReset1);
    c.NfcItem = gUicrNfcPins & 1;
    c.DisableItm = (gUicrOptFlags & kItmBit) != 0;
    c.DisableFpb = (gUicrOptFlags & kFpbBit) != 0;
    c.ExtSupplyItem = (gUicrOptFlags & kExtSupplyBit) != 0 ? 0 : 1;
    c.RegOutItem = gUicrRegOut0 & kRegOutMask;
    return c;
}

std::uint8_t EncodeNrf52ResetPin(const TNrf52ResetPin &pin) {
    // For pin 5, connected, port set: 0x05 | 0xE0 = 0xE5, and clearing bit 7 gives 0x65.
    std::uint8_t value = static_cast<std::uint8_t>(pin.PinItem) | kResetPinFixedBits;
    if (pin.Connected) value &= static_cast<std::uint8_t>(~kDisconnectBit);
    if (!pin.UsePort) value &= static_cast<std::uint8_t>(~kPortBit);
    return value;
}

void StoreNrf52UicrChoice(const TNrf52UicrEdits &edited, const TNrf52UicrChoice &chosen) {
    if (edited.Reset[0]) gUicrPselReset0 = EncodeNrf52ResetPin(chosen.Reset[0]);
    if (edited.Reset[1]) gUicrPselReset1 = EncodeNrf52ResetPin(chosen.Reset[1]);
    // Only bit 0 differs: item 1 gives 0xFF and item 0 gives 0xFE.
    if (edited.Nfc) gUicrNfcPins = chosen.NfcItem == 1 ? 0xFF : 0xFE;
    if (edited.OptFlags) gUicrOptFlags = EncodeOptFlags(chosen);
    if (edited.RegOut) gUicrRegOut0 = static_cast<std::uint8_t>(chosen.RegOutItem) | kRegOutFixedBits;
}

TNrf52UicrLayout Nrf52UicrLayoutFor(std::uint8_t subType, bool hasNfc) {
    TNrf52UicrLayout layout;
    layout.ShowPorts = subType >= 32;
    layout.ShowRegOut = subType >= 32;
    layout.ShowDebugCtrl = subType >= 40;
    layout.ShowExtSupply = subType >= 48;
    layout.ShowNfc = hasNfc;
    layout.FormHeight = subType < 32 ? 270 : 403;
    layout.ButtonTop = subType < 32 ? 180 : 328;
    return layout;
}

}  // namespace quenby
