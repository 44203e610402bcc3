// The whole engine against simulated boxes over pseudo-terminals: identification, Download,
// Auto Program with every follow-on write, single operations, and the status packets that count
// results. Operations are started the way the front end starts them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <ostream>
#include <string>
#include <vector>

#include "link/CmdPackets.h"
#include "link/EngineEdition.h"
#include "link/HdlRxInfoPkt.h"
#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/common/EventLoopWait.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using boxsim::TArea;
using boxsim::TBoxConfig;
using boxsim::TCommand;
using boxsim::TFault;
using boxsim::TFaultKind;
using Msgs = QStringList;

// The same link-check command code the simulated box records, so expected command lists and
// injected faults match what the box sees.
constexpr int kLinkCheck = boxsim::kLinkCheck;
// Test cases print as their names.
template <class T>
    requires requires(const T &c) { c.Name; }
// GoogleTest finds PrintTo by argument-dependent lookup in the parameter type's namespace. The
// requires-clause limits it to types with a Name member, so a failing case prints as its name
// instead of raw bytes.
void PrintTo(const T &c, std::ostream *os) {
    *os << c.Name;
}

// Adds nothing to EngineRig; each test gets a fresh rig with its own boxes, log and globals.
class EngineE2E : public EngineRig {};

// ---- Identification ---------------------------------------------------------------------------

TEST_F(EngineE2E, BoxesAnsweringTheLinkCheckArePresent) {
    // Every box uses the default configuration, so the model, version and serial checked below
    // come from it.
    OpenChannels(3);
    // Counts and channel steps are only meaningful once identification has finished, so this is
    // asserted rather than expected.
    ASSERT_TRUE(IdentifyAll());
    EXPECT_EQ(gFoundCount, 3);
    for (int ch = 0; ch < 3; ++ch) {
        // Each channel logs exactly one line, the found line, and nothing else.
        EXPECT_EQ(ChannelMessages(log, ch), Msgs{QStringLiteral("Found Device : Quenby310VQ V2.0 BOX0000001!")});
        EXPECT_EQ(gChannelStep[ch], stIdle);
        // Identification sends only the link check, with parameter 0; a second command here would
        // mean the engine did more than identify.
        EXPECT_EQ(Box(ch).Commands(), (std::vector<TCommand>{{kLinkCheck, 0}}));
    }
    // The panel joins version and serial with no space, unlike the log line above.
    EXPECT_EQ(window.InfoPanel, QStringLiteral("Quenby310VQ V2.0BOX0000001"));
}

// A model the box reports and the faults armed on it before the link check goes out.
struct TIdentFailCase {
    const char *Name;
    std::string Model;
    std::vector<TFault> Faults;
};

class IdentFailTest : public EngineE2E, public ::testing::WithParamInterface<TIdentFailCase> {};

// The frame is sent directly rather than through IdentifyAll, because identification is expected
// to fail here.
TEST_P(IdentFailTest, BoxStaysAbsentWithoutAMessage) {
    TBoxConfig config;
    config.modelName = GetParam().Model;
    OpenChannels(1, config);
    for (const TFault &f : GetParam().Faults) Box(0).InjectFault(f);
    SendLinkCheckFrame(0);
    // This first waits until the box has received the single frame. SyncWithBox then makes sure
    // the engine has handled whatever came back before the globals are read.
    ASSERT_TRUE(WaitBoxReceived(0, 1));
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(gChannelPresent[0], 0);
    EXPECT_EQ(gFoundCount, 0);
    // The filter keeps only found lines, so other lines on the channel do not fail the case.
    EXPECT_EQ(ChannelMessages(log, 0).filter(QStringLiteral("Found Device")), Msgs{});
}

