// Box firmware upgrades against simulated boxes: the blocks on the wire, decoded by the box with
// the key table both sides read from the program folder's keys file, the restart after the last
// block, a box error in the middle, and the upgrade an old box's identification starts.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "link/DefinVQX4.h"
#include "link/FirmwareUpgrade.h"
#include "link/KeysSettings.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/common/FirmwareFileBuilder.h"
#include "tests/link/Engine_support.h"
#include "tests/link/FirmwareRig.h"

namespace quenby::test {
namespace {

using boxsim::TCommand;
using Bytes = std::vector<std::uint8_t>;

constexpr int kBlockCmd = 0xB7;
const QString kStartLine = QString::fromUtf8("开始升级编程器固件......");
const QString kDoneLine = QStringLiteral("Firmware Upgrade Completed!");

class FirmwareE2E : public FirmwareRig {
protected:
    void LoadFile() {
        const Bytes file = BuildFirmwareFile(recipe);
        LoadFirmwareBytesGen1(file);
        ASSERT_EQ(gFwFileValid, 1);
    }
    // What the box keeps of the image: three bytes of every four (the fourth is never sent).
    Bytes SentImage(std::size_t len) const {
        Bytes kept(recipe.image.begin(), recipe.image.begin() + static_cast<std::ptrdiff_t>(len));
        for (std::size_t i = 3; i < kept.size(); i += 4) kept[i] = 0xFF;
        return kept;
    }
};

TEST_F(FirmwareE2E, SendsEveryBlockBelowTheEndAddressThenRestartsTheBox) {
    LoadFile();
    ReadyChannels(1, boxConfig);
    StartFirmwareUpgradeGen1(0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitBoxReceived(0, 4));

    const std::vector<TCommand> expected{
        {kBlockCmd, 8192}, {kBlockCmd, 9216}, {kBlockCmd, 10240}, kBoxRestart};
    EXPECT_EQ(Box(0).Commands(), expected);
    const auto packets = Box(0).Received();
    ASSERT_EQ(packets.size(), 4u);
    for (std::uint8_t n = 0; n < 3; ++n) {
        const Bytes &p = packets[n].bytes;
        ASSERT_EQ(p.size(), 2058u) << int{n};
        EXPECT_TRUE(packets[n].checkOk) << int{n};
        EXPECT_EQ(p[3], n);
        EXPECT_EQ(p[4], 4);  // (end - start) / 1024 + 1, though only three blocks go
        EXPECT_EQ(p[5], 0x0F);
        EXPECT_EQ(packets[n].dataLen, 2048);
        // Blocks 0 and 1 share the first key pair, block 2 takes the next.
        const std::size_t pair = n & 0xFE;
        const std::uint8_t k0 = keys.table[pair], k1 = keys.table[pair + 1];
        const std::size_t source = std::size_t{n} * 2048;
        for (std::size_t i = 0; i < 2048; i += 4) {
            ASSERT_EQ(p[8 + i], recipe.image[source + i] ^ k0) << int{n} << " @" << i;
            ASSERT_EQ(p[8 + i + 1], recipe.image[source + i + 1] ^ k1) << int{n} << " @" << i;
            ASSERT_EQ(p[8 + i + 2], recipe.image[source + i + 2] ^ k0) << int{n} << " @" << i;
            ASSERT_EQ(p[8 + i + 3], k1) << int{n} << " @" << i;
        }
    }
    EXPECT_EQ(Box(0).Read(boxsim::TArea::Firmware, 0, 6144), SentImage(6144));
    EXPECT_EQ(ChannelMessages(log, 0), (QStringList{kStartLine, kDoneLine}));
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeBlue);
    EXPECT_EQ(Gauge(0).Trail(), QStringLiteral("m4 p2 p3 p4 p5 p4"));
    EXPECT_EQ(gFoundCount, 1);  // a command's upgrade counts nothing
}

TEST_F(FirmwareE2E, ErrorReplyEndsTheUpgradeFailedAndSendsNothingMore) {
    LoadFile();
    ReadyChannels(1, boxConfig);
    Box(0).InjectFault(StatusOn(kBlockCmd, 9216, 0x2C));
    StartFirmwareUpgradeGen1(0);
    ASSERT_TRUE(WaitIdle());
    // Anything sent after the failure would reach the box before this marker's answer.
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).Commands(), (std::vector<TCommand>{{kBlockCmd, 8192}, {kBlockCmd, 9216}}));
    EXPECT_EQ(ChannelMessages(log, 0).mid(0, 2),
              (QStringList{kStartLine, QStringLiteral("Flash Memory Error!")}));
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelStep[0], stIdle);
}

