// The 8.0 window's search as one step for the operator, against simulated boxes, with its 50 ms
// steps run by the test: what the boxes answer in between shows after every "Checking Device"
// line, and Fresh Device, Find Device, the off-line monitor and the commands clicked meanwhile run
// once it has ended, never on ports it is still opening.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <deque>
#include <functional>
#include <set>

#include "chip/OptionDialog.h"
#include "edition80/ParsRxPktRT.h"
#include "link/SPCOMMA.h"
#include "tests/common/EventLoopWait.h"
#include "tests/edition80/Front80_Fixture.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;
using boxsim::TBoxSim;
using boxsim::TCommand;

constexpr TCommand kLink{boxsim::kLinkCheck, 0};
constexpr TCommand kBlankCheck{0x93, 5};
constexpr TCommand kReadAddress{0x93, 0x25};
constexpr int kRestartCode = 0x8A;  // its parameter is random

QString Extra(int channel) { return QStringLiteral("BOX000000%1").arg(channel + 1); }

class Front80SearchStep : public Front80Fixture {
protected:
    void SetUp() override {
        Front80Fixture::SetUp();
        Build(TEditionKind::V80);
        Search80().SetStepTimer([this](std::chrono::milliseconds, std::function<void()> step) {
            steps_.push_back(std::move(step));
        });
        WriteFirmwareStandIn();
    }
    // Boxes on COM1..COM3: those in `answering` identify themselves (each with its own text), the
    // others stay silent; a port in `missing` has no device at all.
    void ThreePorts(const std::set<int> &answering, const std::set<int> &missing = {}) {
        for (int ch = 0; ch < 3; ++ch) {
            boxes_[ch] = nullptr;
            if (missing.count(ch)) continue;
            TBoxSim &box = AddBox(Port(ch));
            boxsim::TBoxConfig config = box.Config();
            config.extraText = Extra(ch).toStdString();
            box.SetConfig(config);
            if (!answering.count(ch))
                box.InjectFault({.kind = boxsim::TFaultKind::Silence, .cmd = boxsim::kAny, .repeat = true});
            boxes_[ch] = &box;
        }
        answering_ = answering;
        ListPorts({Port(0), Port(1), Port(2)});
    }
    static QString Port(int channel) { return QStringLiteral("COM%1").arg(channel + 1); }
    TBoxSim &Box(int channel) { return *boxes_[channel]; }

    // Runs the oldest step of the search.
    void RunStep() {
        ASSERT_FALSE(steps_.empty());
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }
    // The answer of the box on `channel` has reached the window: kept back by the search, or
    // already handled.
    static bool AnswerTaken(int channel) {
        const bool kept = gChannelTimeout[channel] == edition80::kRxRearmTicks80 && gRxAccumLen[channel] == 0;
        return kept || gChannelPresent[channel] == 1;
    }
    // Runs the query step of `channel`, then waits for its box's answer when it gives one.
    void QueryAndAwait(int channel) {
        RunStep();
        if (answering_.count(channel)) {
            ASSERT_TRUE(WaitUntil([channel] { return AnswerTaken(channel); }, 10s)) << "channel " << channel;
        }
    }
    // Runs the rest of a search from the query of `first`: every query, then its end.
    void FinishSearch(int first = 0) {
        for (int ch = first; ch < 3; ++ch) QueryAndAwait(ch);
        ASSERT_EQ(steps_.size(), 1u) << "the end of the search";
        RunStep();
    }
    // The search lines of the log: "Checking Device" and "Found Device" lines, in order, one a
    // line.
    std::string SearchLines() const {
        QStringList out;
        for (const QString &line : Messages()) {
            if (line.contains("Checking Device") || line.contains("Found Device")) out << line;
        }
        return out.join(u'\n').toStdString();
    }
    static std::string Lines(const QStringList &lines) { return lines.join(u'\n').toStdString(); }
    static QString Checking(int channel) {
        return QStringLiteral("Checking Device %1 In COM%1............").arg(channel + 1);
    }
    static QString Found(int channel) {
        return QStringLiteral("C%1: Found Device : Quenby310VQ V2.0 / %2!")
            .arg(channel + 1)
            .arg(Extra(channel));
    }
    std::string InfoPanel() const { return window->Form().InfoPanel->text().toStdString(); }
    // What the box on `channel` has received once it has `count` packets.
    std::vector<TCommand> CommandsOf(int channel, std::size_t count) {
        EXPECT_TRUE(Box(channel).WaitReceived(count, 10s)) << "channel " << channel;
        return Box(channel).Commands();
    }
    std::vector<int> CodesOf(int channel, std::size_t count) {
        std::vector<int> codes;
        for (const TCommand &command : CommandsOf(channel, count)) codes.push_back(command.cmd);
        return codes;
    }

