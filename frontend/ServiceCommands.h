#pragma once
// Service commands of the main window that are no chip operation: entering bar-code mode,
// reading an arbitrary address range, the hidden check-value test and the lock warning. Free of
// widgets: the window hands in its dialogs and control states.

#include <QString>
#include <cstdint>
#include <functional>

namespace quenby {

// What the service commands ask of the main window.
struct TServiceHooks {
    // Reads the option controls into the settings; false stops the command.
    std::function<bool()> CollectControlSettings;
    // Shows the read-address dialog modally (its result does not matter).
    std::function<void()> RunReadAddressDialog;
    // Shows the bar-code dialog modally.
    std::function<void()> RunBarcodeDialog;
};

// Log lines of bar-code mode.
inline constexpr char kBarcodeMonitorLine[] = "启动脱机烧写监控模式！";
inline constexpr char kBarcodeModeLine[] = "进如条码扫描控制烧写模式！";
// The lock warning.
inline constexpr char kLockWarningText[] = "Lock the chip could not be erased and programmed!";

// Both run once a search still running has ended (the window edition decides).
// Bar-code mode: logs, restarts the box on channel 1 into its own mode when its port is open,
// logs, then runs the bar-code dialog.
void EnterBarcodeMode(const TServiceHooks &hooks);
// Read Special Address on channel 1: nothing while it is busy; else collect the settings, run
// the dialog and read whatever range it left stored, whichever way it was closed.
void ReadSpecialAddress(const TServiceHooks &hooks);
// "CRC32=0x%0.8x/0x%0.8x." of flashKB KB of 0xFF bytes: the register without and with the final
// XOR.
QString CheckValueTestLine(std::uint16_t flashKB);
// The check-value test's line into the log memo, for the chosen chip's flash size.
void RunCheckValueTest();
// True when the lock box, now `checked`, locks an MXD part for good ('#' series 0x90, sub-type
// 32 and up).
bool LockWarningApplies(bool checked);
// Shows the lock warning when it applies.
void WarnIfChipLocked(bool checked);

}  // namespace quenby
