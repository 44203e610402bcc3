/*
 * Builds the main form with BuildMainVQX4Form into a bare QMainWindow and checks it with none of
 * the window's own logic running. One set of checks ties three things together: the
 * MainVQX4FormControls table of names and captions, the objects the build creates under those
 * names, and the TMainVQX4Form pointers to them. Other checks fix the design state of the form:
 * tool buttons that share their menus' QActions, shortcuts, menu order, the geometry of the gauge
 * stack and memo and how it stretches, serial line settings, timers, combo and spin contents,
 * start states, tab pages and status panels. SetUp builds a fresh window and form for every test,
 * so clicks, resizes and disabled actions in one test do not carry into the next.
 */
#include "frontend/GaugeStack.h"
#include "frontend/MainVQX4Form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "link/SPCOMMA.h"

namespace quenby {
namespace {

class MainVQX4FormTest : public ::testing::Test {
protected:
    // BuildMainVQX4Form fills the window with its children and sets the form's pointers to them,
    // so every test below reads the same objects through either path.
    void SetUp() override { BuildMainVQX4Form(window, form); }

    // findChild searches all descendants, not just direct children, and returns null when no
    // object has the name. If a name repeats it picks one of them, so the uniqueness test counts
    // matches with findChildren instead.
    template <class T>
    T *Find(const char *name) {
        return window.findChild<T *>(QString::fromLatin1(name));
    }

    // The text a control shows as its caption, or nothing for a control without one.
    std::optional<QString> CaptionOf(QObject *object) {
        // Order matters: QMenu is itself a QWidget, so it must be tried before the generic
        // tab-page fallback at the end. QAbstractButton covers tool, push, check and radio buttons
        // alike, and for a combo box the caption is its current item.
        if (auto *a = qobject_cast<QAction *>(object)) return a->text();
        if (auto *m = qobject_cast<QMenu *>(object)) return m->title();
        if (auto *b = qobject_cast<QAbstractButton *>(object)) return b->text();
        if (auto *l = qobject_cast<QLabel *>(object)) return l->text();
        if (auto *g = qobject_cast<QGroupBox *>(object)) return g->title();
        if (auto *e = qobject_cast<QLineEdit *>(object)) return e->text();
        if (auto *c = qobject_cast<QComboBox *>(object)) return c->currentText();
        // A spin box has no text of its own, so its caption is the text of the label whose buddy
        // it is, found by scanning every label in the window. With no such label, it has no
        // caption.
        if (auto *s = qobject_cast<QSpinBox *>(object)) {
            for (QLabel *label : window.findChildren<QLabel *>()) {
                if (label->buddy() == s) return label->text();
            }
            return std::nullopt;
        }
        // Any other widget counts as captioned only as a page of ViewPageCtrl; indexOf gives -1
        // for a widget that is not a page, and then the widget has no caption.
        if (auto *w = qobject_cast<QWidget *>(object)) {
            const int index = form.ViewPageCtrl->indexOf(w);
            if (index >= 0) return form.ViewPageCtrl->tabText(index);
        }
        return std::nullopt;
    }

