// A station starts the program with a project on its command line and nobody at the screen: the
// window's own message boxes (QMessageBox through the application's prompts) must not keep the
// start-up tick from the download, and a shut-down signal while a box is open ends the start.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <memory>

#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "frontend/SignalClose.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/SPCOMMA.h"
#include "tests/common/BoxFolder.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/TestProject.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

const QDateTime kMoment(QDate(2025, 2, 7), QTime(14, 3, 59));
constexpr int kProjectBlockCommand = 0x53;  // the first packet of a download

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

bool ReceivedProjectBlock(const boxsim::TBoxSim &box) {
    const auto commands = box.Commands();
    return std::any_of(commands.begin(), commands.end(),
                       [](const boxsim::TCommand &c) { return c.cmd == kProjectBlockCommand; });
}

class UnattendedStartTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(boxes.IsValid());
        project = AppDir() + "line.TQP";
        ASSERT_FALSE(WriteTestProject(project).isEmpty());
        ResetDataModel();
        WriteFile(AppDir() + "QuenbyVQX.QFR", QByteArray(4096, '\xFF'));
        WriteFile(AppDir() + "ConfigQbg.ini",
                  "; station\n[Connection]\nTOTDEV=3\nDEV1=COM1\nDEV2=COMX\nDEV3=COM3\n");
        com1 = &boxes.AddBox("COM1");
        com3 = &boxes.AddBox("COM3");
        window = std::make_unique<TProgrammerVQx>();
        window->SetAppDir(AppDir());
        window->SetArguments({project});
        window->SetClock([] { return kMoment; });
        prompts = std::make_unique<TQtPrompts>(window.get());
        SetPrompts(prompts.get());
        // A box nobody closes is closed after this long, and the test then fails.
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [this] { blocked = CloseModalWidgets() > 0; });
        safety.start(20000);
    }
    void TearDown() override {
        SetPrompts(nullptr);
        window.reset();
        ModelFixture::TearDown();
    }
    QString AppDir() const { return appDir.path() + u'/'; }
    // The texts of the message boxes shown over the window that are still open.
    QStringList OpenBoxTexts() const {
        QStringList open;
        for (QMessageBox *box : window->findChildren<QMessageBox *>()) {
            if (box->isVisible()) open << box->text();
        }
        return open;
    }

    TBoxFolder boxes;
    boxsim::TBoxSim *com1 = nullptr;
    boxsim::TBoxSim *com3 = nullptr;
    QString project;
    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TQtPrompts> prompts;
    QTimer safety;
    bool blocked = false;
};

// The port that would not open is logged and shown in a box that leaves the tick at once; the
// project goes to both boxes that answered while the box is still open.
TEST_F(UnattendedStartTest, PortFailureBoxDoesNotHoldTheDownload) {
    window->show();
    window->FormShow();
    window->Timer2Timer();
    EXPECT_FALSE(blocked) << "the search's tick waited for someone to close its box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ASSERT_TRUE(WaitUntil([&] { return ReceivedProjectBlock(*com1) && ReceivedProjectBlock(*com3); }, 15s))
        << "found " << int(gFoundCount);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(OpenBoxTexts().contains("Cannot open port(s):\nCOMX: Error opening serial port:COMX"))
        << OpenBoxTexts().join(" | ").toStdString();
    EXPECT_TRUE(window->Form().InfoMemo->toPlainText().contains("C2: Error opening serial port:COMX"));
}

// Without the programmer firmware file (only an upgrade needs it) a station still downloads: its
// message does not wait to be closed either.
TEST_F(UnattendedStartTest, MissingFirmwareFileBoxDoesNotHoldTheStart) {
    ASSERT_TRUE(QFile::remove(AppDir() + "QuenbyVQX.QFR"));
    window->show();
    window->FormShow();
    EXPECT_FALSE(blocked) << "the start-up waited for someone to close the firmware file's box";
    EXPECT_TRUE(window->Form().Timer2->isActive());

    ASSERT_TRUE(WaitUntil([&] { return ReceivedProjectBlock(*com1) && ReceivedProjectBlock(*com3); }, 15s))
        << "found " << int(gFoundCount);
    EXPECT_FALSE(blocked);
    const QString missing =
        QString::fromUtf8("文件\"") + AppDir() + QString::fromUtf8("QuenbyVQX.QFR\"没有找到，请确认！");
    EXPECT_TRUE(OpenBoxTexts().contains(missing)) << OpenBoxTexts().join(" | ").toStdString();
}

// A shut-down signal while the start-up's first box is open (here the missing firmware file's, in
// an operator's start) closes the box and the window; the start-up that goes on after the box
// then starts no search: the timer stays off and a tick already due opens no port.
TEST_F(UnattendedStartTest, SignalDuringAStartUpBoxLeavesNoSearchToFollow) {
    ASSERT_TRUE(QFile::remove(AppDir() + "QuenbyVQX.QFR"));
    window->SetArguments({});
    TSignalClose signalClose([this] { window->SpdBtnExitClick(); });
    ASSERT_TRUE(signalClose.Installed());
    window->show();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    window->FormShow();
    EXPECT_FALSE(blocked) << "the signal did not close the box";
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Form().Timer2->isActive());

    window->Timer2Timer();
    for (TComm *comm : window->Form().Comms())
        EXPECT_FALSE(comm->IsOpen()) << comm->objectName().toStdString();
    EXPECT_TRUE(com1->Commands().empty());
    EXPECT_TRUE(OpenBoxTexts().isEmpty());
    EXPECT_FALSE(window->Form().InfoMemo->toPlainText().contains("Checking Device"));
}

}  // namespace
}  // namespace quenby::test
