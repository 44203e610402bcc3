// The receive path fed straight from byte strings: frame cutting, resynchronisation after an
// overflow, the routing of packets and the box identification. Frames are made with the
// simulator's own wire code, so the host's framing is checked against an independent peer.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "link/LogLines.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Test cases print as their names.
template <class T>
    requires requires(const T &c) { c.Name; }
// Google Test looks for a PrintTo overload by argument-dependent lookup. Any case struct here with
// a Name member then appears in test output and failure messages under its name instead of as raw
// bytes.
void PrintTo(const T &c, std::ostream *os) {
    *os << c.Name;
}

// The lines the receive path is expected to log for the two status packets below. The overflow
// line comes from the same text the receive path uses when a frame outgrows its buffer.
const QString kInitLine = QStringLiteral("Initial Programming Interface ....");
const QString kBlankLine = QStringLiteral("Chip Blank Checking....");
const QString kOverflowLine = QString::fromLatin1(kRxOverflowText);

// Wraps a packet in the simulator's framing. The result starts with a 0xC0 flag, which is why the
// cases below can slice from byte 1 to get a frame without its opening flag.
Bytes Frame(const Bytes &packet) {
    Bytes out;
    boxsim::AppendSlipFrame(packet, out);
    return out;
}
// Status packets whose first step values make the host log kInitLine (0x10) and kBlankLine (0x20).
Bytes InitFrame() { return Frame(boxsim::MakeStatusPacket(0x10, 0, 0, 0)); }
Bytes BlankFrame() { return Frame(boxsim::MakeStatusPacket(0x20, 0, 0, 0)); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

// Feed hands one chunk to the receive handler as the serial component would. The length is
// narrowed to 16 bits, so a chunk must stay under 65536 bytes. FeedPieces cuts the bytes into
// pieces of `piece` bytes, the last one shorter. `piece` must be at least 1, or the loop never
// advances.
class RxPathTest : public ModelFixture {
protected:
    void Feed(const Bytes &chunk, int channel = 0) {
        HandleChannelRxData(chunk.data(), static_cast<std::uint16_t>(chunk.size()), channel);
    }
    void FeedPieces(const Bytes &bytes, std::size_t piece, int channel = 0) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const Bytes part(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + piece));
            Feed(part, channel);
        }
    }
};

// Chunks are fed to channel 0 in order. HeldAfter[i] is the number of bytes the receive buffer
// keeps after chunk i, which shows what the cutter holds back for the next chunk.
struct TCutCase {
    const char *Name;
    std::vector<Bytes> Chunks;
    QStringList Expected;         // messages on channel 1, in order
    std::vector<int> HeldAfter;  // gRxAccumLen after each chunk
};

class RxCutTest : public RxPathTest, public ::testing::WithParamInterface<TCutCase> {};

// Channel 0 appears in the log as "C1", so ChannelMessages(log, 0) gives the lines of the first
// channel. The final check bounds the held count by the frame buffer's size once all chunks are
// in.
TEST_P(RxCutTest, CutsAndDispatchesFramesInOrder) {
    const TCutCase &c = GetParam();
    std::vector<int> held;
    for (const Bytes &chunk : c.Chunks) {
        Feed(chunk);
        held.push_back(gRxAccumLen[0]);
    }
    EXPECT_EQ(ChannelMessages(log, 0), c.Expected);
    EXPECT_EQ(held, c.HeldAfter);
    EXPECT_LE(gRxAccumLen[0], kRxFrameBufSize);
}

Bytes Slice(const Bytes &b, std::size_t from, std::size_t to) { return Bytes(b.begin() + from, b.begin() + to); }
// The first five bytes of an init frame, flag included, and the rest. After the first half, 5
// bytes are held; the rest completes the frame and empties the buffer.
const Bytes kHalfInit = Slice(InitFrame(), 0, 5);
const Bytes kRestInit = Slice(InitFrame(), 5, InitFrame().size());

