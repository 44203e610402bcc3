// The window keeps what the operator did while a start-up message was open (a missing firmware
// file, a port that would not open): moved, resized, maximised, restored or closed, it stays so
// once the message is answered. Only a window still as first shown is fitted again to what start-up's
// captions ask for.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "frontend/WindowPlacement.h"
#include "tests/edition80/Front80_Fixture.h"

namespace quenby::test {
namespace {

constexpr QRect kFullHd(0, 0, 1920, 1080);
constexpr QRect kSmallScreen(0, 0, 1366, 768);

// The operator at the first start-up message: does `Act` to the window while it is open, then
// answers OK; later messages are answered at once.
class TOperatorAtMessage final : public IPrompts {
public:
    TPromptAnswer Ask(TPromptKind, const QString &, const QString &text) override {
        Messages << text;
        if (Act) std::exchange(Act, {})();
        return TPromptAnswer::Ok;
    }
    QString OpenFileName(const TFileDialog &) override {
        ADD_FAILURE() << "no file dialog at start-up";
        return {};
    }
    QString SaveFileName(const TFileDialog &) override { return OpenFileName({}); }

    std::function<void()> Act;
    QStringList Messages;
};

struct TRefitCase {
    const char *What;
    QRect Room;
    // What the operator does while the message is open; returns where the window must end.
    std::function<QRect(TProgrammerVQx &)> Act;
    bool Maximised;  // how the window must end
    bool Shown = true;
};

// As start-up's captions may: the window asks for more room than it first showed with, here a
// status panel grown until the bar needs 100 px more than the window has.
void AskForMoreRoom(TProgrammerVQx &w) {
    QLabel &panel = *w.Form().StatusPanels[0];
    const int others = w.Form().StatusBar1->sizeHint().width() - panel.width();
    panel.setMinimumWidth(w.width() + 100 - others);
}

const TRefitCase kCases[] = {
    {"moved", kFullHd,
     [](TProgrammerVQx &w) {
         w.move(w.pos() + QPoint(-150, 90));
         return w.geometry();
     },
     false},
    {"resized", kFullHd,
     [](TProgrammerVQx &w) {
         w.resize(w.size() - QSize(60, 120));
         return w.geometry();
     },
     false},
    {"moved and resized, then asking for more room", kFullHd,
     [](TProgrammerVQx &w) {
         w.setGeometry(QRect(w.pos() + QPoint(40, -30), w.size() + QSize(200, 20)));
         const QRect put = w.geometry();
         AskForMoreRoom(w);
         return put;
     },
     false},
    {"maximised", kFullHd,
     [](TProgrammerVQx &w) {
         w.showMaximized();
         return QRect();
     },
     true},
    {"closed", kFullHd,
     [](TProgrammerVQx &w) {
         w.close();
         return QRect();
     },
     false, false},
    {"restored from the first maximised showing", kSmallScreen,
     [](TProgrammerVQx &w) {
         w.showNormal();
         return w.geometry();
     },
     false},
};

class WindowRefitBase : public Front80Fixture {
protected:
    void SetUp() override {
        Front80Fixture::SetUp();
        SetPrompts(&operatorAt);
        // No firmware file beside the program: start-up shows its message.
    }
    void TearDown() override {
        SetPrompts(nullptr);
        Front80Fixture::TearDown();
    }
    // The window first shown on `room`, then start-up with its message.
    void StartOn(const QRect &room) {
        window->ShowFirstTime(room, kFrameAllowance);
        QCoreApplication::processEvents();
        window->FormShow();
        QCoreApplication::processEvents();
        ASSERT_FALSE(operatorAt.Messages.isEmpty()) << "start-up showed no message";
        ASSERT_FALSE(operatorAt.Act) << "the operator did nothing";
    }
    TOperatorAtMessage operatorAt;
};

using TOperatorCase = std::tuple<TEditionKind, int>;

class OperatorPlacement : public WindowRefitBase, public testing::WithParamInterface<TOperatorCase> {};

TEST_P(OperatorPlacement, StaysAsTheOperatorLeftItOnceTheStartUpMessageIsAnswered) {
    const TRefitCase &c = kCases[std::get<int>(GetParam())];
    Build(std::get<TEditionKind>(GetParam()));
    QRect put;
    operatorAt.Act = [&] { put = c.Act(*window); };
    StartOn(c.Room);
    EXPECT_EQ(window->isVisible(), c.Shown);
    if (!c.Shown) return;
    EXPECT_EQ(window->isMaximized(), c.Maximised);
    if (!c.Maximised) EXPECT_EQ(window->geometry(), put);
}

INSTANTIATE_TEST_SUITE_P(Programs, OperatorPlacement,
                         testing::Combine(testing::Values(TEditionKind::Current, TEditionKind::V80),
                                          testing::Range(0, static_cast<int>(std::size(kCases)))),
                         [](const testing::TestParamInfo<TOperatorCase> &info) {
                             std::string name = kCases[std::get<int>(info.param)].What;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return std::string(std::get<TEditionKind>(info.param) == TEditionKind::V80
                                                    ? "V80_"
                                                    : "Current_") +
                                    name;
                         });

class UntouchedWindow : public WindowRefitBase, public testing::WithParamInterface<TEditionKind> {};

TEST_P(UntouchedWindow, IsFittedToWhatStartUpAsksFor) {
    Build(GetParam());
    QSize asked;
    operatorAt.Act = [&] {
        AskForMoreRoom(*window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        asked = WantedMainWindowSize(*window);
    };
    const QSize before = WantedMainWindowSize(*window);
    StartOn(kFullHd);
    ASSERT_GT(asked.width(), before.width()) << "the fixture asks for no more room";
    const TFirstShowing refit = FirstShowing(WantedMainWindowSize(*window), kFullHd, kFrameAllowance);
    ASSERT_FALSE(refit.Maximised);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), refit.Client);
    EXPECT_EQ(window->geometry().topLeft(),
              refit.FrameTopLeft + QPoint(kFrameAllowance.left(), kFrameAllowance.top()));
}

INSTANTIATE_TEST_SUITE_P(Programs, UntouchedWindow, testing::Values(TEditionKind::Current, TEditionKind::V80),
                         EditionName);

}  // namespace
}  // namespace quenby::test