    std::deque<std::function<void()>> steps_;

private:
    std::array<TBoxSim *, 3> boxes_{};
    std::set<int> answering_;
};

struct TAnswerCase {
    const char *Name;
    std::set<int> Answering;
};

class Front80SearchAnswers : public Front80SearchStep, public testing::WithParamInterface<TAnswerCase> {};

// Every answer comes in while the next port is being searched; the log still lists every port
// first and then the boxes found, and the info panel ends on the last box found.
TEST_P(Front80SearchAnswers, ShowAfterTheLastPortAndEndThePanelOnTheLastBox) {
    ThreePorts(GetParam().Answering);
    window->FormShow();
    for (int ch = 0; ch < 3; ++ch) {
        QueryAndAwait(ch);
        EXPECT_EQ(gChannelPresent[ch], 0) << "channel " << ch << " answered while the search runs";
        EXPECT_EQ(InfoPanel(), kSearchingCaption);
    }
    EXPECT_EQ(gChannelCount, 0);
    RunStep();

    QStringList expected{Checking(0), Checking(1), Checking(2)};
    for (int ch : GetParam().Answering) expected << Found(ch);
    EXPECT_EQ(SearchLines(), Lines(expected));
    const int last = *GetParam().Answering.rbegin();
    EXPECT_EQ(InfoPanel(), "Quenby310VQ V2.0/ " + Extra(last).toStdString());
    EXPECT_EQ(gChannelCount, GetParam().Answering.size());
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(gChannelPresent[ch], GetParam().Answering.count(ch)) << ch;
}

INSTANTIATE_TEST_SUITE_P(Boxes, Front80SearchAnswers,
                         testing::Values(TAnswerCase{"All", {0, 1, 2}}, TAnswerCase{"FirstOnly", {0}},
                                         TAnswerCase{"FirstAndSecond", {0, 1}}),
                         [](const testing::TestParamInfo<TAnswerCase> &info) { return info.param.Name; });

// Fresh Device right after start-up: the search ends first with its three boxes, then the ports
// are listed afresh and nothing reopens them, so the count stays at the three ports listed.
TEST_F(Front80SearchStep, FreshDeviceDuringTheSearchRunsAfterIt) {
    ThreePorts({0, 1, 2});
    window->FormShow();
    window->BitBtnFreshClick();
    EXPECT_TRUE(window->Form().SPxComm1->IsOpen()) << "Fresh Device waits for the search";
    FinishSearch();
    EXPECT_FALSE(Search80().Running());

    for (const TComm *comm : window->Form().Comms()) EXPECT_FALSE(comm->IsOpen());
    EXPECT_EQ(gChannelCount, 3);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(gChannelPresent[ch], 0);
        EXPECT_EQ(CommandsOf(ch, 1), std::vector<TCommand>{kLink}) << "channel " << ch;
    }
    const QStringList once{Checking(0), Checking(1), Checking(2), Found(0), Found(1), Found(2)};
    EXPECT_EQ(SearchLines(), Lines(once));

    // The operator searches again: three boxes, counted once each.
    window->BitBtnFindCOMClick();
    FinishSearch();
    EXPECT_EQ(gChannelCount, 3);
    window->Form().CheckBoxSN->setChecked(true);
    window->Form().GainEdit->setText("2");
    ASSERT_TRUE(window->ApplySNSettings());
    EXPECT_EQ(gSnAdvance, 6);
}

// Find Device clicked during the search searches again once the first search has ended; a
// command clicked after it waits for that second search too.
TEST_F(Front80SearchStep, FindDeviceDuringTheSearchRunsAfterIt) {
    ThreePorts({0, 1, 2});
    window->FormShow();
    QueryAndAwait(0);
    window->BitBtnFindCOMClick();
    gChipSelected = 1;
    window->SpdBtnBlankClick();
    FinishSearch(1);
    EXPECT_TRUE(Search80().Running()) << "the second search has begun";
    EXPECT_EQ(gChannelCount, 0);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(gChannelBusy[ch], 0) << "the command waits on";
    FinishSearch();

    const QStringList once{Checking(0), Checking(1), Checking(2), Found(0), Found(1), Found(2)};
    EXPECT_EQ(SearchLines(), Lines(once + once));
    EXPECT_EQ(gChannelCount, 3);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(CommandsOf(ch, 3), (std::vector<TCommand>{kLink, kLink, kBlankCheck})) << "channel " << ch;
    }
}