    // The form's pointers refer to children of this window. Declared after it, the form is
    // destroyed first, before those objects are deleted with the window.
    QMainWindow window;
    TMainVQX4Form form;
};

// The table is checked in one direction: each name appears only once in it, and exactly one object
// in the window carries it. Entries with a null caption skip the caption check. The floor of 130
// names stops an emptied or cut-short table from passing.
TEST_F(MainVQX4FormTest, EveryControlIsNamedOnceAndShowsItsCaption) {
    QSet<QString> seen;
    for (const TControlCaption &entry : MainVQX4FormControls()) {
        const QString name = QString::fromLatin1(entry.name);
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(seen.contains(name)) << "listed twice";
        seen.insert(name);
        const QList<QObject *> found = window.findChildren<QObject *>(name);
        // ASSERT returns from the whole test body, so the first name with zero or several objects
        // ends the run rather than passing a bad pointer to CaptionOf.
        ASSERT_EQ(found.size(), 1);
        if (entry.caption == nullptr) continue;
        const std::optional<QString> caption = CaptionOf(found.front());
        ASSERT_TRUE(caption.has_value()) << "control has no caption";
        EXPECT_EQ(*caption, QString::fromUtf8(entry.caption));
    }
    EXPECT_GE(seen.size(), 130);
}

// The other direction: every name the build gives must be listed, so a control added without a
// table entry fails here.
TEST_F(MainVQX4FormTest, NoNamedObjectIsMissingFromTheTable) {
    QSet<QString> listed;
    for (const TControlCaption &entry : MainVQX4FormControls())
        listed.insert(QString::fromLatin1(entry.name));
    // Names Qt gives its own parts: the main window's layout and the tab bar's scroll buttons.
    const QSet<QString> qtOwn = {QStringLiteral("_layout"), QStringLiteral("ScrollLeftButton"),
                                 QStringLiteral("ScrollRightButton")};
    for (QObject *object : window.findChildren<QObject *>()) {
        const QString name = object->objectName();
        // Objects with no name, and names Qt gives its own parts, are skipped, so that only names
        // chosen by the form build are checked.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qtOwn.contains(name)) continue;
        EXPECT_TRUE(listed.contains(name)) << name.toStdString();
    }
}

// A sample of the struct's members, drawn from menus, tool buttons, check boxes, the memo, pages,
// views, combo, spin, status bar, timer, popup menu, edit, group and panel. Each must be set and
// must point at the object of that name.
TEST_F(MainVQX4FormTest, StructPointsAtTheNamedControls) {
    const std::pair<QObject *, const char *> members[] = {
        {form.Exit1, "Exit1"},
        {form.SpdBtnExit, "SpdBtnExit"},
        {form.ChkBoxDisHWP, "ChkBoxDisHWP"},
        {form.InfoMemo, "InfoMemo"},
        {form.TabSheetNVM, "TabSheetNVM"},
        {form.NVMView, "NVMView"},
        {form.ComBoxNUPP, "ComBoxNUPP"},
        {form.SpinEditOut, "SpinEditOut"},
        {form.StatusBar1, "StatusBar1"},
        {form.Timer2, "Timer2"},
        {form.N6, "N6"},
        {form.PopupMenu2, "PopupMenu2"},
        {form.AddrEdit, "AddrEdit"},
        {form.RadioGpVolt, "RadioGpVolt"},
        {form.Panel1, "Panel1"},
    };
    for (const auto &[member, name] : members) {
        // ASSERT ends the test at the first null member, so objectName is never called on a null
        // pointer.
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->objectName(), QLatin1String(name));
    }
}

// Each tool button runs the menu item of its command and keeps its own caption however the
// window enables or renames the shared action.
TEST_F(MainVQX4FormTest, ToolButtonsShareTheMenuItemsAndKeepTheirCaptions) {
    struct Row {
        const char *button;
        const char *action;
        const char *buttonCaption;
        const char *menuCaption;
    };
    const Row rows[] = {
        {"SpdBtnOpen", "Execute1", "&Load", "&Load File"},
        {"SpeedButtonLM", "SpeedButtonLMAction", "Load More", "Load More"},
        {"SpdBtnOpenPrj", "LoadfromTorvelProject1", "Open &Project", "Load from Torvel Project"},
        {"SpdBtnDownLoad", "Download1", "&Download", "&Download"},
        {"AutoSpdBtn", "AutoProgram1", "&Auto", "&Auto Program"},
        {"SpdBtnBlank", "ChipBlankCheck1", "&Blank", "Chip &Blank Check"},
        {"SpdBtnErase", "EraseChip1", "&Erase", "&Erase Chip"},
        {"SpdBtnProg", "Programming1", "&Prog", "&Programming"},
        {"SpdBtnVerify", "VeriufyDownload1", "&Verify", "&Verification"},
        {"SpeedButtonRD", "ReadFlash1", "&Read", "&Read Chip Memory"},
        {"SpdBtnExit", "Exit1", "Exit", "E&xit"},
    };
    // For each row the button's default action must be the menu item itself, not a copy, so
    // enabling and clicking go through the one action.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        auto *button = Find<QToolButton>(row.button);
        auto *action = Find<QAction>(row.action);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(button->defaultAction(), action);
        // A tool button with a default action follows the action's enabled state. The action is
        // left enabled at the end because clicking a disabled button triggers nothing and would
        // break the count below.
        action->setEnabled(false);
        EXPECT_FALSE(button->isEnabled());
        action->setEnabled(true);
        EXPECT_TRUE(button->isEnabled());
        // Read after the enabled changes, which are action changes that reach the button. The
        // button still showing "&Load" while the action reads "&Load File" shows that the button's
        // caption survives them.
        EXPECT_EQ(button->text(), QLatin1String(row.buttonCaption));
        EXPECT_EQ(action->text(), QLatin1String(row.menuCaption));
        int runs = 0;
        QObject::connect(action, &QAction::triggered, [&runs] { ++runs; });
        // One click on the enabled button must emit the action's triggered signal exactly once.
        button->click();
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(form.AutoSpdBtn->toolTip(),
              QLatin1String("Auto Programming (Blank,Erase,Programing, Verify and Lock if enabled)"));
}

TEST_F(MainVQX4FormTest, MenuItemsCarryTheirShortcuts) {
    const std::pair<const char *, QKeySequence> rows[] = {
        {"Execute1", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"SaveFile1", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Exit1", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Download1", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"AutoProgram1", QKeySequence(Qt::Key_F5)},
        {"ChipBlankCheck1", QKeySequence(Qt::Key_F6)},
        {"EraseChip1", QKeySequence(Qt::Key_F7)},
        {"Programming1", QKeySequence(Qt::Key_F8)},
        {"VeriufyDownload1", QKeySequence(Qt::Key_F9)},
        {"ReadFlash1", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"ReadChipIDInfo1", QKeySequence(Qt::CTRL | Qt::Key_I)},
    };
    // ASSERT stops the test at the first missing action, so shortcut is never read through a null
    // pointer.
    for (const auto &[name, key] : rows) {
        auto *action = Find<QAction>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), key) << name;
    }
}