// A refused file leaves a start with nothing to send: the box hears nothing and the channel
// stays as it was.
struct TRefusedCase {
    const char *Name;
    std::function<void(TFirmwareFileRecipe &)> Edit;  // before building
    std::function<void(Bytes &)> Tamper;              // after building
};
void PrintTo(const TRefusedCase &c, std::ostream *os) { *os << c.Name; }

class FirmwareRefusedE2E : public FirmwareE2E, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(FirmwareRefusedE2E, StartSendsNoBlock) {
    const TRefusedCase &c = GetParam();
    if (c.Edit) c.Edit(recipe);
    Bytes file = BuildFirmwareFile(recipe);
    if (c.Tamper) c.Tamper(file);
    LoadFirmwareBytesGen1(file);
    ASSERT_EQ(gFwFileValid, 0);
    ReadyChannels(1, boxConfig);
    StartFirmwareUpgradeGen1(0);
    ASSERT_TRUE(SyncWithBox(0));
    for (const TCommand &c : Box(0).Commands()) EXPECT_NE(c.cmd, kBlockCmd);
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_FALSE(ChannelMessages(log, 0).contains(kDoneLine));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareRefusedE2E,
    ::testing::Values(TRefusedCase{"StoredSumOff", {}, [](Bytes &f) { f.back() ^= 1; }},
                      // 32 blocks for 6 KB of payload: 29 of them would carry no byte of the file.
                      TRefusedCase{"EndAddressPastThePayload", [](auto &r) { r.endAddr = 40960; }, {}}),
    [](const auto &info) { return std::string(info.param.Name); });

struct TIdentCase {
    const char *Name;
    bool ValidFile;
};
void PrintTo(const TIdentCase &c, std::ostream *os) { *os << c.Name; }

class FirmwareIdentE2E : public FirmwareE2E, public ::testing::WithParamInterface<TIdentCase> {};

TEST_P(FirmwareIdentE2E, OlderBoxIsUpgradedAndCountedOnlyWithAValidFile) {
    LoadFile();
    if (!GetParam().ValidFile) gFwFileValid = 0;
    boxConfig.firmwareVersion = "V2.0";
    boxConfig.upgradeVersion = "V2.1";
    OpenChannels(1, boxConfig);
    ASSERT_TRUE(IdentifyAll());
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitBoxReceived(0, GetParam().ValidFile ? 5 : 1));

    EXPECT_EQ(gFoundCount, 1);
    EXPECT_EQ(gChannelPresent[0], 1);
    if (GetParam().ValidFile) {
        EXPECT_EQ(ChannelMessages(log, 0), (QStringList{kStartLine, kDoneLine}));
        EXPECT_EQ(Box(0).Commands().size(), 5u);  // link check, three blocks, restart
        EXPECT_EQ(Box(0).Config().firmwareVersion, "V2.1");
    } else {
        EXPECT_EQ(ChannelMessages(log, 0),
                  QStringList{QStringLiteral("Found Device : Quenby310VQ V2.0 BOX0000001!")});
        EXPECT_EQ(Box(0).Commands(), (std::vector<TCommand>{{boxsim::kLinkCheck, 0}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FirmwareIdentE2E,
                         ::testing::Values(TIdentCase{"ValidFile", true}, TIdentCase{"NoValidFile", false}),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