// In DoubledOpeningFlag the extra flag makes an empty frame that logs nothing. In
// JunkOutsideFramesIsNotHeld the bytes before a flag are discarded, so only the half frame's 5
// bytes are held. In OversizedFrameDroppedAndNextFrameHandled one flag plus 2047 bytes holds 2048.
// It grows by 2048 per chunk up to 8192. Then 1000 more bytes overflow it: the overflow line is
// logged, nothing is kept, and the cutter resynchronises on the next flag, so the init frame after
// it still decodes.
INSTANTIATE_TEST_SUITE_P(
    Frames, RxCutTest,
    ::testing::Values(
        TCutCase{"TwoFramesInOneChunk", {Cat({InitFrame(), BlankFrame()})}, {kInitLine, kBlankLine}, {0}},
        TCutCase{"FrameSplitOverTwoChunks", {kHalfInit, kRestInit}, {kInitLine}, {5, 0}},
        TCutCase{"TwoFramesAndHalfAThird",
                 {Cat({InitFrame(), BlankFrame(), kHalfInit})},
                 {kInitLine, kBlankLine},
                 {5}},
        TCutCase{"DoubledOpeningFlag", {Cat({{0xC0}, InitFrame()})}, {kInitLine}, {0}},
        // The byte behind the held flag is left from the last frame, a flag too; it is not read.
        TCutCase{"OpeningFlagEndsAChunk",
                 {Cat({{0xC0}, InitFrame()}), {0xC0}, Slice(InitFrame(), 1, InitFrame().size())},
                 {kInitLine, kInitLine},
                 {0, 1, 0}},
        TCutCase{"JunkOutsideFramesIsNotHeld",
                 {{0x11, 0x22, 0x33}, Cat({{0x44, 0x55}, kHalfInit}), kRestInit},
                 {kInitLine},
                 {0, 5, 0}},
        TCutCase{"JunkBetweenFrames", {Cat({InitFrame(), {0x00, 0x7E, 0xFF}, BlankFrame()})}, {kInitLine, kBlankLine},
                 {0}},
        TCutCase{"SevenBytePacketDropped",
                 {Cat({Frame({0xFD, 0x10, 0, 0, 0, 0, 0xF3}), BlankFrame()})},
                 {kBlankLine},
                 {0}},
        TCutCase{"BadEscapeDropped",
                 {Cat({Bytes{0xC0, 0xFD, 0x10, 0xDB, 0x41, 0, 0, 0, 0, 0xF3, 0xC0}, BlankFrame()})},
                 {kBlankLine},
                 {0}},
        TCutCase{"StreamWithoutFlagIsNotHeld",
                 {Repeat(0x55, 2048), Repeat(0x55, 2048), Repeat(0x55, 2048), Repeat(0x55, 2048),
                  Repeat(0x55, 2048), InitFrame()},
                 {kInitLine},
                 {0, 0, 0, 0, 0, 0}},
        TCutCase{"OversizedFrameDroppedAndNextFrameHandled",
                 {Cat({{0xC0}, Repeat(0x55, 2047)}), Repeat(0x55, 2048), Repeat(0x55, 2048), Repeat(0x55, 2048),
                  Cat({Repeat(0x55, 1000), {0xC0}, InitFrame()})},
                 {kOverflowLine, kInitLine},
                 {2048, 4096, 6144, 8192, 0}}),
    [](const auto &info) { return std::string(info.param.Name); });

// Feeding one byte per call checks that a frame assembled across many calls is dispatched exactly
// once and leaves nothing held.
TEST_F(RxPathTest, FrameFedOneByteAtATimeIsHandledOnce) {
    FeedPieces(Cat({InitFrame(), BlankFrame()}), 1);
    EXPECT_EQ(ChannelMessages(log, 0), (QStringList{kInitLine, kBlankLine}));
    EXPECT_EQ(gRxAccumLen[0], 0);
}

// The single byte starts no frame, yet the time-out is still overwritten from 7. The rearm depends
// only on data arriving, not on a complete frame.
TEST_F(RxPathTest, EveryChunkRearmsTheReplyTimeout) {
    gChannelTimeout[3] = 7;
    Feed({0x42}, 3);
    EXPECT_EQ(gChannelTimeout[3], kRxRearmTicks);
}

// A complete frame on channel 1 arrives between the halves of a channel 0 frame. Both decode, so
// each channel keeps its own accumulation buffer and count.
TEST_F(RxPathTest, ChannelsKeepTheirOwnBuffers) {
    Feed(kHalfInit, 0);
    Feed(BlankFrame(), 1);
    Feed(kRestInit, 0);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{kInitLine});
    EXPECT_EQ(ChannelMessages(log, 1), QStringList{kBlankLine});
}

// A reply of 4096 data bytes that are nearly all 0xC0 escapes to twice its size; it must come
// through whole, in chunks as the serial component delivers them.
TEST_F(RxPathTest, FullyEscapedLargestReplyIsDecodedWhole) {
    // The channel must be present and in the verify step, armed with a gauge maximum of 2000, so
    // that the reply goes to the verify handler and ends the operation.
    gChannelPresent[0] = 1;
    gChannelStep[0] = stVerify;
    BeginChannelOp(2000, 0);
    // Each 0xC0 data byte is escaped to two bytes, so 4096 of them make a frame above 8000 bytes.
    // It is then delivered in kRxChunkMax pieces.
    Bytes data(4096, 0xC0);
    data[0] = 0x00;  // the verification result: success
    // The command the reply echoes; its first two bytes are those of kVerify.
    const Bytes command{0x93, 0x55, 0x00, '$', 0x30, 0x00};
    const Bytes frame = Frame(boxsim::MakeDataReply(command, data));
    // Guards the premise: if escaping did not double the size, the test would not exercise a
    // near-full buffer.
    ASSERT_GT(frame.size(), 8000u);
    FeedPieces(frame, kRxChunkMax);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QStringLiteral("Data verify success!")});
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(gRxAccumLen[0], 0);
}

