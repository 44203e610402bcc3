/*
 * Translates between the raw UICR bytes of the option buffer and the dialog's TRf500xChoice.
 * Reading decodes every field at its fixed offset. Storing writes back only the fields flagged in
 * TRf500xEdits and leaves every other byte untouched.
 */
#include "chip/CfgRF500XData.h"

namespace quenby {
namespace {

constexpr std::size_t kHfxOffset = 0;
constexpr std::size_t kTInstanceOffset = 7;
constexpr std::size_t kResetPinOffset[2] = {8, 12};
constexpr std::size_t kConnectOffset[2] = {11, 15};

// A reset pin byte holds the pin number in its low five bits and the port in bit 5. A connection
// byte means disconnected when bit 7 is set.
constexpr std::uint8_t kPinMask = 0x1F;
constexpr std::uint8_t kPortBit = 0x20;
constexpr std::uint8_t kDisconnectBit = 0x80;
constexpr std::uint8_t kResetPinBase = 0xC0;
constexpr std::uint8_t kConnected = 0x7F;
constexpr std::uint8_t kDisconnected = 0xFF;

// Port 0's box stands for a clear port bit, port 1's for a set one.
bool PortBoxInverted(int index) { return index == 0; }

// Example: index 1, pin item 5 and port box checked give 0xC0 + 5 + 0x20 = 0xE5; the same choice
// on index 0 gives 0xC5. PinItem must stay within 0..31 so it never reaches the port bit.
std::uint8_t EncodeResetPin(int index, const TRf500xResetPin &pin) {
    std::uint8_t value = kResetPinBase + static_cast<std::uint8_t>(pin.PinItem);
    if (pin.UsePort != PortBoxInverted(index)) value += kPortBit;
    return value;
}

}  // namespace

TRf500xChoice ReadRf500xChoice(const TConfigBuf &buf) {
    TRf500xChoice c;
    c.HfxCount = buf[kHfxOffset];
    // The trace instance lives in the high nibble; storing sets the low nibble to 15, so 3 is
    // written as 0x3F.
    c.TInstance = buf[kTInstanceOffset] >> 4;
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t pin = buf[kResetPinOffset[i]];
        const bool portBit = (pin & kPortBit) != 0;
        c.Reset[i] = {pin & kPinMask, portBit != PortBoxInverted(i),
                      (buf[kConnectOffset[i]] & kDisconnectBit) == 0};
    }
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k)
            c.ApProtect[j][k] = ConfigWord(buf, Rf500xApProtectOffset(j, k)) == kWordOpen;
    }
    return c;
}

void StoreRf500xChoice(const TRf500xEdits &edited, const TRf500xChoice &chosen, TConfigBuf &buf) {
    if (edited.HfxCount) SetConfigWord(buf, kHfxOffset, static_cast<std::uint8_t>(chosen.HfxCount));
    if (edited.TInstance) buf[kTInstanceOffset] = static_cast<std::uint8_t>(chosen.TInstance * 16 + 15);
    for (int i = 0; i < 2; ++i) {
        const TRf500xResetPin &pin = chosen.Reset[i];
        if (edited.ResetPin[i]) buf[kResetPinOffset[i]] = EncodeResetPin(i, pin);
        if (edited.Connected[i]) buf[kConnectOffset[i]] = pin.Connected ? kConnected : kDisconnected;
    }
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) {
            // Unedited boxes are skipped, so their words keep whatever the buffer held.
            if (!edited.ApProtect[j][k]) continue;
            SetConfigWord(buf, Rf500xApProtectOffset(j, k), chosen.ApProtect[j][k] ? kWordOpen : kWordErased);
        }
    }
}

}  // namespace quenby
