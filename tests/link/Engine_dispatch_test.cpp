// Replies that reach a channel outside a running step, or in the bar-code data write, fed
// straight to the receive path as the box would frame them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class ReplyDispatchTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gChannelPresent[0] = 1;
    }
    // A status reply to `command` (a 0x93 blank check unless given), framed as the box sends it.
    void FeedStatusReply(std::uint8_t status, const Bytes &command = {0x93, 0x05, 0x00, '$', 0x30, 0x00}) {
        Bytes frame;
        boxsim::AppendSlipFrame(boxsim::MakeStatusReply(command, status), frame);
        HandleChannelRxData(frame.data(), static_cast<std::uint16_t>(frame.size()), 0);
    }
};

TEST_F(ReplyDispatchTest, SuccessReplyOnIdleChannelChangesNothing) {
    gChannelStep[0] = stIdle;
    FeedStatusReply(0x06);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeBlue);
    EXPECT_EQ(gChannelStep[0], stIdle);
}

// Bytes 0..7 of this reply sum to 0 modulo 256, so it reads as a status packet of step 0x20; so
// it does on an idle channel and in a step that has no reply handler.
TEST_F(ReplyDispatchTest, SuccessReplyInNoRunningStepIsOfferedToTheStatusHandler) {
    for (const std::uint8_t step : {std::uint8_t{stIdle}, std::uint8_t{1}, std::uint8_t{200}}) {
        log.Clear();
        gauges[0].SetProgress(0);
        gChannelStep[0] = step;
        FeedStatusReply(0x06, {0x93, 0x20, 0x00, '$', 0x30, 0xF7});
        EXPECT_EQ(ChannelMessages(log, 0), QStringList{QStringLiteral("Chip Blank Checking....")}) << int{step};
        EXPECT_EQ(gauges[0].Progress(), 50) << int{step};
        EXPECT_EQ(gChannelStep[0], step);
    }
}

TEST_F(ReplyDispatchTest, ErrorReplyOnIdleChannelTurnsItRed) {
    gChannelStep[0] = stIdle;
    FeedStatusReply(0x2C);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QStringLiteral("Flash Memory Error!")});
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeRed);
}

// The bar-code data write ends on the box's completion packet; its reply changes nothing,
// unless it carries an error.
TEST_F(ReplyDispatchTest, BarcodeWriteIgnoresSuccessReplyAndEndsOnError) {
    gChannelStep[0] = stBarcodeWrite;
    gChannelBusy[0] = 1;
    gBarcodeJobState = 2;
    FeedStatusReply(0x06);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gBarcodeJobState, 2);
    FeedStatusReply(0x2C);
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(gBarcodeJobState, 3);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QStringLiteral("Flash Memory Error!")});
}

// Test cases print as their names.
template <class T>
    requires requires(const T &c) { c.Name; }
void PrintTo(const T &c, std::ostream *os) {
    *os << c.Name;
}

// What an Auto blank check's reply leaves: the next step armed with its own time-out and gauge.
struct TBlankCheckCase {
    const char *Name;
    std::uint8_t Status;
    std::uint8_t Step;        // step afterwards
    std::uint16_t Timeout;    // ticks afterwards (0 when the operation ended)
    int GaugeMax;             // gauge maximum afterwards
    const char *Line;
};

class AutoBlankCheckTest : public ReplyDispatchTest, public ::testing::WithParamInterface<TBlankCheckCase> {};

TEST_P(AutoBlankCheckTest, ArmsTheNextStep) {
    const TBlankCheckCase &c = GetParam();
    gFlashSizeKB = 16;
    gChannelAuto[0] = 1;
    gChannelStep[0] = stBlankCheck;
    BeginChannelOp(1000, 0);
    FeedStatusReply(c.Status);
    EXPECT_EQ(gChannelStep[0], c.Step);
    EXPECT_EQ(gChannelBusy[0], c.Timeout != 0 ? 1 : 0);
    if (c.Timeout != 0) {
        EXPECT_EQ(gChannelTimeout[0], c.Timeout);
    }
    EXPECT_EQ(gauges[0].MaxValue(), c.GaugeMax);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QString::fromLatin1(c.Line)});
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, AutoBlankCheckTest,
    ::testing::Values(TBlankCheckCase{"Blank", 0x06, stProgram, 1000, 16, "Chip is blank, starting programming......"},
                      TBlankCheckCase{"Protected", 0x10, stErase, 500, 500, "Chip is Protected, Do Erasing......"},
                      TBlankCheckCase{"ReadProtected", 0x13, stErase, 500, 500, "Chip is Protected, Do Erasing......"},
                      TBlankCheckCase{"NotBlank", 0x15, stErase, 500, 500, "Chip is not blank, Do Erasing......"},
                      TBlankCheckCase{"OtherError", 0x2C, stIdle, 0, 1000, "Flash Memory Error!"}),
    [](const auto &info) { return std::string(info.param.Name); });

