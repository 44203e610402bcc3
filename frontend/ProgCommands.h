#pragma once
// The operator's programming commands, free of widgets: each checks its guards, brings the
// shared settings up to date through the window's hooks, in the command's own order, and then
// starts its first step on every channel it addresses.

#include <cstdint>
#include <functional>

namespace quenby {

enum class TProgCommand : std::uint8_t {
    Download,
    AutoProgram,
    BlankCheck,
    Erase,
    Program,
    Verify,
    WriteUicr,
    WriteProtection,
    WriteNvm,
    ReadChipId,
    ReadChipInfo,
    ReadChipMemory,
    ReadNvm,
};

// Guard messages and memo lines of the commands.
inline constexpr char kNoObjectFileText[] = "Please load object file!";
inline constexpr char kNoChipTypeText[] = "Please select the chip type!";
inline constexpr char kConnectDeviceLine[] = "> Please connect the device first!";
inline constexpr char kReadChipMemoryLine[] = "> Channel 1 : Read chip all memory......";
inline constexpr char kReadNvmLine[] = "> Channel 1 : Read Chip NVM Data......";

// What a command asks of the main window before it starts the channels. Unset hooks are skipped
// (an unset Collect or PlaceOnlineSN counts as done).
struct TProgCommandHooks {
    // Takes the focus off any edit so that what was typed there takes effect (Auto only).
    std::function<void()> FocusPanel1;
    // Encodes the option boxes into the option buffers and option bytes.
    std::function<void()> ApplyOptionsToConfig;
    // Redraws the UICR view; run only while gUicrViewDirty is set.
    std::function<void()> ShowUICRGrid;
    // Reads the option controls into the settings; false stops the command.
    std::function<bool()> CollectControlSettings;
    // Places the on-line serial number; false (refused) stops the command.
    std::function<bool()> PlaceOnlineSN;
};

// RunProgCommandNow, once a search still running has ended (the window edition decides).
void RunProgCommand(TProgCommand command, const TProgCommandHooks &hooks);
// Runs `command`: a missing object file or chip shows its message and changes nothing; then the
// preparation; then the first step on every present idle channel of the window edition's command
// slots (channel 1 alone for Read Chip Memory and Read NVM, and only while it is idle). Without a
// channel to start kConnectDeviceLine goes to the log memo (for Download only where the edition
// says so).
void RunProgCommandNow(TProgCommand command, const TProgCommandHooks &hooks);

// True for the keys that run Auto Program from anywhere in the main window (space, Return,
// Enter) while the Auto button is enabled.
bool KeyStartsAuto(int qtKey, bool autoEnabled);

}  // namespace quenby