// On a channel without a box, a status packet is still logged and moves the gauge, here to 50, but
// it does not mark the box present.
TEST_F(RxPathTest, StatusPacketFromUnidentifiedBoxMovesItsGauge) {
    Feed(BlankFrame(), 2);
    EXPECT_EQ(ChannelMessages(log, 2), QStringList{kBlankLine});
    EXPECT_EQ(gauges[2].Progress(), 50);
    EXPECT_EQ(gChannelPresent[2], 0);
}

// Once a box is present every other packet is a reply, even an identification reply; here it
// has no check word, so the idle channel fails and turns red.
TEST_F(RxPathTest, IdentReplyOnPresentChannelGoesToTheReplyHandler) {
    gChannelPresent[0] = 1;
    gChannelStep[0] = stIdle;
    Feed(Frame(boxsim::MakeIdentReply("Quenby310VQ V2.0", "ABCDEFGHIJ")));
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QStringLiteral("Packet checksum error!")});
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeRed);
    EXPECT_EQ(gFoundCount, 0);
}

// The time-out starts at 9 so that the rearm to kRxRearmTicks is visible. The window is attached
// only for the feed and detached before the checks.
TEST_F(RxPathTest, IdentificationRegistersTheBox) {
    TRecordingWindow window;
    SetEngineWindow(&window);
    gChannelTimeout[4] = 9;
    Feed(Frame(boxsim::MakeIdentReply("Quenby310VQ V1.1", "ABCDEFGHIJ")), 4);
    SetEngineWindow(nullptr);
    EXPECT_EQ(ChannelMessages(log, 4), QStringList{QStringLiteral("Found Device : Quenby310VQ V1.1 ABCDEFGHIJ!")});
    EXPECT_EQ(gFoundCount, 1);
    EXPECT_EQ(gChannelPresent[4], 1);
    EXPECT_EQ(gChannelStep[4], stIdle);
    EXPECT_EQ(gChannelTimeout[4], kRxRearmTicks);
    // The info panel joins model and extra text with no blank, unlike the log line.
    EXPECT_EQ(window.InfoPanel, QStringLiteral("Quenby310VQ V1.1ABCDEFGHIJ"));
    EXPECT_EQ(window.EnabledGauges, std::vector<int>{4});
}

// Extra is always ten bytes, and may contain zeros. Shown is what both outputs display, with each
// zero byte as a blank.
struct TExtraCase {
    const char *Name;
    std::string Extra;  // the ten bytes at 14..23
    const char *Shown;  // as the log line and the info panel show them
};

class IdentExtraTest : public RxPathTest, public ::testing::WithParamInterface<TExtraCase> {};

// The log line and the info panel show the same ten characters, a zero byte as a blank.
TEST_P(IdentExtraTest, LogLineAndInfoPanelShowTheSameTenCharacters) {
    const TExtraCase &c = GetParam();
    TRecordingWindow window;
    SetEngineWindow(&window);
    Feed(Frame(boxsim::MakeIdentReply("Quenby310VQ V1.1", c.Extra)));
    SetEngineWindow(nullptr);
    // The assert catches a case whose Shown text is not exactly kIdentExtraLen characters before
    // comparing outputs.
    const QString shown = QString::fromLatin1(c.Shown);
    ASSERT_EQ(shown.size(), kIdentExtraLen);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QStringLiteral("Found Device : Quenby310VQ V1.1 ") + shown + u'!'});
    EXPECT_EQ(window.InfoPanel, QStringLiteral("Quenby310VQ V1.1") + shown);
}

INSTANTIATE_TEST_SUITE_P(
    Extras, IdentExtraTest,
    ::testing::Values(TExtraCase{"Printable", "SN00012345", "SN00012345"},
                      TExtraCase{"ZeroInside", std::string("SN\0\0" "012345", 10), "SN  012345"},
                      TExtraCase{"ZeroFirst", std::string("\0N00012345", 10), " N00012345"},
                      TExtraCase{"AllZero", std::string(10, '\0'), "          "},
                      TExtraCase{"HighBytes", "\xC4\xD6\xDC" "Box-001", "\xC4\xD6\xDC" "Box-001"}),
    [](const auto &info) { return std::string(info.param.Name); });

struct TIdentCase {
    const char *Name;
    Bytes Packet;
};

class IgnoredIdentTest : public RxPathTest, public ::testing::WithParamInterface<TIdentCase> {};

