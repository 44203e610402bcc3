// The two timers' ticks, called directly: the reply time-out and gauge clock of every busy
// channel, and the start-up tick with its device search and command-line download.

#include "frontend/Timers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <ostream>
#include <vector>

#include "link/LogLines.h"
#include "link/SPCOMMA.h"
#include "tests/common/DevDirOverride.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PtyPair.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

// The log text of a time-out, which ChannelMarks matches line by line.
const QString kTimeOut = QStringLiteral("Operation Time Out!");

// The channel marks ("C3") of the log's lines, in order.
QStringList ChannelMarks(const ILogSink &log) {
    // Built once and reused. A line that does not match yields an empty capture, so any other log
    // line shows up as "" in the list and makes comparisons fail.
    static const QRegularExpression mark(
        QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d (C\\d+): Operation Time Out!$"));
    QStringList out;
    for (const QString &line : log.Lines()) out << mark.match(line).captured(1);
    return out;
}

class Timer1Test : public ModelFixture {
protected:
    // The step is stored before BeginChannelOp runs; tests that depend on flash size set
    // gFlashSizeKB before calling this too.
    void Start(std::uint8_t step, std::uint16_t gaugeMax, int channel) {
        gChannelStep[channel] = step;
        BeginChannelOp(gaugeMax, channel);
    }
    // Calls the tick directly, so each count is exact and no event loop or real time is involved.
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) Timer1Tick();
    }
};

TEST_F(Timer1Test, SilentBlankCheckOn512KBChipTimesOutAfter1512Ticks) {
    // With 512 KB and a gauge of 1000, the count is pinned at 1512. After 1511 ticks the channel
    // is still busy, and the 1512th tick ends it.
    gFlashSizeKB = 512;
    Start(stBlankCheck, 1000, 2);
    ASSERT_EQ(gChannelTimeout[2], 1512);
    Ticks(1511);
    EXPECT_EQ(gChannelBusy[2], 1);
    // The gauge clock moved the gauge once per tick but stops at its maximum of 1000 and does not
    // pass it.
    EXPECT_EQ(gauges[2].Progress(), 1000);
    EXPECT_EQ(gauges[2].ForeColor(), kGaugeBlue);
    EXPECT_TRUE(log.Lines().isEmpty());

    Timer1Tick();
    EXPECT_EQ(gChannelBusy[2], 0);
    EXPECT_EQ(gChannelStep[2], stIdle);
    // Slot 2 is logged as C3: channel marks count from one.
    EXPECT_EQ(ChannelMarks(log), QStringList{QStringLiteral("C3")});
    EXPECT_EQ(gauges[2].ForeColor(), kGaugeRed);
    // The time-out turns the gauge red but leaves its progress and maximum where they were.
    EXPECT_EQ(gauges[2].Progress(), 1000);
    EXPECT_EQ(gauges[2].MaxValue(), 1000);
}

struct TGaugeClockCase {
    const char *Name;
    std::uint8_t Step;
    bool ClockMovesGauge;
};
void PrintTo(const TGaugeClockCase &c, std::ostream *os) { *os << c.Name; }

class GaugeClockTest : public Timer1Test, public ::testing::WithParamInterface<TGaugeClockCase> {};

