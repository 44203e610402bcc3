#pragma once
// The controls of the main window, built in code. TMainVQX4Form holds a pointer to every control
// under the control's own name; BuildMainVQX4Form creates them in a QMainWindow with their
// captions, ranges and start states. The window class connects the handlers.

#include <array>
#include <span>

class QAction;
class QButtonGroup;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace quenby {

class TComm;
class TGaugeStack;

// The application's title and the main window's caption.
inline constexpr char kApplicationTitle[] = "Quenby310VQ Wireless Flash Programmer";

inline constexpr int kMainFormChannels = 12;
// The status panel that shows the loaded file's full name.
inline constexpr int kLoadedFilePanel = 2;

struct TMainVQX4Form {
    // Menu bar. File1 and Project1 are the File and "Project " menus; Execute2 is "&Command",
    // Monitor1 "Else Command". About1 sits on the menu bar itself.
    QMenu *File1 = nullptr;
    QAction *Execute1 = nullptr;  // "&Load File", also SpdBtnOpen
    QAction *SaveFile1 = nullptr;
    QAction *LoadUICRData1 = nullptr;
    QAction *SaveUICRData1 = nullptr;
    QAction *LoadNVMData1 = nullptr;
    QAction *SaveNVMData1 = nullptr;
    QAction *Exit1 = nullptr;  // also SpdBtnExit

    QMenu *Execute2 = nullptr;
    QAction *AutoProgram1 = nullptr;      // also AutoSpdBtn
    QAction *Download1 = nullptr;         // also SpdBtnDownLoad
    QAction *ChipBlankCheck1 = nullptr;   // also SpdBtnBlank
    QAction *EraseChip1 = nullptr;        // also SpdBtnErase
    QAction *Programming1 = nullptr;      // also SpdBtnProg
    QAction *VeriufyDownload1 = nullptr;  // also SpdBtnVerify
    QAction *WriteChipUICR1 = nullptr;
    QAction *WriteChipProt1 = nullptr;
    QAction *ReadChipIDInfo1 = nullptr;
    QAction *ReadFlash1 = nullptr;  // also SpeedButtonRD
    QAction *ReadChipInfoMemory1 = nullptr;
    QAction *ReadChipNVMData1 = nullptr;
    QAction *WriteChipNVMData1 = nullptr;
    QAction *DoFirmWareUpgrade1 = nullptr;

    QMenu *Project1 = nullptr;
    QAction *SavetoTorvelProject1 = nullptr;
    QAction *LoadfromTorvelProject1 = nullptr;  // also SpdBtnOpenPrj

    QMenu *Monitor1 = nullptr;
    QAction *StartOffLineMonitor1 = nullptr;
    QAction *N6 = nullptr;
    QAction *ReadSpecialAddress1 = nullptr;

    QAction *About1 = nullptr;

    // Pop-up menus of the UICR grid, the NVM grid and the log memo.
    QMenu *PopupMenuUSR = nullptr;
    QAction *LoadUCIRUserDatafromFile1 = nullptr;
    QAction *SaveUICRUserDatatoFile1 = nullptr;
    QMenu *PopupMenuNVM = nullptr;
    QAction *LoadNVMData2 = nullptr;
    QAction *SaveNVMDatatoFile1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *ClearInformation1 = nullptr;
    QAction *CopyInformation1 = nullptr;
    QAction *SaveinformationtoFile1 = nullptr;

    // Tool bar: each button's default action is the menu item of the same command (named above)
    // or, for Load More, SpeedButtonLMAction. Panel1 takes the focus off the edits.
    QToolBar *ToolBar = nullptr;
    QToolButton *SpdBtnOpen = nullptr;
    QToolButton *SpeedButtonLM = nullptr;
    QAction *SpeedButtonLMAction = nullptr;
    QToolButton *SpdBtnOpenPrj = nullptr;
    QToolButton *SpdBtnDownLoad = nullptr;
    QToolButton *AutoSpdBtn = nullptr;
    QToolButton *SpdBtnBlank = nullptr;
    QToolButton *SpdBtnErase = nullptr;
    QToolButton *SpdBtnProg = nullptr;
    QToolButton *SpdBtnVerify = nullptr;
    QToolButton *SpeedButtonRD = nullptr;
    QToolButton *SpdBtnExit = nullptr;
    QLabel *Panel1 = nullptr;

    // Channel area: chip and port controls on the left, log memo and gauges on the right.
    QGroupBox *GroupBox2 = nullptr;
    QPushButton *DevButton = nullptr;
    QLineEdit *MCUNameEdit = nullptr;
    QLabel *lbFlashSize = nullptr;
    QComboBox *ComboBoxCOM = nullptr;
    QPushButton *BitBtnFresh = nullptr;
    QPushButton *BitBtnFindCOM = nullptr;
    QLabel *InfoPanel = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    // Holds InfoMemo and the gauges and places them by the number of listed ports.
    TGaugeStack *GaugeStack = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QProgressBar *Gauge2 = nullptr;
    QProgressBar *Gauge3 = nullptr;
    QProgressBar *Gauge4 = nullptr;
    QProgressBar *Gauge5 = nullptr;
    QProgressBar *Gauge6 = nullptr;
    QProgressBar *Gauge7 = nullptr;
    QProgressBar *Gauge8 = nullptr;
    QProgressBar *Gauge9 = nullptr;
    QProgressBar *Gauge10 = nullptr;
    QProgressBar *Gauge11 = nullptr;
    QProgressBar *Gauge12 = nullptr;

