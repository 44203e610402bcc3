// The engine against simulated boxes when things go wrong: error statuses at each step of Auto
// Program, damaged and lost replies, a box that hangs up, and replies cut or mixed on the wire.
// One faulty channel must end alone; the other channels finish their jobs. The 10 ms timer and
// the hang-up handler belong to the main window and are not stood in for here.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/CmdPackets.h"
#include "link/OpStateMachine.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/common/EventLoopWait.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using boxsim::TCommand;
using boxsim::TFault;
using boxsim::TFaultKind;
using Msgs = QStringList;

// Test cases print as their names.
template <class T>
    requires requires(const T &c) { c.Name; }
void PrintTo(const T &c, std::ostream *os) {
    *os << c.Name;
}

const QString kBlankLine = QStringLiteral("Chip is blank, starting programming......");
const QString kVerifyStart = QStringLiteral("Programming success,do data verification......");
const QString kVerifyDone = QStringLiteral("Data verify success!");

class EngineFaults : public EngineRig {};

// ---- Failures ---------------------------------------------------------------------------------

struct TFailCase {
    const char *Name;
    TChipState State;
    std::vector<TFault> Faults;
    std::vector<TCommand> Commands;
    Msgs LastMessages;  // the end of the channel's lines
    bool ReportsCheckValues = false;  // the end is the check-value report of a failed verification
};

// The verification check values the box reports for the image that was programmed.
Msgs ChecksumLines() {
    const auto flash = FlashImage();
    const auto crc = boxsim::Crc16(flash);
    const auto acc = static_cast<std::uint16_t>(0u - boxsim::Sum16(flash));
    const QString pair = QString::asprintf("0x%04X, 0x%04X.", acc, crc);
    return {QStringLiteral("Current Buffer Checksum is: ") + pair, QStringLiteral("Read out Chip Checksum is : ") + pair,
            QStringLiteral("Chip checksum error!")};
}

class AutoFailureTest : public EngineFaults, public ::testing::WithParamInterface<TFailCase> {};

// The faulty channel ends red with its result line; the other channel finishes its job.
TEST_P(AutoFailureTest, EndsTheChannelRedAndLeavesTheOthers) {
    const TFailCase &c = GetParam();
    LoadTestChip({'$', 0x30, 0, 16});
    const auto flash = FlashImage();
    gFlashCrc = boxsim::Crc16(flash);
    gFlashAcc = static_cast<std::uint16_t>(0u - boxsim::Sum16(flash));
    ReadyChannels(2);
    SetChipState(0, c.State);
    for (const TFault &f : c.Faults) Box(0).InjectFault(f);
    StartAuto(0);
    StartAuto(1);
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(CommandsOf(0, c.Commands.size()), c.Commands);
    const Msgs last = c.ReportsCheckValues ? ChecksumLines() : c.LastMessages;
    const Msgs lines = ChannelMessages(log, 0);
    ASSERT_GE(lines.size(), last.size());
    EXPECT_EQ(lines.mid(lines.size() - last.size()), last) << lines.join(u'|').toStdString();
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelStep[0], stIdle);

    EXPECT_EQ(ChannelMessages(log, 1).last(), kVerifyDone);
    EXPECT_EQ(Gauge(1).ForeColor(), kGaugeBlue);
    ExpectFlashProgrammed(1);
    EXPECT_EQ(gOnlineCounter, 1);
}

const std::vector<TCommand> kUpToBlock8{kBlankCheck, {0x95, 0}, {0x95, 4}, {0x95, 8}};
const std::vector<TCommand> kUpToVerify = Join({{kBlankCheck}, ProgramBlocks(16), {kVerify}});