// The protected-data write takes 0, 6 and 0x13 as done and fails on every other status.
struct TProtectedWriteCase {
    const char *Name;
    std::uint8_t Status;
    const char *Line;
    bool Failed;
};

class ProtectedWriteReplyTest : public ReplyDispatchTest, public ::testing::WithParamInterface<TProtectedWriteCase> {};

TEST_P(ProtectedWriteReplyTest, EndsByTheStatus) {
    const TProtectedWriteCase &c = GetParam();
    gChannelAuto[0] = 1;
    StartWriteProtectedData(0);
    log.Clear();
    FeedStatusReply(c.Status, {0x93, 0x53, 0x00, '$', 0x20, 0x00});
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QString::fromLatin1(c.Line)});
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_EQ(gauges[0].ForeColor(), c.Failed ? kGaugeRed : kGaugeBlue);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ProtectedWriteReplyTest,
    ::testing::Values(TProtectedWriteCase{"Success0", 0x00, "Protected data has been programmed!", false},
                      TProtectedWriteCase{"Success6", 0x06, "Protected data has been programmed!", false},
                      TProtectedWriteCase{"ReadProtected13", 0x13, "Protected data has been programmed!", false},
                      TProtectedWriteCase{"ReadProtected10", 0x10, "Chip read protected!", true},
                      TProtectedWriteCase{"FlashError", 0x2C, "Flash Memory Error!", true}),
    [](const auto &info) { return std::string(info.param.Name); });

// Each step starter: its step, the time-out and gauge maximum it arms, and its line.
struct TStarterCase {
    const char *Name;
    void (*Start)(int channel);
    std::uint8_t Step;
    std::uint16_t Timeout;
    int GaugeMax;
    const char *Line;
};

class StepStarterTest : public ModelFixture, public ::testing::WithParamInterface<TStarterCase> {};

TEST_P(StepStarterTest, ArmsItsStep) {
    const TStarterCase &c = GetParam();
    gFlashSizeKB = 16;
    c.Start(2);
    EXPECT_EQ(gChannelStep[2], c.Step);
    EXPECT_EQ(gChannelBusy[2], 1);
    EXPECT_EQ(gChannelTimeout[2], c.Timeout);
    EXPECT_EQ(gauges[2].MaxValue(), c.GaugeMax);
    EXPECT_EQ(ChannelMessages(log, 2), QStringList{QString::fromLatin1(c.Line)});
}

INSTANTIATE_TEST_SUITE_P(
    Starters, StepStarterTest,
    ::testing::Values(
        TStarterCase{"Verify", StartVerify, stVerify, 2016, 2000, "Programming success,do data verification......"},
        TStarterCase{"Nvm", StartWriteNvm, stNvmWrite, 1000, 300, "Write chip NVM Data ......"},
        TStarterCase{"Uicr", StartWriteUicr, stUicrWrite, 1000, 300, "Write chip UICR data......"},
        TStarterCase{"ProtectedData", StartWriteProtectedData, stProtectedWrite, 1000, 500,
                     "Write chip protected data......"},
        TStarterCase{"ProtectedUicr", StartWriteProtectedUicr, stProtectedWrite, 1000, 500,
                     "Write chip protected data......"},
        TStarterCase{"MxdNvr", StartWriteMxdNvr, stMxdNvrWrite, 1000, 300, "Write MXDxx NVR Data......"},
        TStarterCase{"Ccfg", StartWriteCcfg, stUicrWrite, 1000, 300, "Write CC26x Configuration Page Data......"}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