    // Pages. A hidden page keeps its widget; QTabWidget::setTabVisible shows and hides its tab.
    QTabWidget *ViewPageCtrl = nullptr;
    QWidget *TabSheetChip = nullptr;
    QWidget *TabSheetUICR = nullptr;
    QWidget *TabSheetNVM = nullptr;
    QTableView *HexViewer = nullptr;
    QTableView *UICR_View = nullptr;
    QTableView *NVMView = nullptr;

    // Option panel of the Chip Setup page. ChkBoxDisHWP is the "Disable H/W Protection" box.
    QCheckBox *ChkBoxLockBug = nullptr;
    QCheckBox *ChkBoxLockPag = nullptr;
    QCheckBox *ChkBoxDisHWP = nullptr;
    QCheckBox *ChkBoxEnWtUICR = nullptr;
    QCheckBox *CheckBoxNVM = nullptr;
    QCheckBox *CheckBoxHWD = nullptr;
    QCheckBox *ChkBoxBLDrv = nullptr;
    QCheckBox *ChkBoxErsRST = nullptr;
    QPushButton *Btn52xCFG = nullptr;
    QGroupBox *RadioGpVolt = nullptr;
    QButtonGroup *RadioGpVoltGroup = nullptr;  // ids 0 "3.3V", 1 "1.8V", 2 "5.0V"
    QLabel *LabelSCKSEL = nullptr;
    QComboBox *ComBoxSpdCLK = nullptr;
    QLabel *LabelNUPP = nullptr;
    QComboBox *ComBoxNUPP = nullptr;
    QSpinBox *SpinEditPwr = nullptr;
    QCheckBox *CheckBoxAut = nullptr;
    QSpinBox *SpinEditIn = nullptr;
    QSpinBox *SpinEditOut = nullptr;
    QCheckBox *ChkBoxDelay = nullptr;
    QCheckBox *ChkBoxNotBlk = nullptr;
    QCheckBox *ChkBoxShutPow = nullptr;
    QCheckBox *ChkBoxStrChip = nullptr;
    QCheckBox *ChkBoxEnSNC = nullptr;
    QCheckBox *CheckBoxCtrl = nullptr;
    QSpinBox *SpinEditNum = nullptr;
    // Serial-number controls.
    QCheckBox *CheckBoxSN = nullptr;
    QCheckBox *ChkBoxPCSN = nullptr;
    QCheckBox *ChkBoxSNDP = nullptr;
    QCheckBox *ChkBoxStrSN = nullptr;
    QCheckBox *SNOrderChk = nullptr;
    QCheckBox *ChkBoxSNxOTP = nullptr;
    QCheckBox *ChkBoxMxDSN = nullptr;
    QLineEdit *SNEdit = nullptr;
    QLineEdit *GainEdit = nullptr;
    QLineEdit *AddrEdit = nullptr;
    QPushButton *ButtonSNCFG = nullptr;
    QPushButton *ButtonTst = nullptr;

    // Status bar panels 0..3 (objectNames StatusBar1Panel0..StatusBar1Panel3); the loaded file's
    // panel (kLoadedFilePanel) is a TElidedLabel.
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 4> StatusPanels{};

    // Timer1 (10 ms) is created stopped; the window starts it. Timer2 (100 ms) is stopped.
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    // Serial components of channels 0..11, children of the window, closed.
    TComm *SPxComm1 = nullptr;
    TComm *SPxComm2 = nullptr;
    TComm *SPxComm3 = nullptr;
    TComm *SPxComm4 = nullptr;
    TComm *SPxComm5 = nullptr;
    TComm *SPxComm6 = nullptr;
    TComm *SPxComm7 = nullptr;
    TComm *SPxComm8 = nullptr;
    TComm *SPxComm9 = nullptr;
    TComm *SPxCommA = nullptr;
    TComm *SPxCommB = nullptr;
    TComm *SPxCommC = nullptr;

    // Gauge1..Gauge12 in channel order.
    std::array<QProgressBar *, kMainFormChannels> Gauges() const;
    // SPxComm1..SPxCommC in channel order.
    std::array<TComm *, kMainFormChannels> Comms() const;
};

// Creates every control of the main window in `window` (menu bar, tool bar, channel area, pages
// with the option panel, status bar, timers, serial components) and fills `form`.
void BuildMainVQX4Form(QMainWindow &window, TMainVQX4Form &form);

// One named control and its design caption. `caption` is what the control shows: a button's,
// box's, label's or menu item's text, a group's title, a page's tab text, an edit's text, a
// combo box's current item, a spin edit's buddy label; nullptr where a control has none.
struct TControlCaption {
    const char *name;
    const char *caption;
};

// Every control BuildMainVQX4Form names, with its caption.
std::span<const TControlCaption> MainVQX4FormControls();

}  // namespace quenby
