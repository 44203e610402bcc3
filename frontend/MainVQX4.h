#pragma once
// The main window: owns the controls and the twelve serial components, gives the engine and the
// front-end units what they ask of the window, and forwards every handler to the unit that does
// the work.

#include <QDateTime>
#include <QMargins>
#include <QRect>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "chip/HdlChipSett.h"
#include "frontend/ChipLoading.h"
#include "frontend/ChipOptions.h"
#include "frontend/ControlSettings.h"
#include "frontend/DataViews.h"
#include "frontend/DeviceSearch.h"
#include "frontend/MainVQX4Form.h"
#include "frontend/ProgCommands.h"
#include "frontend/ProjectCommands.h"
#include "frontend/SerialNumbers.h"
#include "frontend/StartUp.h"
#include "frontend/WidgetHooks.h"
#include "link/EngineWindow.h"
#include "link/RxPath.h"

class QCloseEvent;

namespace quenby {

class HexTableModel;
class TAboutForm;
class TChipSeltForm;
class TConfigSNForm;

class TProgrammerVQx final : public QMainWindow,
                             public IEngineWindow,
                             public IStartUpView,
                             public IDeviceSearchWindow,
                             public IDataViewsWindow,
                             public IChipLoadingWindow {
    Q_OBJECT
public:
    explicit TProgrammerVQx(QWidget *parent = nullptr);
    ~TProgrammerVQx() override;

    const TMainVQX4Form &Form() const { return form_; }
    // The program folder start-up uses (default: the folder of argument 0).
    void SetAppDir(const QString &dir) { appDir_ = dir; }
    // The command line start-up reads, without the program name (default: the process's).
    void SetArguments(const QStringList &args) { arguments_ = args; }
    // Where the greeting's date and the run log's name take the moment from.
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Shows the window for the first time on a screen whose room for windows is `available`, with
    // room for a window manager's `frame`: at the size its layout asks for, centred, or maximised
    // where that does not fit. Start-up fits it again once its captions are set, unless the
    // operator has moved, resized, maximised or restored it by then.
    void ShowFirstTime(const QRect &available, const QMargins &frame);
    // Closes as Exit does for a shut-down signal: nobody may be there, so a message the close
    // shows (a run log that cannot be saved) waits for nobody; its text goes to the log memo and
    // to standard error.
    void CloseOnSignal();

public slots:
    void FormShow();
    void BindChannelComponents();
    void SpdBtnExitClick();
    void FormClose();
    void BitBtnFreshClick();
    void BitBtnFindCOMClick();
    void Timer1Timer();
    void Timer2Timer();
    void ArrangeChannelGauges() override;

    void RefreshDataViews() { views_->RefreshDataViews(); }
    void ShowFlashChecksums(std::uint32_t start, std::uint32_t end) { views_->ShowFlashChecksums(start, end); }
    void ShowFlashGrid(std::uint32_t start, std::uint32_t end) { views_->ShowFlashGrid(start, end); }
    void ShowRangeFlashGrid() { views_->ShowRangeFlashGrid(); }
    void ShowDualCoreChecksums() { views_->ShowDualCoreChecksums(); }
    void ShowUICRGrid() { views_->ShowUICRGrid(); }
    void ShowDualCoreUICRGrid() { views_->ShowDualCoreUICRGrid(); }
    void ShowCCFGGrid() { views_->ShowCCFGGrid(); }
    void ShowCCFG32Grid() { views_->ShowCCFG32Grid(); }
    void ShowNVMGrid() { views_->ShowNVMGrid(); }
    void ShowNVRGrid() { views_->ShowNVRGrid(); }
    void RefreshFlashGridRows(std::uint32_t address) { views_->RefreshFlashGridRows(address); }

    // Chip options
    // Lays the option panel out for the chosen chip.
    void ShowChipOptions() { ApplyOptionPanel(quenby::ShowChipOptions(CurrentPanelChip(), startPanel_)); }
    // Encodes the option boxes into the option buffer, the lock row and the option variables.
    void ApplyOptionsToConfig() { ApplyOptionUpdate(quenby::ApplyOptionsToConfig(OptionBoxStates())); }
    // Reads a loaded Nordic UICR back into the option variables and boxes.
    void ReadOptionsFromConfig() { ApplyOptionUpdate(quenby::ReadOptionsFromConfig()); }

    // Control settings
    // Reads the option controls into the settings variables before a command or a project save;
    // false when a serial-number text was no number: the command must not start.
    bool CollectControlSettings();
    // The nRF52 UICR words of the option buffer from the option variables.
    void ComposeUICRWords();

    // Receive and hang-up events of the twelve serial components, channel 0 (SPxComm1) to 11
    // (SPxCommC).
    void SPxComm1ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 0); }
    void SPxComm2ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 1); }
    void SPxComm3ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 2); }
    void SPxComm4ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 3); }
    void SPxComm5ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 4); }
    void SPxComm6ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 5); }
    void SPxComm7ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 6); }
    void SPxComm8ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 7); }
    void SPxComm9ReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 8); }
    void SPxCommAReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 9); }
    void SPxCommBReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 10); }
    void SPxCommCReceiveData(TComm *, const std::uint8_t *b, std::uint16_t n) { HandleChannelRxData(b, n, 11); }
    void SPxComm1RequestHangup(TComm *) { ChannelHangup(0); }
    void SPxComm2RequestHangup(TComm *) { ChannelHangup(1); }
    void SPxComm3RequestHangup(TComm *) { ChannelHangup(2); }
    void SPxComm4RequestHangup(TComm *) { ChannelHangup(3); }
    void SPxComm5RequestHangup(TComm *) { ChannelHangup(4); }
    void SPxComm6RequestHangup(TComm *) { ChannelHangup(5); }
    void SPxComm7RequestHangup(TComm *) { ChannelHangup(6); }
    void SPxComm8RequestHangup(TComm *) { ChannelHangup(7); }
    void SPxComm9RequestHangup(TComm *) { ChannelHangup(8); }
    void SPxCommARequestHangup(TComm *) { ChannelHangup(9); }
    void SPxCommBRequestHangup(TComm *) { ChannelHangup(10); }
    void SPxCommCRequestHangup(TComm *) { ChannelHangup(11); }

    // Serial numbers
    void CheckBoxSNClick();
    void ChkBoxSNDPClick();
    void ChkBoxStrSNClick();
    // Bound to CheckBoxCtrl and ChkBoxNotBlk.
    void CheckBoxCtrlClick();
    void ButtonSNCFGClick();