// One case is a well-formed reply carrying another model name. The other is the right model with
// its link-check reply cut short by the ShortReply fault.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdentFailTest,
    ::testing::Values(
        TIdentFailCase{"OtherModel", "Quenby300VQ", {}},
        TIdentFailCase{"TruncatedReply", "Quenby310VQ", {TFault{.kind = TFaultKind::ShortReply, .cmd = kLinkCheck, .count = 30}}}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Download ---------------------------------------------------------------------------------

struct TDownloadCase {
    const char *Name;
    // Loaded through LoadTestChip; its FlashKB field sets the image length and the number of
    // program blocks.
    TTestChip Chip;
    // Copied into gOptNvmData, which makes NVM image data the option block instead of the option
    // area.
    bool NvmData;
    std::vector<TCommand> OptionBlock;  // what follows the image blocks
    Msgs OptionLine;                    // the line that announces it
    TArea StoredArea;                   // where the box keeps the option block
    bool FromConfig;                    // the option block is the option area, else NVM image data
};

class DownloadTest : public EngineE2E, public ::testing::WithParamInterface<TDownloadCase> {};

// Three channels download at once; each box ends up with the project block, the image from the
// chip's flash start and the option block, and gets the box restart. The gauge shows the KB
// index + 1 after every image block.
TEST_P(DownloadTest, SendsProjectImageAndOptionBlockThenRestarts) {
    const TDownloadCase &c = GetParam();
    LoadTestChip(c.Chip);
    // Only the NvmDataBlock case sets this, and its option block is then compared with the image
    // bytes at gNvmStart.
    gOptNvmData = c.NvmData ? 1 : 0;
    gNvmStart = 0x6000;
    for (std::size_t i = 0; i < 4096; ++i) gImageBuf[gNvmStart + i] = static_cast<std::uint8_t>(i * 3);
    ReadyChannels(3);
    // All three are started before any wait, so the downloads overlap on the wire.
    for (int ch = 0; ch < 3; ++ch) StartDownload(ch);
    ASSERT_TRUE(WaitIdle());

    // The same 0x55 byte appears in the CCx option block {0x55, 16}, which follows the image
    // blocks.
    const auto blocks = ProgramBlocks(c.Chip.FlashKB, 0x55);
    // An empty option block simply drops out of the join, leaving the image blocks followed by the
    // box restart.
    const auto expected = Join({blocks, c.OptionBlock, {kBoxRestart}});
    // The image length in bytes, for example 16 KB gives 16384. It is also the offset of a block
    // stored after the image.
    const std::size_t len = c.Chip.FlashKB * 1024u;
    for (int ch = 0; ch < 3; ++ch) {
        // One extra command is read because each box first receives a 0x53 command, checked and
        // then removed below.
        auto cmds = CommandsOf(ch, expected.size() + 1);
        // Asserted so that front() and erase() below never run on a short list.
        ASSERT_EQ(cmds.size(), expected.size() + 1);
        EXPECT_EQ(cmds.front().cmd, 0x53);
        cmds.erase(cmds.begin());
        EXPECT_EQ(cmds, expected) << "channel " << ch;
        EXPECT_EQ(ChannelMessages(log, ch), c.OptionLine + Msgs{QStringLiteral("Download Success!")});
        EXPECT_EQ(Box(ch).Read(TArea::StoredImage, 0, len), FlashImage());
        if (!c.OptionBlock.empty()) {
            // CCx chips keep the option block in StoredImage right after the image, so it is read
            // at offset len; other chips keep it at offset 0 of StoredOption.
            const auto stored = Box(ch).Read(c.StoredArea, c.StoredArea == TArea::StoredImage ? len : 0, 4096);
            // FromConfig compares with the configuration bytes; otherwise with the NVM bytes
            // written into gImageBuf above.
            EXPECT_EQ(stored, c.FromConfig ? ConfigBytes(4096) : ImageBytes(gNvmStart, 4096));
        }
        EXPECT_EQ(Gauge(ch).ForeColor(), kGaugeBlue);
        // p is a position and m a maximum. With 16 KB, the blocks at KB 0, 4, 8 and 12 show 1, 5,
        // 9 and 13. Every case expects the same trail, with or without an option block.
        EXPECT_EQ(Gauge(ch).Trail(), QStringLiteral("p1 m18 p1 p5 p9 p13 p17 p18"));
    }
}

// The option block that follows a 16 KB image on the two CCx series cases.
const std::vector<TCommand> kCcxBlock{{0x55, 16}};
const Msgs kCcxLine{QStringLiteral("Download CCx Configuration Data......")};

// Every chip is 16 KB, its last field. Series 0x10 and the NVM case both send a 0x5A block but
// from different sources. Series 0x30, other TI series and series 0x70 send none, so their
// StoredArea is never read.
INSTANTIATE_TEST_SUITE_P(
    Chips, DownloadTest,
    ::testing::Values(
        TDownloadCase{"NordicWithoutOptionBlock", {'$', 0x30, 0, 16}, false, {}, {}, TArea::StoredOption, true},
        TDownloadCase{"NordicUicrBlock",
                      {'$', 0x10, 0, 16},
                      false,
                      {{0x5A, 0}},
                      {QStringLiteral("Download UICR/OTP Data......")},
                      TArea::StoredOption,
                      true},
        TDownloadCase{"CcxConfigurationBlock", {'#', 0x60, 0, 16}, false, kCcxBlock, kCcxLine, TArea::StoredImage, true},
        TDownloadCase{"CcxSeries64ConfigurationBlock", {'#', 0x64, 0, 16}, false, kCcxBlock, kCcxLine,
                      TArea::StoredImage, true},
        TDownloadCase{"TiOtherSeriesWithoutOptionBlock", {'#', 0x10, 0, 16}, false, {}, {}, TArea::StoredOption, true},
        TDownloadCase{"TiSeries70ImageFromItsFlashStart", {'#', 0x70, 0, 16}, false, {}, {}, TArea::StoredOption, true},
        TDownloadCase{"NvmDataBlock",
                      {'$', 0x10, 0, 16},
                      true,
                      {{0x5A, 0}},
                      {QStringLiteral("Download NVM Data......")},
                      TArea::StoredOption,
                      false}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Auto Program -----------------------------------------------------------------------------

struct TAutoCase {
    const char *Name;
    TTestChip Chip;
    // Set per box through SetChipState before the job starts.
    TChipState State = TChipState::Blank;
    bool UicrBox = false;         // "Write UICR Data" checked
    bool WriteUicr = false;       // write UICR after programming
    bool WriteProtected = false;  // write protected data
    bool NvmData = false;
    std::vector<TCommand> Head;  // before the program blocks
    std::vector<TCommand> Tail;  // after them
    Msgs Messages;               // every channel line, in order
    // Zero skips the option-area check.
    std::size_t OptionBytes = 0;  // bytes of the option area the box must hold
    // When false, the online counter must stay at 0.
    bool Verified = true;
    std::vector<TFault> Faults{};  // armed on every box
    const char *Gauge = nullptr;   // every position and maximum of the gauge, where pinned
};

// The lines the engine writes per channel; each case lists the ones it expects, in order.
const QString kBlankLine = QStringLiteral("Chip is blank, starting programming......");
const QString kFlashDone = QStringLiteral("Main Flash Programming Success!");
const QString kVerifyStart = QStringLiteral("Programming success,do data verification......");
const QString kVerifyDone = QStringLiteral("Data verify success!");
const QString kErased = QStringLiteral("Chip has been erased!");
const QString kProgramStart = QStringLiteral("Starting Data programming......");
const QString kUicrStart = QStringLiteral("Write chip UICR data......");
const QString kUicrDone = QStringLiteral("UICR Data write success!");
const QString kProtectedStart = QStringLiteral("Write chip protected data......");
const QString kProtectedDone = QStringLiteral("Protected data has been programmed!");
const QString kSuccess = QStringLiteral("Operation Success!");

class AutoProgramTest : public EngineE2E, public ::testing::WithParamInterface<TAutoCase> {};

// Two channels run the sequence at once; each box gets the expected commands and ends up with
// the image (and the option area where one was written).
TEST_P(AutoProgramTest, RunsTheSequenceOfTheChip) {
    const TAutoCase &c = GetParam();
    LoadTestChip(c.Chip);
    // The front end's UICR checkbox, distinct from gOptWriteUicr below.
    window.UicrBoxChecked = c.UicrBox;
    gOptWriteUicr = c.WriteUicr ? 1 : 0;
    gOptWriteProtected = c.WriteProtected ? 1 : 0;
    gOptNvmData = c.NvmData ? 1 : 0;
    // Fixed so the NVM comparison below reads the image buffer from the same start the engine
    // uses.
    gNvmStart = 0x6000;
    ReadyChannels(2);
    for (int ch = 0; ch < 2; ++ch) {
        // State and faults are set on each box before either job starts, so both channels run the
        // same case.
        SetChipState(ch, c.State);
        for (const TFault &f : c.Faults) Box(ch).InjectFault(f);
    }
    // Both channels start before waiting, so their sequences interleave on the wire.
    for (int ch = 0; ch < 2; ++ch) StartAuto(ch);
    ASSERT_TRUE(WaitIdle());

    // Head and Tail differ per chip and option; the program blocks between them use the default
    // block command.
    const auto expected = Join({c.Head, ProgramBlocks(c.Chip.FlashKB), c.Tail});
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(CommandsOf(ch, expected.size()), expected) << "channel " << ch;
        EXPECT_EQ(ChannelMessages(log, ch), c.Messages) << "channel " << ch;
        ExpectFlashProgrammed(ch);
        // The option area is read only where the case names how many bytes must be there.
        if (c.OptionBytes) {
            EXPECT_EQ(Box(ch).Read(TArea::Option, 0, c.OptionBytes), ConfigBytes(c.OptionBytes));
        }
        if (c.NvmData) {
            EXPECT_EQ(Box(ch).Read(TArea::Nvm, 0, 2048), ImageBytes(gNvmStart, 2048));
        }
        // A finished job clears the busy flag and returns the channel to idle, whichever tail it
        // ran.
        EXPECT_EQ(gChannelBusy[ch], 0);
        EXPECT_EQ(gChannelStep[ch], stIdle);
        EXPECT_EQ(Gauge(ch).ForeColor(), kGaugeBlue);
        if (c.Gauge) {
            EXPECT_EQ(Gauge(ch).Trail(), QString::fromLatin1(c.Gauge)) << "channel " << ch;
        }
    }
    // Two channels ran, and the window's serial step count must be 2 whatever the sequence.
    EXPECT_EQ(window.SerialSteps, 2);
    // Only verified runs count online; the case that writes UICR instead of verifying expects 0.
    EXPECT_EQ(gOnlineCounter, c.Verified ? 2 : 0);
    if (c.Verified) {
        EXPECT_EQ(window.OnlineCounterText, QStringLiteral("OnLine Counter: 2"));
    }
}

// The gauge trails show each step's maximum: blank check 1000, erase 500, program 16 (the KB
// count, moving 4 per block), verify 2000. An OTP chip, the fifth chip field, skips both blank
// check and erase. Series 0x70 starts with erase. A UICR or TI option write that ends with the
// success line takes the place of the job restart. A status 0x13 reply to 0x93 with parameter 0x53
// still ends with the protected-data done line.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AutoProgramTest,
    ::testing::Values(
        TAutoCase{.Name = "NordicBlankChip",
                  .Chip = {'$', 0x30, 0, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone},
                  .Gauge = "p1 m1000 p1 m16 p4 p8 p12 p16 p1 m2000 p2000 p2000"},
        TAutoCase{.Name = "NotBlankChipIsErasedFirst",
                  .Chip = {'$', 0x30, 0, 16},
                  .State = TChipState::NotBlank,
                  .Head = {kBlankCheck, kErase},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {QStringLiteral("Chip is not blank, Do Erasing......"), kErased, kProgramStart, kFlashDone,
                               kVerifyStart, kVerifyDone},
                  .Gauge = "p1 m1000 p1 m500 p1 m16 p4 p8 p12 p16 p1 m2000 p2000 p2000"},
        TAutoCase{.Name = "ProtectedChipIsErasedFirst",
                  .Chip = {'$', 0x30, 0, 16},
                  .State = TChipState::Protected,
                  .Head = {kBlankCheck, kErase},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {QStringLiteral("Chip is Protected, Do Erasing......"), kErased, kProgramStart, kFlashDone,
                               kVerifyStart, kVerifyDone}},
        TAutoCase{.Name = "OtpPartProgramsWithoutBlankCheckOrErase",
                  .Chip = {'$', 0x30, 0, 16, true},
                  .Head = {},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {kFlashDone, kVerifyStart, kVerifyDone}},
        TAutoCase{.Name = "NordicUicrBoxWritesUicrAfterVerify",
                  .Chip = {'$', 0x10, 0, 16},
                  .UicrBox = true,
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteUicr},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone, kUicrStart, kUicrDone, kSuccess},
                  .OptionBytes = 2048},
        TAutoCase{.Name = "NordicProtectedDataAfterVerify",
                  .Chip = {'$', 0x20, 0, 16},
                  .WriteProtected = true,
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteProtected, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone, kProtectedStart, kProtectedDone}},
        TAutoCase{.Name = "ProtectedWriteAnsweredReadProtectedIsDone",
                  .Chip = {'$', 0x20, 0, 16},
                  .WriteProtected = true,
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteProtected, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone, kProtectedStart, kProtectedDone},
                  .Faults = {TFault{.kind = TFaultKind::Status, .cmd = 0x93, .param = 0x53, .status = 0x13}}},
        TAutoCase{.Name = "NordicUicrThenProtectedData",
                  .Chip = {'$', 0x20, 0, 16},
                  .UicrBox = true,
                  .WriteProtected = true,
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteUicr, kWriteProtected, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone, kUicrStart, kUicrDone, kProtectedStart,
                               kProtectedDone},
                  .OptionBytes = 2048},
        TAutoCase{.Name = "NordicLowSeriesIgnoresProtectedData",
                  .Chip = {'$', 0x10, 0, 16},
                  .WriteProtected = true,
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone}},
        TAutoCase{.Name = "TiMxdWritesNvr",
                  .Chip = {'#', 0x90, 32, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteUicr},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone,
                               QStringLiteral("Write MXDxx NVR Data......"), QStringLiteral("MXDxx NVR Data write success!"),
                               kSuccess},
                  .OptionBytes = 2048},
        TAutoCase{.Name = "TiCcxWritesConfigurationPage",
                  .Chip = {'#', 0x60, 0, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteProtected},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone,
                               QStringLiteral("Write CC26x Configuration Page Data......"), kUicrDone, kSuccess},
                  .OptionBytes = 4096},
        TAutoCase{.Name = "TiCcxSeries64WritesConfigurationPage",
                  .Chip = {'#', 0x64, 0, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteProtected},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone,
                               QStringLiteral("Write CC26x Configuration Page Data......"), kUicrDone, kSuccess},
                  .OptionBytes = 4096},
        TAutoCase{.Name = "TiSeries20WritesProtectedUicr",
                  .Chip = {'#', 0x20, 0, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kWriteUicr, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone, kProtectedStart, kProtectedDone},
                  .OptionBytes = 2048},
        TAutoCase{.Name = "TiSeries30RestartsAfterVerify",
                  .Chip = {'#', 0x30, 0, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone}},
        TAutoCase{.Name = "TiHighSeriesRestartsAfterVerify",
                  .Chip = {'#', 0x40, 0, 16},
                  .Head = {kBlankCheck},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, kVerifyStart, kVerifyDone}},
        TAutoCase{.Name = "TiSeries70StartsWithErase",
                  .Chip = {'#', 0x70, 0, 16},
                  .Head = {kErase},
                  .Tail = {kVerify, kJobRestart},
                  .Messages = {kErased, kProgramStart, kFlashDone, kVerifyStart, kVerifyDone},
                  .Gauge = "p1 m500 p1 m16 p4 p8 p12 p16 p1 m2000 p2000 p2000"},
        TAutoCase{.Name = "NvmDataWrittenBeforeVerify",
                  .Chip = {'$', 0x30, 0, 16},
                  .NvmData = true,
                  .Head = {kBlankCheck},
                  .Tail = {kWriteNvm, kVerify, kJobRestart},
                  .Messages = {kBlankLine, kFlashDone, QStringLiteral("Write chip NVM Data ......"),
                               QStringLiteral("NVM Data write success!"), kVerifyStart, kVerifyDone}},
        TAutoCase{.Name = "UicrOptionWritesUicrInsteadOfVerify",
                  .Chip = {'$', 0x30, 0, 16},
                  .WriteUicr = true,
                  .Head = {kBlankCheck},
                  .Tail = {kWriteUicr},
                  .Messages = {kBlankLine, kFlashDone, kUicrStart, kUicrDone, kSuccess},
                  .OptionBytes = 2048,
                  .Verified = false}),
    [](const auto &info) { return std::string(info.param.Name); });

