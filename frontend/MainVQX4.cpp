#include "frontend/MainVQX4.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "chip/CC26xCFG.h"
#include "chip/Cfg5283x.h"
#include "chip/Cfg5340xRT.h"
#include "chip/CfgRF500X.h"
#include "chip/ChipSeltVQ.h"
#include "chip/HdlChipSett.h"
#include "chip/OptionDialog.h"
#include "chip/SetRdAddr.h"
#include "chip/UicrWords.h"
#include "frontend/About.h"
#include "frontend/BarScnPrgRT.h"
#include "frontend/ChannelLayout.h"
#include "frontend/ConfigSN.h"
#include "frontend/DataAreaFiles.h"
#include "frontend/FirmwareCommand.h"
#include "frontend/FrontEdition.h"
#include "frontend/HexTableModel.h"
#include "frontend/LogWindow.h"
#include "frontend/OffLineMonitor.h"
#include "frontend/RunLog.h"
#include "frontend/SerialEvents.h"
#include "frontend/ServiceCommands.h"
#include "frontend/Timers.h"
#include "link/ChannelCommands.h"
#include "link/DefinVQX4.h"
#include "link/PortList.h"
#include "link/SPCOMMA.h"

namespace quenby {
namespace {

using TReceiveSlot = void (TProgrammerVQx::*)(TComm *, const std::uint8_t *, std::uint16_t);
using THangupSlot = void (TProgrammerVQx::*)(TComm *);

constexpr std::array<TReceiveSlot, kChannelCountMax> kReceiveSlots{
    &TProgrammerVQx::SPxComm1ReceiveData, &TProgrammerVQx::SPxComm2ReceiveData,
    &TProgrammerVQx::SPxComm3ReceiveData, &TProgrammerVQx::SPxComm4ReceiveData,
    &TProgrammerVQx::SPxComm5ReceiveData, &TProgrammerVQx::SPxComm6ReceiveData,
    &TProgrammerVQx::SPxComm7ReceiveData, &TProgrammerVQx::SPxComm8ReceiveData,
    &TProgrammerVQx::SPxComm9ReceiveData, &TProgrammerVQx::SPxCommAReceiveData,
    &TProgrammerVQx::SPxCommBReceiveData, &TProgrammerVQx::SPxCommCReceiveData};
constexpr std::array<THangupSlot, kChannelCountMax> kHangupSlots{
    &TProgrammerVQx::SPxComm1RequestHangup, &TProgrammerVQx::SPxComm2RequestHangup,
    &TProgrammerVQx::SPxComm3RequestHangup, &TProgrammerVQx::SPxComm4RequestHangup,
    &TProgrammerVQx::SPxComm5RequestHangup, &TProgrammerVQx::SPxComm6RequestHangup,
    &TProgrammerVQx::SPxComm7RequestHangup, &TProgrammerVQx::SPxComm8RequestHangup,
    &TProgrammerVQx::SPxComm9RequestHangup, &TProgrammerVQx::SPxCommARequestHangup,
    &TProgrammerVQx::SPxCommBRequestHangup, &TProgrammerVQx::SPxCommCRequestHangup};

}  // namespace

TProgrammerVQx::TProgrammerVQx(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ProgrammerVQx"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    BuildMainVQX4Form(*this, form_);
    FrontEdition().PatchMainForm(form_);
    const auto bars = form_.Gauges();
    for (int ch = 0; ch < kChannelCountMax; ++ch) gauges_[ch] = std::make_unique<TProgressGauge>(bars[ch]);
    memoLog_ = std::make_unique<TMemoLog>(form_.InfoMemo);
    combo_ = std::make_unique<TComboBoxCOM>(form_.ComboBoxCOM);
    views_ = std::make_unique<TDataViews>(*this);
    const std::array<QTableView *, 3> grids{form_.HexViewer, form_.UICR_View, form_.NVMView};
    for (std::size_t i = 0; i < grids.size(); ++i) {
        gridModels_[i] = new HexTableModel(this);
        grids[i]->setModel(gridModels_[i]);
    }
    arguments_ = QCoreApplication::arguments().mid(1);
    appDir_ = ProgramFolderOf(QCoreApplication::arguments().value(0));
    ConnectControls();
    ConnectDataAreaFiles();
    ConnectOffLineMonitorAndLogWindow();
    ConnectSerialEvents();
    ConnectSerialNumberControls();
    ConnectChipLoadingControls();
    ConnectProgCommands();
    ConnectServiceCommands();
    ConnectProjectCommands();
    ConnectFirmwareUpgrade();
    SetEngineWindow(this);
    gBeepHook = &beep_;
    form_.Timer1->start();
}

TProgrammerVQx::~TProgrammerVQx() {
    // The data model outlives the window; nothing in it may point into the window afterwards.
    if (&EngineWindow() == this) SetEngineWindow(nullptr);
    if (gBeepHook == &beep_) gBeepHook = nullptr;
    if (gLogMemo == memoLog_.get()) gLogMemo = nullptr;
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        if (gChannelGauge[ch] == gauges_[ch].get()) gChannelGauge[ch] = nullptr;
        if (gChannelComm[ch] == ChannelComm(ch)) gChannelComm[ch] = nullptr;
    }
}

