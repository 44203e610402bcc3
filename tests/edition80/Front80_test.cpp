// The window under both editions: texts, captions and resources side by side, the command
// buttons' range and their no-box line, the count that scales the S/N advance, and how start-up
// begins the search.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "chip/OptionDialog.h"
#include "chip/SetRdAddr.h"
#include "frontend/ControlSettings.h"
#include "frontend/MainVQX4Form.h"
#include "frontend/QtPrompts.h"
#include "link/LogLines.h"
#include "link/SPCOMMA.h"
#include "tests/common/EventLoopWait.h"
#include "tests/edition80/Front80_Fixture.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

// What each edition shows; "{acc}" and "{crc}" stand for the check values, "{file}" for the
// firmware file's full name.
struct TEditionTexts {
    // Picks the edition that Build constructs and the suffix of each instantiated test's name,
    // Current or V80.
    TEditionKind Kind;
    // The Control Setting line expected for the twelve values set in
    // LogLinesOfTheSettingsAndTheUicrView; the current edition puts a space after the fourth and
    // the eighth value, 8.0 writes them all without spaces.
    const char *ControlLine;
    // Filled in by Checks; the 8.0 texts carry only the ACC value and no CRC.
    const char *UicrLine;
    const char *UserDataLine;
    // The log line and the prompt text for a missing firmware file; the current edition uses one
    // wording for both, 8.0 two different ones.
    const char *FirmwareLog;
    const char *FirmwareBox;
    const char *ExecuteMenu;
    const char *MonitorMenu;
    // Object names of the Monitor menu's actions, compared in menu order.
    QStringList MonitorItems;
    // Whether the window has ChkBoxEnSNC and Timer2; SncModeOnlyWhereTheBoxExists also uses it to
    // choose between settings mode 0x35 with write bit 0x02, or 0 with the bit clear.
    bool SncBoxAndTimer2;
    // Whether the chip popup menu holds N6 and the three MDBT50Q module actions; all four are
    // present or all four are absent.
    bool ThreeModuleItems;
    const char *Version;
    // Expected of every serial component the form lists: 3 in the current edition, 2 in 8.0.
    std::uint32_t ReadIntervalTimeout;
    QStringList ChipDialog;      // Label1
    QStringList SnDialog;        // Label6, CheckBoxO, RadioGrpDT, its two items, Label1
    QStringList AddressDialog;   // Label1, Label2
    QStringList WindowCaptions;  // ButtonSNCFG, ChkBoxStrSN
};

const TEditionTexts kCurrent{
    TEditionKind::Current,
    "> Control Setting(Hex): 10,21,03,04, 05,06,ABCD,07, 08,09,0A,0B.",
    "UICR ACC/CRC CheckSum  = 0x{acc}/0x{crc}.",
    "User Data ACC/CRC CheckSum  = 0x{acc}/0x{crc}.",
    "文件\"{file}\"没有找到，请确认！",
    "文件\"{file}\"没有找到，请确认！",
    "&Command",
    "Else Command",
    {"StartOffLineMonitor1", "N6", "ReadSpecialAddress1"},
    true,
    true,
    "Version V8.2",
    3,
    {"点击选择芯片....."},
    {"数据存储首地址：   ", "保存于OTP区", "数据类型", "ASCII字符数据", "16进制数据（空格分隔）",
     "数据内容：   "},
    {"设置需要读取的首地址：  ", "设置需要读取的数据长度：  "},
    {"配置固定序列号数据", "使用数字字符序列号(6位长)"},
};

const TEditionTexts k80{
    TEditionKind::V80,
    "> Control Setting(Hex): 10,21,03,04,05,06,ABCD,07,08,09,0A,0B.",
    "UICR ACC CheckSum  = 0x{acc}",
    "User Data ACC SN CheckSum  = 0x{acc}",
    "File of \"{file}\" not Found!",
    "File \"{file}\" not find,please confirm!",
    "&Execute",
    "Monitor",
    {"StartOffLineMonitor1", "ReadSpecialAddress1"},
    false,
    false,
    "Version V8.0",
    2,
    {"Click to select Chip"},
    {"Start Address of Data: ", "Save to OTP Area", "Data Format", "ASCII Characters",
     "Hexdecimal Data(space to gap)", "Data Input: "},
    {"Set Start Addressvto read:  ", "Set Byte Length to be Read:  "},
    {"Fill Data", "Use Digital and ASCII Code"},
};

