// The main window's project commands, and the option controls set from an opened project.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>

#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "link/DefinVQX4.h"

namespace quenby {

// Project commands

void TProgrammerVQx::ConnectProjectCommands() {
    const TMainVQX4Form &f = form_;
    connect(f.SavetoTorvelProject1, &QAction::triggered, this, &TProgrammerVQx::SavetoTorvelProject1Click);
    // SpdBtnOpenPrj's default action is this menu item.
    connect(f.LoadfromTorvelProject1, &QAction::triggered, this,
            &TProgrammerVQx::LoadfromTorvelProject1Click);
}

// The returned bundle is built fresh for each project command. Every lambda captures `this`, so
// the hooks must not outlive the window.
TProjectHooks TProgrammerVQx::ProjectHooks() {
    TProjectHooks h;
    h.ApplyOptionsToConfig = [this] { ApplyOptionsToConfig(); };
    h.ShowUICRGrid = [this] { ShowUICRGrid(); };
    h.CollectControlSettings = [this] { return CollectControlSettings(); };
    // This reads the box at call time, not when the hooks were built.
    h.OnlineSnChecked = [this] { return form_.ChkBoxPCSN->isChecked(); };
    h.SetChipName = [this](const QString &name) { form_.MCUNameEdit->setText(name); };
    h.ShowLoadedFile = [this](const QString &text) { SetStatusPanel(kLoadedFilePanel, text); };
    h.RefreshDataViews = [this] { RefreshDataViews(); };
    h.ShowNVMGrid = [this] { ShowNVMGrid(); };
    h.ShowNVRGrid = [this] { ShowNVRGrid(); };
    h.NvmTabVisible = [this] { return NvmTabVisible(); };
    h.HideUicrTab = [this] { SetUicrTabVisible(false); };
    h.ApplyProjectToControls = [this] { return ApplyProjectToControls(); };
    return h;
}

void TProgrammerVQx::SavetoTorvelProject1Click() { SaveProjectCommand(ProjectHooks()); }

void TProgrammerVQx::LoadfromTorvelProject1Click() { LoadProjectCommand(ProjectHooks()); }

bool TProgrammerVQx::OpenProjectFile(const QString &fileName) {
    return quenby::OpenProjectFile(fileName, ProjectHooks());
}

TUnattendedPrompts::TNotify TProgrammerVQx::NoticeBoxes() {
    return [this](TPromptKind kind, const QString &text) {
        const auto icon = kind == TPromptKind::Information ? QMessageBox::Information : QMessageBox::Warning;
        // A modeless box that deletes itself when closed, so raising a notice never waits for the
        // operator to press OK.
        auto *box = new QMessageBox(icon, MessageBoxCaption(QString()), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
}

bool TProgrammerVQx::OpenCmdLineProject(const QString &fileName) {
    // This local lasts exactly as long as the open call, so it covers every prompt raised during
    // it.
    const TUnattendedPrompts prompts(NoticeBoxes());
    return OpenProjectFile(fileName);
}

void TProgrammerVQx::RunUnattended(const std::function<void()> &step) {
    // As in `OpenCmdLineProject`, the notice boxes are in force only while `step` runs.
    const TUnattendedPrompts prompts(NoticeBoxes());
    step();
}

namespace {

void SetChecked(QAbstractButton *box, const std::optional<bool> &checked) {
    // An empty optional leaves the box as it is; only a stored value is applied.
    if (checked) box->setChecked(*checked);
}

}  // namespace

// In the order an operator would click them: each box's handler runs as its state changes.
TOptionBoxStates TProgrammerVQx::ApplyProjectToControls() {
    TMainVQX4Form &f = form_;
    // The controls derived from the model depend on the UICR box's current state, which is read
    // before any box below changes it.
    const TProjectControls c = ProjectControlsFromModel(f.ChkBoxEnWtUICR->isChecked());
    // Saved first because setting `CheckBoxSN` below fires `CheckBoxSNClick`, which overwrites
    // `gSnMode` with 0x0F or 0.
    const std::uint8_t snMode = gSnMode;
    f.ChkBoxPCSN->setChecked(c.ChkBoxPCSN);
    SetChecked(f.CheckBoxNVM, c.CheckBoxNVM);
    SetChecked(f.ChkBoxErsRST, c.ChkBoxErsRST);
    SetChecked(f.ChkBoxLockBug, c.ChkBoxLockBug);
    SetChecked(f.ChkBoxLockPag, c.ChkBoxLockPag);
    SetChecked(f.ChkBoxEnWtUICR, c.ChkBoxEnWtUICR);
    SetChecked(f.ChkBoxDisHWP, c.ChkBoxDisHWP);
    if (c.ComBoxNUPP) f.ComBoxNUPP->setCurrentIndex(*c.ComBoxNUPP);
    SetChecked(f.CheckBoxHWD, c.CheckBoxHWD);
    f.SpinEditPwr->setValue(c.SpinEditPwr);
    if (c.ComBoxSpdCLK) f.ComBoxSpdCLK->setCurrentIndex(*c.ComBoxSpdCLK);
    f.SpinEditIn->setValue(c.SpinEditIn);
    f.SpinEditOut->setValue(c.SpinEditOut);
    f.CheckBoxAut->setChecked(c.CheckBoxAut);
    // `button` returns null for an id with no button (for example -1 or 3), which leaves the
    // current voltage checked.
    if (QAbstractButton *volt = f.RadioGpVoltGroup->button(c.RadioGpVolt)) volt->setChecked(true);
    f.ChkBoxDelay->setChecked(c.ChkBoxDelay);
    f.ChkBoxSNxOTP->setChecked(c.ChkBoxSNxOTP);
    f.SNOrderChk->setChecked(c.SNOrderChk);
    f.ChkBoxBLDrv->setChecked(c.ChkBoxBLDrv);
    f.ChkBoxNotBlk->setChecked(c.ChkBoxNotBlk);
    f.ChkBoxShutPow->setChecked(c.ChkBoxShutPow);
    f.ChkBoxStrChip->setChecked(c.ChkBoxStrChip);
    // A change here fires `CheckBoxCtrlClick`, which enables or disables `SpinEditNum` to match.
    f.CheckBoxCtrl->setChecked(c.CheckBoxCtrl);
    f.SpinEditNum->setValue(c.SpinEditNum);
    f.GainEdit->setText(c.GainEdit);
    // Set after `ChkBoxPCSN`. If this box ends up unchecked, its handler unchecks `ChkBoxPCSN`
    // whatever the project stored.
    f.CheckBoxSN->setChecked(c.CheckBoxSN);
    // Checking this forces `ChkBoxSNDP` on and disables it before the next line applies
    // `ChkBoxSNDP`'s stored value.
    f.ChkBoxStrSN->setChecked(c.ChkBoxStrSN);
    f.ChkBoxSNDP->setChecked(c.ChkBoxSNDP);
    // Set after `ChkBoxSNDP`, so any reformatting that box's handler did is replaced by the
    // project's own S/N text.
    f.SNEdit->setText(c.SNEdit);
    f.AddrEdit->setText(c.AddrEdit);
    // The S/N box's handler sets a mode of its own; the project's stays in force until the next
    // command reads the controls (a command-line download reads none).
    gSnMode = snMode;
    // The lock-box states are derived from the project's values, not read back from the controls.
    return c.DerivedLockBoxes();
}

}  // namespace quenby