void TProgrammerVQx::ConnectControls() {
    connect(form_.Exit1, &QAction::triggered, this, &TProgrammerVQx::SpdBtnExitClick);
    connect(form_.BitBtnFresh, &QPushButton::clicked, this, &TProgrammerVQx::BitBtnFreshClick);
    connect(form_.BitBtnFindCOM, &QPushButton::clicked, this, &TProgrammerVQx::BitBtnFindCOMClick);
    connect(form_.Timer1, &QTimer::timeout, this, &TProgrammerVQx::Timer1Timer);
    if (form_.Timer2) connect(form_.Timer2, &QTimer::timeout, this, &TProgrammerVQx::Timer2Timer);
}

void TProgrammerVQx::ConnectSerialEvents() {
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        TComm *comm = ChannelComm(ch);
        const TReceiveSlot receive = kReceiveSlots[ch];
        const THangupSlot hangup = kHangupSlots[ch];
        comm->OnReceiveData = [this, receive](TComm *s, const std::uint8_t *b, std::uint16_t n) {
            (this->*receive)(s, b, n);
        };
        comm->OnRequestHangup = [this, hangup](TComm *s) { (this->*hangup)(s); };
    }
}

void TProgrammerVQx::FormShow() {
    // The event loop may deliver this more than once (a window shown again); start-up runs once.
    if (startedUp_) return;
    startedUp_ = true;
    RunStartUp(*this, {appDir_, arguments_, clock_()});
}

void TProgrammerVQx::BindChannelComponents() { quenby::BindChannelComponents(*this); }

void TProgrammerVQx::SpdBtnExitClick() {
    CloseChannelPorts();
    close();
}

void TProgrammerVQx::FormClose() {
    if (closed_) return;
    closed_ = true;
    // No time-out line or search may follow the saved log.
    form_.Timer1->stop();
    if (form_.Timer2) form_.Timer2->stop();
    FrontEdition().CancelDeviceSearch();
    CloseChannelPorts();
    if (startedUp_) SaveRunLog(gAppDir, clock_());
}

void TProgrammerVQx::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
}

void TProgrammerVQx::CloseChannelPorts() {
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        if (ChannelComm(ch)->IsOpen()) ChannelComm(ch)->ClosePort();
    }
}

void TProgrammerVQx::BitBtnFreshClick() { FreshDevice(*this); }

void TProgrammerVQx::BitBtnFindCOMClick() { FrontEdition().FindDevice(*this); }

void TProgrammerVQx::Timer1Timer() { Timer1Tick(); }

void TProgrammerVQx::Timer2Timer() {
    TStartupTickHooks hooks;
    hooks.FindDevice = [this] { BitBtnFindCOMClick(); };
    hooks.StopTimer = [this] {
        if (form_.Timer2) form_.Timer2->stop();
    };
    hooks.OpenProject = [this](const QString &path) { return OpenCmdLineProject(path); };
    hooks.StartChannelDownload = [this](int channel) { StartChannelDownload(channel); };
    Timer2Tick(hooks);
}