// Lists a menu's entries in menu order, each as its object name, with a separator written as "-".
// For example, AutoProgram1, a separator and Download1 join to "AutoProgram1 - Download1".
QStringList MenuLayout(const QMenu &menu) {
    QStringList names;
    for (const QAction *action : menu.actions()) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

// Comparing the whole joined string checks the order, the separator places and the absence of
// extra items all at once.
TEST_F(MainVQX4FormTest, MenusHoldTheirItemsInOrder) {
    EXPECT_EQ(
        MenuLayout(*form.Execute2).join(' '),
        QLatin1String("AutoProgram1 - Download1 ChipBlankCheck1 EraseChip1 Programming1 VeriufyDownload1 "
                      "WriteChipUICR1 WriteChipProt1 - ReadChipIDInfo1 ReadFlash1 ReadChipInfoMemory1 - "
                      "ReadChipNVMData1 WriteChipNVMData1 - DoFirmWareUpgrade1"));
    EXPECT_EQ(
        MenuLayout(*form.File1).join(' '),
        QLatin1String("Execute1 SaveFile1 - LoadUICRData1 SaveUICRData1 LoadNVMData1 SaveNVMData1 - Exit1"));
    EXPECT_EQ(MenuLayout(*form.Project1).join(' '),
              QLatin1String("SavetoTorvelProject1 LoadfromTorvelProject1"));
    EXPECT_EQ(MenuLayout(*form.Monitor1).join(' '),
              QLatin1String("StartOffLineMonitor1 N6 ReadSpecialAddress1"));
    EXPECT_EQ(MenuLayout(*form.PopupMenuUSR).join(' '),
              QLatin1String("LoadUCIRUserDatafromFile1 SaveUICRUserDatatoFile1"));
    EXPECT_EQ(MenuLayout(*form.PopupMenuNVM).join(' '), QLatin1String("LoadNVMData2 SaveNVMDatatoFile1"));
    EXPECT_EQ(MenuLayout(*form.PopupMenu2).join(' '),
              QLatin1String("ClearInformation1 CopyInformation1 SaveinformationtoFile1"));
}

TEST_F(MainVQX4FormTest, PopupMenusOpenOnTheirControls) {
    // The window is shown so the controls are on screen when their menus pop up.
    window.show();
    const std::pair<QWidget *, QMenu *> rows[] = {{form.InfoMemo, form.PopupMenu2},
                                                  {form.UICR_View, form.PopupMenuUSR},
                                                  {form.NVMView, form.PopupMenuNVM}};
    // Each control must ask for custom context menus; emitting the request signal at (5,5) must
    // leave its menu visible right away. The menu is hidden again so that the next row starts with
    // no popup open.
    for (const auto &[widget, menu] : rows) {
        ASSERT_EQ(widget->contextMenuPolicy(), Qt::CustomContextMenu) << widget->objectName().toStdString();
        emit widget->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        menu->hide();
    }
}

// Design tops of Gauge1..Gauge12 in the channel area, where the memo starts at 36.
constexpr int kGaugeTops[] = {252, 274, 297, 319, 342, 364, 387, 409, 432, 454, 477, 500};
// Subtracting this from the design tops gives positions inside the stack; for example, Gauge1 sits
// at 252 - 36 = 216.
constexpr int kMemoTop = 36;

// Gauges and memo share one parent stack, 520 - 36 = 484 high at design size. Gauge12 sits at 500
// - 36 = 464, so with its 20 px it ends at the stack's bottom, 484. The memo runs from 0 to 212,
// leaving 4 px above Gauge1 at 216. Every gauge starts disabled.
TEST_F(MainVQX4FormTest, GaugesStandInChannelOrderAtTheirDesignPlaces) {
    const QWidget *stack = form.Gauge1->parentWidget();
    ASSERT_EQ(stack, form.InfoMemo->parentWidget());
    ASSERT_EQ(stack->height(), 520 - kMemoTop) << "the stack starts at its design height";
    const auto gauges = form.Gauges();
    for (int i = 0; i < kMainFormChannels; ++i) {
        // Gauges() is indexed with std::size_t, hence the cast from the int loop counter.
        QProgressBar *gauge = gauges[static_cast<std::size_t>(i)];
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->objectName(), QStringLiteral("Gauge%1").arg(i + 1));
        EXPECT_EQ(gauge->geometry(), QRect(0, kGaugeTops[i] - kMemoTop, stack->width(), 20)) << i;
        EXPECT_FALSE(gauge->isEnabled());
    }
    EXPECT_EQ(form.InfoMemo->geometry(), QRect(0, 0, stack->width(), 212));
    EXPECT_TRUE(form.InfoMemo->isReadOnly());
    // Plain-text format makes the panel show any text it is given as written, never as rich text.
    EXPECT_EQ(form.InfoPanel->textFormat(), Qt::PlainText);
}