public:
    // The S/N settings from the S/N controls, before every command; false when a text was not a
    // number (shown, nothing changed): the command must stop.
    bool ApplySNSettings();
    // The on-line S/N into its buffer before Auto and Program; false when refused (shown and
    // logged, nothing written): the command must stop.
    bool PlaceOnlineSN();
    void StepOnlineSerialNumber() override;
    // The constant dialog ButtonSNCFG opens; the window does not own it.
    void SetConfigSNForm(TConfigSNForm *form);
    TSnControls SnControls() const;

private:
    void ConnectSerialNumberControls();
    std::unique_ptr<ISnViews> snViews_;
    QPointer<TConfigSNForm> configSNForm_;

    // Chip selection and loading
public slots:
    void DevButtonClick();
    void MCUNameEditChange(const QString &text) { chipLoading_.MCUNameEditChange(text); }
    void Btn52xCFGClick() { chipLoading_.Btn52xCFGClick(); }
    void CheckBoxAutClick();
    void About1Click();
    void FileOpenBtnClick() { chipLoading_.FileOpenBtnClick(); }
    void SpeedButtonLMClick() { chipLoading_.SpeedButtonLMClick(); }

public:
    // The chip dialog DevButton shows and the About box; the window owns neither.
    void SetChipSeltForm(TChipSeltForm *form);
    void SetAboutForm(TAboutForm *form);

private:
    void ConnectChipLoadingControls();
    void ResetChipControls(const TChipControls &controls) override;
    void LayOutChipOptions() override { ShowChipOptions(); }
    TOptionBoxStates CurrentOptionBoxes() const override { return OptionBoxStates(); }
    void RunConfigDialog(TConfigDialog dialog) override;
    void ShowLoadedFile(const QString &fullName) override { SetStatusPanel(kLoadedFilePanel, fullName); }
    bool NvmTabVisible() const override;
    void ShowLoadView(TLoadView view) override;
    TChipLoading chipLoading_{*this};
    QPointer<TChipSeltForm> chipSeltForm_;
    QPointer<TAboutForm> aboutForm_;
    // What every chip layout is laid over.
    TOptionPanelState startPanel_;

    // Data-area files
public slots:
    void FileSaveBtnClick();
    void LoadUICRData1Click();
    void SaveUICRData1Click();
    void LoadNVMData1Click();
    void SaveNVMData1Click();
    void LoadUICRDataFile(const QString &fileName);
    void LoadNVRDataFile(const QString &fileName);

private:
    void ConnectDataAreaFiles();

    // Off-line monitor and log window
public slots:
    void StartOffLineMonitor1Click();
    void ClearInformation1Click();
    void CopyInformation1Click();
    void SaveinformationtoFile1Click();

private:
    void ConnectOffLineMonitorAndLogWindow();
    // End of off-line monitor and log window

    // Programming commands
public slots:
    void SpdBtnDownLoadClick();
    // Download on one channel (also the start-up tick's command-line download).
    void StartChannelDownload(int channel);
    void AutoSpdBtnClick();
    void SpdBtnBlankClick();
    void SpdBtnEraseClick();
    void SpdBtnProgClick();
    void SpdBtnVerifyClick();
    void WriteChipUICR1Click();
    void WriteChipProt1Click();
    void WriteChipNVMData1Click();
    void SpeedButtonRDClick();
    void ReadChipIDInfo1Click();
    void ReadChipInfoMemory1Click();
    void ReadChipNVMData1Click();
    // A key pressed anywhere in the window (seen before its control): space or Enter runs Auto
    // Program while the Auto button is enabled; the control still gets the key.
    void FormKeyPress(int key);

public:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // FormKeyPress for a key that reached `target`, the focused control; true when the control
    // must not get the key after all.
    bool PreviewKey(QWidget &target, int key);
    void ConnectProgCommands();
    void RunCommand(TProgCommand command);

    // Service commands
public slots:
    void N6Click();
    void ReadSpecialAddress1Click();
    void ButtonTstClick();
    // Bound to the box's toggled signal, so a project load that sets the box runs it too.
    void ChkBoxLockBugClick();

private:
    void ConnectServiceCommands();

    // Project commands
public slots:
    void SavetoTorvelProject1Click();
    void LoadfromTorvelProject1Click();

public:
    // Opens a project and brings the window into line with it; false when the read failed, and
    // then nothing has changed.
    bool OpenProjectFile(const QString &fileName);
    // Sets the option controls from the project just decoded; returns the protection boxes the
    // project's values account for.
    TOptionBoxStates ApplyProjectToControls();

private:
    void ConnectProjectCommands();
    TProjectHooks ProjectHooks();
    // The command-line project: its messages do not wait for the operator.
    bool OpenCmdLineProject(const QString &fileName);
    // Shows each plain message in a box over the window that does not wait to be closed (a
    // station has nobody to close it).
    TUnattendedPrompts::TNotify NoticeBoxes();

    // Firmware upgrade
public slots:
    void DoFirmWareUpgrade1Click();

private:
    void ConnectFirmwareUpgrade();

public:
    // What the engine asks of the window.
    void ShowOnlineCounter(const QString &text) override;
    void ShowInfoPanel(const QString &caption) override;
    void EnableGauge(int channel) override;
    bool WriteUicrBoxChecked() const override;
    void RefreshView(TEngineView view) override;
    void ShowFirstViewPage() override;

    // Chip options
    // Names chosen chips in this window's chip box and lays the panel out after each choice.
    void AttachChipForm(TChipSeltForm &form);
    // Sets the option-panel controls as `state` gives them; empty fields leave a control alone.
    void ApplyOptionPanel(const TOptionPanelState &state);
    // The option-panel controls as they stand.
    TOptionPanelState ReadOptionPanel() const;
    // The option boxes the encoder reads.
    TOptionBoxStates OptionBoxStates() const;
    // Sets the boxes an encoder routine decided, then runs the redraws it asked for.
    void ApplyOptionUpdate(const TOptionUpdate &update);

    // Control settings
    // The option controls as they stand.
    TControlPanelState ControlPanelState() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Start-up.
    void LayOutHexGrids() override;
    ILogSink &LogMemo() override { return *memoLog_; }
    void ShowStartPages() override;
    void SetEnSncCaption(const QString &caption) override;
    TComm *ChannelComm(int channel) override;
    IGauge *ChannelGauge(int channel) override;
    void ListPorts() override;
    void StartTimer2() override;
    void ApplyRunTimeCaptions() override;
    void FindDevice() override {
        if (!closed_) BitBtnFindCOMClick();
    }
    void RunUnattended(const std::function<void()> &step) override;
    // Device search.
    IPortCombo &PortCombo() override { return *combo_; }
    void SetInfoPanelCaption(const QString &caption) override { ShowInfoPanel(caption); }
    void After(std::chrono::milliseconds pause, std::function<void()> next) override;
    // Data views.
    void ShowGridRows(TDataGrid grid, const THexGrid &rows) override;
    void RepaintFlashBytes(std::uint32_t first, std::uint32_t last) override;
    void SetStatusPanel(int index, const QString &text) override;
    void SetUicrTabCaption(const QString &caption) override;
    void SetUicrTabVisible(bool visible) override;
    void SetWriteUicrChecked(bool checked) override;
    void SetWriteUicrVisible(bool visible) override;
    void SetWriteNvmChecked(bool checked) override;
    void SetBusyCursor(bool busy) override;

    void ApplyFirstShowing();
    void ConnectControls();
    void ConnectSerialEvents();
    void ChannelHangup(int channel);
    void CloseChannelPorts();

    TMainVQX4Form form_;
    // All twelve bars follow their gauges on this one tick.
    TGaugeMirror gaugeMirror_;
    std::array<std::unique_ptr<TProgressGauge>, kMainFormChannels> gauges_;
    std::unique_ptr<TMemoLog> memoLog_;
    std::unique_ptr<TComboBoxCOM> combo_;
    std::unique_ptr<TDataViews> views_;
    std::array<HexTableModel *, 3> gridModels_{};
    TAppBeep beep_;
    QString appDir_;
    QStringList arguments_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    bool startedUp_ = false;
    bool closed_ = false;
    bool closeBySignal_ = false;
    QRect firstRoom_;
    QMargins firstFrame_;
    // Where the window first showed in the normal state, until start-up has run; empty when it
    // first showed maximised.
    QRect firstShownAt_;
};

}  // namespace quenby
