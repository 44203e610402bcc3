// The engine behaviours in which the 8.0 program differs from the current one, each scenario run
// under both editions with the expectations of both side by side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edition80/EngineEdition80.h"
#include "frontend/Timers.h"
#include "link/CmdPackets.h"
#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/ProjectBlock.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using boxsim::TCommand;

enum class TEdition { Current, V80 };

const Bytes kBlankCheckCmd{0x93, 0x05, 0x00, '$', 0x30, 0x00};
const QString kInitLine = QStringLiteral("Initial Programming Interface ....");
const QString kBlankStepLine = QStringLiteral("Chip Blank Checking....");
const QString kChecksumError = QStringLiteral("Packet checksum error!");
const QString kNoDevice = QStringLiteral("No device was found!");
const QString kEraseLine = QStringLiteral("Do Chip Erasing....");
const QString kFlashLine = QStringLiteral("Do Main Flash Programming....");
const QString kFlashVerifyLine = QStringLiteral("Do Main Flash Verification....");
const QString kEepVerifyLine = QStringLiteral("Do EEP Data Verification....");
const QString kOptionLine = QStringLiteral("Do Chip Option Byte Programming....");

// Writes `packet` into an empty vector as one SLIP frame, so each test feeds the same framing the
// box link uses.
Bytes Framed(const Bytes &packet) {
    Bytes out;
    boxsim::AppendSlipFrame(packet, out);
    return out;
}

// Joins the parts in the given order, so several frames and a trailing partial frame reach the
// receive path as one chunk rather than as separate calls.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each TEST_P below runs twice, once per TEdition value. Every test states both editions'
// expectations through Pick.
class Engine80Test : public EngineRig, public ::testing::WithParamInterface<TEdition> {
protected:
    // The rig is set up before the 8.0 edition is installed. Under Current nothing is installed
    // and the rig's own edition stays in force.
    void SetUp() override {
        EngineRig::SetUp();
        // The rig's tear-down puts the current edition back.
        if (GetParam() == TEdition::V80) SetEdition(&edition80_);
    }

    // The expectation of the edition under test.
    template <class T>
    T Pick(const T &current, const T &v80) const {
        // Chooses by the test parameter alone. For example, Pick(500, 1000) gives 1000 in the V80
        // run and 500 in the Current run.
        return GetParam() == TEdition::V80 ? v80 : current;
    }

    // Hands `bytes` to channel `ch` as one received chunk.
    static void Feed(const Bytes &bytes, int ch = 0) {
        // The length is narrowed to 16 bits, so each chunk fed here must stay under 65536 bytes.
        // The 9000-byte run below fits.
        HandleChannelRxData(bytes.data(), static_cast<std::uint16_t>(bytes.size()), ch);
    }

    // Makes the channel present, idle and not busy. The dispatch and status tests need this state
    // for the frame to be handled as coming from a connected box with no operation running.
    void MakePresentIdle(int ch) {
        gChannelPresent[ch] = 1;
        gChannelStep[ch] = stIdle;
        gChannelBusy[ch] = 0;
    }

private:
    // Owned by the fixture so the edition installed in SetUp lives as long as the test.
    TEngineEdition80 edition80_;
};

// ---- Receive dispatch -------------------------------------------------------------------------

struct TDispatchCase {
    const char *Name;
    // Whether the channel is made present and idle before the frame is fed. When false, the
    // channel is left absent.
    bool Present;
    Bytes Frame;
    // Channel 0's log messages expected after the frame under the current edition. An empty list
    // means the frame logs nothing.
    QStringList Current;
    QStringList V80;
    // Only read in the V80 run. Under Current no case may fail the channel.
    bool FailsIn80;  // ends the channel as failed (red gauge, first page) in 8.0 only
};