// A taller stack keeps the gauges at its bottom with their design spacing and gives the memo
// the rest; a wider one widens both.
TEST_F(MainVQX4FormTest, GaugesAndMemoStretchWithTheWindow) {
    // A resize on a hidden widget leaves its resize event pending until it is shown, so the window
    // is shown first for the stack to rearrange its children immediately.
    window.show();
    QWidget *stack = form.Gauge1->parentWidget();
    // The stack grows from 484 to 534 high and 100 px wider. Every gauge moves down by the 50 px,
    // so Gauge1 goes from 216 to 266, and the memo takes the extra height: 212 + 50 = 262.
    stack->resize(stack->width() + 100, 520 - kMemoTop + 50);
    const int grown = 50;
    for (int i = 0; i < kMainFormChannels; ++i) {
        QProgressBar *gauge = form.Gauges()[static_cast<std::size_t>(i)];
        EXPECT_EQ(gauge->geometry(), QRect(0, kGaugeTops[i] - kMemoTop + grown, stack->width(), 20)) << i;
    }
    EXPECT_EQ(form.InfoMemo->geometry(), QRect(0, 0, stack->width(), 212 + grown));
    // With one channel, Gauge1 takes the bottom slot, the one Gauge12 held: 500 - 36 + 50 = 514.
    // The memo fills everything above it except the 4 px gap, giving 510 = 460 + 50.
    form.GaugeStack->Arrange(ArrangeChannelGauges(1));
    EXPECT_EQ(form.Gauge1->y(), kGaugeTops[11] - kMemoTop + grown) << "one gauge stands at the bottom";
    EXPECT_EQ(form.InfoMemo->height(), 460 + grown);
    // Back at the design size, the one-gauge arrangement stays in place: the memo keeps 460 px and
    // again spans the narrower width.
    stack->resize(stack->width() - 100, 520 - kMemoTop);
    EXPECT_EQ(form.InfoMemo->geometry(), QRect(0, 0, stack->width(), 460));
}

