// The receive path at its size limits: the largest legal reply behind junk, however the serial
// component happens to cut the stream, and packets around the size of the packet buffer.

#include <gtest/gtest.h>

#include <algorithm>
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

const QString kInitLine = QStringLiteral("Initial Programming Interface ....");
const QString kBlankLine = QStringLiteral("Chip Blank Checking....");
const QString kVerifiedLine = QStringLiteral("Data verify success!");
const QString kOverflowLine = QString::fromLatin1(kRxOverflowText);

// Junk in front of a frame: noise on the line, or the tail of a frame lost before the port opened.
constexpr std::size_t kJunkLen = 600;

Bytes Framed(const Bytes &packet) {
    Bytes out;
    boxsim::AppendSlipFrame(packet, out);
    return out;
}

// A successful verification reply with 4096 data bytes, nearly all 0xC0, so that nearly every
// byte is escaped: the longest frame a box sends.
Bytes LargestVerifyReplyFrame() {
    Bytes data(4096, 0xC0);
    data[0] = 0x00;  // the verification result: success
    const Bytes command{0x93, 0x55, 0x00, '$', 0x30, 0x00};
    return Framed(boxsim::MakeDataReply(command, data));
}

class RxLimitsTest : public ModelFixture {
protected:
    // Feeds `bytes` to channel 0 in chunks of `chunk` bytes (the last one shorter).
    void FeedInChunks(const Bytes &bytes, std::size_t chunk) {
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const std::size_t n = std::min(chunk, bytes.size() - at);
            HandleChannelRxData(bytes.data() + at, static_cast<std::uint16_t>(n), 0);
        }
    }
};

class RxChunkingTest : public RxLimitsTest, public ::testing::WithParamInterface<std::size_t> {};

// Junk and the largest reply together pass the frame buffer's size; only the frame is held, so
// the reply comes through whole wherever the chunks are cut.
TEST_P(RxChunkingTest, LargestReplyBehindJunkIsHandledWhole) {
    const Bytes frame = LargestVerifyReplyFrame();
    ASSERT_GT(kJunkLen + frame.size(), kRxFrameBufSize);
    Bytes stream(kJunkLen + frame.size(), 0x5A);
    std::copy(frame.begin(), frame.end(), stream.begin() + kJunkLen);
    boxsim::AppendSlipFrame(boxsim::MakeStatusPacket(0x10, 0, 0, 0), stream);

    gChannelPresent[0] = 1;
    gChannelStep[0] = stVerify;
    BeginChannelOp(2000, 0);
    FeedInChunks(stream, GetParam());

    EXPECT_EQ(ChannelMessages(log, 0), (QStringList{kVerifiedLine, kInitLine}));
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(gRxAccumLen[0], 0);
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, RxChunkingTest,
                         ::testing::Values(1, 2, 7, 64, 499, 600, 601, 2047, 2048, 65535),
                         [](const auto &info) { return "Chunk" + std::to_string(info.param); });

struct TPacketSizeCase {
    const char *Name;
    std::size_t PacketLen;
    std::uint8_t Pad;  // the byte the packet is padded with; 0xC0 takes two bytes on the wire
    bool PlainTail;    // one more plain byte behind the padding
    std::size_t WireLen;
    QStringList Expected;
};

void PrintTo(const TPacketSizeCase &c, std::ostream *os) { *os << c.Name; }

class RxPacketSizeTest : public RxLimitsTest, public ::testing::WithParamInterface<TPacketSizeCase> {};

// A status packet padded to the given length: the packet buffer takes 6144 bytes and the frame
// buffer 8704 wire bytes; a longer packet or frame is dropped with the overflow line and the
// frame behind it is still handled.
TEST_P(RxPacketSizeTest, PacketOrFrameTooLongIsDroppedWithOneLine) {
    const TPacketSizeCase &c = GetParam();
    Bytes packet = boxsim::MakeStatusPacket(0x10, 0, 0, 0);
    packet.resize(c.PacketLen, c.Pad);
    if (c.PlainTail) packet.push_back(0x55);
    Bytes stream = Framed(packet);
    ASSERT_EQ(stream.size(), c.WireLen);
    boxsim::AppendSlipFrame(boxsim::MakeStatusPacket(0x20, 0, 0, 0), stream);

    FeedInChunks(stream, kRxChunkMax);

    EXPECT_EQ(ChannelMessages(log, 0), c.Expected);
    EXPECT_EQ(gRxAccumLen[0], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RxPacketSizeTest,
    ::testing::Values(
        TPacketSizeCase{"FillsThePacketBuffer", kTxFrameBufSize, 0x55, false, kTxFrameBufSize + 2,
                        {kInitLine, kBlankLine}},
        TPacketSizeCase{"OneBytePastThePacketBuffer", kTxFrameBufSize, 0x55, true, kTxFrameBufSize + 3,
                        {kOverflowLine, kBlankLine}},
        TPacketSizeCase{"FillsTheFrameBuffer", kRxFrameBufSize / 2 + 3, 0xC0, false, kRxFrameBufSize,
                        {kInitLine, kBlankLine}},
        TPacketSizeCase{"OneBytePastTheFrameBuffer", kRxFrameBufSize / 2 + 3, 0xC0, true, kRxFrameBufSize + 1,
                        {kOverflowLine, kBlankLine}}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
