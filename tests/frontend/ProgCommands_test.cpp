// The programming commands: guards and their messages, the preparation in each command's order,
// what each command starts on which channels, the memo line when no channel can start, a refused
// serial number or setting that stops the command, Space/Enter running Auto from the window, and
// keys typed through the focus of the window and of its dialogs.

#include "frontend/ProgCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <memory>

#include "frontend/BarScnPrgRT.h"
#include "frontend/ConfigSN.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

const QString kConnect = QString::fromLatin1(kConnectDeviceLine);

// Records the preparation as one letter per step, in order, with the memo lines among them:
// A apply options, U UICR view, C collect, S place S/N, F focus, m empty memo line, h a command
// heading, L a time-stamped log line, X the connect line.
class TPrepTrail final : public ILogSink {
public:
    void AddLine(const QString &line) override {
        static const QRegularExpression stamped(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d "));
        lines_ << line;
        if (line.isEmpty()) {
            Trail += u'm';
        } else if (line == kConnect) {
            Trail += u'X';
        } else if (stamped.match(line).hasMatch()) {
            Trail += u'L';
        } else {
            Trail += u'h';
        }
    }
    QStringList Lines() const override { return lines_; }
    void Clear() override { lines_.clear(); }

    QString Trail;

private:
    QStringList lines_;
};

class ProgCommandsTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gLogMemo = &trail;
        gChipFamily = '$';
        gChipSeries = 0x10;
        gFlashSizeKB = 64;
        gChipSelected = gFileLoaded = 1;
        gUicrViewDirty = 1;
        gChannelCount = 3;
        for (int ch = 0; ch < kChannelCountMax; ++ch) gChannelStep[ch] = stIdle;
        for (int ch = 0; ch < 3; ++ch) gChannelPresent[ch] = 1;
        hooks.FocusPanel1 = [this] { trail.Trail += u'F'; };
        hooks.ApplyOptionsToConfig = [this] { trail.Trail += u'A'; };
        hooks.ShowUICRGrid = [this] {
            trail.Trail += u'U';
            gUicrViewDirty = 0;
        };
        hooks.CollectControlSettings = [this] {
            trail.Trail += u'C';
            return collectOk;
        };
        hooks.PlaceOnlineSN = [this] {
            trail.Trail += u'S';
            return placeOk;
        };
    }
    void TearDown() override {
        gLogMemo = nullptr;
        ModelFixture::TearDown();
    }
    void Run(TProgCommand command) { RunProgCommand(command, hooks); }
    static int BusyCount() {
        int n = 0;
        for (int ch = 0; ch < kChannelSlots; ++ch) n += gChannelBusy[ch];
        return n;
    }

    TPrepTrail trail;
    TScriptedPrompts prompts;
    TProgCommandHooks hooks;
    bool collectOk = true;
    bool placeOk = true;
};

struct TCommandCase {
    const char *Name;
    TProgCommand Command;
    bool NeedsFile;
    const char *Trail;  // preparation and lines with channels 1 to 3 present and idle
    bool AllChannels;   // false: channel 1 alone
    std::uint8_t Step;
    int GaugeMax;  // with 64 KB of flash
    int Timeout;
    int Cmd;
    int Param;            // -1: a random project-block parameter
    int Auto;             // -1: left as it was
    const char *LogText;  // the channel-1 start line, after the time stamp ("" for none)
};
void PrintTo(const TCommandCase &c, std::ostream *os) { *os << c.Name; }

