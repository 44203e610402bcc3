// The main window as a whole: its named controls, start-up through the window, the two ways of
// closing it (ports closed, run log saved or its failure shown), and the serial events of each
// channel reaching that channel.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <memory>
#include <vector>

#include "frontend/MainVQX4.h"
#include "frontend/RunLog.h"
#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PtyPair.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

// The window's clock returns this fixed moment (see SetUp), so the greeting's date and the run
// log's file name can be known ahead; RunLogPath is built from the same moment.
const QDateTime kMoment(QDate(2025, 2, 7), QTime(14, 3, 59));

// An ASSERT in a void helper returns only from the helper, so a test that calls it carries on
// after a failed open.
void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class MainWindowTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ResetDataModel();
        WriteFile(AppDir() + "QuenbyVQX.QFR", "QB2xFmWr");
        window = std::make_unique<TProgrammerVQx>();
        window->SetAppDir(AppDir());
        window->SetArguments({});
        // Injecting the clock before any showing makes every time the window reads equal kMoment.
        window->SetClock([] { return kMoment; });
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }
    QString AppDir() const { return appDir.path() + u'/'; }
    QString RunLogPath() const { return AppDir() + "Log/VQ_2025_02_07_14_03_59.log"; }
    // Writes a port list with TOTDEV equal to the count and DEVn from 1. For example,
    // {"COM5","COM7","COM9"} gives TOTDEV=3, then DEV1=COM5, DEV2=COM7 and DEV3=COM9.
    void ListPorts(const QStringList &ports) {
        QByteArray ini = "; box ports\n[Connection]\nTOTDEV=" + QByteArray::number(ports.size()) + "\n";
        for (int i = 0; i < ports.size(); ++i) ini += "DEV" + QByteArray::number(i + 1) + "=" + ports[i].toUtf8() + "\n";
        WriteFile(AppDir() + "ConfigQbg.ini", ini);
    }
    // Adds "x" lines until the memo holds `total`, counting lines already there such as the
    // greeting, so it sets the total, not the number added. It adds nothing when the memo already
    // has enough.
    void FillMemo(int total) {
        while (gLogMemo->Lines().size() < total) gLogMemo->AddLine("x");
    }
    std::vector<TComm *> Comms() const {
        const auto c = window->Form().Comms();
        return {c.begin(), c.end()};
    }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
};