// Comms() is in channel order, so index i belongs to channel i+1; the names run 1 to 9, then A, B
// and C for channels 10 to 12. Each component is a child of the window, is closed after the build,
// and carries the same line settings and read interval.
TEST_F(MainVQX4FormTest, SerialComponentsServeTheChannelsInOrderWithTheLineSettings) {
    const char *names[] = {"SPxComm1", "SPxComm2", "SPxComm3", "SPxComm4", "SPxComm5", "SPxComm6",
                           "SPxComm7", "SPxComm8", "SPxComm9", "SPxCommA", "SPxCommB", "SPxCommC"};
    const auto comms = form.Comms();
    for (int i = 0; i < kMainFormChannels; ++i) {
        TComm *comm = comms[static_cast<std::size_t>(i)];
        SCOPED_TRACE(names[i]);
        ASSERT_NE(comm, nullptr);
        EXPECT_EQ(comm->objectName(), QLatin1String(names[i]));
        EXPECT_EQ(comm->parent(), &window);
        EXPECT_FALSE(comm->IsOpen());
        EXPECT_EQ(comm->BaudRate(), 1000000u);
        EXPECT_EQ(comm->ByteSize(), TByteSize::_8);
        EXPECT_EQ(comm->Parity(), TParity::None);
        EXPECT_EQ(comm->StopBits(), TStopBits::_2);
        EXPECT_FALSE(comm->ParityCheck());
        EXPECT_FALSE(comm->Outx_CtsFlow() || comm->Outx_DsrFlow() || comm->DsrSensitivity() ||
                     comm->Outx_XonXoffFlow() || comm->Inx_XonXoffFlow());
        EXPECT_EQ(comm->ReadIntervalTimeout(), 3u);
    }
}

// Building the form only creates the timers with their intervals; it starts neither. In
// MainWindow_test, by contrast, Timer1 is already running once the window exists.
TEST_F(MainVQX4FormTest, TimersAreCreatedStopped) {
    EXPECT_EQ(form.Timer1->interval(), 10);
    EXPECT_EQ(form.Timer2->interval(), 100);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(form.Timer2->isActive());
}