// Four upper-case hex digits, zero-padded: 0x12 gives "0012", 0xabcd gives "ABCD".
QString Hex4(std::uint16_t value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Reads gCfgAcc and gCfgCrc at call time, so an expectation built after ShowUICRGrid gets the
// values they hold after that call.
QString Checks(const char *pattern) {
    return QString::fromUtf8(pattern).replace("{acc}", Hex4(gCfgAcc)).replace("{crc}", Hex4(gCfgCrc));
}

class FrontEditionTexts : public Front80Fixture, public testing::WithParamInterface<TEditionTexts> {
protected:
    void SetUp() override {
        Front80Fixture::SetUp();
        // Each instance builds the window of its own edition before any test body runs.
        Build(GetParam().Kind);
    }
    const TMainVQX4Form &Form() const { return window->Form(); }
};

TEST_P(FrontEditionTexts, LogLinesOfTheSettingsAndTheUicrView) {
    // Twelve distinct values, so each position in the expected line shows which global lands
    // there; the lock word prints as ABCD, the others as two digits.
    gChipSeries = 0x10;
    gChipSubType = 0x21;
    gControlFlags = 0x03;
    gWriteAreaFlags = 0x04;
    gOpFlags = 0x05;
    gPowerFlags = 0x06;
    gLockWord = 0xABCD;
    gUicrPselReset0 = 0x07;
    gUicrPselReset1 = 0x08;
    gUicrNfcPins = 0x09;
    gUicrOptFlags = 0x0A;
    gUicrRegOut0 = 0x0B;
    EXPECT_EQ(ControlSettingLine(), QString::fromUtf8(GetParam().ControlLine));

    // With the Nordic family and series 0x10 the view logs the UICR line; changing only the series
    // to 0x20 makes the same call log the user-data line.
    gChipFamily = kFamilyNordic;
    gConfigBuf[5] = 0x12;
    window->ShowUICRGrid();
    EXPECT_EQ(Messages().last(), Checks(GetParam().UicrLine));
    gChipSeries = 0x20;
    window->ShowUICRGrid();
    EXPECT_EQ(Messages().last(), Checks(GetParam().UserDataLine));
}

TEST_P(FrontEditionTexts, StartUpWithoutFirmwareFileAndTheRunTimeCaptions) {
    // No ports are listed, so start-up finds no box and the missing firmware file is the only
    // prompt.
    ListPorts({});
    window->FormShow();
    const QString file = AppDir() + "QuenbyVQX.QFR";
    EXPECT_TRUE(Messages().contains(QString::fromUtf8(GetParam().FirmwareLog).replace("{file}", file)));
    const QString box = QString::fromUtf8(GetParam().FirmwareBox).replace("{file}", file);
    EXPECT_EQ(prompts.Texts(), QStringList{box});
    // The same prompt appearing twice shows the command checks the file exactly as start-up did.
    window->DoFirmWareUpgrade1Click();
    EXPECT_EQ(prompts.Texts(), QStringList({box, box})) << "the firmware command shows the same box";
    EXPECT_EQ((QStringList{Form().ButtonSNCFG->text(), Form().ChkBoxStrSN->text()}),
              GetParam().WindowCaptions);

    chipForm->FormShow();
    EXPECT_EQ(QStringList{chipForm->Label1()->text()}, GetParam().ChipDialog);
    // The run-time caption shows whole, inside the dialog.
    const QLabel &chipLabel = *chipForm->Label1();
    // Wide enough for its text and lying entirely inside the chip dialog.
    EXPECT_GE(chipLabel.width(), chipLabel.sizeHint().width());
    EXPECT_TRUE(chipForm->rect().contains(chipLabel.geometry()));
    configSNForm->FormShow();
    const auto items = configSNForm->RadioGrpDT()->findChildren<QRadioButton *>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ((QStringList{configSNForm->Label6()->text(), configSNForm->CheckBoxO()->text(),
                           configSNForm->RadioGrpDT()->title(), items[0]->text(), items[1]->text(),
                           configSNForm->Label1()->text()}),
              GetParam().SnDialog);

    // The read-address dialog is made anew for every Read Special Address.
    QStringList addressDialog;
    // Stands in for the dialog's exec: it records both captions and rejects, so
    // ReadSpecialAddress1Click sees a cancelled dialog and reads nothing.
    SetOptionDialogRunner([&addressDialog](QDialog &dialog) {
        auto &form = static_cast<TSetAddressForm &>(dialog);
        addressDialog = QStringList{form.Label1()->text(), form.Label2()->text()};
        dialog.reject();
        return dialog.result();
    });
    window->ReadSpecialAddress1Click();
    // Restores the default runner so the replacement does not reach later tests.
    SetOptionDialogRunner(nullptr);
    EXPECT_EQ(addressDialog, GetParam().AddressDialog);
}

// Plain message boxes carry the application's title in both programs: the start-up box of a
// missing firmware file, and the notice, shown without waiting, that a project named on the
// command line cannot be read.
TEST_P(FrontEditionTexts, MessageBoxesCarryTheApplicationTitle) {
    ListPorts({});
    QStringList titles;
    // Records each box's title and answers Ok, so no modal box blocks the test.
    TQtPrompts boxes(window.get(), [&titles](QDialog &box) {
        titles << box.windowTitle();
        return static_cast<int>(QMessageBox::Ok);
    });
    SetPrompts(&boxes);
    window->FormShow();
    // A file whose contents are not a project, so loading it fails.
    QFile project(AppDir() + "bad.TQP");
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("not a project");
    project.close();
    // Command-line mode names the bad project; Timer2Timer then tries to load it.
    gCmdLineMode = 1;
    gCmdLineProject = project.fileName();
    gChannelCount = 0;
    window->Timer2Timer();
    // The recording prompts come back before the expectations, so a failing check cannot leave the
    // runner in place.
    SetPrompts(&prompts);
    // Only the missing-firmware box passes through the runner; the project notice does not,
    // because it is shown without waiting.
    EXPECT_EQ(titles, QStringList{kApplicationTitle});
    QStringList notices;
    // The notice stays a visible top-level QMessageBox; each one found is closed so none remains
    // open for the next test.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<QMessageBox *>(w); notice != nullptr && notice->isVisible()) {
            notices << notice->windowTitle();
            notice->close();
        }
    }
    EXPECT_EQ(notices, QStringList{kApplicationTitle});
}