TEST_F(MainWindowTest, EveryControlTheWindowUsesIsFoundByItsName) {
    QStringList names{"Exit1",        "SpdBtnExit",     "BitBtnFresh", "BitBtnFindCOM", "ComboBoxCOM",
                      "InfoPanel",    "InfoMemo",       "HexViewer",   "UICR_View",     "NVMView",
                      "ViewPageCtrl", "TabSheetChip",   "TabSheetUICR", "TabSheetNVM",  "ChkBoxEnSNC",
                      "ChkBoxEnWtUICR", "CheckBoxNVM",  "StatusBar1",  "Timer1",        "Timer2"};
    // Twelve gauges and twelve serial components, named 1 to 9, then A, B and C.
    for (int i = 1; i <= 12; ++i) names << QString("Gauge%1").arg(i);
    for (const char *c : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C"}) names << QString("SPxComm") + c;
    for (const QString &name : names) EXPECT_NE(window->findChild<QObject *>(name), nullptr) << name.toStdString();
    EXPECT_EQ(window->windowTitle(), "Quenby310VQ Wireless Flash Programmer");
    EXPECT_TRUE(window->Form().Timer1->isActive()) << "the 10 ms clock runs from creation";
    EXPECT_FALSE(window->Form().Timer2->isActive());
}

// The detect times are enabled exactly while "Auto-Chip Detect" is ticked, from the start.
TEST_F(MainWindowTest, DetectTimesFollowTheAutoDetectBoxFromTheStart) {
    const TMainVQX4Form &f = window->Form();
    ASSERT_FALSE(f.CheckBoxAut->isChecked());
    EXPECT_FALSE(f.SpinEditIn->isEnabled());
    EXPECT_FALSE(f.SpinEditOut->isEnabled());
    f.CheckBoxAut->setChecked(true);
    EXPECT_TRUE(f.SpinEditIn->isEnabled());
    EXPECT_TRUE(f.SpinEditOut->isEnabled());
    f.CheckBoxAut->setChecked(false);
    EXPECT_FALSE(f.SpinEditIn->isEnabled());
}

TEST_F(MainWindowTest, StartUpThroughTheWindowRunsOnce) {
    ListPorts({"COM5", "COM7", "COM9"});
    window->FormShow();
    const TMainVQX4Form &f = window->Form();
    EXPECT_EQ(gAppDir, AppDir());
    EXPECT_EQ(gChannelCount, 3);
    EXPECT_EQ(f.ComboBoxCOM->count(), 3);
    EXPECT_EQ(f.ComboBoxCOM->itemText(2), "COM9");
    // Three ports show the first four gauges. Their bottom-to-top span is 520 - 432 = 88 px, and
    // the memo ends 432 - 36 - 390 = 6 px above Gauge1.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f.Gauges()[i]->isVisibleTo(window.get()), i < 4) << "gauge " << i + 1;
    // Four gauges at the bottom of the stack, the memo ending just above them, as designed
    // (Gauge1 at 432 and the memo 390 high from 36 in a stack ending at 520).
    const int stackBottom = f.Gauge4->y() + f.Gauge4->height();
    EXPECT_EQ(stackBottom - f.Gauges()[0]->y(), 520 - 432);
    EXPECT_EQ(f.Gauges()[0]->y() - f.InfoMemo->height(), 432 - 36 - 390);
    EXPECT_FALSE(f.ViewPageCtrl->isTabVisible(f.ViewPageCtrl->indexOf(f.TabSheetUICR)));
    EXPECT_FALSE(f.ViewPageCtrl->isTabVisible(f.ViewPageCtrl->indexOf(f.TabSheetNVM)));
    EXPECT_EQ(f.ViewPageCtrl->currentWidget(), f.TabSheetChip);
    EXPECT_EQ(f.ChkBoxEnSNC->text(), "Use BarCode Prog. Mode");
    EXPECT_TRUE(f.Timer2->isActive());
    EXPECT_EQ(gChannelComm[11], f.SPxCommC);
    ASSERT_NE(gLogMemo, nullptr);
    EXPECT_TRUE(f.InfoMemo->toPlainText().endsWith("Hello Quenby310VQ User!------ 2025/02/07"));
    EXPECT_TRUE(prompts.Recorded().empty());

    // The block count after the first showing is the baseline; a second FormShow must add no
    // greeting or any other line.
    const int lines = f.InfoMemo->document()->blockCount();
    window->FormShow();
    EXPECT_EQ(f.InfoMemo->document()->blockCount(), lines) << "a second showing starts nothing";
}

TEST_F(MainWindowTest, ExitClosesEveryOpenPortThenTheWindowAndSavesTheLog) {
    // Both pseudo-terminal pairs live in one device folder, so the names COM1 and COM3 resolve for
    // the components on channels 1 and 3.
    PtyPair com1("COM1");
    ASSERT_TRUE(com1.Ok()) << com1.Error().toStdString();
    PtyPair com3("COM3", com1.DeviceFolder());
    ASSERT_TRUE(com3.Ok()) << com3.Error().toStdString();
    window->show();
    window->FormShow();
    const std::vector<TComm *> comms = Comms();
    comms[0]->SetCommName("COM1");
    comms[2]->SetCommName("COM3");
    comms[0]->OpenPort();
    comms[2]->OpenPort();
    // Seven lines in the memo must become seven line ends in the saved log file.
    FillMemo(7);

    window->SpdBtnExitClick();
    for (TComm *c : comms) EXPECT_FALSE(c->IsOpen()) << c->objectName().toStdString();
    EXPECT_FALSE(window->isVisible());
    // The 10 ms clock is stopped on exit, so no time-out message is added to the memo after the
    // log has been written.
    EXPECT_FALSE(window->Form().Timer1->isActive()) << "no time-out line may follow the saved log";
    QFile log(RunLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 7);
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(MainWindowTest, ClosingWithoutExitClosesThePortsAndSixLinesWriteNoFile) {
    PtyPair com2("COM2");
    ASSERT_TRUE(com2.Ok()) << com2.Error().toStdString();
    window->show();
    window->FormShow();
    TComm *comm = Comms()[1];
    comm->SetCommName("COM2");
    comm->OpenPort();
    // With six lines no log file or Log folder entry appears, while seven lines write one in the
    // exit test above.
    FillMemo(6);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(comm->IsOpen());
    EXPECT_FALSE(QFile::exists(RunLogPath()));
    EXPECT_TRUE(QDir(AppDir() + "Log").entryList(QDir::Files).isEmpty());
}

TEST_F(MainWindowTest, UnwritableLogFolderShowsTheErrorAndTheWindowStillCloses) {
    // A plain file named Log sits where the log folder goes, so the log cannot be written there,
    // and the window must show the error text and still hide.
    WriteFile(AppDir() + "Log", "a file where the folder belongs");
    window->show();
    window->FormShow();
    FillMemo(9);
    window->SpdBtnExitClick();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts.Texts(), QStringList{"Write Log File error!"});
}

TEST_F(MainWindowTest, EachComponentsEventsReachItsOwnChannel) {
    window->FormShow();
    const std::vector<TComm *> comms = Comms();
    const std::uint8_t halfFrame[] = {0xC0, 0x01, 0x02};
    for (int ch = 0; ch < 12; ++ch) {
        SCOPED_TRACE(ch);
        // Both arrays are cleared for every channel, so any nonzero entry must come from this
        // channel's call alone.
        gRxAccumLen.fill(0);
        gChannelTimeout.fill(0);
        ASSERT_TRUE(comms[ch]->OnReceiveData);
        // Three bytes into this component's receive handler must add 3 to this channel's
        // accumulated length and set only its time-out to 500.
        comms[ch]->OnReceiveData(comms[ch], halfFrame, sizeof(halfFrame));
        for (int other = 0; other < 12; ++other) {
            EXPECT_EQ(gRxAccumLen[other], other == ch ? sizeof(halfFrame) : 0u) << other;
            EXPECT_EQ(gChannelTimeout[other], other == ch ? 500 : 0) << other;
        }

        // Every channel is marked present first, so a hangup that cleared the wrong channel, or
        // more than one, would show.
        gChannelPresent.fill(1);
        ASSERT_TRUE(comms[ch]->OnRequestHangup);
        comms[ch]->OnRequestHangup(comms[ch]);
        for (int other = 0; other < 12; ++other) EXPECT_EQ(gChannelPresent[other], other == ch ? 0 : 1) << other;
    }
}

}  // namespace
}  // namespace quenby::test