const TCommandCase kCommandCases[] = {
    {"Download", TProgCommand::Download, true, "AUCLLL", true, stDownload, 66, 1000, 0x53, -1, -1,
     "Channel 1 : Start to download data......"},
    {"AutoProgram", TProgCommand::AutoProgram, true, "FAUCSmLLL", true, stBlankCheck, 1000, 1064, 0x93, 5, 1,
     "Channel 1 : Start Auto-Programming, do chip blank checking......"},
    {"BlankCheck", TProgCommand::BlankCheck, false, "mACLLL", true, stBlankCheck, 1000, 1064, 0x93, 5, 0,
     "Chip 1 : Do chip blank checking......"},
    {"Erase", TProgCommand::Erase, false, "mACLLL", true, stErase, 500, 500, 0x93, 3, 0,
     "Channel 1 : Do chip erasing......"},
    {"Program", TProgCommand::Program, true, "AUCSmLLL", true, stProgram, 64, 1000, 0x95, 0, 0,
     "Channel 1 : Do chip programming......"},
    {"Verify", TProgCommand::Verify, true, "ACmLLL", true, stVerify, 2000, 2064, 0x93, 0x55, 0,
     "Channel 1 : Do chip verification......"},
    {"WriteUicr", TProgCommand::WriteUicr, false, "ACmLLL", true, stUicrWrite, 300, 1000, 0x99, 0, 0,
     "C1: Write chip UICR data......"},
    {"WriteProtection", TProgCommand::WriteProtection, false, "ACmLLL", true, stProtectedWrite, 500, 1000,
     0x93, 0x53, 0, "C1: Write chip protected data......"},
    {"WriteNvm", TProgCommand::WriteNvm, true, "ACmLLL", true, stNvmWrite, 300, 1000, 0x96, 0, 0,
     "C1: Write chip NVM Data ......"},
    {"ReadChipId", TProgCommand::ReadChipId, false, "mCLLL", true, stReadChipId, 200, 1000, 0x93, 0x35, 0,
     "Channel 1 : Read Chip ID data......"},
    {"ReadChipInfo", TProgCommand::ReadChipInfo, false, "mCLLL", true, stReadChipInfo, 200, 1000, 0x93, 0x33,
     0, "Channel 1 : Read Chip Info Memory......"},
    {"ReadChipMemory", TProgCommand::ReadChipMemory, false, "Cmh", false, stReadFlash, 64, 1000, 0x9B, 0, 0,
     ""},
    {"ReadNvm", TProgCommand::ReadNvm, false, "mhC", false, stReadNvm, 300, 1000, 0x9C, 0, 0, ""},
};

class CommandTableTest : public ProgCommandsTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(CommandTableTest, PreparesInItsOrderThenStartsItsChannels) {
    const TCommandCase &c = GetParam();
    gChannelAuto[0] = 7;  // neither 0 nor 1, so that "left as it was" shows
    gRxAccumLen[0] = 9;
    Run(c.Command);
    EXPECT_EQ(trail.Trail, QString::fromLatin1(c.Trail));
    EXPECT_TRUE(prompts.Texts().isEmpty());
    EXPECT_EQ(gChannelStep[0], c.Step);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gRxAccumLen[0], 0);
    EXPECT_EQ(gChannelAuto[0], c.Auto < 0 ? 7 : c.Auto);
    EXPECT_EQ(gauges[0].MaxValue(), c.GaugeMax);
    EXPECT_EQ(gChannelTimeout[0], c.Timeout);
    EXPECT_EQ(gTxFrameBuf[0][0], c.Cmd);
    if (c.Param >= 0) {
        EXPECT_EQ(gTxFrameBuf[0][1] | gTxFrameBuf[0][2] << 8, c.Param);
    }
    if (*c.LogText != 0) {
        EXPECT_EQ(trail.Lines().filter(QString::fromUtf8(c.LogText)).size(), 1)
            << trail.Lines().join('\n').toStdString();
    }
    EXPECT_EQ(BusyCount(), c.AllChannels ? 3 : 1);
}

TEST_P(CommandTableTest, MissingFileOrChipShowsItsMessageAndChangesNothing) {
    const TCommandCase &c = GetParam();
    gFileLoaded = 0;
    Run(c.Command);
    gFileLoaded = 1;
    gChipSelected = 0;
    Run(c.Command);

    QStringList expected;
    if (c.NeedsFile) expected << "Please load object file!";
    const bool ranWithoutFile = !c.NeedsFile;
    expected << "Please select the chip type!";
    EXPECT_EQ(prompts.Texts(), expected);
    for (const auto &p : prompts.Recorded()) EXPECT_EQ(p.Kind, TPromptKind::Information);
    if (!ranWithoutFile) {
        EXPECT_EQ(trail.Trail, c.Command == TProgCommand::AutoProgram ? "FF" : "");
        EXPECT_EQ(BusyCount(), 0);
    } else {
        EXPECT_EQ(gChannelStep[0], c.Step) << "the command runs without an object file";
    }
}