void TProgrammerVQx::ArrangeChannelGauges() {
    const TChannelLayout layout = quenby::ArrangeChannelGauges(gChannelCount);
    const auto bars = form_.Gauges();
    for (int i = 0; i < kGaugeCount; ++i) {
        bars[i]->setVisible(layout.Gauges[i].Visible);
        // Positions apply where the controls are placed by hand; a layout places them itself.
        const bool placed = bars[i]->parentWidget() && !bars[i]->parentWidget()->layout();
        if (placed && layout.Gauges[i].Top) bars[i]->move(bars[i]->x(), *layout.Gauges[i].Top);
    }
    QPlainTextEdit *memo = form_.InfoMemo;
    if (memo->parentWidget() && !memo->parentWidget()->layout()) memo->resize(memo->width(), layout.InfoMemoHeight);
}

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
    TMonitorWindow window(*combo_, form_.Gauges());
    StartOffLineMonitor(window);
}

void TProgrammerVQx::ClearInformation1Click() { ClearLogWindow(); }

void TProgrammerVQx::CopyInformation1Click() {
    form_.InfoMemo->selectAll();
    CopyLogWindow();
}

void TProgrammerVQx::SaveinformationtoFile1Click() { SaveLogWindow(); }
// End of off-line monitor and log window

void TProgrammerVQx::ChannelHangup(int channel) { ChannelRequestHangup(channel, *combo_); }

void TProgrammerVQx::ShowOnlineCounter(const QString &text) { form_.StatusPanels[3]->setText(text); }

void TProgrammerVQx::ShowInfoPanel(const QString &caption) { form_.InfoPanel->setText(caption); }

void TProgrammerVQx::EnableGauge(int channel) {
    if (channel >= 0 && channel < kChannelCountMax) form_.Gauges()[channel]->setEnabled(true);
}

void TProgrammerVQx::ShowFirstViewPage() { form_.ViewPageCtrl->setCurrentIndex(0); }

bool TProgrammerVQx::WriteUicrBoxChecked() const { return form_.ChkBoxEnWtUICR->isChecked(); }

void TProgrammerVQx::RefreshView(TEngineView view) {
    switch (view) {
        case TEngineView::DataViews:
            // Only a finished flash read asks for this: the lock row read from the chip is the
            // one later option applies start from.
            KeepLockRow();
            return RefreshDataViews();
        case TEngineView::NvmGrid:
            return ShowNVMGrid();
        case TEngineView::UicrGrid:
            return ShowUICRGrid();
        case TEngineView::CcfgGrid:
            return ShowCCFGGrid();
        case TEngineView::NvrGrid:
            return ShowNVRGrid();
    }
}

// Serial numbers
namespace {

class TWindowSnViews final : public ISnViews {
public:
    explicit TWindowSnViews(TProgrammerVQx &window) : window_(window) {}
    void RefreshDataViews() override { window_.RefreshDataViews(); }
    void ShowFlashChecksums(std::uint32_t start, std::uint32_t end) override {
        window_.ShowFlashChecksums(start, end);
    }
    void ShowUICRGrid() override { window_.ShowUICRGrid(); }
    void ShowNVRGrid() override { window_.ShowNVRGrid(); }
    void RefreshFlashGridRows(std::uint32_t address) override { window_.RefreshFlashGridRows(address); }

private:
    TProgrammerVQx &window_;
};

constexpr std::uint8_t kSnModeOnSwitch = 0x0F;

}  // namespace