// An edition without the UICR write after programming verifies instead.
class NoUicrAfterProgramEdition final : public IEngineEdition {
public:
    std::uint8_t SettingsModeByte() const override { return 0; }
    bool ClearRxOnBegin() const override { return false; }
    // The one answer the test depends on: with false, gOptWriteUicr no longer replaces
    // verification.
    bool WriteUicrAfterProgram() const override { return false; }
    // Nothing to do when a channel's operation ends.
    void OnChannelOpEnded(int) override {}
};

TEST_F(EngineE2E, EditionWithoutUicrAfterProgramVerifiesInstead) {
    NoUicrAfterProgramEdition edition;
    // The edition lives on the stack, so it must outlast the run; WaitIdle below returns before
    // the test scope ends.
    SetEdition(&edition);
    LoadTestChip({'$', 0x30, 0, 16});
    // Under the default edition this option makes the UicrOptionWritesUicrInsteadOfVerify
    // sequence; here the blank check, blocks, verify and job restart are expected instead.
    gOptWriteUicr = 1;
    ReadyChannels(1);
    StartAuto(0);
    ASSERT_TRUE(WaitIdle());
    const auto expected = Join({{kBlankCheck}, ProgramBlocks(16), {kVerify, kJobRestart}});
    EXPECT_EQ(CommandsOf(0, expected.size()), expected);
}