// Channels 1 and 3 (slots 0 and 2) idle, channel 2 (slot 1) busy in an Auto sequence.
TEST_P(CommandTableTest, BusyChannelKeepsItsOperation) {
    const TCommandCase &c = GetParam();
    MakeBusyInAuto(1);
    Run(c.Command);
    ExpectBusyInAutoUntouched(1);
    EXPECT_EQ(gChannelStep[0], c.Step);
    EXPECT_EQ(gChannelBusy[2], c.AllChannels ? 1 : 0);
}

TEST_P(CommandTableTest, NoChannelToStartAddsTheConnectLineExceptForDownload) {
    const TCommandCase &c = GetParam();
    for (int ch = 0; ch < kChannelSlots; ++ch) gChannelPresent[ch] = 0;
    Run(c.Command);
    EXPECT_EQ(trail.Lines().count(kConnect), c.Command == TProgCommand::Download ? 0 : 1);
    EXPECT_EQ(BusyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTableTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(ProgCommandsTest, EveryChannelBusyAddsTheConnectLine) {
    for (int ch = 0; ch < 3; ++ch) MakeBusyInAuto(ch);
    Run(TProgCommand::Erase);
    EXPECT_EQ(trail.Trail, "mACX");
    for (int ch = 0; ch < 3; ++ch) ExpectBusyInAutoUntouched(ch);
}

TEST_F(ProgCommandsTest, ChannelsBeyondTheListedCountAreNotStarted) {
    gChannelPresent[3] = 1;
    Run(TProgCommand::Verify);
    EXPECT_EQ(BusyCount(), 3);
    EXPECT_EQ(gChannelBusy[3], 0);
}

// A second Auto while the first steps run restarts nothing.
TEST_F(ProgCommandsTest, SecondAutoLeavesRunningChannelsAlone) {
    Run(TProgCommand::AutoProgram);
    gChannelTimeout[0] = 17;
    gRxAccumLen[0] = 5;
    trail.Trail.clear();
    Run(TProgCommand::AutoProgram);
    EXPECT_EQ(trail.Trail, "FACSmX") << "the first run redrew the UICR view";
    EXPECT_EQ(gChannelTimeout[0], 17);
    EXPECT_EQ(gRxAccumLen[0], 5);
}

TEST_F(ProgCommandsTest, RefusedSerialNumberOrSettingsStartNothing) {
    placeOk = false;
    for (TProgCommand command : {TProgCommand::AutoProgram, TProgCommand::Program}) Run(command);
    EXPECT_EQ(trail.Trail, "FAUCSACS") << "nothing after the refused placement, not even the memo line";
    EXPECT_EQ(BusyCount(), 0);

    placeOk = true;
    collectOk = false;
    for (const TCommandCase &c : kCommandCases) Run(c.Command);
    EXPECT_EQ(BusyCount(), 0);
    EXPECT_EQ(trail.Lines().filter(kConnect).size(), 0);
}

TEST_F(ProgCommandsTest, SingleChannelReadsNeedChannelOnePresentAndIdle) {
    for (TProgCommand command : {TProgCommand::ReadChipMemory, TProgCommand::ReadNvm}) {
        SCOPED_TRACE(static_cast<int>(command));
        trail.Trail.clear();
        gChannelPresent[0] = 0;
        Run(command);
        EXPECT_EQ(trail.Trail, "X") << "an absent box: the connect line, no preparation";
        EXPECT_EQ(BusyCount(), 0);

        gChannelPresent[0] = 1;
        MakeBusyInAuto(0);
        trail.Trail.clear();
        Run(command);
        EXPECT_EQ(trail.Trail, "") << "a busy box finishes its operation";
        ExpectBusyInAutoUntouched(0);
        gChannelBusy[0] = 0;
    }
}

TEST_F(ProgCommandsTest, UicrViewIsRedrawnOnlyWhenDirty) {
    gUicrViewDirty = 0;
    Run(TProgCommand::Program);
    EXPECT_EQ(trail.Trail, "ACSmLLL");
}

TEST_F(ProgCommandsTest, SpaceReturnAndEnterStartAutoWhileItIsEnabled) {
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        EXPECT_TRUE(KeyStartsAuto(key, true)) << key;
        EXPECT_FALSE(KeyStartsAuto(key, false)) << key;
    }
    for (int key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_F5, Qt::Key_Backspace}) {
        EXPECT_FALSE(KeyStartsAuto(key, true)) << key;
    }
}