TEST_P(FrontEditionTexts, FormResources) {
    const TEditionTexts &p = GetParam();
    EXPECT_EQ(Form().Execute2->title(), p.ExecuteMenu);
    EXPECT_EQ(Form().Monitor1->title(), p.MonitorMenu);
    QStringList monitorItems;
    for (const QAction *a : Form().Monitor1->actions()) monitorItems << a->objectName();
    EXPECT_EQ(monitorItems, p.MonitorItems);
    for (const char *name : {"ChkBoxEnSNC", "Timer2"}) {
        // In 8.0 neither object exists under the window.
        EXPECT_EQ(window->findChild<QObject *>(name) != nullptr, p.SncBoxAndTimer2) << name;
    }
    for (const char *name : {"N6", "MDBT50Q1MV21", "MDBT50QP1MV21", "MDBT50QU1MV21"}) {
        EXPECT_EQ(chipForm->PopupMenuXF()->findChild<QAction *>(name) != nullptr, p.ThreeModuleItems) << name;
    }
    EXPECT_EQ(FrontEdition().Texts().AboutVersion, QString::fromLatin1(p.Version));
    for (const TComm *comm : Form().Comms()) EXPECT_EQ(comm->ReadIntervalTimeout(), p.ReadIntervalTimeout);
}

// An absent SNC box leaves the settings mode and the SNC write bit alone in every command.
TEST_P(FrontEditionTexts, SncModeOnlyWhereTheBoxExists) {
    // The box exists only in the current edition; in 8.0 the setting is left untouched.
    if (QCheckBox *snc = Form().ChkBoxEnSNC) snc->setChecked(true);
    // Clearing the flags first means bit 0x02 can only come from the SNC choice.
    gWriteAreaFlags = 0;
    ASSERT_TRUE(window->CollectControlSettings());
    const bool snc = GetParam().SncBoxAndTimer2;
    EXPECT_EQ(gSettingsMode, snc ? 0x35 : 0);
    EXPECT_EQ((gWriteAreaFlags & 0x02) != 0, snc);
}

INSTANTIATE_TEST_SUITE_P(Editions, FrontEditionTexts, testing::Values(kCurrent, k80),
                         [](const testing::TestParamInfo<TEditionTexts> &info) {
                             return info.param.Kind == TEditionKind::Current ? "Current" : "V80";
                         });

class FrontEditionCommands : public Front80Fixture, public testing::WithParamInterface<TEditionKind> {
protected:
    void SetUp() override {
        Front80Fixture::SetUp();
        Build(GetParam());
        // Binds the channel components and marks a file loaded and a chip selected, so the
        // commands get past those two checks and reach the channel handling.
        window->BindChannelComponents();
        gFileLoaded = gChipSelected = 1;
    }
    bool Is80() const { return GetParam() == TEditionKind::V80; }
};

