#include "frontend/MainVQX4.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

#include "frontend/ChannelLayout.h"
#include "frontend/FrontEdition.h"
#include "frontend/GaugeStack.h"
#include "frontend/HexGridGeometry.h"
#include "frontend/HexTableModel.h"
#include "frontend/ProjectCommands.h"
#include "frontend/RunLog.h"
#include "frontend/SerialEvents.h"
#include "frontend/Timers.h"
#include "frontend/WheelGuard.h"
#include "frontend/WindowPlacement.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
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
    // Before the controls are built: the guard sets them up as they are first polished.
    InstallWheelGuard();
    BuildMainVQX4Form(*this, form_);
    FrontEdition().PatchMainForm(form_);
    startPanel_ = StartPanel(ReadOptionPanel());
    const auto bars = form_.Gauges();
    for (int ch = 0; ch < kChannelCountMax; ++ch)
        gauges_[ch] = std::make_unique<TProgressGauge>(bars[ch], gaugeMirror_);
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
    // Sizes asked for now are the ones the window shows with: polished, styled controls.
    ensurePolished();
    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(FirstShowing(WantedMainWindowSize(*this), screen ? screen->availableGeometry() : QRect(),
                        kFrameAllowance)
               .Client);
}

void TProgrammerVQx::ShowFirstTime(const QRect &available, const QMargins &frame) {
    firstRoom_ = available;
    firstFrame_ = frame;
    ApplyFirstShowing();
}

void TProgrammerVQx::ApplyFirstShowing() {
    // The size asked for once every control has taken its new caption.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const TFirstShowing first = FirstShowing(WantedMainWindowSize(*this), firstRoom_, firstFrame_);
    resize(first.Client);
    if (first.Maximised) {
        // Maximised, it already has all the room there is.
        firstShownAt_ = QRect();
        showMaximized();
        return;
    }
    // Placed by its own area: the frame the manager draws is not known yet and may be narrower
    // than the room left for it, so it still lies inside the screen.
    setGeometry(QRect(first.FrameTopLeft + QPoint(firstFrame_.left(), firstFrame_.top()), first.Client));
    show();
    firstShownAt_ = geometry();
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
    // Start-up's captions may ask for more room than the window first showed with. A window the
    // operator moved, resized, maximised or restored while a start-up message was open stays as
    // it was left.
    if (isVisible() && windowState() == Qt::WindowNoState && geometry() == firstShownAt_) ApplyFirstShowing();
    firstShownAt_ = QRect();
}

void TProgrammerVQx::BindChannelComponents() { quenby::BindChannelComponents(*this); }

void TProgrammerVQx::SpdBtnExitClick() {
    CloseChannelPorts();
    close();
}

void TProgrammerVQx::CloseOnSignal() {
    closeBySignal_ = true;
    SpdBtnExitClick();
}

void TProgrammerVQx::FormClose() {
    if (closed_) return;
    closed_ = true;
    // No time-out line or search may follow the saved log.
    form_.Timer1->stop();
    if (form_.Timer2) form_.Timer2->stop();
    FrontEdition().CancelDeviceSearch();
    CloseChannelPorts();
    if (!startedUp_) return;
    std::optional<TUnattendedPrompts> toMemoAndStderr;
    if (closeBySignal_) {
        toMemoAndStderr.emplace([](TPromptKind, const QString &text) {
            LogLine(text);
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        });
    }
    SaveRunLog(gAppDir, clock_());
}

void TProgrammerVQx::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
}

void TProgrammerVQx::CloseChannelPorts() {
    // What the boxes sent before the exit still reaches the log.
    for (TComm *comm : form_.Comms()) QCoreApplication::sendPostedEvents(comm);
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        if (ChannelComm(ch)->IsOpen()) ChannelComm(ch)->ClosePort();
    }
}

void TProgrammerVQx::BitBtnFreshClick() { FreshDevice(*this); }

void TProgrammerVQx::BitBtnFindCOMClick() { FrontEdition().FindDevice(*this); }

void TProgrammerVQx::Timer1Timer() { Timer1Tick(); }

void TProgrammerVQx::Timer2Timer() {
    TStartupTickHooks hooks;
    hooks.FindDevice = [this] {
        // A station's search names the ports that would not open in a box the download does not
        // wait for.
        if (gCmdLineMode != 0) return RunUnattended([this] { BitBtnFindCOMClick(); });
        BitBtnFindCOMClick();
    };
    hooks.StopTimer = [this] {
        if (form_.Timer2) form_.Timer2->stop();
    };
    hooks.OpenProject = [this](const QString &path) { return OpenCmdLineProject(path); };
    hooks.StartChannelDownload = [this](int channel) { StartChannelDownload(channel); };
    hooks.Closing = [this] { return closed_; };
    Timer2Tick(hooks);
}

void TProgrammerVQx::ArrangeChannelGauges() {
    form_.GaugeStack->Arrange(quenby::ArrangeChannelGauges(gChannelCount));
}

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

void TProgrammerVQx::LayOutHexGrids() {
    for (QTableView *grid : {form_.HexViewer, form_.UICR_View, form_.NVMView}) ApplyHexGridGeometry(*grid);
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
    // A start-up message closed by a shut-down signal lets the start-up go on after the close.
    if (form_.Timer2 && !closed_) form_.Timer2->start();
}

void TProgrammerVQx::ShowGridRows(TDataGrid grid, const THexGrid &rows) {
    gridModels_[static_cast<std::size_t>(grid)]->SetGrid(rows);
}

void TProgrammerVQx::RepaintFlashBytes(std::uint32_t first, std::uint32_t last) {
    gridModels_[static_cast<std::size_t>(TDataGrid::HexViewer)]->BytesChanged(gImageBuf.data(), first, last);
}

void TProgrammerVQx::SetStatusPanel(int index, const QString &text) {
    if (index < 0 || index >= static_cast<int>(form_.StatusPanels.size())) return;
    form_.StatusPanels[index]->setText(text);
    // The panel may show the name with its middle left out; the tool tip holds it whole.
    if (index == kLoadedFilePanel) form_.StatusPanels[index]->setToolTip(text);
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

}  // namespace quenby
