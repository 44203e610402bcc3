// SIGTERM, SIGINT and SIGHUP close the main window as Exit does, also while a message box or a
// modal dialog holds its own event loop: the box is closed first, the ports are closed and the
// run log is written.

#include "frontend/SignalClose.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <csignal>
#include <memory>
#include <ostream>

#include "frontend/MainVQX4.h"
#include "frontend/ProgramEntry.h"
#include "frontend/QtPrompts.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/SPCOMMA.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PtyPair.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/frontend/ChipWindowFixture.h"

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

INSTANTIATE_TEST_SUITE_P(Signals, SignalCloseTest,
                         ::testing::Values(TSignalCase{"TermWithMessageBox", SIGTERM, TOpenWhile::MessageBox},
                                           TSignalCase{"IntWithQuestion", SIGINT, TOpenWhile::Question},
                                           TSignalCase{"HupWithModalDialog", SIGHUP,
                                                       TOpenWhile::ModalDialog}),
                         [](const auto &info) { return std::string(info.param.Name); });

// The run log cannot be saved (a file named Log where its folder belongs). The window's own close
// shows the error in a box; a close begun by a signal shows none: the text goes to the log memo
// and to standard error instead.
class UnsavedRunLogTest : public ModelFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(UnsavedRunLogTest, OnlyTheWindowsOwnCloseShowsTheError) {
    const bool bySignal = GetParam();
    for (const char *name : {"QuenbyVQX.QFR", "Log"}) {
        QFile f(appDir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TScriptedPrompts prompts;
    TProgrammerVQx window;
    window.SetAppDir(appDir.path() + u'/');
    window.SetArguments({});
    window.SetClock([] { return kMoment; });
    window.FormShow();
    for (int i = 0; i < 7; ++i) gLogMemo->AddLine("line");

    ::testing::internal::CaptureStderr();
    bySignal ? window.CloseOnSignal() : window.SpdBtnExitClick();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    const QStringList memo = window.Form().InfoMemo->toPlainText().split(u'\n');
    const QString error = QStringLiteral("Write Log File error!");
    EXPECT_EQ(prompts.Texts(), bySignal ? QStringList{} : QStringList{error});
    EXPECT_EQ(memo.filter(error).size(), bySignal ? 1 : 0);
    EXPECT_EQ(errors, bySignal ? "Write Log File error!\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Closes, UnsavedRunLogTest, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "BySignal" : "ByTheWindow");
});

// Real message boxes, each with its own event loop; the save dialog answers with a fixed name.
class TBoxesAndAChosenName final : public IPrompts {
public:
    TBoxesAndAChosenName(QWidget *parent, QString name) : boxes_(parent), name_(std::move(name)) {}
    TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) override {
        Shown << text;
        return boxes_.Ask(kind, title, text);
    }
    QString OpenFileName(const TFileDialog &) override { return {}; }
    QString SaveFileName(const TFileDialog &) override { return name_; }
    QStringList Shown;

private:
    TQtPrompts boxes_;
    QString name_;
};

// Lets later event loops of this process run again after the program was ended.
void ClearProgramEnd() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A signal while a handler's box is open: the signal closes that box, and the handler goes on to
// show another; that one must not wait either, or the program never ends.
class SignalDuringAHandler : public ChipWindowFixture {};

TEST_F(SignalDuringAHandler, ASignalDuringAProjectSaveLeavesNoBoxWaiting) {
    Choose("NRF24LE1-Oxxxx (OTP)");  // NVM data a project file cannot hold
    window->Form().CheckBoxNVM->setChecked(true);
    const QString path = appDir.filePath("line.TQP");
    TBoxesAndAChosenName prompts(window.get(), path);
    SetPrompts(&prompts);
    TSignalClose signalClose([this] { EndProgramOnSignal(*window); });
    ASSERT_TRUE(signalClose.Installed());
    window->show();
    bool rescued = false;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&rescued] { rescued = CloseModalWidgets() > 0; });
    safety.start(10000);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });

    window->Form().SavetoTorvelProject1->trigger();
    ClearProgramEnd();
    SetPrompts(nullptr);

    EXPECT_FALSE(rescued) << "a box waited after the signal";
    EXPECT_EQ(prompts.Shown,
              QStringList({"NVM data is not kept in a project file!", "Created Project File : " + path}));
    EXPECT_FALSE(window->isVisible());
}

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