// Each channel's own step decides; channel 1 (slot 0) runs the opposite kind of step meanwhile.
TEST_P(GaugeClockTest, MovesOnlyTheGaugesOfOperationsWithoutProgressOfTheirOwn) {
    const TGaugeClockCase &c = GetParam();
    constexpr int kCh = 6;
    // Both channels start on the same flash size and gauge maximum, so only their steps differ.
    gFlashSizeKB = 64;
    // Slot 0 runs Program when the case's step moves with the clock, and Erase when it does not. A
    // shared switch would then show up on one of the two gauges.
    Start(c.ClockMovesGauge ? stProgram : stErase, 2000, 0);
    Start(c.Step, 2000, kCh);
    const int before = gauges[kCh].Progress();
    const int beforeSlot0 = gauges[0].Progress();
    // The count is taken after Start, so the 25 ticks must take exactly 25 off it, whatever the
    // step.
    const std::uint16_t timeout = gChannelTimeout[kCh];

    Ticks(25);
    // Steps with progress of their own, such as Program and Download, keep their gauge still under
    // the clock. Blank check, erase and verify advance one unit per tick.
    EXPECT_EQ(gauges[kCh].Progress(), before + (c.ClockMovesGauge ? 25 : 0));
    EXPECT_EQ(gauges[0].Progress(), beforeSlot0 + (c.ClockMovesGauge ? 0 : 25));
    // The time-out counts down for every busy step, whether or not its gauge moves.
    EXPECT_EQ(gChannelTimeout[kCh], timeout - 25);
    // 25 ticks stay well inside the count, so the channel must still be busy.
    EXPECT_EQ(gChannelBusy[kCh], 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, GaugeClockTest,
                         ::testing::Values(TGaugeClockCase{"BlankCheck", stBlankCheck, true},
                                           TGaugeClockCase{"Erase", stErase, true},
                                           TGaugeClockCase{"Verify", stVerify, true},
                                           TGaugeClockCase{"Program", stProgram, false},
                                           TGaugeClockCase{"Download", stDownload, false},
                                           TGaugeClockCase{"UicrWrite", stUicrWrite, false},
                                           TGaugeClockCase{"ReadFlash", stReadFlash, false},
                                           TGaugeClockCase{"BarcodeWrite", stBarcodeWrite, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

// Whatever an idle channel's counter holds, the clock leaves the channel alone.
TEST_F(Timer1Test, IdleChannelNeverTimesOut) {
    // Slots 0 to 4 get counts from 0 up to the largest 16-bit value; none is marked busy, so the
    // tick must neither count down nor end any of them.
    const std::uint16_t counters[] = {0, 1, 2, 500, 65535};
    for (int ch = 0; ch < 5; ++ch) {
        gChannelStep[ch] = stBlankCheck;
        gChannelTimeout[ch] = counters[ch];
        gauges[ch].SetMaxValue(1000);
        gauges[ch].SetProgress(5);
    }
    Ticks(3);
    for (int ch = 0; ch < 5; ++ch) {
        EXPECT_EQ(gChannelTimeout[ch], counters[ch]) << ch;
        EXPECT_EQ(gChannelStep[ch], stBlankCheck) << ch;
        EXPECT_EQ(gauges[ch].Progress(), 5) << ch;
    }
    EXPECT_TRUE(log.Lines().isEmpty());
}

// A counter already at 0 is due: it must not wrap round to 65535 and keep the channel busy.
TEST_F(Timer1Test, BusyChannelWithTimeoutZeroEndsAtTheNextTick) {
    // Slot 11 starts busy, and its count is forced to 0 just after Start.
    Start(stProgram, 64, 11);
    gChannelTimeout[11] = 0;
    Timer1Tick();
    EXPECT_EQ(gChannelBusy[11], 0);
    // The count stays at 0 instead of wrapping, and the mark is C12 for slot 11.
    EXPECT_EQ(gChannelTimeout[11], 0);
    EXPECT_EQ(ChannelMarks(log), QStringList{QStringLiteral("C12")});
    EXPECT_EQ(gauges[11].ForeColor(), kGaugeRed);
}

// Each busy channel runs out on its own count; a re-armed one keeps going.
TEST_F(Timer1Test, ChannelsTimeOutEachOnItsOwnCount) {
    Start(stProgram, 64, 0);
    // Slot 4 times out on the 500th tick: 499 ticks plus the one below.
    Start(stErase, 500, 4);
    Ticks(499);
    // Re-arming slot 0 to 500 means it needs 1 + 498 + 1 = 500 more ticks, so it is still busy
    // after 499 and ends on the next.
    gChannelTimeout[0] = 500;  // a reply arrived
    Timer1Tick();
    EXPECT_EQ(ChannelMarks(log), QStringList{QStringLiteral("C5")});
    EXPECT_EQ(gChannelBusy[0], 1);
    Ticks(498);
    EXPECT_EQ(gChannelBusy[0], 1);
    Timer1Tick();
    // Marks come in the order the channels timed out, not in slot order.
    EXPECT_EQ(ChannelMarks(log), (QStringList{QStringLiteral("C5"), QStringLiteral("C1")}));
}

// ---- Start-up tick ----------------------------------------------------------------------------

class Timer2Test : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Marks the tick as the first search, so it starts the device search.
        gFirstSearch = 1;
        hooks.FindDevice = [this] { events << QStringLiteral("find"); };
        hooks.StopTimer = [this] { events << QStringLiteral("stop"); };
        hooks.OpenProject = [this](const QString &path) {
            events << QStringLiteral("open ") + path;
            return openSucceeds;
        };
        // Records gRxAccumLen at the moment of the download. SetChannel leaves 7 there, so "rx 0"
        // shows the tick cleared the received bytes before starting the download.
        hooks.StartChannelDownload = [this](int ch) {
            events << QStringLiteral("download %1 rx %2").arg(ch).arg(gRxAccumLen[ch]);
        };
    }
    // Names a project on the command line, written to the program folder when `exists`.
    QString CommandLineProject(bool exists) {
        gCmdLineMode = 1;
        // A name with a space, so the open hook must get the whole path as one string.
        gCmdLineProject = appDir.filePath(QStringLiteral("Line 3.TQP"));
        if (exists) {
            QFile f(gCmdLineProject);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Torvel");
        }
        return gCmdLineProject;
    }
    // Channels 0..n-1 on ports that opened (no box behind them yet).
    void OpenPorts(int n) {
        // The pseudo-terminals are made under the override folder and named COM1, COM2 and so on,
        // so TComm finds them by name as it would real ports.
        ASSERT_TRUE(devDir_.isValid());
        for (int ch = 0; ch < n; ++ch) {
            ptys_.push_back(std::make_unique<PtyPair>(QStringLiteral("COM%1").arg(ch + 1), devDir_.path()));
            ASSERT_TRUE(ptys_.back()->Ok()) << ptys_.back()->Error().toStdString();
            comms_[ch].SetCommName(ptys_.back()->PortName());
            comms_[ch].OpenPort();
            gChannelComm[ch] = &comms_[ch];
        }
    }
    void SetChannel(int ch, bool present, bool busy) {
        gChannelPresent[ch] = present ? 1 : 0;
        gChannelBusy[ch] = busy ? 1 : 0;
        // 7 marks received bytes that the tick must clear only for channels it downloads to.
        gRxAccumLen[ch] = 7;
    }

    TStartupTickHooks hooks;
    QStringList events;
    bool openSucceeds = true;
    TScriptedPrompts prompts;

private:
    QTemporaryDir devDir_;
    // Declared after devDir_, so the override is built with the temporary folder already made.
    TDevDirOverride devDirOverride_{devDir_.path()};
    std::vector<std::unique_ptr<PtyPair>> ptys_;
    std::array<TComm, kChannelCountMax> comms_;  // after the ports, so they close first
};

TEST_F(Timer2Test, NoPortListedStopsAtTheFirstTick) {
    // The fixture lists no channels, so the tick searches once, then stops the timer and clears
    // gFirstSearch; with no project it opens nothing and prompts nothing.
    Timer2Tick(hooks);
    EXPECT_EQ(events, (QStringList{"find", "stop"}));
    EXPECT_EQ(gFirstSearch, 0);
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(Timer2Test, TwoPortsWaitForBothBoxesThenDownloadToBoth) {
    const QString project = CommandLineProject(true);
    gChannelCount = 2;
    OpenPorts(2);
    Timer2Tick(hooks);
    // Nothing found yet: the search starts once and the timer keeps running.
    EXPECT_EQ(events, QStringList{"find"});
    gFoundCount = 1;
    SetChannel(0, true, false);
    Timer2Tick(hooks);
    // One of two boxes found: no second search and no stop while waiting.
    EXPECT_EQ(events, QStringList{"find"});

    gFoundCount = 2;
    SetChannel(1, true, false);
    Timer2Tick(hooks);
    // Only when the found count reaches the channel count does the timer stop, the project open
    // and each channel download.
    EXPECT_EQ(events, (QStringList{"find", "stop", "open " + project, "download 0 rx 0", "download 1 rx 0"}));
}

// Only present idle channels among the listed ones get the download; the others keep their
// received bytes.
TEST_F(Timer2Test, CommandLineDownloadGoesToPresentIdleListedChannelsOnly) {
    const QString project = CommandLineProject(true);
    // Slot 4 is present and idle but lies beyond the four listed channels, so it gets no download.
    gChannelCount = 4;
    gFoundCount = 4;
    SetChannel(0, true, false);
    SetChannel(1, true, true);
    SetChannel(2, false, false);
    SetChannel(3, true, false);
    SetChannel(4, true, false);
    Timer2Tick(hooks);
    // Slot 1 is busy and slot 2 is absent, so only slots 0 and 3 are downloaded.
    EXPECT_EQ(events, (QStringList{"find", "stop", "open " + project, "download 0 rx 0", "download 3 rx 0"}));
    EXPECT_EQ(gRxAccumLen[1], 7);
    EXPECT_EQ(gRxAccumLen[2], 7);
    EXPECT_EQ(gRxAccumLen[4], 7);
}

TEST_F(Timer2Test, CommandLineProjectWithoutPortsOpensAndDownloadsNothing) {
    const QString project = CommandLineProject(true);
    // The fixture lists no ports, so the project still opens but no channel gets a download.
    Timer2Tick(hooks);
    EXPECT_EQ(events, (QStringList{"find", "stop", "open " + project}));
}

TEST_F(Timer2Test, ProjectThatFailsToOpenStartsNoDownload) {
    const QString project = CommandLineProject(true);
    openSucceeds = false;
    gChannelCount = gFoundCount = 1;
    SetChannel(0, true, false);
    Timer2Tick(hooks);
    EXPECT_EQ(events, (QStringList{"find", "stop", "open " + project}));
    // A failed open leaves the received bytes untouched, since no download started.
    EXPECT_EQ(gRxAccumLen[0], 7);
}

TEST_F(Timer2Test, MissingProjectIsLoggedAndShownOnce) {
    // The project file is named but not written.
    const QString project = CommandLineProject(false);
    gChannelCount = gFoundCount = 1;
    SetChannel(0, true, false);
    Timer2Tick(hooks);
    const QString msg = QStringLiteral("File of %1 is not found!").arg(project);
    // The missing file stops the tick before any open, so the open hook never runs.
    EXPECT_EQ(events, (QStringList{"find", "stop"}));
    ASSERT_EQ(log.Lines().size(), 1);
    // Timestamp prefix, then the message and nothing else on the line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d ") +
                                   QRegularExpression::escape(msg) + u'$')
                    .match(log.Lines().first())
                    .hasMatch())
        << log.Lines().first().toStdString();
    ASSERT_EQ(prompts.Recorded().size(), 1u);
    EXPECT_EQ(prompts.Recorded().front().Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Recorded().front().Text, msg);
}

// A shut-down signal may arrive while a step of the tick waits on a message; once the window is
// closing the tick starts nothing more: no search, no project open, no download.
struct TClosingCase {
    const char *Name;
    // Empty means the window is already closing before the tick begins.
    const char *ClosesDuring;  // the hook during which the close begins; "" for before the tick
    QStringList Events;        // "open" stands for the project's open
};
void PrintTo(const TClosingCase &c, std::ostream *os) { *os << c.Name; }

class Timer2ClosingTest : public Timer2Test, public ::testing::WithParamInterface<TClosingCase> {};

TEST_P(Timer2ClosingTest, StartsNothingOnceTheWindowIsClosing) {
    const TClosingCase &c = GetParam();
    const QString project = CommandLineProject(true);
    gChannelCount = gFoundCount = 1;
    SetChannel(0, true, false);
    // True from the start only in the "before the tick" case; otherwise the wrapped hook sets it.
    bool closing = QString::fromLatin1(c.ClosesDuring).isEmpty();
    hooks.Closing = [&closing] { return closing; };
    // Wraps a hook so that closing turns true just before the inner hook runs. The test's locals
    // are captured by reference and outlive Timer2Tick.
    const auto closeDuring = [&closing, &c](const char *hook, auto inner) {
        return [&closing, &c, hook, inner](auto... args) {
            if (QString::fromLatin1(c.ClosesDuring) == QLatin1String(hook)) closing = true;
            return inner(args...);
        };
    };
    // The wrappers are made from the fixture's hooks, so events are still recorded.
    hooks.FindDevice = closeDuring("find", hooks.FindDevice);
    hooks.OpenProject = closeDuring("open", hooks.OpenProject);

    Timer2Tick(hooks);
    QStringList expected = c.Events;
    // Only "open" entries contain that word, so only they gain the project path.
    expected.replaceInStrings(QStringLiteral("open"), QStringLiteral("open ") + project);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(gRxAccumLen[0], 7) << "a channel left alone keeps what it received";
}

INSTANTIATE_TEST_SUITE_P(Moments, Timer2ClosingTest,
                         ::testing::Values(TClosingCase{"BeforeTheTick", "", {}},
                                           TClosingCase{"DuringTheSearch", "find", {"find"}},
                                           TClosingCase{
                                               "DuringTheProjectOpen", "open", {"find", "stop", "open"}}),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