TEST_P(Engine80Test, FramesGoToTheHandlersOfTheEdition) {
    const std::vector<TDispatchCase> cases{
        {"StatusPacketOnAbsentChannel",
         false,
         Framed(boxsim::MakeStatusPacket(0x10, 0, 0, 0)),
         {kInitLine},
         {},
         false},
        {"DataInfoOnPresentIdleChannel",
         true,
         Framed(boxsim::MakeDataInfoPacket(0x48, Bytes{'S', 'N', '0', '0', '4', '2'})),
         {QStringLiteral("Read Out Current Programmed SN Code Is : SN0042")},
         {kChecksumError},
         true},
        {"BadEscapeOnAbsentChannel",
         false,
         {0xC0, 1, 0xDB, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0},
         {},
         {kNoDevice},
         false},
        {"ShortFrameOnAbsentChannel", false, {0xC0, 1, 2, 3, 0xC0}, {}, {kNoDevice}, false},
        {"BadEscapeOnPresentChannel", true, {0xC0, 1, 0xDB, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0}, {}, {}, false},
    };
    // Each case resets the log, the first-page count, the gauge colour and channel 0's presence,
    // so no case sees what an earlier one left behind.
    for (const TDispatchCase &c : cases) {
        SCOPED_TRACE(c.Name);
        log.Clear();
        window.FirstPageShown = 0;
        gauges[0].SetForeColor(kGaugeBlue);
        gChannelPresent[0] = 0;
        if (c.Present) MakePresentIdle(0);
        Feed(c.Frame);
        EXPECT_EQ(ChannelMessages(log, 0), Pick(c.Current, c.V80));
        // A failure is expected only when both the parameter is V80 and the case is marked.
        const bool failed = GetParam() == TEdition::V80 && c.FailsIn80;
        EXPECT_EQ(gauges[0].ForeColor(), failed ? kGaugeRed : kGaugeBlue);
        EXPECT_EQ(window.FirstPageShown, failed ? 1 : 0);
        // Whether the frame was handled or dropped, no bytes of it may stay in the accumulator.
        EXPECT_EQ(gRxAccumLen[0], 0);
    }
}

// The chunk opens a frame and never closes it, so nothing is dispatched. The 321 shows that the
// timeout is overwritten by the chunk itself rather than left as it was.
TEST_P(Engine80Test, EveryChunkRearmsTheTimeOut) {
    MakePresentIdle(0);
    gChannelBusy[0] = 1;
    gChannelStep[0] = stProgram;
    gChannelTimeout[0] = 321;
    Feed({0xC0, 0x01, 0x02});
    EXPECT_EQ(gChannelTimeout[0], Pick(500, 1000));
    // The three bytes of the unterminated frame stay buffered in both editions.
    EXPECT_EQ(gRxAccumLen[0], 3);
}

// ---- Identification ---------------------------------------------------------------------------

TEST_P(Engine80Test, IdentificationCountsAndNamesEveryBox) {
    boxsim::TBoxConfig config;
    config.extraText = "ABCDEFGHIJ";
    OpenChannels(2, config);
    // Both counts start at zero, so whichever count IdentifyAll raises shows exactly the two
    // boxes.
    gChannelCount = 0;  // as a search leaves the counts
    gFoundCount = 0;
    ASSERT_TRUE(IdentifyAll());
    // The current edition counts identified boxes in gFoundCount and 8.0 counts them in
    // gChannelCount. Each edition leaves the other counter at zero.
    EXPECT_EQ(gFoundCount, Pick(2, 0));
    EXPECT_EQ(gChannelCount, Pick(0, 2));
    const QString found = Pick(QStringLiteral("Found Device : Quenby310VQ V2.0 ABCDEFGHIJ!"),
                               QStringLiteral("Found Device : Quenby310VQ V2.0 / ABCDEFGHIJ!"));
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{found});
    EXPECT_EQ(ChannelMessages(log, 1), QStringList{found});
    EXPECT_EQ(window.InfoPanel, Pick(QStringLiteral("Quenby310VQ V2.0ABCDEFGHIJ"),
                                     QStringLiteral("Quenby310VQ V2.0/ ABCDEFGHIJ")));
    // Identification leaves the timeout at 500 under both editions.
    EXPECT_EQ(gChannelTimeout[0], 500);
}

TEST_P(Engine80Test, OlderBoxIsNotCounted) {
    // A valid firmware file with version V2.1 is set up, while the box reply below names V2.0.
    // Under both editions neither count moves and no Found Device line is logged.
    gFwFileValid = 1;
    gFwVersion = {'V', '2', '.', '1'};
    gChannelCount = gFoundCount = 0;
    Feed(Framed(boxsim::MakeIdentReply("Quenby310VQ V2.0", "ABCDEFGHIJ")));
    EXPECT_EQ(gFoundCount, 0);
    EXPECT_EQ(gChannelCount, 0);
    EXPECT_TRUE(ChannelMessages(log, 0).filter(QStringLiteral("Found Device")).isEmpty());
}

// ---- Chunks that start a new step, and chunks past the buffers --------------------------------