// ---- Single operations ------------------------------------------------------------------------

struct TSingleCase {
    const char *Name;
    TChipState State;
    // The step the channel is put in before Send runs, for example stBlankCheck.
    std::uint8_t Step;
    // The gauge maximum for that step, matching the values the Auto Program gauge trails show.
    std::uint16_t GaugeMax;
    // Sends only the first command; any commands after it must come from the engine as replies
    // arrive.
    bool (*Send)(int);
    bool NvmData;
    std::vector<TCommand> Commands;
    Msgs Messages;
    // A failed operation leaves the gauge red, otherwise blue.
    bool Failed;
};

class SingleOperationTest : public EngineE2E, public ::testing::WithParamInterface<TSingleCase> {};

TEST_P(SingleOperationTest, EndsAfterItsOwnReply) {
    const TSingleCase &c = GetParam();
    LoadTestChip({'$', 0x30, 0, 16});
    gOptNvmData = c.NvmData ? 1 : 0;
    ReadyChannels(1);
    SetChipState(0, c.State);
    // The arguments are the step, the gauge maximum, channel 0 and the sender, in that order.
    StartSingle(c.Step, c.GaugeMax, 0, c.Send);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CommandsOf(0, c.Commands.size()), c.Commands);
    EXPECT_EQ(ChannelMessages(log, 0), c.Messages);
    EXPECT_EQ(Gauge(0).ForeColor(), c.Failed ? kGaugeRed : kGaugeBlue);
    // Single operations never count online, not even a successful verify.
    EXPECT_EQ(gOnlineCounter, 0);
}