TEST_P(FrontEditionCommands, DownloadWithoutBoxLogsOnlyIn80) {
    // No box has been found, so in 8.0 the download stops at the log line.
    window->SpdBtnDownLoadClick();
    EXPECT_EQ(Messages().contains("> Please connect the device first!"), Is80());
}

// Three ports listed, a box answering on the third only: after the 8.0 search the one count
// holds 1, yet the buttons reach the third slot because they walk all twelve; the current
// program keeps 3 ports listed and counts the box apart.
TEST_P(FrontEditionCommands, OneBoxOnTheThirdOfThreePorts) {
    WriteFirmwareStandIn();
    for (const char *port : {"COM1", "COM2"}) {
        // COM1 and COM2 never answer any command, so only COM3's box is found.
        AddBox(port).InjectFault({.kind = boxsim::TFaultKind::Silence, .cmd = boxsim::kAny, .repeat = true});
    }
    AddBox("COM3");
    ListPorts({"COM1", "COM2", "COM3"});
    window->FormShow();
    // Waits on slot 2 because the search runs on real ports and answers asynchronously.
    ASSERT_TRUE(WaitUntil([] { return gChannelPresent[2] == 1; }, 10s));

    EXPECT_EQ(gChannelCount, Is80() ? 1 : 3);
    gChipSelected = 1;  // start-up cleared it
    window->SpdBtnBlankClick();
    // The blank check starts on the third slot even though the 8.0 count is 1.
    EXPECT_EQ(gChannelBusy[2], 1);
    EXPECT_EQ(gChannelStep[2], stBlankCheck);
    window->Form().CheckBoxSN->setChecked(true);
    window->Form().GainEdit->setText("3");
    ASSERT_TRUE(window->ApplySNSettings());
    // Gain 3 times a count of 1 in both editions: the 8.0 channel count and the current edition's
    // separate found count each hold 1 here.
    EXPECT_EQ(gSnAdvance, 3);
}

// With a valid firmware file the command reaches every slot in 8.0, not only the listed ones.
TEST_P(FrontEditionCommands, FirmwareCommandRange) {
    gFwFileValid = 1;
    gChannelCount = 1;
    // Slot 2 lies past the single listed channel.
    gChannelPresent[2] = 1;
    window->DoFirmWareUpgrade1Click();
    EXPECT_EQ(gChannelBusy[2], Is80() ? 1 : 0);
}

TEST_P(FrontEditionCommands, OperationEndShowsTheFirstDataPageIn80) {
    QTabWidget &pages = *window->Form().ViewPageCtrl;
    // Any page other than the first, so a return to page 0 is visible.
    pages.setCurrentIndex(pages.count() - 1);
    gChannelBusy[4] = 1;
    // A successful end on slot 4, which was marked busy just before.
    EndChannelOp(true, 4);
    EXPECT_EQ(pages.currentIndex() == 0, Is80());
}

TEST_P(FrontEditionCommands, SerialNumberAdvanceScalesByTheEditionsCount) {
    gChannelCount = 1;
    gFoundCount = 2;
    window->Form().CheckBoxSN->setChecked(true);
    window->Form().GainEdit->setText("3");
    ASSERT_TRUE(window->ApplySNSettings());
    // With gain 3, 8.0 multiplies by the channel count (1) and gets 3; the current edition
    // multiplies by the found count (2) and gets 6.
    EXPECT_EQ(gSnAdvance, Is80() ? 3 : 6);
}

// 8.0 searches as soon as start-up ends; the current program waits for the start-up timer.
TEST_P(FrontEditionCommands, StartUpSearch) {
    WriteFirmwareStandIn();
    boxsim::TBoxSim &box = AddBox("COM1");
    ListPorts({"COM1"});
    window->FormShow();
    const TComm &comm = *window->Form().SPxComm1;
    // Only 8.0 opens COM1 during FormShow; the current edition leaves it closed and arms Timer2.
    EXPECT_EQ(comm.IsOpen(), Is80());
    EXPECT_EQ(Messages().contains("Checking Device 1 In COM1............"), Is80());
    if (!Is80()) {
        EXPECT_TRUE(window->Form().Timer2->isActive());
        return;
    }
    // The first thing the box receives is the link check with argument 0.
    ASSERT_TRUE(WaitUntil([&] { return box.ReceivedCount() >= 1; }, 10s));
    EXPECT_EQ(box.Commands().front(), (boxsim::TCommand{boxsim::kLinkCheck, 0}));
}

// EditionName supplies the Current/V80 suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Editions, FrontEditionCommands,
                         testing::Values(TEditionKind::Current, TEditionKind::V80), EditionName);

}  // namespace
}  // namespace quenby::test
