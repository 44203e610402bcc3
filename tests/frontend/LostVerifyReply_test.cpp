// Auto Program whose verification answer "chip check values differ" (0x34) is lost on the wire
// while the box's own job report behind it arrives: the report counts one NG and turns the gauge
// red, the channel goes on waiting in its verify step, and the 10 ms clock ends it with its
// time-out. Nothing reports a success and the online counter stays where it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/Timers.h"
#include "link/DefinVQX4.h"
#include "link/OpStateMachine.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/EventLoopWait.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using boxsim::TFault;
using boxsim::TFaultKind;

struct TLostReplyCase {
    const char *Name;
    TFault Loss;  // on the verify answer, beside the 0x34 status
};

void PrintTo(const TLostReplyCase &c, std::ostream *os) { *os << c.Name; }

class LostVerifyReplyTest : public EngineRig, public ::testing::WithParamInterface<TLostReplyCase> {};

TEST_P(LostVerifyReplyTest, JobReportCountsNgAndTheTimeOutEndsTheChannel) {
    LoadTestChip({'$', 0x30, 0, 16});
    boxsim::TBoxConfig config;
    config.statusPackets = true;
    ReadyChannels(1, config);
    Box(0).InjectFault(StatusOn(0x93, 0x55, 0x34));
    Box(0).InjectFault(GetParam().Loss);
    StartAuto(0);
    // The report follows the lost answer on the wire: once it is counted, the answer was read.
    ASSERT_TRUE(WaitUntil([] { return gChannelNgCount[0] == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(Box(0).Commands(), Join({{kBlankCheck}, ProgramBlocks(16), {kVerify}}));
    EXPECT_EQ(Box(0).PendingFaults(), 0u);

    EXPECT_EQ(gChannelOkCount[0], 0);
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gChannelStep[0], stVerify);
    const QStringList report{QStringLiteral("Programming success,do data verification......"),
                             QStringLiteral("Progrmming Completed : Failed! Error Code=0x34."),
                             QStringLiteral("OK=0, NG=1.")};
    EXPECT_EQ(ChannelMessages(log, 0).mid(ChannelMessages(log, 0).size() - 3), report)
        << ChannelMessages(log, 0).join(u'|').toStdString();

    // The report's chunk re-armed the time-out; the clock runs it out from there, to the tick.
    ASSERT_EQ(gChannelTimeout[0], kRxRearmTicks);
    int ticks = 0;
    while (gChannelBusy[0] == 1 && ticks <= kRxRearmTicks) {
        Timer1Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, kRxRearmTicks);
    EXPECT_EQ(gChannelStep[0], stIdle);
    const QStringList lines = ChannelMessages(log, 0);
    EXPECT_EQ(lines.mid(lines.size() - 4), QStringList(report) << QStringLiteral("Operation Time Out!"));
    EXPECT_FALSE(lines.contains(QStringLiteral("Data verify success!")));
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelNgCount[0], 1);
    EXPECT_EQ(gChannelOkCount[0], 0);
    EXPECT_EQ(gOnlineCounter, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostVerifyReplyTest,
    ::testing::Values(
        // Cut below a reply header: no frame the host can take for a reply.
        TLostReplyCase{"CutShort",
                       TFault{.kind = TFaultKind::ShortPacket, .cmd = 0x93, .param = 0x55, .count = 5}},
        TLostReplyCase{"BadEscape", TFault{.kind = TFaultKind::BadEscape, .cmd = 0x93, .param = 0x55}}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