// There are 33 protect entries: starts 0 to 31 at indexes 0 to 31, and "FF" at index 32, which is
// the one selected. Single-digit starts are padded with a space ("9 :") so the colon lines up with
// "10:". The port list stays empty until ports are listed.
TEST_F(MainVQX4FormTest, ComboBoxesListTheirItems) {
    ASSERT_EQ(form.ComBoxNUPP->count(), 33);
    EXPECT_EQ(form.ComBoxNUPP->itemText(0), QLatin1String("0 :Protect0-31"));
    EXPECT_EQ(form.ComBoxNUPP->itemText(9), QLatin1String("9 :Protect9-31"));
    EXPECT_EQ(form.ComBoxNUPP->itemText(10), QLatin1String("10:Protect10-31"));
    EXPECT_EQ(form.ComBoxNUPP->itemText(31), QLatin1String("31:Protect31-31"));
    EXPECT_EQ(form.ComBoxNUPP->itemText(32), QLatin1String("FF:All UnProtected"));
    EXPECT_EQ(form.ComBoxNUPP->currentIndex(), 32);
    const QStringList clocks = {"SCLK = 2MHz",   "SCLK = 1MHz",   "SCLK = 750KHz",
                                "SCLK = 500KHz", "SCLK = 200KHz", "SCLK = 100KHz"};
    QStringList items;
    for (int i = 0; i < form.ComBoxSpdCLK->count(); ++i) items << form.ComBoxSpdCLK->itemText(i);
    EXPECT_EQ(items, clocks);
    EXPECT_EQ(form.ComboBoxCOM->count(), 0);
}

// Each spin box's range, step and start value are checked one by one, row by row.
TEST_F(MainVQX4FormTest, SpinEditsHaveTheirRangesStepsAndStartValues) {
    struct Row {
        QSpinBox *spin;
        int min, max, step, value;
    };
    const Row rows[] = {{form.SpinEditPwr, 10, 1000, 10, 50},
                        {form.SpinEditIn, 300, 1500, 30, 510},
                        {form.SpinEditOut, 300, 2000, 30, 510},
                        {form.SpinEditNum, 0, 9999999, 100, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.spin->objectName().toStdString());
        EXPECT_EQ(row.spin->minimum(), row.min);
        EXPECT_EQ(row.spin->maximum(), row.max);
        EXPECT_EQ(row.spin->singleStep(), row.step);
        EXPECT_EQ(row.spin->value(), row.value);
    }
}