// The blank-check reply starts programming. The current program goes on cutting the same chunk;
// the 8.0 program began the new step with an empty buffer, so the rest of the chunk is gone.
TEST_P(Engine80Test, ReplyThatStartsTheNextStepEndsTheChunkIn80) {
    LoadTestChip({'$', 0x30, 0, 16});
    ReadyChannels(1);
    gChannelAuto[0] = 1;
    gChannelStep[0] = stBlankCheck;
    BeginChannelOp(2000, 0);
    // The opening flag and the start of a further frame with no closing flag. Under Current these
    // five bytes must remain in the accumulator.
    const Bytes half{0xC0, 0xFD, 0x30, 0x00, 0x00};
    // One chunk carries three pieces: the reply to the blank-check command, a status packet for
    // the blank-check step, and the partial frame. Under 8.0 only the reply is acted on.
    Feed(Concat({Framed(boxsim::MakeStatusReply(kBlankCheckCmd, 0x00)),
                 Framed(boxsim::MakeStatusPacket(0x20, 0, 0, 0)), half}));
    const QString started = QStringLiteral("Chip is blank, starting programming......");
    EXPECT_EQ(ChannelMessages(log, 0), Pick(QStringList{started, kBlankStepLine}, QStringList{started}));
    EXPECT_EQ(gRxAccumLen[0], Pick<std::uint16_t>(half.size(), 0));
    EXPECT_EQ(gChannelStep[0], stProgram);
    // The first packet the box receives after the reply is the program block at offset 0, in both
    // editions.
    EXPECT_EQ(CommandsOf(0, 1).front(), (TCommand{cmdProgramBlock, 0}));
}

// A 9000-byte run with no flag byte. Without an opening flag it is discarded silently. After an
// opening flag it makes the receive path log kRxOverflowText. In both cases the status frame that
// follows is still handled, under either edition.
TEST_P(Engine80Test, LongRunWithoutFlagIsDroppedAndTheNextFrameHandled) {
    const Bytes status = Framed(boxsim::MakeStatusPacket(0x10, 0, 0, 0));
    struct TCase {
        const char *Name;
        Bytes Stream;
        QStringList Messages;
    };
    const Bytes run(9000, 0x5A);
    const std::vector<TCase> cases{
        {"JunkOnly", Concat({run, status}), {kInitLine}},
        {"OpenedFrame", Concat({{0xC0}, run, status}), {QString::fromLatin1(kRxOverflowText), kInitLine}},
    };
    MakePresentIdle(0);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        log.Clear();
        Feed(c.Stream);
        EXPECT_EQ(ChannelMessages(log, 0), c.Messages);
        EXPECT_EQ(gRxAccumLen[0], 0);
    }
}

// ---- Status packets ---------------------------------------------------------------------------

struct TInfoCase {
    const char *Name;
    Bytes Packet;
    QStringList Current;
    QStringList V80;
};

