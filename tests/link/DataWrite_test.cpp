// The data-write packet as the box receives it, the lengths it refuses, and the box storing the
// data at its address.

#include "link/DataWrite.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/DefinVQX4.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using boxsim::TArea;

class DataWriteTest : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        ReadyChannels(1);
        gChipFamily = '#';  // not on the wire: the packet has no family byte
        gChipSeries = 0x10;
        gChipSubType = 32;
    }
};

TEST_F(DataWriteTest, SendsTheDocumentedBytesAndTheBoxStoresThem) {
    const Bytes text{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ASSERT_TRUE(SendPidCommand(text, 0x1000, 10, 0));
    ASSERT_TRUE(WaitBoxReceived(0, 1));

    const boxsim::TPacket packet = Box(0).Received().at(0);
    Bytes expected{0xDA, 0x50, 0x49, 0x44, 0x10, 0x20, 0x12, 0x00, 0x00, 0x10, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), text.begin(), text.end());
    expected.insert(expected.end(), {0x22, 0x72});  // frame check, low byte first
    EXPECT_EQ(packet.bytes, expected);
    EXPECT_EQ(packet.bytes.size(), 28u);
    EXPECT_TRUE(packet.checkOk);
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).Read(TArea::Flash, 0x1000, 10), text);
}

TEST_F(DataWriteTest, RefusesAnEmptyOrOversizedWriteAndSendsNothing) {
    const Bytes big(kPidMaxData + 1, 0x5A);
    const std::uint16_t overLimit = kPidMaxData + 1;
    EXPECT_FALSE(SendPidCommand(big, 0x2000, 0, 0));
    EXPECT_FALSE(SendPidCommand(big, 0x2000, overLimit, 0));
    EXPECT_FALSE(SendPidCommand(Bytes(3, 0x5A), 0x2000, 4, 0));  // fewer bytes than the length
    EXPECT_FALSE(SendPidCommand(big, 0x2000, 16, -1));
    EXPECT_FALSE(SendPidCommand(big, 0x2000, 16, kChannelCountMax));

    // The largest write goes out whole; it is the first packet the box sees.
    ASSERT_TRUE(SendPidCommand(big, 0x2000, kPidMaxData, 0));
    ASSERT_TRUE(WaitBoxReceived(0, 1));
    const auto received = Box(0).Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes.size(), kPidHeaderLen + kPidMaxData + 2);
    EXPECT_TRUE(received[0].checkOk);
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).Read(TArea::Flash, 0x2000, kPidMaxData), Bytes(kPidMaxData, 0x5A));
}

}  // namespace
}  // namespace quenby::test
