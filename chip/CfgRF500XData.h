#pragma once
// What the nRF5001 UICR dialog shows and stores in the option buffer: the crystal start-up
// count, the trace instance, the two reset pins and the eight access-port protection words.

#include <array>

#include "chip/ConfigWords.h"

namespace quenby {

// One PSELRESET register as its three controls show it.
struct TRf500xResetPin {
    int PinItem = 0;
    bool UsePort = false;
    bool Connected = false;  // "RST Connection."
    bool operator==(const TRf500xResetPin &) const = default;
};

// The dialog's controls; ApProtect[j][k] is the box "APPROTECTj.k Enabled".
struct TRf500xChoice {
    int HfxCount = 4;
    int TInstance = 15;
    std::array<TRf500xResetPin, 2> Reset{};
    std::array<std::array<bool, 4>, 2> ApProtect{};
    bool operator==(const TRf500xChoice &) const = default;
};

// Which fields the operator edited: the pin byte through its list or port box, the connection
// byte through its box.
struct TRf500xEdits {
    bool HfxCount = false;
    bool TInstance = false;
    std::array<bool, 2> ResetPin{};
    std::array<bool, 2> Connected{};
    std::array<std::array<bool, 4>, 2> ApProtect{};
};

// Offset of the word behind the box "APPROTECTj.k Enabled".
constexpr std::size_t Rf500xApProtectOffset(int j, int k) { return 0x34 + 4 * j + 16 * k; }

// The choice the option buffer stands for (the crystal count as stored, 0..255).
TRf500xChoice ReadRf500xChoice(const TConfigBuf &buf);
// Stores every field the operator edited, as `chosen` gives it; the others keep their bytes, so
// OK without an edit stores nothing.
void StoreRf500xChoice(const TRf500xEdits &edited, const TRf500xChoice &chosen, TConfigBuf &buf);

}  // namespace quenby
