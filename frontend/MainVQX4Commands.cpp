// The main window's command handlers: programming commands and the key that starts Auto, the
// data-area files, the off-line monitor and log window, the service commands and the firmware
// upgrade. Each forwards to the unit that does the work.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "chip/SetRdAddr.h"
#include "frontend/BarScnPrgRT.h"
#include "frontend/DataAreaFiles.h"
#include "frontend/FirmwareCommand.h"
#include "frontend/FrontEdition.h"
#include "frontend/LogWindow.h"
#include "frontend/MainVQX4.h"
#include "frontend/OffLineMonitor.h"
#include "frontend/ServiceCommands.h"
#include "link/ChannelCommands.h"

namespace quenby {

// Data-area files
void TProgrammerVQx::ConnectDataAreaFiles() {
    connect(form_.SaveFile1, &QAction::triggered, this, &TProgrammerVQx::FileSaveBtnClick);
    for (QAction *a : {form_.LoadUICRData1, form_.LoadUCIRUserDatafromFile1})
        connect(a, &QAction::triggered, this, &TProgrammerVQx::LoadUICRData1Click);
    for (QAction *a : {form_.SaveUICRData1, form_.SaveUICRUserDatatoFile1})
        connect(a, &QAction::triggered, this, &TProgrammerVQx::SaveUICRData1Click);
    for (QAction *a : {form_.LoadNVMData1, form_.LoadNVMData2})
        connect(a, &QAction::triggered, this, &TProgrammerVQx::LoadNVMData1Click);
    for (QAction *a : {form_.SaveNVMData1, form_.SaveNVMDatatoFile1})
        connect(a, &QAction::triggered, this, &TProgrammerVQx::SaveNVMData1Click);
}

void TProgrammerVQx::FileSaveBtnClick() { TDataAreaFiles(*views_, clock_()).FileSaveBtnClick(); }
void TProgrammerVQx::LoadUICRData1Click() { TDataAreaFiles(*views_, clock_()).LoadUICRData1Click(); }
void TProgrammerVQx::SaveUICRData1Click() { TDataAreaFiles(*views_, clock_()).SaveUICRData1Click(); }
void TProgrammerVQx::LoadNVMData1Click() { TDataAreaFiles(*views_, clock_()).LoadNVMData1Click(); }
void TProgrammerVQx::SaveNVMData1Click() { TDataAreaFiles(*views_, clock_()).SaveNVMData1Click(); }
void TProgrammerVQx::LoadUICRDataFile(const QString &fileName) {
    TDataAreaFiles(*views_, clock_()).LoadUICRDataFile(fileName);
}
void TProgrammerVQx::LoadNVRDataFile(const QString &fileName) {
    TDataAreaFiles(*views_, clock_()).LoadNVRDataFile(fileName);
}

// Off-line monitor and log window
namespace {

// The window's port combo and gauges as the off-line monitor sees them.
class TMonitorWindow final : public IOffLineMonitorWindow {
public:
    TMonitorWindow(IPortCombo &combo, const std::array<QProgressBar *, kMainFormChannels> &gauges)
        : combo_(combo), gauges_(gauges) {}
    IPortCombo &PortCombo() override { return combo_; }
    void DisableGauge(int channel) override { gauges_[channel]->setEnabled(false); }

private:
    IPortCombo &combo_;
    std::array<QProgressBar *, kMainFormChannels> gauges_;
};

}  // namespace

void TProgrammerVQx::ConnectOffLineMonitorAndLogWindow() {
    using TSlot = void (TProgrammerVQx::*)();
    const std::array<std::pair<QAction *, TSlot>, 4> items{{
        {form_.StartOffLineMonitor1, &TProgrammerVQx::StartOffLineMonitor1Click},
        {form_.ClearInformation1, &TProgrammerVQx::ClearInformation1Click},
        {form_.CopyInformation1, &TProgrammerVQx::CopyInformation1Click},
        {form_.SaveinformationtoFile1, &TProgrammerVQx::SaveinformationtoFile1Click},
    }};
    for (const auto &[action, slot] : items) connect(action, &QAction::triggered, this, slot);
}

void TProgrammerVQx::StartOffLineMonitor1Click() {
    FrontEdition().RunAfterDeviceSearch([this] {
        TMonitorWindow window(*combo_, form_.Gauges());
        StartOffLineMonitor(window);
    });
}

void TProgrammerVQx::ClearInformation1Click() { ClearLogWindow(); }

void TProgrammerVQx::CopyInformation1Click() {
    form_.InfoMemo->selectAll();
    CopyLogWindow();
}

void TProgrammerVQx::SaveinformationtoFile1Click() { SaveLogWindow(); }
// End of off-line monitor and log window

// Programming commands

void TProgrammerVQx::ConnectProgCommands() {
    using TSlot = void (TProgrammerVQx::*)();
    const std::array<std::pair<QAction *, TSlot>, 13> commands{{
        {form_.Download1, &TProgrammerVQx::SpdBtnDownLoadClick},
        {form_.AutoProgram1, &TProgrammerVQx::AutoSpdBtnClick},
        {form_.ChipBlankCheck1, &TProgrammerVQx::SpdBtnBlankClick},
        {form_.EraseChip1, &TProgrammerVQx::SpdBtnEraseClick},
        {form_.Programming1, &TProgrammerVQx::SpdBtnProgClick},
        {form_.VeriufyDownload1, &TProgrammerVQx::SpdBtnVerifyClick},
        {form_.WriteChipUICR1, &TProgrammerVQx::WriteChipUICR1Click},
        {form_.WriteChipProt1, &TProgrammerVQx::WriteChipProt1Click},
        {form_.WriteChipNVMData1, &TProgrammerVQx::WriteChipNVMData1Click},
        {form_.ReadFlash1, &TProgrammerVQx::SpeedButtonRDClick},
        {form_.ReadChipIDInfo1, &TProgrammerVQx::ReadChipIDInfo1Click},
        {form_.ReadChipInfoMemory1, &TProgrammerVQx::ReadChipInfoMemory1Click},
        {form_.ReadChipNVMData1, &TProgrammerVQx::ReadChipNVMData1Click},
    }};
    for (const auto &[action, slot] : commands) connect(action, &QAction::triggered, this, slot);
    // Keys are previewed for the whole window, as they reach whichever control has the focus.
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

void TProgrammerVQx::RunCommand(TProgCommand command) {
    TProgCommandHooks hooks;
    hooks.FocusPanel1 = [this] {
        // A spin box takes its typed text only when it loses the focus, which an inactive window
        // never reports.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(focusWidget())) spin->interpretText();
        form_.Panel1->setFocus();
    };
    hooks.ApplyOptionsToConfig = [this] { ApplyOptionsToConfig(); };
    hooks.ShowUICRGrid = [this] { ShowUICRGrid(); };
    hooks.CollectControlSettings = [this] { return CollectControlSettings(); };
    hooks.PlaceOnlineSN = [this] { return PlaceOnlineSN(); };
    RunProgCommand(command, hooks);
}

void TProgrammerVQx::SpdBtnDownLoadClick() { RunCommand(TProgCommand::Download); }
void TProgrammerVQx::StartChannelDownload(int channel) { quenby::StartChannelDownload(channel); }
void TProgrammerVQx::AutoSpdBtnClick() { RunCommand(TProgCommand::AutoProgram); }
void TProgrammerVQx::SpdBtnBlankClick() { RunCommand(TProgCommand::BlankCheck); }
void TProgrammerVQx::SpdBtnEraseClick() { RunCommand(TProgCommand::Erase); }
void TProgrammerVQx::SpdBtnProgClick() { RunCommand(TProgCommand::Program); }
void TProgrammerVQx::SpdBtnVerifyClick() { RunCommand(TProgCommand::Verify); }
void TProgrammerVQx::WriteChipUICR1Click() { RunCommand(TProgCommand::WriteUicr); }
void TProgrammerVQx::WriteChipProt1Click() { RunCommand(TProgCommand::WriteProtection); }
void TProgrammerVQx::WriteChipNVMData1Click() { RunCommand(TProgCommand::WriteNvm); }
void TProgrammerVQx::SpeedButtonRDClick() { RunCommand(TProgCommand::ReadChipMemory); }
void TProgrammerVQx::ReadChipIDInfo1Click() { RunCommand(TProgCommand::ReadChipId); }
void TProgrammerVQx::ReadChipInfoMemory1Click() { RunCommand(TProgCommand::ReadChipInfo); }
void TProgrammerVQx::ReadChipNVMData1Click() { RunCommand(TProgCommand::ReadNvm); }

// Firmware upgrade

void TProgrammerVQx::ConnectFirmwareUpgrade() {
    connect(form_.DoFirmWareUpgrade1, &QAction::triggered, this, &TProgrammerVQx::DoFirmWareUpgrade1Click);
}

void TProgrammerVQx::DoFirmWareUpgrade1Click() { quenby::DoFirmWareUpgrade1Click(); }

void TProgrammerVQx::FormKeyPress(int key) {
    if (KeyStartsAuto(key, form_.AutoSpdBtn->isEnabled())) AutoSpdBtnClick();
}

bool TProgrammerVQx::PreviewKey(QWidget &target, int key) {
    const bool startsAuto = KeyStartsAuto(key, form_.AutoSpdBtn->isEnabled());
    FormKeyPress(key);
    // Auto took the focus to Panel1: a button would take the key as a press whose release goes
    // elsewhere, so it would stay drawn down (or click its own command afterwards).
    return startsAuto && qobject_cast<QAbstractButton *>(&target) != nullptr;
}

bool TProgrammerVQx::eventFilter(QObject *watched, QEvent *event) {
    // A key travels from the focused control up through its parents, and the application's filter
    // sees every stop; only its first stop, the window's focused control, counts, so that a key
    // runs Auto once. Keys of other windows and dialogs have other targets.
    if (event->type() == QEvent::KeyPress) {
        QWidget *target = focusWidget() ? focusWidget() : this;
        if (watched == target && PreviewKey(*target, static_cast<QKeyEvent *>(event)->key())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Service commands
namespace {

TServiceHooks ServiceHooksOf(TProgrammerVQx &window) {
    TServiceHooks hooks;
    hooks.CollectControlSettings = [&window] { return window.CollectControlSettings(); };
    hooks.RunReadAddressDialog = [&window] {
        TSetAddressForm::Execute(&window, [](QDialog &dialog) { FrontEdition().OnFormShow(dialog); });
    };
    hooks.RunBarcodeDialog = [&window] { TBarSnPrgFrmX::Execute(&window); };
    return hooks;
}

}  // namespace

void TProgrammerVQx::ConnectServiceCommands() {
    // The 8.0 program has no bar-code mode item.
    if (form_.N6 != nullptr) connect(form_.N6, &QAction::triggered, this, &TProgrammerVQx::N6Click);
    connect(form_.ReadSpecialAddress1, &QAction::triggered, this, &TProgrammerVQx::ReadSpecialAddress1Click);
    connect(form_.ButtonTst, &QPushButton::clicked, this, &TProgrammerVQx::ButtonTstClick);
    connect(form_.ChkBoxLockBug, &QCheckBox::toggled, this, &TProgrammerVQx::ChkBoxLockBugClick);
}

void TProgrammerVQx::N6Click() { EnterBarcodeMode(ServiceHooksOf(*this)); }
void TProgrammerVQx::ReadSpecialAddress1Click() { ReadSpecialAddress(ServiceHooksOf(*this)); }
void TProgrammerVQx::ButtonTstClick() { RunCheckValueTest(); }
void TProgrammerVQx::ChkBoxLockBugClick() { WarnIfChipLocked(form_.ChkBoxLockBug->isChecked()); }

}  // namespace quenby