// Each control's enabled and hidden state at build time. ChkBoxSNxOTP and ButtonTst are enabled
// yet hidden, so a test on enabled alone would not tell the two states apart.
TEST_F(MainVQX4FormTest, ControlsStartInTheirDesignState) {
    struct Row {
        QWidget *control;
        bool enabled;
        bool hidden;
    };
    const Row rows[] = {
        {form.ChkBoxPCSN, false, false}, {form.ChkBoxStrSN, false, false}, {form.ChkBoxMxDSN, false, true},
        {form.ChkBoxSNxOTP, true, true}, {form.SNEdit, false, false},      {form.GainEdit, false, false},
        {form.AddrEdit, false, false},   {form.SpinEditNum, false, false}, {form.ButtonTst, true, true},
        {form.CheckBoxSN, true, false},  {form.ButtonSNCFG, true, false},  {form.ChkBoxEnSNC, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        EXPECT_EQ(row.control->isEnabled(), row.enabled);
        EXPECT_EQ(row.control->isHidden(), row.hidden);
    }
    EXPECT_TRUE(form.ChkBoxShutPow->isChecked());
    EXPECT_FALSE(form.CheckBoxSN->isChecked());
    EXPECT_EQ(form.SNEdit->maxLength(), 10);
    EXPECT_EQ(form.GainEdit->maxLength(), 4);
    EXPECT_EQ(form.AddrEdit->maxLength(), 10);
    // Read-only stops the user from typing, but the program can still set the text, and the
    // 22-character name set below must come back uncut.
    EXPECT_TRUE(form.MCUNameEdit->isReadOnly());
    form.MCUNameEdit->setText(QStringLiteral("nRF52840-QIAA-R7 (1MB)"));  // longer than 16
    EXPECT_EQ(form.MCUNameEdit->text(), QLatin1String("nRF52840-QIAA-R7 (1MB)"));
    EXPECT_NE(form.Panel1->focusPolicy(), Qt::NoFocus);
}

// The group is exclusive and numbers its buttons 0 to 2 in caption order, each placed inside the
// RadioGpVolt box. Clicking button 2 must make it the checked id.
TEST_F(MainVQX4FormTest, VoltageGroupNumbersItsItems) {
    ASSERT_NE(form.RadioGpVoltGroup, nullptr);
    EXPECT_TRUE(form.RadioGpVoltGroup->exclusive());
    const char *captions[] = {"3.3V", "1.8V", "5.0V"};
    for (int id = 0; id < 3; ++id) {
        QAbstractButton *button = form.RadioGpVoltGroup->button(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(captions[id]));
        EXPECT_TRUE(form.RadioGpVolt->isAncestorOf(button));
    }
    EXPECT_EQ(form.RadioGpVoltGroup->buttons().size(), 3);
    form.RadioGpVoltGroup->button(2)->click();
    EXPECT_EQ(form.RadioGpVoltGroup->checkedId(), 2);
}

// There are three pages in fixed order, the chip page current, and each grid sits on its own page.
TEST_F(MainVQX4FormTest, PagesHoldTheirGrids) {
    QTabWidget &tabs = *form.ViewPageCtrl;
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.widget(0), form.TabSheetChip);
    EXPECT_EQ(tabs.widget(1), form.TabSheetUICR);
    EXPECT_EQ(tabs.widget(2), form.TabSheetNVM);
    EXPECT_EQ(tabs.currentWidget(), form.TabSheetChip);
    EXPECT_TRUE(form.TabSheetChip->isAncestorOf(form.HexViewer));
    EXPECT_TRUE(form.TabSheetChip->isAncestorOf(form.ChkBoxLockBug));
    EXPECT_TRUE(form.TabSheetChip->isAncestorOf(form.CheckBoxSN));
    EXPECT_TRUE(form.TabSheetUICR->isAncestorOf(form.UICR_View));
    EXPECT_TRUE(form.TabSheetNVM->isAncestorOf(form.NVMView));
    for (QTableView *grid : {form.HexViewer, form.UICR_View, form.NVMView}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        // A view narrower than its columns scrolls sideways rather than hiding them.
        EXPECT_NE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_NE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // Hiding a tab leaves its page at the same index, so code that finds pages by index keeps
    // working while UICR is hidden.
    tabs.setTabVisible(1, false);
    EXPECT_EQ(tabs.widget(1), form.TabSheetUICR);
}

// The panels keep their design widths where the font allows; the counter's design width (50)
// would cut its text, so it is as wide as a long count.
TEST_F(MainVQX4FormTest, StatusBarHasFourPanels) {
    // Design minimum widths for the first three panels; the counter's 50 is listed but not
    // checked, since the counter is sized by its text below.
    const int widths[] = {140, 140, 500, 50};
    for (int i = 0; i < 4; ++i) {
        QLabel *panel = form.StatusPanels[static_cast<std::size_t>(i)];
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parent(), form.StatusBar1);
        if (i < 3) {
            EXPECT_EQ(panel->minimumWidth(), widths[i]) << i;
        }
    }
    const QLabel &counter = *form.StatusPanels[3];
    // The counter must be at least as wide as a seven-digit count, the largest SpinEditNum allows
    // (9999999).
    EXPECT_GE(counter.minimumWidth(), counter.fontMetrics().horizontalAdvance("OnLine Counter: 9999999"));
    // The loaded file's panel is 500 px at least and takes the room the bar leaves.
    EXPECT_GT(form.StatusPanels[kLoadedFilePanel]->maximumWidth(), 500);
    EXPECT_EQ(window.statusBar(), form.StatusBar1);
}

// The counter panel is narrow by design, but a grown count must still be readable.
TEST_F(MainVQX4FormTest, CounterPanelShowsALongCountWhole) {
    // Large enough for the bar to have room. Posting the pending events and activating the layout
    // settle the label's geometry before its width is compared with its size hint.
    window.resize(1200, 900);
    window.show();
    QLabel &counter = *form.StatusPanels[3];
    counter.setText(QStringLiteral("OnLine Counter: 1234567"));
    QCoreApplication::sendPostedEvents();
    form.StatusBar1->layout()->activate();
    EXPECT_GE(counter.width(), counter.sizeHint().width());
}

}  // namespace
}  // namespace quenby
