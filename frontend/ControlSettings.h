#pragma once
// The main window's option controls read into the settings variables that every command's
// settings block carries. The window fills TControlPanelState from its widgets; this unit owns
// the meaning of each control and writes the control-setting line to the log memo.

#include <QString>
#include <cstdint>
#include <functional>

namespace quenby {

// The option controls the settings are read from, named after their controls.
struct TControlPanelState {
    int SpinEditPwr = 50;    // power-on stable time, ms
    int ComBoxSpdCLK = 0;    // item index, -1 when no item is selected
    int SpinEditIn = 510;    // chip in-time, ms
    int SpinEditOut = 510;   // chip off-time, ms
    bool CheckBoxAut = false;
    int RadioGpVolt = 0;     // 0 "3.3V", 1 "1.8V", 2 "5.0V", -1 none
    bool ChkBoxDelay = false;
    bool ChkBoxSNxOTP = false;
    bool SNOrderChk = false;
    bool ChkBoxBLDrv = false;
    bool ChkBoxNotBlk = false;
    bool ChkBoxErsRST = false;
    bool ChkBoxShutPow = true;
    bool ChkBoxStrChip = false;
    bool ChkBoxDisHWP = false;  // "Disable H/W Protection"
    bool CheckBoxCtrl = false;
    int SpinEditNum = 0;
    bool CheckBoxNVM = false;
    bool ChkBoxEnSNC = false;
};

// Reads `panel` into the settings variables, runs `applySNSettings` (the serial-number settings,
// which may set the OTP bit of the control flags) at its place in the order, and adds the
// control-setting line and an empty line to the log memo. An empty callback skips that step.
// When the callback fails (an S/N text that is no number) the rest is left out and the result is
// false: the command must not start.
bool CollectControlSettings(const TControlPanelState &panel, const std::function<bool()> &applySNSettings);

// The clock code of a ComBoxSpdCLK item; 127 for no item.
std::uint8_t SclkCode(int item);

// "> Control Setting(Hex): ..." from the current settings variables.
QString ControlSettingLine();

}  // namespace quenby