TEST_P(Engine80Test, StatusStepsOfTheEdition) {
    const std::vector<TInfoCase> cases{
        {"Init", boxsim::MakeStatusPacket(0x10, 0, 0, 0), {kInitLine}, {kInitLine}},
        {"DataArea",
         boxsim::MakeStatusPacket(0x50, 0, 0, 10),
         {QStringLiteral("Do UICR Data Programming....")},
         {QStringLiteral("Do EEP Data Programming....")}},
        {"Success",
         boxsim::MakeStatusPacket(0xF0, 6, 0x1234, 0x5678),
         {QStringLiteral("Progrmming Completed : Successed!Sum=0x1234/0x5678."),
          QStringLiteral("OK=1, NG=0.")},
         {QStringLiteral("Progrmming Completed : Successed !"), QStringLiteral("OK=1, NG=0.")}},
        {"Failure",
         boxsim::MakeStatusPacket(0xF0, 0x15, 0, 0),
         {QStringLiteral("Progrmming Completed : Failed! Error Code=0x15."), QStringLiteral("OK=0, NG=1.")},
         {QStringLiteral("Progrmming Completed : "), QStringLiteral("OK=0, NG=1.")}},
        {"Bsl",
         boxsim::MakeStatusPacket(0x52, 0, 0, 10),
         {QStringLiteral("Do BSL Data Programming....")},
         {}},
        {"EepValues",
         boxsim::MakeStatusPacket(0x59, 0, 0x0102, 0),
         {QStringLiteral("Current EEP Data CRC/ACC Sum : 0x0102/0x0000.")},
         {}},
        {"KeyProgramming",
         boxsim::MakeStatusPacket(0xE3, 0, 0, 0),
         {QStringLiteral("Start to Prog Public Key.......")},
         {}},
        {"DeviceEvent",
         boxsim::MakeStatusPacket(0xFA, 0, 0x4350, 0x494E),
         {QStringLiteral("Chip is connected!")},
         {}},
        // Steps both programs show alike.
        {"BlankCheck", boxsim::MakeStatusPacket(0x20, 0, 0, 0), {kBlankStepLine}, {kBlankStepLine}},
        {"Erase", boxsim::MakeStatusPacket(0x30, 0, 0, 0), {kEraseLine}, {kEraseLine}},
        {"Flash", boxsim::MakeStatusPacket(0x40, 0, 0, 100), {kFlashLine}, {kFlashLine}},
        {"FlashVerify", boxsim::MakeStatusPacket(0x70, 0, 0, 0), {kFlashVerifyLine}, {kFlashVerifyLine}},
        {"EepVerify", boxsim::MakeStatusPacket(0x80, 0, 0, 0), {kEepVerifyLine}, {kEepVerifyLine}},
        {"OptionBytes", boxsim::MakeStatusPacket(0xA0, 0, 0, 0), {kOptionLine}, {kOptionLine}},
        // Steps of later boxes, silent in 8.0.
        {"SeFirmware",
         boxsim::MakeStatusPacket(0x95, 0, 0, 0),
         {QStringLiteral("Start SE Firmware Upgrade....")},
         {}},
        {"KeyChecking",
         boxsim::MakeStatusPacket(0xE5, 0, 0, 0),
         {QStringLiteral("Start to Read Keys for Checking.......")},
         {}},
        {"XseUpgrade",
         boxsim::MakeStatusPacket(0xEA, 0, 0, 0),
         {QStringLiteral("Start to Upgrade XSE Firmware......")},
         {}},
    };
    MakePresentIdle(0);
    for (const TInfoCase &c : cases) {
        SCOPED_TRACE(c.Name);
        log.Clear();
        // All OK and NG counters are zeroed so that a completion packet gives exactly "OK=1,
        // NG=0." or "OK=0, NG=1.".
        gChannelOkCount[0] = gChannelNgCount[0] = gTotalOk = gTotalNg = 0;
        gauges[0].SetForeColor(kGaugeBlue);
        Feed(Framed(c.Packet));
        EXPECT_EQ(ChannelMessages(log, 0), Pick(c.Current, c.V80));
        // Byte 1 of the packet holds the step code given to MakeStatusPacket and byte 2 its second
        // argument. A completion packet (0xF0) counts as a failure unless that argument is 6, as
        // in the Success case. For example, 0x15 in the Failure case turns the gauge red.
        const bool failure = c.Packet[1] == 0xF0 && c.Packet[2] != 6;
        EXPECT_EQ(gauges[0].ForeColor(), failure ? kGaugeRed : kGaugeBlue);
        // Only completion packets write the plain total line, and each writes it once.
        if (c.Packet[1] == 0xF0) {
            EXPECT_EQ(PlainLines(log),
                      QStringList{failure ? QStringLiteral("> Total OK Number is : 0, NG is 1")
                                          : QStringLiteral("> Total OK Number is : 1, NG is 0")});
        }
    }
}

TEST_P(Engine80Test, DataStepMovesTheGaugeByItsWords) {
    MakePresentIdle(0);
    Feed(Framed(boxsim::MakeStatusPacket(0x50, 0, 4, 40)));
    // The trail is the same under both editions, so the data step moves the gauge alike in both
    // programs.
    EXPECT_EQ(Gauge(0).Trail(), QStringLiteral("p6 m40"));
}

// A status packet whose last two bytes happen to be the check word of the six before it must not
// pass for the box's answer: the verification would read a success from stale bytes.
TEST_P(Engine80Test, StatusPacketWithMatchingCheckWordIsNoReply) {
    MakePresentIdle(0);
    gChannelStep[0] = stVerify;
    BeginChannelOp(2000, 0);
    gTxFrameBuf[0][8] = 0;
    Bytes packet{0xFD, 0x20, 0x00, 0x00, 0x00, 0x00};
    boxsim::AppendCheckWord(packet);
    // Six packet bytes plus the two-byte check word.
    ASSERT_EQ(packet.size(), 8u);
    Feed(Framed(packet));
    // The channel staying busy in the verify step shows the packet was not taken as the box's
    // answer.
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gChannelStep[0], stVerify);
    EXPECT_FALSE(ChannelMessages(log, 0).contains(QStringLiteral("Data verify success!")));
}