// An answer that comes only after the search has ended is handled as it comes.
TEST_F(Front80SearchStep, LateAnswerIsHandledAtOnce) {
    ThreePorts({0, 1, 2});
    window->FormShow();
    QueryAndAwait(0);
    QueryAndAwait(1);
    RunStep();  // the last query: its answer can only be read once the search has ended
    RunStep();
    ASSERT_FALSE(Search80().Running());
    ASSERT_TRUE(WaitUntil([] { return gChannelPresent[2] == 1; }, 10s));
    EXPECT_EQ(gChannelCount, 3);
    EXPECT_EQ(InfoPanel(), "Quenby310VQ V2.0/ " + Extra(2).toStdString());
}

// A box that answered and was then unplugged before the search ended is not counted.
TEST_F(Front80SearchStep, BoxUnpluggedAfterItsAnswerIsNotFound) {
    ThreePorts({0, 1, 2});
    window->FormShow();
    QueryAndAwait(0);
    Box(0).HangUp();
    ASSERT_TRUE(WaitUntil([this] { return !window->Form().SPxComm1->IsOpen(); }, 10s));
    FinishSearch(1);

    EXPECT_EQ(gChannelPresent[0], 0);
    EXPECT_EQ(gChannelCount, 2);
    EXPECT_EQ(SearchLines(), Lines({Checking(0), Checking(1), Checking(2), Found(1), Found(2)}));
}

// The off-line monitor clicked during the search restarts the boxes once the search has ended;
// no link check follows the restart, and the count holds the ports the monitor opened.
TEST_F(Front80SearchStep, OffLineMonitorDuringTheSearchRunsAfterIt) {
    ThreePorts({0, 2}, {1});
    window->FormShow();
    QueryAndAwait(0);
    window->Form().StartOffLineMonitor1->trigger();
    EXPECT_EQ(Box(0).Commands(), std::vector<TCommand>{kLink}) << "the monitor waits for the search";
    FinishSearch(1);

    for (int ch : {0, 2}) {
        EXPECT_EQ(CodesOf(ch, 2), (std::vector<int>{boxsim::kLinkCheck, kRestartCode})) << "channel " << ch;
        EXPECT_EQ(gChannelPresent[ch], 1);
    }
    EXPECT_EQ(gChannelPresent[1], 0);
    EXPECT_EQ(gChannelCount, 2) << "the ports the monitor opened";
    EXPECT_EQ(prompts.Texts().size(), 2) << "COM2 would open neither for the search nor for the monitor";
}

// A command clicked during a second search waits for it: it then starts every box the search
// found, and none of its channels is closed under it.
TEST_F(Front80SearchStep, CommandDuringASecondSearchRunsAfterIt) {
    ThreePorts({0, 1, 2});
    window->FormShow();
    FinishSearch();
    ASSERT_EQ(gChannelCount, 3);
    gChipSelected = 1;

    window->BitBtnFindCOMClick();
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(gChannelPresent[ch], 0) << "every listed slot is reset first";
    window->SpdBtnBlankClick();
    EXPECT_FALSE(Messages().contains(kConnectDeviceLine));
    FinishSearch();

    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(gChannelStep[ch], stBlankCheck) << "channel " << ch;
        EXPECT_EQ(CommandsOf(ch, 3), (std::vector<TCommand>{kLink, kLink, kBlankCheck})) << "channel " << ch;
    }
    EXPECT_FALSE(Messages().contains(kConnectDeviceLine));
}

// The firmware command and Read Special Address wait for the search as well.
TEST_F(Front80SearchStep, ServiceCommandsDuringTheSearchRunAfterIt) {
    ThreePorts({0});
    window->FormShow();
    int dialogs = 0;
    SetOptionDialogRunner([&dialogs](QDialog &dialog) {
        ++dialogs;
        dialog.reject();
        return dialog.result();
    });
    window->DoFirmWareUpgrade1Click();
    window->ReadSpecialAddress1Click();
    EXPECT_TRUE(prompts.Texts().isEmpty());
    EXPECT_EQ(dialogs, 0);
    FinishSearch();
    SetOptionDialogRunner(nullptr);

    EXPECT_EQ(prompts.Texts().size(), 1) << "the firmware file is not valid";
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(CommandsOf(0, 2), (std::vector<TCommand>{kLink, kReadAddress}));
}

}  // namespace
}  // namespace quenby::test
