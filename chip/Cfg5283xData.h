#pragma once
// What the nRF52 UICR dialog shows and stores: the reset-pin, NFC, debug, supply and regulator
// option bytes of the option settings, and which controls a sub-type offers.

#include <array>
#include <cstdint>

namespace quenby {

// One PSELRESET register as its three controls show it.
struct TNrf52ResetPin {
    int PinItem = 31;
    bool Connected = false;  // "RST Connection."
    bool UsePort = false;    // "Use Port 1"
    bool operator==(const TNrf52ResetPin &) const = default;
};

// The dialog's controls, one field each.
struct TNrf52UicrChoice {
    std::array<TNrf52ResetPin, 2> Reset{};
    int NfcItem = 1;
    bool DisableItm = false;
    bool DisableFpb = false;
    int ExtSupplyItem = 1;
    int RegOutItem = 7;
    bool operator==(const TNrf52UicrChoice &) const = default;
};

// Which option bytes the operator edited, each through any of its controls.
struct TNrf52UicrEdits {
    std::array<bool, 2> Reset{};  // pin list, connection box or port box
    bool Nfc = false;
    bool OptFlags = false;  // ITM, FPB or EXTSUPPLY
    bool RegOut = false;
};

// Which controls show and where the buttons sit, by sub-type.
struct TNrf52UicrLayout {
    bool ShowPorts = false;
    bool ShowDebugCtrl = false;
    bool ShowExtSupply = false;
    bool ShowRegOut = false;
    bool ShowNfc = false;
    int FormHeight = 0;
    int ButtonTop = 0;
    bool operator==(const TNrf52UicrLayout &) const = default;
};

// The choice the option bytes (gUicrPselReset0/1, gUicrNfcPins, gUicrOptFlags, gUicrRegOut0) stand for.
TNrf52UicrChoice ReadNrf52UicrChoice();
// Stores every option byte the operator edited, as `chosen` gives it; the others keep their
// values, so OK without an edit stores nothing.
void StoreNrf52UicrChoice(const TNrf52UicrEdits &edited, const TNrf52UicrChoice &chosen);
// The PSELRESET byte of one pin: pin number, bit 5 the port, bit 6 set, bit 7 clear when connected.
std::uint8_t EncodeNrf52ResetPin(const TNrf52ResetPin &pin);
TNrf52UicrLayout Nrf52UicrLayoutFor(std::uint8_t subType, bool hasNfc);

}  // namespace quenby