bool SendBlankCheck(int ch) { return SendCmdWithSettings(cmdOperation, opBlankCheck, ch); }
bool SendErase(int ch) { return SendCmdWithSettings(cmdOperation, opErase, ch); }
bool SendVerify(int ch) { return SendCmdWithSettings(cmdOperation, opVerify, ch); }
// Sends only the block at offset 0 from gFlashStart; the test expects all 16 blocks, so the engine
// sends the rest itself.
bool SendFirstBlock(int ch) { return SendProgramBlock(cmdProgramBlock, 0, gFlashStart, ch, kDataBlockLen); }

// A used or protected chip fails the blank check red with its own line. A program step ends after
// the main flash without verifying, but still writes NVM when gOptNvmData is set.
INSTANTIATE_TEST_SUITE_P(
    Operations, SingleOperationTest,
    ::testing::Values(
        TSingleCase{"BlankCheckOnBlankChip", TChipState::Blank, stBlankCheck, 1000, SendBlankCheck, false, {kBlankCheck},
                    {QStringLiteral("Current Chip is blank!")}, false},
        TSingleCase{"BlankCheckOnUsedChipFailsWithoutResultLine", TChipState::NotBlank, stBlankCheck, 1000,
                    SendBlankCheck, false, {kBlankCheck}, {QStringLiteral("Current Chip is not blank!")}, true},
        TSingleCase{"BlankCheckOnProtectedChip", TChipState::Protected, stBlankCheck, 1000, SendBlankCheck, false,
                    {kBlankCheck}, {QStringLiteral("Chip read protected")}, true},
        TSingleCase{"Erase", TChipState::NotBlank, stErase, 500, SendErase, false, {kErase}, {kErased}, false},
        TSingleCase{"ProgramEndsWithoutVerify", TChipState::Blank, stProgram, 16, SendFirstBlock, false,
                    ProgramBlocks(16), {kFlashDone}, false},
        TSingleCase{"ProgramStillWritesNvm", TChipState::Blank, stProgram, 16, SendFirstBlock, true,
                    Join({ProgramBlocks(16), {kWriteNvm}}),
                    {kFlashDone, QStringLiteral("Write chip NVM Data ......"), QStringLiteral("NVM Data write success!")},
                    false},
        TSingleCase{"Verify", TChipState::Blank, stVerify, 2000, SendVerify, false, {kVerify}, {kVerifyDone}, false}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Status packets and result counts ---------------------------------------------------------

TEST_F(EngineE2E, StatusPacketsMoveTheGaugeAndCountResults) {
    LoadTestChip({'$', 0x30, 0, 16});
    TBoxConfig config;
    // With status packets on, the boxes also send the progress lines counted below.
    config.statusPackets = true;
    ReadyChannels(3, config);
    // Only box 2 fails, with status 0x2C on the block at KB 8.
    Box(2).InjectFault(StatusOn(0x95, 8, 0x2C));
    for (int ch = 0; ch < 3; ++ch) StartAuto(ch);
    // The totals fill in as results arrive, so the test waits up to 30 seconds for all three
    // before waiting for idle.
    ASSERT_TRUE(WaitUntil([] { return gTotalOk + gTotalNg == 3; }, std::chrono::seconds(30)));
    ASSERT_TRUE(WaitIdle());

    const auto flash = FlashImage();
    // The spelling is the engine's own. The values are the CRC-16 and the 16-bit sum of the flash
    // image, printed as four hex digits each.
    const QString okLine = QStringLiteral("Progrmming Completed : ") +
                           QString::asprintf("Successed!Sum=0x%04X/0x%04X.", boxsim::Crc16(flash), boxsim::Sum16(flash));
    for (int ch = 0; ch < 2; ++ch) {
        const Msgs lines = ChannelMessages(log, ch);
        EXPECT_EQ(lines.count(QStringLiteral("Chip Blank Checking....")), 1);
        EXPECT_EQ(lines.count(QStringLiteral("Do Main Flash Programming....")), 1);
        EXPECT_EQ(lines.count(QStringLiteral("Do Main Flash Verification....")), 1);
        // The result line and the per-channel count are the last two lines, in that order.
        EXPECT_EQ(lines.mid(lines.size() - 2), (Msgs{okLine, QStringLiteral("OK=1, NG=0.")}));
        EXPECT_EQ(gChannelOkCount[ch], 1);
        EXPECT_EQ(Gauge(ch).ForeColor(), kGaugeBlue);
    }
    const Msgs failed = ChannelMessages(log, 2);
    // The failed line carries the status code box 2 was given.
    EXPECT_TRUE(failed.contains(QStringLiteral("Progrmming Completed : Failed! Error Code=0x2C.")));
    EXPECT_EQ(failed.last(), QStringLiteral("OK=0, NG=1."));
    EXPECT_EQ(gChannelNgCount[2], 1);
    EXPECT_EQ(Gauge(2).ForeColor(), kGaugeRed);
    EXPECT_EQ(gTotalOk, 2);
    EXPECT_EQ(gTotalNg, 1);
    // The total line is searched among the plain lines, not among any one channel's lines.
    EXPECT_TRUE(PlainLines(log).contains(QStringLiteral("> Total OK Number is : 2, NG is 1")));
}

TEST_F(EngineE2E, FiveHundredthResultSavesTheLog) {
    LoadTestChip({'$', 0x30, 0, 16});
    TBoxConfig config;
    config.statusPackets = true;
    ReadyChannels(1, config);
    // One short of the save threshold, so the single result below triggers the save.
    gResultsSinceLogSave = kResultsPerLogSave - 1;
    StartAuto(0);
    // The result is awaited before the log is read; the save happens with the count.
    ASSERT_TRUE(WaitUntil([] { return gTotalOk == 1; }, std::chrono::seconds(30)));
    // Saving resets the counter.
    EXPECT_EQ(gResultsSinceLogSave, 0);
    const QStringList saved = QDir(gAppDir).entryList({QStringLiteral("VQx_*.log")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // The name is appended directly to gAppDir, so the open only succeeds if gAppDir ends with a
    // separator.
    QFile file(gAppDir + saved.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("OK=1, NG=0.")));
    EXPECT_TRUE(text.contains(QStringLiteral("> Total OK Number is : 1, NG is 0")));
    // The part of the name after its first five characters contains no '-', '/' or ':'.
    EXPECT_FALSE(saved.first().mid(5).contains(QRegularExpression(QStringLiteral("[-/:]"))));
}

}  // namespace
}  // namespace quenby::test