// ---- Programming with the UICR option -----------------------------------------------------------

bool SendFirstProgramBlock(int ch) {
    // The opening send handed to StartSingle: the first block from gFlashStart, kDataBlockLen
    // long.
    return SendProgramBlock(cmdProgramBlock, 0, gFlashStart, ch, kDataBlockLen);
}

// The option comes with the window's box ticked, as the option encoder leaves them.
TEST_P(Engine80Test, SingleProgramWithUicrOption) {
    LoadTestChip({'$', 0x30, 0, 16});
    gOptWriteUicr = 1;
    window.UicrBoxChecked = true;
    ReadyChannels(1);
    StartSingle(stProgram, gFlashSizeKB, 0, SendFirstProgramBlock);
    ASSERT_TRUE(WaitIdle());
    // The current edition follows the 16 blocks with the UICR write. 8.0 sends only the blocks and
    // ends on its own success line.
    const auto expected = Pick(Join({ProgramBlocks(16), {kWriteUicr}}), ProgramBlocks(16));
    EXPECT_EQ(CommandsOf(0, expected.size()), expected);
    EXPECT_EQ(ChannelMessages(log, 0).last(),
              Pick(QStringLiteral("Operation Success!"), QStringLiteral("Main Flash Programming Success!")));
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeBlue);
}

TEST_P(Engine80Test, AutoWithUicrOption) {
    LoadTestChip({'$', 0x30, 0, 16});
    gOptWriteUicr = 1;
    window.UicrBoxChecked = true;
    ReadyChannels(1);
    StartAuto(0);
    ASSERT_TRUE(WaitIdle());
    // 8.0 writes no UICR after programming; the ticked box still writes it after the verification.
    const auto expected = Pick(Join({{kBlankCheck}, ProgramBlocks(16), {kWriteUicr}}),
                               Join({{kBlankCheck}, ProgramBlocks(16), {kVerify, kWriteUicr}}));
    EXPECT_EQ(CommandsOf(0, expected.size()), expected);
    EXPECT_EQ(gOnlineCounter, Pick(0, 1));
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeBlue);
}

// ---- Settings byte 0, begin and end ---------------------------------------------------------------

TEST_P(Engine80Test, SettingsModeByte) {
    // The mode value reaches byte 0 of the settings block and byte 4 of the project block only
    // under Current. 8.0 writes 0 in both places.
    gSettingsMode = 0x35;
    EXPECT_EQ(MakeSettingsBlock()[0], Pick(0x35, 0));
    EXPECT_EQ(BuildProjectBlock()[4], Pick(0x35, 0));
}

// Busy is set in both editions, but only 8.0 empties the 77 buffered bytes.
TEST_P(Engine80Test, BeginEmptiesTheReceiveBufferIn80) {
    gRxAccumLen[2] = 77;
    gChannelStep[2] = stProgram;
    BeginChannelOp(16, 2);
    EXPECT_EQ(gRxAccumLen[2], Pick(77, 0));
    EXPECT_EQ(gChannelBusy[2], 1);
}

// Neither end shows the first page under Current. Under 8.0 the two calls bring the count to 2.
TEST_P(Engine80Test, EveryEndShowsTheFirstPageIn80) {
    EndChannelOp(false, 0);
    EndChannelOp(true, 11);
    EXPECT_EQ(window.FirstPageShown, Pick(0, 2));
    gChannelBusy[5] = 1;
    gChannelStep[5] = stProgram;
    // With one tick left, Timer1Tick times out channel 5. It logs the time-out text and clears
    // busy, and under 8.0 this shows the first page a third time.
    gChannelTimeout[5] = 1;
    Timer1Tick();
    EXPECT_EQ(ChannelMessages(log, 5), QStringList{QString::fromLatin1(kOperationTimeOutText)});
    EXPECT_EQ(gChannelBusy[5], 0);
    EXPECT_EQ(window.FirstPageShown, Pick(0, 3));
}

// The name generator gives the two runs the suffixes "Current" and "V80".
INSTANTIATE_TEST_SUITE_P(Editions, Engine80Test, ::testing::Values(TEdition::Current, TEdition::V80),
                         [](const auto &info) { return info.param == TEdition::V80 ? "V80" : "Current"; });

}  // namespace
}  // namespace quenby::test