INSTANTIATE_TEST_SUITE_P(
    Faults, AutoFailureTest,
    ::testing::Values(
        TFailCase{"BlankCheckError", TChipState::Blank, {StatusOn(0x93, 5, 0x2C)}, {kBlankCheck},
                  {QStringLiteral("Flash Memory Error!")}},
        TFailCase{"EraseError",
                  TChipState::NotBlank,
                  {StatusOn(0x93, 3, 0x2C)},
                  {kBlankCheck, kErase},
                  {QStringLiteral("Chip is not blank, Do Erasing......"), QStringLiteral("Flash Memory Error!")}},
        TFailCase{"ProgramBlockError", TChipState::Blank, {StatusOn(0x95, 8, 0x2C)}, kUpToBlock8,
                  {kBlankLine, QStringLiteral("Flash Memory Error!")}},
        TFailCase{"UnlistedCode", TChipState::Blank, {StatusOn(0x95, 8, 0x41)}, kUpToBlock8,
                  {QStringLiteral("Operation error! Error Code = 0x41/065")}},
        TFailCase{"VerifyError", TChipState::Blank, {StatusOn(0x93, 0x55, 0x31)}, kUpToVerify,
                  {kVerifyStart, QStringLiteral("Data verify error!")}},
        TFailCase{"VerifyChecksumMismatch", TChipState::Blank, {StatusOn(0x93, 0x55, 0x34)}, kUpToVerify, {}, true},
        TFailCase{"BadCheckWord", TChipState::Blank, {TFault{.kind = TFaultKind::BadCheck, .cmd = 0x95, .param = 8}},
                  kUpToBlock8, {kBlankLine, QStringLiteral("Packet checksum error!")}},
        TFailCase{"BadCheckWordAtBlankCheck", TChipState::Blank,
                  {TFault{.kind = TFaultKind::BadCheck, .cmd = 0x93, .param = 5}}, {kBlankCheck},
                  {QStringLiteral("Packet checksum error!")}},
        TFailCase{"StatusReplyTooShort", TChipState::Blank,
                  {TFault{.kind = TFaultKind::ShortReply, .cmd = 0x95, .param = 8, .count = 8}}, kUpToBlock8,
                  {kBlankLine, QStringLiteral("Packet checksum error!")}},
        // 15 bytes: one short of the six data bytes and the check word.
        TFailCase{"MismatchReplyTooShortForItsCheckValues",
                  TChipState::Blank,
                  {StatusOn(0x93, 0x55, 0x34), TFault{.kind = TFaultKind::ShortReply, .cmd = 0x93, .param = 0x55, .count = 13}},
                  kUpToVerify,
                  {kVerifyStart, QStringLiteral("Packet checksum error!")}}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Replies that never come ------------------------------------------------------------------

struct TSilentCase {
    const char *Name;
    TFault Fault;
};

class SilentReplyTest : public EngineFaults, public ::testing::WithParamInterface<TSilentCase> {};

// A reply that is lost or does not decode ends nothing and sends nothing: the channel waits in
// its step, blue, with the time-out the last chunk re-armed, for the 10 ms timer to end it.
TEST_P(SilentReplyTest, LeavesTheChannelWaitingForTheTimer) {
    LoadTestChip({'$', 0x30, 0, 16});
    ReadyChannels(1);
    Box(0).InjectFault(GetParam().Fault);
    StartAuto(0);
    ASSERT_TRUE(WaitBoxReceived(0, kUpToBlock8.size()));
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gChannelStep[0], stProgram);
    EXPECT_EQ(gChannelTimeout[0], kRxRearmTicks);
    const Msgs lines = ChannelMessages(log, 0);
    ASSERT_EQ(lines.size(), 2);  // the blank line and the sync marker
    EXPECT_EQ(lines.first(), kBlankLine);
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeBlue);
    EXPECT_EQ(Box(0).Commands(), kUpToBlock8);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SilentReplyTest,
    ::testing::Values(TSilentCase{"Silence", TFault{.kind = TFaultKind::Silence, .cmd = 0x95, .param = 8}},
                      TSilentCase{"BadEscape", TFault{.kind = TFaultKind::BadEscape, .cmd = 0x95, .param = 8}},
                      TSilentCase{"PacketUnderEightBytes",
                                  TFault{.kind = TFaultKind::ShortPacket, .cmd = 0x95, .param = 8, .count = 5}}),
    [](const auto &info) { return std::string(info.param.Name); });

// The serial component reports the hang-up once; the engine ends nothing by itself (that is the
// hang-up handler's and the timer's part), and the other channel finishes its job.
TEST_F(EngineFaults, HangUpOfOneBoxLeavesTheOtherChannelRunning) {
    LoadTestChip({'$', 0x30, 0, 16});
    ReadyChannels(2);
    Box(0).InjectFault(TFault{.kind = TFaultKind::Silence, .cmd = 0x95, .param = 8});
    StartAuto(0);
    StartAuto(1);
    ASSERT_TRUE(WaitBoxReceived(0, kUpToBlock8.size()));
    Box(0).HangUp();
    ASSERT_TRUE(WaitUntil([this] { return Hangups(0) == 1; }, std::chrono::seconds(10)));
    ASSERT_TRUE(WaitUntil([] { return gChannelBusy[1] == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(Hangups(0), 1);
    EXPECT_EQ(Hangups(1), 0);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(ChannelMessages(log, 1).last(), kVerifyDone);
    EXPECT_EQ(Gauge(1).ForeColor(), kGaugeBlue);
    ExpectFlashProgrammed(1);
}

// ---- Framing on the wire ----------------------------------------------------------------------

struct TWireCase {
    const char *Name;
    TFault Fault;
    Msgs Extra;  // lines the extra frames add
};

class WireShapeTest : public EngineFaults, public ::testing::WithParamInterface<TWireCase> {};

// However the box's bytes are cut into writes, the Auto sequence runs as usual.
TEST_P(WireShapeTest, AutoProgramSucceeds) {
    LoadTestChip({'$', 0x30, 0, 16});
    ReadyChannels(2);
    for (int ch = 0; ch < 2; ++ch) Box(ch).InjectFault(GetParam().Fault);
    for (int ch = 0; ch < 2; ++ch) StartAuto(ch);
    ASSERT_TRUE(WaitIdle());
    const auto expected = Join({{kBlankCheck}, ProgramBlocks(16), {kVerify, kJobRestart}});
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(CommandsOf(ch, expected.size()), expected);
        ExpectFlashProgrammed(ch);
        const Msgs lines = ChannelMessages(log, ch);
        EXPECT_EQ(lines.last(), kVerifyDone);
        for (const QString &extra : GetParam().Extra) EXPECT_TRUE(lines.contains(extra)) << extra.toStdString();
    }
    EXPECT_EQ(gOnlineCounter, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WireShapeTest,
    ::testing::Values(
        TWireCase{"FramesSplitIntoManyWrites", TFault{.kind = TFaultKind::Split, .repeat = true, .count = 3}, {}},
        TWireCase{"FramesSplitByteByByte", TFault{.kind = TFaultKind::Split, .cmd = 0x95, .param = 4, .count = 1}, {}},
        TWireCase{"ReplyAndEventInOneWrite",
                  TFault{.kind = TFaultKind::Coalesce, .cmd = 0x95, .param = 4},
                  {QStringLiteral("Chip is connected!")}},
        TWireCase{"JunkBetweenFrames", TFault{.kind = TFaultKind::Junk, .repeat = true}, {}}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