// ---- The window ---------------------------------------------------------------------------------

class ProgCommandsWindowTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gChipFamily = '$';
        gChipSeries = 0x10;
        gFlashSizeKB = 64;
        gChipSelected = gFileLoaded = 1;
        gChannelCount = 1;
        gChannelPresent[0] = 1;
        gChannelStep[0] = stIdle;
        window = std::make_unique<TProgrammerVQx>();
        window->show();
        edit = window->Form().SNEdit;
        edit->setEnabled(true);
        edit->setText(QStringLiteral("12"));  // room for a character more
        edit->setFocus();
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }
    // A key as the application delivers it: to the focused control, then up through its parents.
    void Press(QWidget *target, int key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    int AutoStarts() const { return log.Lines().filter(QStringLiteral("Start Auto-Programming")).size(); }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
    QLineEdit *edit = nullptr;
};

TEST_F(ProgCommandsWindowTest, SpaceInAnEditStartsAutoOnceAndStillTypes) {
    Press(edit, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(AutoStarts(), 1);
    EXPECT_EQ(log.Lines().count(kConnect), 0) << "a second run would find channel 1 busy";
    EXPECT_EQ(gChannelStep[0], stBlankCheck);
    EXPECT_EQ(gChannelAuto[0], 1);
    EXPECT_EQ(edit->text(), QStringLiteral("12 "));
    EXPECT_EQ(window->focusWidget(), window->Form().Panel1);
}

// A control that ignores the key passes it on to its parents; Auto still runs once.
TEST_F(ProgCommandsWindowTest, KeyPassedUpThroughTheParentsStartsAutoOnce) {
    QLabel *panel = window->Form().Panel1;
    panel->setFocus();
    ASSERT_EQ(window->focusWidget(), panel);
    Press(panel, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(AutoStarts(), 1);
    EXPECT_EQ(log.Lines().count(kConnect), 0) << "a second run would find channel 1 busy";
}

// Space on a focused tool button runs Auto once; the button neither stays drawn down nor clicks
// its own command when the key comes up.
TEST_F(ProgCommandsWindowTest, SpaceOnAToolButtonStartsAutoAndLeavesTheButtonUp) {
    QToolButton *button = window->Form().SpdBtnDownLoad;
    button->setFocus();
    ASSERT_EQ(window->focusWidget(), button);
    Press(button, Qt::Key_Space, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(window->focusWidget(), &release);
    EXPECT_EQ(AutoStarts(), 1);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(gChannelAuto[0], 1) << "no download replaced the Auto run";
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Download")).size(), 0);
}

TEST_F(ProgCommandsWindowTest, KeysDoNothingWhileAutoIsDisabledOrForOtherKeys) {
    Press(edit, Qt::Key_A, QStringLiteral("a"));
    window->Form().AutoProgram1->setEnabled(false);
    Press(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(AutoStarts(), 0);
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(edit->text(), QStringLiteral("12a"));
}

TEST_F(ProgCommandsWindowTest, EnterOnTheWindowWithoutAFocusedControlStartsAuto) {
    edit->clearFocus();
    window->setFocus();
    ASSERT_EQ(window->focusWidget(), window.get());
    Press(window.get(), Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(AutoStarts(), 1);
}

TEST_F(ProgCommandsWindowTest, ToolButtonsAndMenuItemsShareOneActionPerCommand) {
    const TMainVQX4Form &f = window->Form();
    f.SpdBtnBlank->click();
    EXPECT_EQ(gChannelStep[0], stBlankCheck);
    EXPECT_EQ(gChannelAuto[0], 0);
    gChannelBusy[0] = 0;
    f.EraseChip1->trigger();
    EXPECT_EQ(gChannelStep[0], stErase);
    gChannelBusy[0] = 0;
    f.ReadChipInfoMemory1->trigger();
    EXPECT_EQ(gChannelStep[0], stReadChipInfo);
}

// Keys as a keyboard or a hand scanner sends them: each one to whatever control has the focus in
// the active window, never to a control the test picks. In the main window Space and Enter start
// Auto from any control; in a dialog the keys belong to the dialog, so a scanner's trailing
// Enter in a dialog's edit box ends the scan and starts no Auto.
class KeysThroughFocusTest : public ProgCommandsWindowTest {
protected:
    void SetUp() override {
        ProgCommandsWindowTest::SetUp();
        Activate(window.get());
    }

    // Shows `w` and waits until it is the active window, as a click on it would leave it.
    static void Activate(QWidget *w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(WaitUntil([w] { return QApplication::activeWindow() == w; }, std::chrono::seconds(5)));
    }
    // Clicks into `w`: it takes the focus.
    static void ClickInto(QWidget *w) {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    // One key, pressed and released, to the control with the focus.
    static void Key(int key, const QString &text = {}) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        // The press may have moved the focus; the release goes where the focus is now.
        QWidget *now = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(now, &release);
    }
    // Typed characters, as a keyboard or a scanner sends them one by one.
    static void Type(const QString &text) {
        for (QChar c : text) {
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
            Key(key, QString(c));
        }
    }
};

TEST_F(KeysThroughFocusTest, TypingInTheMainWindowGoesToTheFocusedEditAndEnterStartsAuto) {
    QLineEdit *sn = edit;
    sn->clear();
    ClickInto(sn);
    Type(QStringLiteral("1234"));
    EXPECT_EQ(sn->text(), QStringLiteral("1234"));
    EXPECT_EQ(AutoStarts(), 0);

    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(AutoStarts(), 1);
    EXPECT_EQ(gChannelAuto[0], 1);
    EXPECT_EQ(QApplication::focusWidget(), window->Form().Panel1) << "the panel takes the focus";
    Type(QStringLiteral("5"));
    EXPECT_EQ(sn->text(), QStringLiteral("1234")) << "later keys no longer reach the edit";
}

// The bar-code dialog open over the main window: the scanner's text and its Enter go to the
// dialog's edit box, start the bar-code job, and start no Auto in the window behind.
TEST_F(KeysThroughFocusTest, ScannerEnterInTheBarcodeDialogStartsTheScanNotAuto) {
    QPointer<TBarSnPrgFrmX> dialog = new TBarSnPrgFrmX(window.get());
    dialog->FormShow();
    Activate(dialog);
    ClickInto(dialog->EditDatBCSN());
    Type(QStringLiteral("QB20250"));
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    EXPECT_TRUE(log.Lines().filter(QStringLiteral("Current Bar Code is \"QB20250\".")).size() == 1)
        << log.Lines().join('\n').toStdString();
    EXPECT_EQ(AutoStarts(), 0);
    EXPECT_EQ(gChannelAuto[0], 0);
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

// The serial-number constant dialog: Enter in its edit boxes belongs to the dialog as well.
TEST_F(KeysThroughFocusTest, EnterInTheSerialNumberDialogStartsNoAuto) {
    QPointer<TConfigSNForm> dialog = new TConfigSNForm(window.get());
    Activate(dialog);
    ClickInto(dialog->EditDataSN());
    Type(QStringLiteral("ABC"));
    EXPECT_EQ(dialog->EditDataSN()->text(), QStringLiteral("ABC"));
    ClickInto(dialog->AddrEditSN());
    Key(Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(AutoStarts(), 0);
    EXPECT_EQ(gChannelAuto[0], 0);
    EXPECT_EQ(gChannelBusy[0], 0);
    delete dialog;
}

}  // namespace
}  // namespace quenby::test
