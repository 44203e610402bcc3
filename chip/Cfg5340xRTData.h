#pragma once
// What the nRF5340 UICR dialog shows and stores in the option buffer: the regulator output, the
// crystal start-up counter, secure access-port and erase protection, the NFC pins and the
// network core's protection word.

#include "chip/ConfigWords.h"

namespace quenby {

// The dialog's controls, one field each.
struct TNrf5340UicrChoice {
    int RegOutItem = 7;
    int HfxCount = 255;
    bool SecureApProtect = false;  // "Enable Secure access port protection - AppCore"
    bool EraseProtect = false;     // "Enable Erase protection"
    bool NfcAsGpio = false;        // "Disabled GPIO Operation as NFC antenna pins."
    bool NetCoreProtect = false;   // "Enable Protection - Network Core"
    bool operator==(const TNrf5340UicrChoice &) const = default;
};

// Which controls the operator edited, one flag each.
struct TNrf5340UicrEdits {
    bool RegOut = false;
    bool HfxCount = false;
    bool SecureApProtect = false;
    bool EraseProtect = false;
    bool NfcAsGpio = false;
    bool NetCoreProtect = false;
};

// The choice the option buffer stands for.
TNrf5340UicrChoice ReadNrf5340UicrChoice(const TConfigBuf &buf);
// Stores every field the operator edited, as `chosen` gives it; the others keep their bytes, so
// OK without an edit stores nothing.
void StoreNrf5340UicrChoice(const TNrf5340UicrEdits &edited, const TNrf5340UicrChoice &chosen,
                            TConfigBuf &buf);

}  // namespace quenby