// The handlers follow every change of their box, made by the operator or by code (a project
// load), so the enabled states and the S/N text always match the boxes.
void TProgrammerVQx::ConnectSerialNumberControls() {
    snViews_ = std::make_unique<TWindowSnViews>(*this);
    connect(form_.CheckBoxSN, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxSNClick);
    connect(form_.ChkBoxSNDP, &QCheckBox::toggled, this, &TProgrammerVQx::ChkBoxSNDPClick);
    connect(form_.ChkBoxStrSN, &QCheckBox::toggled, this, &TProgrammerVQx::ChkBoxStrSNClick);
    connect(form_.CheckBoxCtrl, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxCtrlClick);
    connect(form_.ChkBoxNotBlk, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxCtrlClick);
    connect(form_.ButtonSNCFG, &QPushButton::clicked, this, &TProgrammerVQx::ButtonSNCFGClick);
}

void TProgrammerVQx::CheckBoxSNClick() {
    const bool on = form_.CheckBoxSN->isChecked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{form_.AddrEdit, form_.SNEdit, form_.GainEdit, form_.ChkBoxPCSN,
                                          form_.ChkBoxStrSN, form_.ChkBoxMxDSN}) {
        control->setEnabled(on);
    }
    if (!on) form_.ChkBoxPCSN->setChecked(false);
    gSnMode = on ? kSnModeOnSwitch : 0;
}

void TProgrammerVQx::ChkBoxSNDPClick() {
    if (const auto value = SnTextToUInt(form_.SNEdit->text())) {
        form_.SNEdit->setText(SnEditText(*value, form_.ChkBoxSNDP->isChecked()));
    }
}

void TProgrammerVQx::ChkBoxStrSNClick() {
    const bool text = form_.ChkBoxStrSN->isChecked();
    if (text) form_.ChkBoxSNDP->setChecked(true);
    form_.ChkBoxSNDP->setEnabled(!text);
}

void TProgrammerVQx::CheckBoxCtrlClick() { form_.SpinEditNum->setEnabled(form_.CheckBoxCtrl->isChecked()); }

void TProgrammerVQx::ButtonSNCFGClick() {
    if (configSNForm_) configSNForm_->ShowModal();
}

bool TProgrammerVQx::ApplySNSettings() {
    const TSnApplyResult result = quenby::ApplySNSettings(SnControls(), FrontEdition().BoxesFound());
    if (result.CheckNvmBox) form_.CheckBoxNVM->setChecked(true);
    return result.Ok;
}

bool TProgrammerVQx::PlaceOnlineSN() { return quenby::PlaceOnlineSN(SnControls(), *snViews_); }

void TProgrammerVQx::StepOnlineSerialNumber() {
    if (const auto text = quenby::StepOnlineSerialNumber(SnControls())) form_.SNEdit->setText(*text);
}

void TProgrammerVQx::SetConfigSNForm(TConfigSNForm *form) {
    configSNForm_ = form;
    if (form) form->SetViews(snViews_.get());
}

