// The hang-up event of a channel: the port closes, the box is gone, the port combo box moves on;
// and end to end, a box that hangs up mid-Auto beside one that finishes.

#include "frontend/SerialEvents.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "frontend/Timers.h"
#include "link/RxPath.h"
#include "link/SPCOMMA.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PtyPair.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

// A port combo box that records what it was told.
class TComboRecorder final : public IComboBoxCOM {
public:
    explicit TComboRecorder(int items) : items_(items) {}
    int Count() const override { return items_; }
    void SetText(const QString &text) override { Calls << QStringLiteral("text ") + text; }
    void SelectItem(int index) override { Calls << QStringLiteral("select %1").arg(index); }
    QStringList Calls;

private:
    int items_;
};

using SerialEventsTest = ModelFixture;

TEST_F(SerialEventsTest, HangUpClosesThePortAndMarksTheBoxAbsent) {
    PtyPair pty(QStringLiteral("COM3"));
    ASSERT_TRUE(pty.Ok()) << pty.Error().toStdString();
    TComm comm;
    comm.SetCommName(QStringLiteral("COM3"));
    comm.OpenPort();
    gChannelComm[2] = &comm;
    gChannelPresent[2] = 1;
    gChannelPresent[3] = 1;
    gChannelBusy[2] = 1;
    gChannelStep[2] = stProgram;
    TComboRecorder combo(2);

    ChannelRequestHangup(2, combo);
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(gChannelPresent[2], 0);
    EXPECT_EQ(gChannelPresent[3], 1);
    // The operation is left to run out through the reply time-out.
    EXPECT_EQ(gChannelBusy[2], 1);
    EXPECT_EQ(gChannelStep[2], stProgram);
    EXPECT_EQ(combo.Calls, QStringList{"select 0"});

    // A second notice finds the port closed already.
    ChannelRequestHangup(2, combo);
    EXPECT_EQ(combo.Calls, (QStringList{"select 0", "select 0"}));
}

TEST_F(SerialEventsTest, HangUpWithEmptyPortListAsksForADevice) {
    gChannelPresent[0] = 1;
    TComboRecorder combo(0);
    ChannelRequestHangup(0, combo);
    EXPECT_EQ(gChannelPresent[0], 0);
    EXPECT_EQ(combo.Calls, QStringList{"text Please connect the device......"});
}

// ---- End to end -------------------------------------------------------------------------------

class HangUpE2E : public EngineRig {};

// Box 1 stops answering after program block 8 and then loses its line; box 2 runs the whole
// Auto sequence. The 10 ms clock is stepped by hand once box 2 is done.
TEST_F(HangUpE2E, BoxLostMidAutoTimesOutWhileTheOtherFinishes) {
    LoadTestChip({'$', 0x30, 0, 16});
    OpenChannels(2);
    ASSERT_TRUE(IdentifyAll());
    TComboRecorder combo(2);
    for (int ch = 0; ch < 2; ++ch) {
        Comm(ch).OnRequestHangup = [&combo, ch](TComm *) { ChannelRequestHangup(ch, combo); };
    }
    Box(0).InjectFault(boxsim::TFault{.kind = boxsim::TFaultKind::Silence, .cmd = 0x95, .param = 8});
    for (int ch = 0; ch < 2; ++ch) {
        Box(ch).ClearReceived();
        StartAuto(ch);
    }
    log.Clear();
    // Blank check, then program blocks 0, 4 and 8.
    ASSERT_TRUE(WaitBoxReceived(0, 4));

    Box(0).HangUp();
    ASSERT_TRUE(WaitUntil([] { return gChannelPresent[0] == 0; }, std::chrono::seconds(10)));
    EXPECT_FALSE(Comm(0).IsOpen());
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(combo.Calls, QStringList{"select 0"});

    ASSERT_TRUE(WaitUntil([] { return gChannelBusy[1] == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(ChannelMessages(log, 1).last(), QStringLiteral("Data verify success!"));
    EXPECT_EQ(gauges[1].ForeColor(), kGaugeBlue);
    EXPECT_EQ(Box(1).Read(boxsim::TArea::Flash, 0, 16 * 1024),
              std::vector<std::uint8_t>(gImageBuf.begin(), gImageBuf.begin() + 16 * 1024));

    // Box 1's last reply re-armed its time-out; the clock runs it out from there.
    ASSERT_EQ(gChannelTimeout[0], kRxRearmTicks);
    for (int t = 1; t < kRxRearmTicks; ++t) Timer1Tick();
    EXPECT_EQ(gChannelBusy[0], 1);
    Timer1Tick();
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_EQ(ChannelMessages(log, 0).last(), QStringLiteral("Operation Time Out!"));
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeRed);
    EXPECT_EQ(ChannelMessages(log, 1).last(), QStringLiteral("Data verify success!"));
    EXPECT_EQ(gChannelPresent[1], 1);
    EXPECT_EQ(combo.Calls, QStringList{"select 0"});
}

}  // namespace
}  // namespace quenby::test
