// SIGTERM, SIGINT and SIGHUP close the main window as Exit does, also while a message box or a
// modal dialog holds its own event loop: the box is closed first, the ports are closed and the
// run log is written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <memory>
#include <ostream>

#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "frontend/SignalClose.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/SPCOMMA.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PtyPair.h"

namespace quenby::test {
namespace {

const QDateTime kMoment(QDate(2025, 2, 7), QTime(14, 3, 59));

enum class TOpenWhile { MessageBox, Question, ModalDialog };

struct TSignalCase {
    const char *Name;
    int Signal;
    TOpenWhile Open;
};
void PrintTo(const TSignalCase &c, std::ostream *os) { *os << c.Name; }

class SignalCloseTest : public ModelFixture, public ::testing::WithParamInterface<TSignalCase> {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ResetDataModel();
        QFile fw(appDir.path() + "/QuenbyVQX.QFR");
        ASSERT_TRUE(fw.open(QIODevice::WriteOnly));
        fw.close();
        window = std::make_unique<TProgrammerVQx>();
        window->SetAppDir(appDir.path() + u'/');
        window->SetArguments({});
        window->SetClock([] { return kMoment; });
        prompts = std::make_unique<TQtPrompts>(window.get());
        SetPrompts(prompts.get());
    }
    void TearDown() override {
        SetPrompts(nullptr);
        window.reset();
        ModelFixture::TearDown();
    }
    // Opens what the case names and raises the signal once its event loop runs; a safety timer
    // ends the loop if the signal does not, so a fault fails instead of hanging.
    bool OpenAndSignal(const TSignalCase &c) {
        bool rescued = false;
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&rescued] { rescued = CloseModalWidgets() > 0; });
        safety.start(10000);
        QTimer::singleShot(0, [sig = c.Signal] { std::raise(sig); });
        if (c.Open == TOpenWhile::MessageBox) {
            ShowMessage("box open");
        } else if (c.Open == TOpenWhile::Question) {
            EXPECT_FALSE(AskOkAbort("question open")) << "a question closed by the signal is not an OK";
        } else {
            QDialog dialog(window.get());
            dialog.exec();
        }
        return !rescued;
    }

    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TQtPrompts> prompts;
};

TEST_P(SignalCloseTest, ClosesTheOpenBoxThenTheWindowAsExitDoes) {
    PtyPair com1("COM1");
    ASSERT_TRUE(com1.Ok()) << com1.Error().toStdString();
    TSignalClose signalClose([this] { window->SpdBtnExitClick(); });
    ASSERT_TRUE(signalClose.Installed());
    window->show();
    window->FormShow();
    TComm *comm = window->Form().SPxComm1;
    comm->SetCommName("COM1");
    comm->OpenPort();
    for (int i = 0; i < 7; ++i) gLogMemo->AddLine("line");

    EXPECT_TRUE(OpenAndSignal(GetParam())) << "the signal did not close what was open";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(comm->IsOpen());
    EXPECT_TRUE(QFile::exists(appDir.path() + "/Log/VQ_2025_02_07_14_03_59.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalCloseTest,
    ::testing::Values(TSignalCase{"TermWithMessageBox", SIGTERM, TOpenWhile::MessageBox},
                      TSignalCase{"IntWithQuestion", SIGINT, TOpenWhile::Question},
                      TSignalCase{"HupWithModalDialog", SIGHUP, TOpenWhile::ModalDialog}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(SignalClose, RestoresThePreviousHandlerWhenGone) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        TSignalClose signalClose([] {});
        ASSERT_TRUE(signalClose.Installed());
        TSignalClose second([] {});
        EXPECT_FALSE(second.Installed()) << "one instance at a time";
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace quenby::test
