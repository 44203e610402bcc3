/*
 * Builds the main window's controls in code and stores a pointer to each in a TMainVQX4Form.
 * BuildMainVQX4Form is the single entry point: it fills the menu bar, then the tool bar, then the
 * central column of channel area and pages, then the status bar, and finally the timers and serial
 * components. The order matters, because the tool bar reuses the menu actions as its buttons'
 * default actions. Two tables of member pointers map channel index n to the n-th gauge and serial
 * member, so loops can fill or read them. MainVQX4FormControls publishes each named control with
 * its design caption.
 */
#include "frontend/MainVQX4Form.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frontend/ElidedLabel.h"
#include "frontend/GaugeStack.h"
#include "frontend/MainVQX4FormOptions.h"
#include "link/SPCOMMA.h"

namespace quenby {

namespace {

// The per-channel members in channel order; channel n is served by the n-th of each.
constexpr QProgressBar *TMainVQX4Form::*kGaugeMembers[kMainFormChannels] = {
    &TMainVQX4Form::Gauge1, &TMainVQX4Form::Gauge2,  &TMainVQX4Form::Gauge3,  &TMainVQX4Form::Gauge4,
    &TMainVQX4Form::Gauge5, &TMainVQX4Form::Gauge6,  &TMainVQX4Form::Gauge7,  &TMainVQX4Form::Gauge8,
    &TMainVQX4Form::Gauge9, &TMainVQX4Form::Gauge10, &TMainVQX4Form::Gauge11, &TMainVQX4Form::Gauge12};
// Same channel order as kGaugeMembers: channel 9 is SPxCommA, channel 11 is SPxCommC.
constexpr TComm *TMainVQX4Form::*kCommMembers[kMainFormChannels] = {
    &TMainVQX4Form::SPxComm1, &TMainVQX4Form::SPxComm2, &TMainVQX4Form::SPxComm3, &TMainVQX4Form::SPxComm4,
    &TMainVQX4Form::SPxComm5, &TMainVQX4Form::SPxComm6, &TMainVQX4Form::SPxComm7, &TMainVQX4Form::SPxComm8,
    &TMainVQX4Form::SPxComm9, &TMainVQX4Form::SPxCommA, &TMainVQX4Form::SPxCommB, &TMainVQX4Form::SPxCommC};
// Indexed by channel, it gives the suffix NewComm puts in each object name. Channel 0 gives '1'
// (SPxComm1) and channel 9 gives 'A' (SPxCommA), so the names match the members in kCommMembers.
// The twelve characters cover channels 0..kMainFormChannels-1; the terminator is never read.
constexpr char kCommSuffixes[] = "123456789ABC";

// Reads the member that each pointer in `members` names from `form`, keeping the table's order. It
// reads the pointers as they are, so the result holds nullptr for any control not yet built.
template <class T, std::size_t N>
std::array<T *, N> Collect(const TMainVQX4Form &form, T *TMainVQX4Form::*const (&members)[N]) {
    std::array<T *, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = form.*members[i];
    return out;
}

}  // namespace

// Entries stay nullptr until BuildLogColumn has created the gauges.
std::array<QProgressBar *, kMainFormChannels> TMainVQX4Form::Gauges() const {
    return Collect(*this, kGaugeMembers);
}

// Entries stay nullptr until BuildComponents has created the serial components.
std::array<TComm *, kMainFormChannels> TMainVQX4Form::Comms() const { return Collect(*this, kCommMembers); }

namespace {

// The channel area and the pages nearly reach the window's edges.
constexpr int kCentralMargin = 4;

// Works like AddMenuAction, but also binds `key` so the command runs without opening the menu.
QAction *AddShortcutAction(QMenu &menu, const char *name, const char *text, const QKeySequence &key) {
    QAction *action = AddMenuAction(menu, name, text);
    action->setShortcut(key);
    return action;
}

// The File menu. Load File, Save File and Exit have Ctrl shortcuts; the UICR and NVM file items
// have none.
void BuildFileMenu(QMenuBar &bar, TMainVQX4Form &f) {
    f.File1 = Named(bar.addMenu(QStringLiteral("&File")), "File1");
    QMenu &m = *f.File1;
    f.Execute1 = AddShortcutAction(m, "Execute1", "&Load File", QKeySequence(Qt::CTRL | Qt::Key_L));
    f.SaveFile1 = AddShortcutAction(m, "SaveFile1", "&Save File", QKeySequence(Qt::CTRL | Qt::Key_S));
    m.addSeparator();
    f.LoadUICRData1 = AddMenuAction(m, "LoadUICRData1", "Load UICR Data");
    f.SaveUICRData1 = AddMenuAction(m, "SaveUICRData1", "Save UICR Data");
    f.LoadNVMData1 = AddMenuAction(m, "LoadNVMData1", "Load NVM Data");
    f.SaveNVMData1 = AddMenuAction(m, "SaveNVMData1", "Save NVM Data");
    m.addSeparator();
    f.Exit1 = AddShortcutAction(m, "Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));
}

void BuildCommandMenu(QMenuBar &bar, TMainVQX4Form &f) {
    // The Command menu is stored in the field named Execute2. Execute1 is the File menu's Load
    // File item.
    f.Execute2 = Named(bar.addMenu(QStringLiteral("&Command")), "Execute2");
    QMenu &m = *f.Execute2;
    f.AutoProgram1 = AddShortcutAction(m, "AutoProgram1", "&Auto Program", QKeySequence(Qt::Key_F5));
    m.addSeparator();
    f.Download1 = AddShortcutAction(m, "Download1", "&Download", QKeySequence(Qt::CTRL | Qt::Key_D));
    f.ChipBlankCheck1 =
        AddShortcutAction(m, "ChipBlankCheck1", "Chip &Blank Check", QKeySequence(Qt::Key_F6));
    f.EraseChip1 = AddShortcutAction(m, "EraseChip1", "&Erase Chip", QKeySequence(Qt::Key_F7));
    f.Programming1 = AddShortcutAction(m, "Programming1", "&Programming", QKeySequence(Qt::Key_F8));
    f.VeriufyDownload1 = AddShortcutAction(m, "VeriufyDownload1", "&Verification", QKeySequence(Qt::Key_F9));
    f.WriteChipUICR1 = AddMenuAction(m, "WriteChipUICR1", "Write Chip UICR data");
    f.WriteChipProt1 = AddMenuAction(m, "WriteChipProt1", "Write Chip Protection");
    m.addSeparator();
    f.ReadChipIDInfo1 =
        AddShortcutAction(m, "ReadChipIDInfo1", "Read Chip ID", QKeySequence(Qt::CTRL | Qt::Key_I));
    f.ReadFlash1 =
        AddShortcutAction(m, "ReadFlash1", "&Read Chip Memory", QKeySequence(Qt::CTRL | Qt::Key_R));
    f.ReadChipInfoMemory1 = AddMenuAction(m, "ReadChipInfoMemory1", "Read Chip Info Memory");
    m.addSeparator();
    f.ReadChipNVMData1 = AddMenuAction(m, "ReadChipNVMData1", "Read Chip NVM Data");
    f.WriteChipNVMData1 = AddMenuAction(m, "WriteChipNVMData1", "Write Chip NVM Data");
    m.addSeparator();
    f.DoFirmWareUpgrade1 = AddMenuAction(m, "DoFirmWareUpgrade1", "Do FirmWare Upgrade");
}

// Menus appear on the bar in creation order: File, Command, "Project ", Else Command. About1 is a
// bare action added last, so it sits to the right of them and runs when clicked instead of opening
// a menu.
void BuildMenus(QMainWindow &window, TMainVQX4Form &f) {
    QMenuBar &bar = *window.menuBar();
    BuildFileMenu(bar, f);
    BuildCommandMenu(bar, f);
    f.Project1 = Named(bar.addMenu(QStringLiteral("Project ")), "Project1");
    // The Project menu is filled here. Its load item is also the Open Project tool button's
    // action.
    f.SavetoTorvelProject1 = AddMenuAction(*f.Project1, "SavetoTorvelProject1", "Save to Torvel Project");
    f.LoadfromTorvelProject1 =
        AddMenuAction(*f.Project1, "LoadfromTorvelProject1", "Load from Torvel Project");
    f.Monitor1 = Named(bar.addMenu(QStringLiteral("Else Command")), "Monitor1");
    f.StartOffLineMonitor1 = AddMenuAction(*f.Monitor1, "StartOffLineMonitor1", "Start Off-Line Monitor");
    f.N6 = AddMenuAction(*f.Monitor1, "N6", "启动条码烧写模式");
    f.ReadSpecialAddress1 = AddMenuAction(*f.Monitor1, "ReadSpecialAddress1", "Read Special Address");
    // About1 is parented to the bar because no menu owns it.
    f.About1 = NewFormAction(&bar, "About1", "About");
    bar.addAction(f.About1);
}

// A tool button showing `caption` that runs `action`. The menu shows the action's text; the
// button shows its icon text, so the two captions stay apart whenever the action changes.
QToolButton *AddToolButton(QToolBar &bar, const char *name, const char *caption, QAction *action) {
    // Only the icon text is set here. The action's menu text is left alone, so the button can show
    // a shorter caption. A '&' in `caption` gives the button its own mnemonic.
    action->setIconText(QString::fromLatin1(caption));
    auto *button = Named(new QToolButton(&bar), name);
    // Text only, because the actions carry no icons.
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // As the default action, the action's enabled state and tooltip carry over to the button, and
    // clicking the button triggers the action. Disabling a menu command therefore also disables
    // its button.
    button->setDefaultAction(action);
    bar.addWidget(button);
    return button;
}

// Precondition: BuildMenus has run. Every button except Load More takes a menu action made there
// and dereferences it.
void BuildToolBar(QMainWindow &window, TMainVQX4Form &f) {
    f.ToolBar = new QToolBar(&window);
    f.ToolBar->setMovable(false);
    window.addToolBar(Qt::TopToolBarArea, f.ToolBar);
    QToolBar &bar = *f.ToolBar;
    // Load More has no menu item, so it gets its own action, parented to the window.
    f.SpeedButtonLMAction = NewFormAction(&window, "SpeedButtonLMAction", "Load More");
    // Set on the action so the AutoSpdBtn button shows the same tooltip.
    f.AutoProgram1->setToolTip(
        QStringLiteral("Auto Programming (Blank,Erase,Programing, Verify and Lock if enabled)"));
    f.SpdBtnOpen = AddToolButton(bar, "SpdBtnOpen", "&Load", f.Execute1);
    f.SpeedButtonLM = AddToolButton(bar, "SpeedButtonLM", "Load More", f.SpeedButtonLMAction);
    f.SpdBtnOpenPrj = AddToolButton(bar, "SpdBtnOpenPrj", "Open &Project", f.LoadfromTorvelProject1);
    bar.addSeparator();
    f.SpdBtnDownLoad = AddToolButton(bar, "SpdBtnDownLoad", "&Download", f.Download1);
    f.AutoSpdBtn = AddToolButton(bar, "AutoSpdBtn", "&Auto", f.AutoProgram1);
    f.SpdBtnBlank = AddToolButton(bar, "SpdBtnBlank", "&Blank", f.ChipBlankCheck1);
    f.SpdBtnErase = AddToolButton(bar, "SpdBtnErase", "&Erase", f.EraseChip1);
    f.SpdBtnProg = AddToolButton(bar, "SpdBtnProg", "&Prog", f.Programming1);
    f.SpdBtnVerify = AddToolButton(bar, "SpdBtnVerify", "&Verify", f.VeriufyDownload1);
    f.SpeedButtonRD = AddToolButton(bar, "SpeedButtonRD", "&Read", f.ReadFlash1);
    bar.addSeparator();
    f.SpdBtnExit = AddToolButton(bar, "SpdBtnExit", "Exit", f.Exit1);
    // Commands move the focus here so that no edit keeps a half-typed value.
    f.Panel1 = Named(new QLabel(&bar), "Panel1");
    // ClickFocus lets a click or setFocus give the label the focus, while Tab never stops on it.
    f.Panel1->setFocusPolicy(Qt::ClickFocus);
    // Expanding makes the label fill the rest of the tool bar after the last button.
    f.Panel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar.addWidget(f.Panel1);
}

// Chip group: the Select Chip button and the chip name share row 0. The flash-size label spans
// both columns in row 1.
QGroupBox *BuildChipGroup(QWidget &area, TMainVQX4Form &f) {
    f.GroupBox2 = Named(new QGroupBox(&area), "GroupBox2");
    auto *grid = new QGridLayout(f.GroupBox2);
    f.DevButton = Named(new QPushButton(QStringLiteral("Select Chip"), f.GroupBox2), "DevButton");
    // No length limit: a longer chip name written by the chip dialog must arrive whole.
    f.MCUNameEdit =
        Named(new QLineEdit(QStringLiteral("Please select chip type..."), f.GroupBox2), "MCUNameEdit");
    // The user cannot type a chip name. Code sets the text.
    f.MCUNameEdit->setReadOnly(true);
    f.lbFlashSize = Named(new QLabel(f.GroupBox2), "lbFlashSize");
    grid->addWidget(f.DevButton, 0, 0);
    grid->addWidget(f.MCUNameEdit, 0, 1);
    grid->addWidget(f.lbFlashSize, 1, 0, 1, 2);
    // The edit shows its prompt whole; a chip name is shorter.
    const QFontMetrics metrics(f.MCUNameEdit->font());
    // The width is the prompt's advance plus four average characters of slack. For example, a 180
    // px prompt with a 7 px average character gives 180 + 28 = 208 px.
    f.MCUNameEdit->setMinimumWidth(metrics.horizontalAdvance(f.MCUNameEdit->text()) +
                                   4 * metrics.averageCharWidth());
    return f.GroupBox2;
}

// Chip and port controls in a column on the left.
QVBoxLayout *BuildPortColumn(QWidget &area, TMainVQX4Form &f) {
    // Left without a parent; BuildChannelArea adds it to the row layout, which takes ownership.
    auto *column = new QVBoxLayout;
    column->addWidget(BuildChipGroup(area, f));
    f.ComboBoxCOM = Named(new QComboBox(&area), "ComboBoxCOM");
    column->addWidget(f.ComboBoxCOM);
    f.BitBtnFresh = Named(new QPushButton(QStringLiteral("Fresh Device"), &area), "BitBtnFresh");
    f.BitBtnFindCOM = Named(new QPushButton(QStringLiteral("Find Device"), &area), "BitBtnFindCOM");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(f.BitBtnFresh);
    buttons->addWidget(f.BitBtnFindCOM);
    column->addLayout(buttons);
    // The trailing stretch keeps the chip group, port combo box and buttons packed at the top when
    // the column is taller than they need.
    column->addStretch(1);
    return column;
}

// `index` is zero-based, so index 0 gives Gauge1. Gauges start disabled at value 0.
QProgressBar *NewGauge(QWidget &parent, int index) {
    auto *gauge = new QProgressBar(&parent);
    gauge->setObjectName(QStringLiteral("Gauge%1").arg(index + 1));
    gauge->setEnabled(false);
    gauge->setValue(0);
    return gauge;
}

// The box panel, the log memo and the gauges on the right.
QVBoxLayout *BuildLogColumn(QWidget &area, QWidget &window, TMainVQX4Form &f) {
    auto *column = new QVBoxLayout;
    f.InfoPanel = Named(new QLabel(&area), "InfoPanel");
    f.InfoPanel->setTextFormat(Qt::PlainText);  // the box names itself; its text is not markup
    // The minimum height of one text line keeps the label from collapsing while its text is empty.
    f.InfoPanel->setMinimumHeight(f.InfoPanel->fontMetrics().height());
    column->addWidget(f.InfoPanel);
    f.GaugeStack = new TGaugeStack(&area);
    // The memo is a child of the gauge stack so that the stack can place it next to the gauges.
    f.InfoMemo = Named(new QPlainTextEdit(f.GaugeStack), "InfoMemo");
    f.InfoMemo->setReadOnly(true);
    // The pop-up is parented to the window, not the memo. AttachPopupMenu links the two.
    f.PopupMenu2 = Named(new QMenu(&window), "PopupMenu2");
    f.ClearInformation1 = AddMenuAction(*f.PopupMenu2, "ClearInformation1", "Clear Information");
    f.CopyInformation1 = AddMenuAction(*f.PopupMenu2, "CopyInformation1", "Copy Information");
    f.SaveinformationtoFile1 =
        AddMenuAction(*f.PopupMenu2, "SaveinformationtoFile1", "Save information to File");
    AttachPopupMenu(*f.InfoMemo, *f.PopupMenu2);
    // Each gauge is created inside the stack and stored through the member table. This must run
    // before Adopt, because Gauges() reads these very members.
    for (int i = 0; i < kMainFormChannels; ++i) f.*kGaugeMembers[i] = NewGauge(*f.GaugeStack, i);
    // Adopt receives the memo and all twelve gauges, so it must come after both are created.
    f.GaugeStack->Adopt(f.InfoMemo, f.Gauges());
    // Stretch 1 gives the stack all the column's spare height below the info panel.
    column->addWidget(f.GaugeStack, 1);
    return column;
}

// The row has zero margins because the central widget already adds kCentralMargin around it.
QWidget *BuildChannelArea(QWidget &parent, QWidget &window, TMainVQX4Form &f) {
    auto *area = new QWidget(&parent);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(BuildPortColumn(*area, f));
    // Only the log column stretches, so the port column keeps its size hint and extra width goes
    // to the log and gauges.
    row->addLayout(BuildLogColumn(*area, window, f), 1);
    return area;
}

void BuildStatusBar(QMainWindow &window, TMainVQX4Form &f) {
    f.StatusBar1 = Named(new QStatusBar(&window), "StatusBar1");
    window.setStatusBar(f.StatusBar1);
    // Each panel is as wide as designed, or as its widest text asks at the window's font.
    struct Panel {
        const char *text;
        const char *widest;
        int width;
    };
    // Each entry holds the starting text, the text to reserve room for and the designed width.
    // Panel 2 has no text to measure, so its designed 500 px stands.
    constexpr Panel kPanels[] = {{"AccSum:", "AccSum: 0xFFFF", 140},
                                 {"CRCSum:", "CRCSum: 0xFFFF", 140},
                                 {"", "", 500},
                                 {"联机计数：0", "OnLine Counter: 9999999", 50}};
    const QFontMetrics metrics(f.StatusBar1->font());
    // The count of 4 matches both kPanels and StatusPanels.
    for (int i = 0; i < 4; ++i) {
        // The widest text plus two average characters wins over the designed width when it is
        // larger. For example, "AccSum: 0xFFFF" at 100 px with a 7 px average character gives 114,
        // so 140 is kept. The counter's 50 px is likely to be exceeded by its wide sample.
        const int width =
            std::max(kPanels[i].width, metrics.horizontalAdvance(QString::fromUtf8(kPanels[i].widest)) +
                                           2 * metrics.averageCharWidth());
        // The loaded file's panel takes the room the bar leaves: that is where the operator reads
        // which image the boxes get. The counter grows with a longer count.
        QLabel *label =
            i == kLoadedFilePanel ? new TElidedLabel(width, f.StatusBar1) : new QLabel(f.StatusBar1);
        label->setText(QString::fromUtf8(kPanels[i].text));
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        // Panels before the loaded-file panel are fixed. Panel 2 and the counter only get a
        // minimum, so they can grow.
        if (i < kLoadedFilePanel) {
            label->setFixedWidth(width);
        } else {
            label->setMinimumWidth(width);
        }
        // Stretch 1 applies only to the loaded-file panel, so it takes the width the other panels
        // leave.
        f.StatusBar1->addWidget(label, i == kLoadedFilePanel ? 1 : 0);
        // Stored by panel index, so StatusPanels[kLoadedFilePanel] is the TElidedLabel.
        f.StatusPanels[static_cast<std::size_t>(i)] = label;
    }
}

// Sets only the interval. The timer is not started, so the window must start it.
QTimer *NewTimer(QObject &parent, const char *name, int intervalMs) {
    auto *timer = Named(new QTimer(&parent), name);
    timer->setInterval(intervalMs);
    return timer;
}

// Precondition: `channel` is in 0..kMainFormChannels-1, since it indexes kCommSuffixes.
TComm *NewComm(QObject &parent, int channel) {
    auto *comm = new TComm(&parent);
    comm->setObjectName(QStringLiteral("SPxComm%1").arg(QLatin1Char(kCommSuffixes[channel])));
    // Every channel gets the same line settings: 1000000 baud, 8 data bits, no parity and no
    // parity check, 2 stop bits, and no hardware or XON/XOFF flow control. The port is not opened
    // here.
    comm->SetBaudRate(1000000);
    comm->SetByteSize(TByteSize::_8);
    comm->SetParity(TParity::None);
    comm->SetParityCheck(false);
    comm->SetStopBits(TStopBits::_2);
    comm->SetOutx_CtsFlow(false);
    comm->SetOutx_DsrFlow(false);
    comm->SetDsrSensitivity(false);
    comm->SetOutx_XonXoffFlow(false);
    comm->SetInx_XonXoffFlow(false);
    comm->SetReadIntervalTimeout(3);
    return comm;
}

void BuildComponents(QMainWindow &window, TMainVQX4Form &f) {
    // Both timers belong to the window and are deleted with it.
    f.Timer1 = NewTimer(window, "Timer1", 10);
    f.Timer2 = NewTimer(window, "Timer2", 100);
    // Serial components are children of the window, not of any widget, and are indexed the same
    // way as the gauges.
    for (int i = 0; i < kMainFormChannels; ++i) f.*kCommMembers[i] = NewComm(window, i);
}

}  // namespace

// Expects a fresh `window` and an empty `form`. Each step stores its controls into `form` before
// later steps dereference them.
void BuildMainVQX4Form(QMainWindow &window, TMainVQX4Form &form) {
    window.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    BuildMenus(window, form);
    BuildToolBar(window, form);
    // The central widget stacks the channel area above the pages in one column.
    auto *central = new QWidget(&window);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(kCentralMargin, kCentralMargin, kCentralMargin, kCentralMargin);
    // No stretch: each part keeps the height it asks for, and both share what is left over.
    column->addWidget(BuildChannelArea(*central, window, form));
    // BuildViewPages must set form.ViewPageCtrl, because the next line adds it to the column.
    BuildViewPages(*central, window, form);
    column->addWidget(form.ViewPageCtrl);
    window.setCentralWidget(central);
    // Built after the central widget. It reads only its own labels and the status bar's font.
    BuildStatusBar(window, form);
    // Timers and serial components come last; no control built earlier refers to them.
    BuildComponents(window, form);
}

namespace {

// Captions as designed; the window changes several of them per chip at run time.
constexpr TControlCaption kControls[] = {
    {"File1", "&File"},
    {"Execute1", "&Load File"},
    {"SaveFile1", "&Save File"},
    {"LoadUICRData1", "Load UICR Data"},
    {"SaveUICRData1", "Save UICR Data"},
    {"LoadNVMData1", "Load NVM Data"},
    {"SaveNVMData1", "Save NVM Data"},
    {"Exit1", "E&xit"},
    {"Execute2", "&Command"},
    {"AutoProgram1", "&Auto Program"},
    {"Download1", "&Download"},
    {"ChipBlankCheck1", "Chip &Blank Check"},
    {"EraseChip1", "&Erase Chip"},
    {"Programming1", "&Programming"},
    {"VeriufyDownload1", "&Verification"},
    {"WriteChipUICR1", "Write Chip UICR data"},
    {"WriteChipProt1", "Write Chip Protection"},
    {"ReadChipIDInfo1", "Read Chip ID"},
    {"ReadFlash1", "&Read Chip Memory"},
    {"ReadChipInfoMemory1", "Read Chip Info Memory"},
    {"ReadChipNVMData1", "Read Chip NVM Data"},
    {"WriteChipNVMData1", "Write Chip NVM Data"},
    {"DoFirmWareUpgrade1", "Do FirmWare Upgrade"},
    {"Project1", "Project "},
    {"SavetoTorvelProject1", "Save to Torvel Project"},
    {"LoadfromTorvelProject1", "Load from Torvel Project"},
    {"Monitor1", "Else Command"},
    {"StartOffLineMonitor1", "Start Off-Line Monitor"},
    {"N6", "启动条码烧写模式"},
    {"ReadSpecialAddress1", "Read Special Address"},
    {"About1", "About"},
    {"PopupMenuUSR", nullptr},
    {"LoadUCIRUserDatafromFile1", "Load UCIR/User Data from File"},
    {"SaveUICRUserDatatoFile1", "Save UICR/User Data to File"},
    {"PopupMenuNVM", nullptr},
    {"LoadNVMData2", "Load NVM Data form File"},
    {"SaveNVMDatatoFile1", "Save NVM Data to File"},
    {"PopupMenu2", nullptr},
    {"ClearInformation1", "Clear Information"},
    {"CopyInformation1", "Copy Information"},
    {"SaveinformationtoFile1", "Save information to File"},
    {"SpdBtnOpen", "&Load"},
    {"SpeedButtonLM", "Load More"},
    {"SpeedButtonLMAction", "Load More"},
    {"SpdBtnOpenPrj", "Open &Project"},
    {"SpdBtnDownLoad", "&Download"},
    {"AutoSpdBtn", "&Auto"},
    {"SpdBtnBlank", "&Blank"},
    {"SpdBtnErase", "&Erase"},
    {"SpdBtnProg", "&Prog"},
    {"SpdBtnVerify", "&Verify"},
    {"SpeedButtonRD", "&Read"},
    {"SpdBtnExit", "Exit"},
    {"Panel1", nullptr},
    {"GroupBox2", nullptr},
    {"DevButton", "Select Chip"},
    {"MCUNameEdit", "Please select chip type..."},
    {"lbFlashSize", nullptr},
    {"ComboBoxCOM", nullptr},
    {"BitBtnFresh", "Fresh Device"},
    {"BitBtnFindCOM", "Find Device"},
    {"InfoPanel", nullptr},
    {"InfoMemo", nullptr},
    {"Gauge1", nullptr},
    {"Gauge2", nullptr},
    {"Gauge3", nullptr},
    {"Gauge4", nullptr},
    {"Gauge5", nullptr},
    {"Gauge6", nullptr},
    {"Gauge7", nullptr},
    {"Gauge8", nullptr},
    {"Gauge9", nullptr},
    {"Gauge10", nullptr},
    {"Gauge11", nullptr},
    {"Gauge12", nullptr},
    {"ViewPageCtrl", nullptr},
    {"TabSheetChip", "Chip Setup"},
    {"TabSheetUICR", "UICR"},
    {"TabSheetNVM", "NVM Data"},
    {"HexViewer", nullptr},
    {"UICR_View", nullptr},
    {"NVMView", nullptr},
    {"ChkBoxLockBug", "Protect all code."},
    {"ChkBoxLockPag", "Protect code region 0."},
    {"ChkBoxDisHWP", "Disable H/W Protection"},
    {"ChkBoxEnWtUICR", "Write UICR Data"},
    {"CheckBoxNVM", "Write NVM Data"},
    {"CheckBoxHWD", "Enable HW Debug"},
    {"ChkBoxBLDrv", "Use Boot Load Driver."},
    {"ChkBoxErsRST", "No PowerDown after Erase"},
    {"Btn52xCFG", "Config UICR"},
    {"RadioGpVolt", "I/F Voltage"},
    {"RadioGpVoltGroup", nullptr},
    {"LabelSCKSEL", "Speed Select (CLK):   "},
    {"ComBoxSpdCLK", "SCLK = 2MHz"},
    {"LabelNUPP", "NUPP: "},
    {"ComBoxNUPP", "FF:All UnProtected"},
    {"SpinEditPwr", "Power On Stable Time (ms):  "},
    {"CheckBoxAut", "Auto-Chip Detect"},
    {"SpinEditIn", "Chip In-Time(ms):  "},
    {"SpinEditOut", "Chip Off-Time(ms):  "},
    {"ChkBoxDelay", "Delay Start"},
    {"ChkBoxNotBlk", "Chip Not Blank Error Exit."},
    {"ChkBoxShutPow", "Shut VO After Programming"},
    {"ChkBoxStrChip", "Run Chip After Programming"},
    {"ChkBoxEnSNC", "使能SNC烧写模式"},
    {"CheckBoxCtrl", "Enable Number Control "},
    {"SpinEditNum", nullptr},
    {"CheckBoxSN", "Enable S/N function"},
    {"ChkBoxPCSN", "Enable On-Line S/N"},
    {"ChkBoxSNDP", "S/N Decimal Display"},
    {"ChkBoxStrSN", "使用数字字符序列号(6位长)"},
    {"SNOrderChk", "S/N Big Endian"},
    {"ChkBoxSNxOTP", "SN In OTP Area"},
    {"ChkBoxMxDSN", "SN is IN VNR Memory"},
    {"SNEdit", "0x00000000"},
    {"GainEdit", "0x01"},
    {"AddrEdit", "0x0000FFF0"},
    {"ButtonSNCFG", "配置固定序列号数据"},
    {"ButtonTst", "ButtonTst"},
    {"StatusBar1", nullptr},
    {"StatusBar1Panel0", "AccSum:"},
    {"StatusBar1Panel1", "CRCSum:"},
    {"StatusBar1Panel2", ""},
    {"StatusBar1Panel3", "联机计数：0"},
    {"Timer1", nullptr},
    {"Timer2", nullptr},
    {"SPxComm1", nullptr},
    {"SPxComm2", nullptr},
    {"SPxComm3", nullptr},
    {"SPxComm4", nullptr},
    {"SPxComm5", nullptr},
    {"SPxComm6", nullptr},
    {"SPxComm7", nullptr},
    {"SPxComm8", nullptr},
    {"SPxComm9", nullptr},
    {"SPxCommA", nullptr},
    {"SPxCommB", nullptr},
    {"SPxCommC", nullptr},
};

}  // namespace

// The span views a static array, so it stays valid for the whole program. The names are the object
// names the builders assign; a nullptr caption means the control shows no text of its own.
std::span<const TControlCaption> MainVQX4FormControls() { return kControls; }

}  // namespace quenby
