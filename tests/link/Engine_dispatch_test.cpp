// Replies that reach a channel outside a running step, or in the bar-code data write, fed
// straight to the receive path as the box would frame them.

#include <gtest/gtest.h>

#include <vector>

#include "link/LogLines.h"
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
    // A status reply to a 0x93 command, framed as the box sends it.
    void FeedStatusReply(std::uint8_t status) {
        const Bytes command{0x93, 0x05, 0x00, '$', 0x30, 0x00};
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

}  // namespace
}  // namespace quenby::test