// Each reply in these cases is rejected during identification. Nothing is logged, no box is
// counted and the channel stays not present.
TEST_P(IgnoredIdentTest, ChangesNothing) {
    Feed(Frame(GetParam().Packet));
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(gFoundCount, 0);
    EXPECT_EQ(gChannelPresent[0], 0);
}

// Overwrites byte 3 of an otherwise valid identification reply; the cases use it as the text
// length count.
Bytes IdentWithCount(std::uint8_t n) {
    Bytes p = boxsim::MakeIdentReply("Quenby310VQ V2.0", "ABCDEFGHIJ");
    p[3] = n;
    return p;
}
// Cuts the packet to its first n bytes, so the text it announces runs past the end.
Bytes Truncated(Bytes p, std::size_t n) {
    p.resize(n);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, IgnoredIdentTest,
    ::testing::Values(TIdentCase{"OtherModel", boxsim::MakeIdentReply("Quenby311VQ V2.0", "ABCDEFGHIJ")},
                      TIdentCase{"ShortModelName", boxsim::MakeIdentReply("Quenby310", "ABCDEFGHIJ")},
                      TIdentCase{"ZeroTextLength", IdentWithCount(0)},
                      TIdentCase{"WrongHeader", [] {
                                     Bytes p = boxsim::MakeIdentReply("Quenby310VQ V2.0", "ABCDEFGHIJ");
                                     // Changes only byte 2, so the rest of the reply is still
                                     // valid and only the header differs.
                                     p[2] = 0x36;
                                     return p;
                                 }()},
                      TIdentCase{"TextCutShort", Truncated(boxsim::MakeIdentReply("Quenby310VQ V2.0", "ABCDEFGHIJ"), 30)},
                      TIdentCase{"CountBeyondPacket", IdentWithCount(200)}),
    [](const auto &info) { return std::string(info.param.Name); });

// Without a valid firmware file no box counts as older: it is registered like a current one.
TEST_F(RxPathTest, OlderBoxIsRegisteredWhileNoFirmwareFileIsValid) {
    // The copy includes the terminating zero of "V9.9". With the file marked invalid, a V1.0 box
    // is registered as usual even though its version is lower.
    const char version[] = "V9.9";
    std::copy(std::begin(version), std::end(version), gFwVersion.begin());
    gFwFileValid = 0;
    Feed(Frame(boxsim::MakeIdentReply("Quenby310VQ V1.0", "ABCDEFGHIJ")));
    EXPECT_EQ(gFoundCount, 1);
    EXPECT_EQ(gChannelPresent[0], 1);
}

TEST_F(RxPathTest, OlderBoxGoesToTheUpgradeWithAValidFirmwareFile) {
    const char version[] = "V1.1";
    std::copy(std::begin(version), std::end(version), gFwVersion.begin());
    gFwFileValid = 1;
    // With a valid file, the older box is sent to the upgrade step instead of being counted as
    // found, so gFoundCount stays 0.
    gFwEndAddr = 8192 + 1024;
    Feed(Frame(boxsim::MakeIdentReply("Quenby310VQ V1.0", "ABCDEFGHIJ")));
    EXPECT_EQ(gFoundCount, 0);
    EXPECT_EQ(gChannelStep[0], stFirmwareUpgrade);
    EXPECT_EQ(ChannelMessages(log, 0), QStringList{QString::fromUtf8("开始升级编程器固件......")});
}

struct TVersionCase {
    const char *Box;
    const char *File;
    std::uint8_t Expected;
};

TEST_F(RxPathTest, FirmwareVersionsCompareByCharacterCodes) {
    const TVersionCase cases[] = {
        {"Quenby310VQ V1.0", "V1.1", kBoxFirmwareOlder},
        {"Quenby310VQ V1.1", "V1.1", 0},
        {"Quenby310VQ V1.2", "V1.1", 0},
        {"Quenby310VQ V2.9", "V2.10", 0},  // '9' sorts after '1'
        {"Quenby310VQ V2.1", "V2.10", 0},  // a prefix of the file's version counts as equal
        {"Quenby310VQ V2.10", "V2.9", kBoxFirmwareOlder},
        {"Quenby310VQ", "V2.0", 0},        // no version: never older
        {"Quenby310VQ V2.0", "", 0},
    };
    for (const TVersionCase &c : cases) {
        // Clearing is needed between cases because the copy writes no terminating zero. Copying
        // "V2.9" over the earlier "V2.10" would otherwise leave "V2.90".
        gFwVersion.fill(0);
        std::copy(c.File, c.File + std::strlen(c.File), gFwVersion.begin());
        // The box and file versions are streamed into the failure message so a failing row can be
        // identified.
        EXPECT_EQ(CompareFirmwareVersion(QString::fromLatin1(c.Box)), c.Expected) << c.Box << " / " << c.File;
    }
}

}  // namespace
}  // namespace quenby::test
