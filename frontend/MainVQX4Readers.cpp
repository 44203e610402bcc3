// What the main window's option and serial-number controls hold, as the settings collector, the
// option encoder and the serial-number unit read it.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "chip/UicrWords.h"
#include "frontend/MainVQX4.h"

namespace quenby {

// Control settings

bool TProgrammerVQx::CollectControlSettings() {
    // The S/N step runs as a callback inside the collection. It may check `CheckBoxNVM` after the
    // panel snapshot has already been taken.
    return quenby::CollectControlSettings(ControlPanelState(), [this] { return ApplySNSettings(); });
}

void TProgrammerVQx::ComposeUICRWords() { quenby::ComposeUICRWords(); }

TSnControls TProgrammerVQx::SnControls() const {
    // A snapshot of the controls at call time; later changes to them do not reach it.
    TSnControls c;
    c.SnOn = form_.CheckBoxSN->isChecked();
    c.OnlineSn = form_.ChkBoxPCSN->isChecked();
    c.DecimalDisplay = form_.ChkBoxSNDP->isChecked();
    c.TextSn = form_.ChkBoxStrSN->isChecked();
    c.BigEndian = form_.SNOrderChk->isChecked();
    c.SnInOtp = form_.ChkBoxSNxOTP->isChecked();
    c.MxdVnr = form_.ChkBoxMxDSN->isChecked();
    c.SnText = form_.SNEdit->text();
    c.StepText = form_.GainEdit->text();
    c.AddrText = form_.AddrEdit->text();
    return c;
}

TOptionBoxStates TProgrammerVQx::OptionBoxStates() const {
    const TMainVQX4Form &f = form_;
    TOptionBoxStates b;
    b.ChkBoxLockBug = f.ChkBoxLockBug->isChecked();
    b.ChkBoxLockPag = f.ChkBoxLockPag->isChecked();
    b.ChkBoxDisHWP = f.ChkBoxDisHWP->isChecked();
    b.ChkBoxEnWtUICR = f.ChkBoxEnWtUICR->isChecked();
    b.CheckBoxNVM = f.CheckBoxNVM->isChecked();
    b.CheckBoxHWD = f.CheckBoxHWD->isChecked();
    // Index 32 is the "FF:All UnProtected" item; 0 to 31 select the protected range.
    b.ComBoxNUPP = f.ComBoxNUPP->currentIndex();
    return b;
}

TControlPanelState TProgrammerVQx::ControlPanelState() const {
    const TMainVQX4Form &f = form_;
    TControlPanelState p;
    p.SpinEditPwr = f.SpinEditPwr->value();
    p.ComBoxSpdCLK = f.ComBoxSpdCLK->currentIndex();
    p.SpinEditIn = f.SpinEditIn->value();
    p.SpinEditOut = f.SpinEditOut->value();
    p.CheckBoxAut = f.CheckBoxAut->isChecked();
    // 0 = 3.3V, 1 = 1.8V, 2 = 5.0V, or -1 if no button is checked.
    p.RadioGpVolt = f.RadioGpVoltGroup->checkedId();
    p.ChkBoxDelay = f.ChkBoxDelay->isChecked();
    // Read even though the box is hidden on the form.
    p.ChkBoxSNxOTP = f.ChkBoxSNxOTP->isChecked();
    p.SNOrderChk = f.SNOrderChk->isChecked();
    p.ChkBoxBLDrv = f.ChkBoxBLDrv->isChecked();
    p.ChkBoxNotBlk = f.ChkBoxNotBlk->isChecked();
    p.ChkBoxErsRST = f.ChkBoxErsRST->isChecked();
    p.ChkBoxShutPow = f.ChkBoxShutPow->isChecked();
    p.ChkBoxStrChip = f.ChkBoxStrChip->isChecked();
    p.ChkBoxDisHWP = f.ChkBoxDisHWP->isChecked();
    p.CheckBoxCtrl = f.CheckBoxCtrl->isChecked();
    p.SpinEditNum = f.SpinEditNum->value();
    p.CheckBoxNVM = f.CheckBoxNVM->isChecked();
    // The only null-checked control here; it reads as false when the box is absent.
    p.ChkBoxEnSNC = f.ChkBoxEnSNC && f.ChkBoxEnSNC->isChecked();
    return p;
}

}  // namespace quenby