TSnControls TProgrammerVQx::SnControls() const {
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

void TProgrammerVQx::LayOutHexGrids() {
    for (QTableView *grid : {form_.HexViewer, form_.UICR_View, form_.NVMView}) {
        grid->horizontalHeader()->setDefaultSectionSize(kHexDefaultColumnWidth);
        grid->setColumnWidth(0, kHexLabelColumnWidth);
        grid->setColumnWidth(kHexColumnCount - 1, kHexTextColumnWidth);
        grid->verticalHeader()->setDefaultSectionSize(kHexRowHeight);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TProgrammerVQx::ShowStartPages() {
    QTabWidget *pages = form_.ViewPageCtrl;
    pages->setTabVisible(pages->indexOf(form_.TabSheetUICR), false);
    pages->setTabVisible(pages->indexOf(form_.TabSheetNVM), false);
    pages->setCurrentWidget(form_.TabSheetChip);
}

void TProgrammerVQx::SetEnSncCaption(const QString &caption) {
    if (form_.ChkBoxEnSNC) form_.ChkBoxEnSNC->setText(caption);
}

void TProgrammerVQx::ApplyRunTimeCaptions() { FrontEdition().OnFormShow(*this); }

void TProgrammerVQx::After(std::chrono::milliseconds pause, std::function<void()> next) {
    // Bound to the window: a step still to come dies with it.
    QTimer::singleShot(pause, this, std::move(next));
}

TComm *TProgrammerVQx::ChannelComm(int channel) { return form_.Comms()[channel]; }

IGauge *TProgrammerVQx::ChannelGauge(int channel) { return gauges_[channel].get(); }

void TProgrammerVQx::ListPorts() {
    combo_->Clear();
    LoadPortList(*combo_);
}

void TProgrammerVQx::StartTimer2() {
    if (form_.Timer2) form_.Timer2->start();
}

void TProgrammerVQx::ShowGridRows(TDataGrid grid, const THexGrid &rows) {
    gridModels_[static_cast<std::size_t>(grid)]->SetGrid(rows);
}

void TProgrammerVQx::RepaintFlashBytes(std::uint32_t first, std::uint32_t last) {
    gridModels_[static_cast<std::size_t>(TDataGrid::HexViewer)]->BytesChanged(gImageBuf.data(), first, last);
}

void TProgrammerVQx::SetStatusPanel(int index, const QString &text) {
    if (index >= 0 && index < static_cast<int>(form_.StatusPanels.size())) form_.StatusPanels[index]->setText(text);
}

void TProgrammerVQx::SetUicrTabCaption(const QString &caption) {
    form_.ViewPageCtrl->setTabText(form_.ViewPageCtrl->indexOf(form_.TabSheetUICR), caption);
}

void TProgrammerVQx::SetUicrTabVisible(bool visible) {
    form_.ViewPageCtrl->setTabVisible(form_.ViewPageCtrl->indexOf(form_.TabSheetUICR), visible);
}

void TProgrammerVQx::SetWriteUicrChecked(bool checked) { form_.ChkBoxEnWtUICR->setChecked(checked); }

void TProgrammerVQx::SetWriteUicrVisible(bool visible) { form_.ChkBoxEnWtUICR->setVisible(visible); }

void TProgrammerVQx::SetWriteNvmChecked(bool checked) { form_.CheckBoxNVM->setChecked(checked); }

void TProgrammerVQx::SetBusyCursor(bool busy) {
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

// Chip options

void TProgrammerVQx::AttachChipForm(TChipSeltForm &form) {
    FrontEdition().PatchChipMenu(*form.PopupMenuXF());
    form.SetShowHook([](QDialog &dialog) { FrontEdition().OnFormShow(dialog); });
    form.SetChipNameEdit(form_.MCUNameEdit);
    form.SetChipAppliedHook([this](const TChipMenuRow &) { ShowChipOptions(); });
}

namespace {

void ApplyToWidget(QWidget &w, const TControlState &s) {
    if (s.Visible) w.setVisible(*s.Visible);
    if (s.Enabled) w.setEnabled(*s.Enabled);
    // Positions count only where the controls are placed by hand; a layout places them itself.
    const bool placed = w.parentWidget() && !w.parentWidget()->layout();
    if (placed && (s.Left || s.Top)) w.move(s.Left.value_or(w.x()), s.Top.value_or(w.y()));
    if (auto *button = qobject_cast<QAbstractButton *>(&w)) {
        if (s.Caption) button->setText(*s.Caption);
        if (s.Checked) button->setChecked(*s.Checked);
        // A hidden option box left ticked would send an earlier chip's choice with every command.
        const bool hidden = w.parentWidget() && !w.isVisibleTo(w.parentWidget());
        if (!s.Checked && hidden && qobject_cast<QCheckBox *>(button)) button->setChecked(false);
    } else if (auto *label = qobject_cast<QLabel *>(&w)) {
        if (s.Caption) label->setText(*s.Caption);
    } else if (auto *combo = qobject_cast<QComboBox *>(&w)) {
        // A combo set here runs no handler: nothing listens to its index changes.
        if (s.Index) combo->setCurrentIndex(*s.Index);
    }
}

void ApplyToAction(QAction &a, const TControlState &s) {
    if (s.Visible) a.setVisible(*s.Visible);
    if (s.Enabled) a.setEnabled(*s.Enabled);
    if (s.Caption) a.setText(*s.Caption);
}

constexpr std::uint32_t kImageRowBytes = 16;

void ApplyToTab(QTabWidget &tabs, QWidget &page, const TControlState &s) {
    const int index = tabs.indexOf(&page);
    if (s.Visible) tabs.setTabVisible(index, *s.Visible);
    if (s.Caption) tabs.setTabText(index, *s.Caption);
}

}  // namespace

void TProgrammerVQx::ApplyOptionPanel(const TOptionPanelState &state) {
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        const auto control = static_cast<TPanelControl>(i);
        const TControlState &s = state.Controls[i];
        QObject *object = findChild<QObject *>(QString::fromLatin1(PanelControlName(control)));
        if (auto *action = qobject_cast<QAction *>(object)) {
            ApplyToAction(*action, s);
        } else if (control == TPanelControl::TabSheetUICR || control == TPanelControl::TabSheetNVM) {
            ApplyToTab(*form_.ViewPageCtrl, *qobject_cast<QWidget *>(object), s);
        } else if (auto *widget = qobject_cast<QWidget *>(object)) {
            ApplyToWidget(*widget, s);
        }
    }
    const TControlState &volt = state[TPanelControl::RadioGpVolt];
    if (volt.Index) {
        if (QAbstractButton *button = form_.RadioGpVoltGroup->button(*volt.Index)) button->setChecked(true);
    }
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
    b.ComBoxNUPP = f.ComBoxNUPP->currentIndex();
    return b;
}

void TProgrammerVQx::ApplyOptionUpdate(const TOptionUpdate &update) {
    if (update.ChkBoxLockBug) form_.ChkBoxLockBug->setChecked(*update.ChkBoxLockBug);
    if (update.ChkBoxDisHWP) form_.ChkBoxDisHWP->setChecked(*update.ChkBoxDisHWP);
    if (update.ChkBoxEnWtUICR) form_.ChkBoxEnWtUICR->setChecked(*update.ChkBoxEnWtUICR);
    if (update.HexViewerRow) {
        const std::uint32_t first = *update.HexViewerRow * kImageRowBytes;
        RepaintFlashBytes(first, first + kImageRowBytes - 1);
    }
    if (update.FlashChecksums) ShowFlashChecksums(update.FlashChecksums->Start, update.FlashChecksums->End);
    if (update.ShowUICRGrid) ShowUICRGrid();
    if (update.ShowCCFGGrid) ShowCCFGGrid();
}

// Control settings

bool TProgrammerVQx::CollectControlSettings() {
    return quenby::CollectControlSettings(ControlPanelState(), [this] { return ApplySNSettings(); });
}

void TProgrammerVQx::ComposeUICRWords() { quenby::ComposeUICRWords(); }

TControlPanelState TProgrammerVQx::ControlPanelState() const {
    const TMainVQX4Form &f = form_;
    TControlPanelState p;
    p.SpinEditPwr = f.SpinEditPwr->value();
    p.ComBoxSpdCLK = f.ComBoxSpdCLK->currentIndex();
    p.SpinEditIn = f.SpinEditIn->value();
    p.SpinEditOut = f.SpinEditOut->value();
    p.CheckBoxAut = f.CheckBoxAut->isChecked();
    p.RadioGpVolt = f.RadioGpVoltGroup->checkedId();
    p.ChkBoxDelay = f.ChkBoxDelay->isChecked();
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
    p.ChkBoxEnSNC = f.ChkBoxEnSNC && f.ChkBoxEnSNC->isChecked();
    return p;
}

// Chip selection and loading

void TProgrammerVQx::ConnectChipLoadingControls() {
    const TMainVQX4Form &f = form_;
    connect(f.DevButton, &QPushButton::clicked, this, &TProgrammerVQx::DevButtonClick);
    // Every change of the name runs the reaction, a chip dialog's choice and a project's alike.
    connect(f.MCUNameEdit, &QLineEdit::textChanged, this, &TProgrammerVQx::MCUNameEditChange);
    connect(f.Btn52xCFG, &QPushButton::clicked, this, &TProgrammerVQx::Btn52xCFGClick);
    // toggled, not clicked: a project that ticks the box must enable the times as well.
    connect(f.CheckBoxAut, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxAutClick);
    connect(f.About1, &QAction::triggered, this, &TProgrammerVQx::About1Click);
    connect(f.Execute1, &QAction::triggered, this, &TProgrammerVQx::FileOpenBtnClick);
    connect(f.SpeedButtonLMAction, &QAction::triggered, this, &TProgrammerVQx::SpeedButtonLMClick);
}

void TProgrammerVQx::SetChipSeltForm(TChipSeltForm *form) { chipSeltForm_ = form; }

void TProgrammerVQx::SetAboutForm(TAboutForm *form) { aboutForm_ = form; }

void TProgrammerVQx::DevButtonClick() {
    form_.Panel1->setFocus();
    const QPoint at(form_.DevButton->mapToGlobal(QPoint(form_.DevButton->width() + 15, 0)).x(),
                    form_.GroupBox2->mapToGlobal(QPoint(0, 120)).y());
    if (!chipSeltForm_) return;
    chipSeltForm_->SetPopupPos(at.x(), at.y());
    chipSeltForm_->ShowModal();
}

void TProgrammerVQx::CheckBoxAutClick() {
    form_.SpinEditIn->setEnabled(form_.CheckBoxAut->isChecked());
    form_.SpinEditOut->setEnabled(form_.CheckBoxAut->isChecked());
}

void TProgrammerVQx::About1Click() {
    if (aboutForm_) RunOptionDialog(*aboutForm_);
}

void TProgrammerVQx::ResetChipControls(const TChipControls &controls) {
    TMainVQX4Form &f = form_;
    if (f.ChkBoxEnSNC) {
        f.ChkBoxEnSNC->setVisible(controls.EnSncVisible);
        f.ChkBoxEnSNC->setChecked(false);
    }
    for (TDataGrid grid : {TDataGrid::HexViewer, TDataGrid::UICR_View, TDataGrid::NVMView}) ShowGridRows(grid, {});
    // Positions count only where the controls are placed by hand; a layout places them itself.
    QWidget *nvmParent = f.CheckBoxNVM->parentWidget();
    if (nvmParent && !nvmParent->layout()) f.CheckBoxNVM->move(192, 104);
    f.CheckBoxNVM->setChecked(false);
    f.ChkBoxDisHWP->setVisible(false);
    f.ChkBoxDisHWP->setChecked(false);
    f.ChkBoxBLDrv->setVisible(false);
    f.ChkBoxBLDrv->setEnabled(true);
    f.ChkBoxMxDSN->setVisible(false);
    f.ChkBoxSNxOTP->setVisible(false);
    f.SpdBtnErase->setEnabled(controls.EraseEnabled);
    f.lbFlashSize->setText(controls.FlashSizeCaption);
}

void TProgrammerVQx::RunConfigDialog(TConfigDialog dialog) {
    switch (dialog) {
        case TConfigDialog::Ccfg:
            TCC26xCfgFrm::Execute(this);
            break;
        case TConfigDialog::Nrf52Uicr:
            TCfg52xUICRForm::Execute(this);
            break;
        case TConfigDialog::Nrf53Uicr:
            TCfg53xUICRForm::Execute(this);
            break;
        case TConfigDialog::Rf500xUicr:
            TCfgRF500xForm::Execute(this);
            break;
        case TConfigDialog::None:
            break;
    }
}

bool TProgrammerVQx::NvmTabVisible() const {
    return form_.ViewPageCtrl->isTabVisible(form_.ViewPageCtrl->indexOf(form_.TabSheetNVM));
}

void TProgrammerVQx::ShowLoadView(TLoadView view) {
    switch (view) {
        case TLoadView::RefreshDataViews:
            return RefreshDataViews();
        case TLoadView::ReadOptionsFromConfig:
            return ReadOptionsFromConfig();
        case TLoadView::ShowUICRGrid:
            return ShowUICRGrid();
        case TLoadView::ShowNVMGrid:
            return ShowNVMGrid();
        case TLoadView::ShowNVRGrid:
            return ShowNVRGrid();
        case TLoadView::ShowCCFGGrid:
            return ShowCCFGGrid();
        case TLoadView::ShowCCFG32Grid:
            return ShowCCFG32Grid();
    }
}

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

bool TProgrammerVQx::eventFilter(QObject *watched, QEvent *event) {
    // A key travels from the focused control up through its parents, and the application's filter
    // sees every stop; only its first stop, the window's focused control, counts, so that a key
    // runs Auto once. Keys of other windows and dialogs have other targets.
    if (event->type() == QEvent::KeyPress) {
        QWidget *target = focusWidget() ? focusWidget() : this;
        if (watched == target) FormKeyPress(static_cast<QKeyEvent *>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

// Project commands

void TProgrammerVQx::ConnectProjectCommands() {
    const TMainVQX4Form &f = form_;
    connect(f.SavetoTorvelProject1, &QAction::triggered, this, &TProgrammerVQx::SavetoTorvelProject1Click);
    // SpdBtnOpenPrj's default action is this menu item.
    connect(f.LoadfromTorvelProject1, &QAction::triggered, this,
            &TProgrammerVQx::LoadfromTorvelProject1Click);
}

TProjectHooks TProgrammerVQx::ProjectHooks() {
    TProjectHooks h;
    h.ApplyOptionsToConfig = [this] { ApplyOptionsToConfig(); };
    h.ShowUICRGrid = [this] { ShowUICRGrid(); };
    h.CollectControlSettings = [this] { return CollectControlSettings(); };
    h.OnlineSnChecked = [this] { return form_.ChkBoxPCSN->isChecked(); };
    h.SetChipName = [this](const QString &name) { form_.MCUNameEdit->setText(name); };
    h.ShowLoadedFile = [this](const QString &text) { SetStatusPanel(2, text); };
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

bool TProgrammerVQx::OpenCmdLineProject(const QString &fileName) {
    const TUnattendedPrompts prompts([this](TPromptKind kind, const QString &text) {
        const auto icon = kind == TPromptKind::Information ? QMessageBox::Information : QMessageBox::Warning;
        auto *box = new QMessageBox(icon, QString(), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    });
    return OpenProjectFile(fileName);
}

namespace {

void SetChecked(QAbstractButton *box, const std::optional<bool> &checked) {
    if (checked) box->setChecked(*checked);
}

}  // namespace

// In the order an operator would click them: each box's handler runs as its state changes.
TOptionBoxStates TProgrammerVQx::ApplyProjectToControls() {
    TMainVQX4Form &f = form_;
    const TProjectControls c = ProjectControlsFromModel(f.ChkBoxEnWtUICR->isChecked());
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
    if (QAbstractButton *volt = f.RadioGpVoltGroup->button(c.RadioGpVolt)) volt->setChecked(true);
    f.ChkBoxDelay->setChecked(c.ChkBoxDelay);
    f.ChkBoxSNxOTP->setChecked(c.ChkBoxSNxOTP);
    f.SNOrderChk->setChecked(c.SNOrderChk);
    f.ChkBoxBLDrv->setChecked(c.ChkBoxBLDrv);
    f.ChkBoxNotBlk->setChecked(c.ChkBoxNotBlk);
    f.ChkBoxShutPow->setChecked(c.ChkBoxShutPow);
    f.ChkBoxStrChip->setChecked(c.ChkBoxStrChip);
    f.CheckBoxCtrl->setChecked(c.CheckBoxCtrl);
    f.SpinEditNum->setValue(c.SpinEditNum);
    f.GainEdit->setText(c.GainEdit);
    f.CheckBoxSN->setChecked(c.CheckBoxSN);
    f.ChkBoxStrSN->setChecked(c.ChkBoxStrSN);
    f.ChkBoxSNDP->setChecked(c.ChkBoxSNDP);
    f.SNEdit->setText(c.SNEdit);
    f.AddrEdit->setText(c.AddrEdit);
    // The S/N box's handler sets a mode of its own; the project's stays in force until the next
    // command reads the controls (a command-line download reads none).
    gSnMode = snMode;
    return c.DerivedLockBoxes();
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
