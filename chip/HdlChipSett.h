#pragma once
// Chip-dependent settings: the per-family defaults set when a chip is chosen, the encoding of the
// main window's protection and option boxes into the option buffer, the lock row and the option
// variables before every command, and the read-back and range fixes after a load. The routines
// work on the data model and take the option boxes as a plain struct; what the main window must
// set or redraw afterwards comes back as a TOptionUpdate.

#include <cstdint>
#include <optional>

namespace quenby {

// The state of the option-panel boxes the encoder reads, named after their controls.
struct TOptionBoxStates {
    bool ChkBoxLockBug = false;   // first protection box ("Protect all code.", "Lock Boot Loader" ...)
    bool ChkBoxLockPag = false;   // second protection box ("Protect code region 0", "Lock All Page." ...)
    bool ChkBoxDisHWP = false;    // "Disable H/W Protection"
    bool ChkBoxEnWtUICR = false;  // "Write UICR Data"
    bool CheckBoxNVM = false;     // "Write NVM Data" / "Erase/Write NVR Data"
    bool CheckBoxHWD = false;     // "Enable HW Debug"
    int ComBoxNUPP = 32;          // item index; 32 is "FF:All UnProtected", -1 no item selected
};

// An inclusive image range for ShowFlashChecksums.
struct TFlashRange {
    std::uint32_t Start = 0;
    std::uint32_t End = 0;
};

// What the main window does after a routine ran: first it sets the box states given, then it
// runs the redraws that are asked for, in the order of the fields.
struct TOptionUpdate {
    std::optional<bool> ChkBoxLockBug;          // check state to give the box
    std::optional<bool> ChkBoxDisHWP;           // check state to give the box
    std::optional<bool> ChkBoxEnWtUICR;         // check state to give the box
    std::optional<std::uint32_t> HexViewerRow;  // image row whose 16 bytes changed: repaint them
    std::optional<TFlashRange> FlashChecksums;  // ShowFlashChecksums(Start, End)
    bool ShowUICRGrid = false;
    bool ShowCCFGGrid = false;
};

// nRF5340: where each core's APPROTECT word stands in the option buffer.
enum class TNrf53Core : std::uint32_t { App = 0x000, Net = 0x1000 };
// True when the core's APPROTECT word is 00 00 00 00, the core protected.
bool Nrf53CoreProtected(TNrf53Core core);
// Writes the protecting APPROTECT word for the core.
void ProtectNrf53Core(TNrf53Core core);

// The follow-up of a chip choice: keeps the catalogue flash size, then ResetChipConfig.
void ChipChoiceFollowUp();
// Per-family defaults of the chosen chip: option buffer, flags, family parameter, preset checks.
void ResetChipConfig();
// Encodes the boxes into the option buffer, the lock row and the option variables.
TOptionUpdate ApplyOptionsToConfig(const TOptionBoxStates &boxes);
// The nRF52 protection word the boxes stand for: 0xFFFF open, 0xFF00 protected, 0xFF5A protected
// with the hardware protection off.
std::uint16_t Nrf52LockWord(const TOptionBoxStates &boxes);
// Reads the options of a loaded Nordic UICR back into the option variables and the boxes.
TOptionUpdate ReadOptionsFromConfig();
// CC26xx/CC23xx boot-loader byte of the CCFG: 0x00 locked, 0xC5 open.
TOptionUpdate SetBootLoaderEnable(bool Lock);

// After a load, CC26xx/CC13xx: the CCFG page behind the programmable flash into the option buffer.
void CopyConfigFromImage();
// After a load, PAR2801: flash and data range from the loaded file's range; false (and the range
// left as it was) when the file held no data inside the first megabyte.
bool SetRangeFromLoadedFile();
// After a load, MXD: picks the NVR bytes 0x800..0x807 out of the image.
void ReadImageHeaderFields();
// After a load, nRF5001: flash size and end fitted to the 4 KB blocks that hold data.
void FitFlashSizeToImage();
// After a load, one-time-programmable Nordic parts: as FitFlashSizeToImage within the first MB.
void FitFlashSizeToImageLow();

// CC253x/CC254x lock row: keeps the 16 image bytes of the row as loaded (object file, flash read),
// so each apply starts from them and unticked boxes leave the row as it came.
void KeepLockRow();
// The same for a project: the stored row with the bytes that the project's boxes account for
// (page-lock bytes when `derived.ChkBoxLockPag`, byte 15 when `derived.ChkBoxLockBug`) set to 0xFF.
void KeepProjectLockRow(const TOptionBoxStates &derived);
// Drops the kept row; the next apply keeps the row it finds.
void ForgetLockRow();

}  // namespace quenby
