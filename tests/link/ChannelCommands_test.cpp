// The first step of each command on one channel: step, Auto flag, gauge, time-out, first packet
// and log line; Auto's first step by chip; channels that are absent, busy or whose chip's flash
// would leave the image buffer are left exactly as they were.

#include "link/ChannelCommands.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "tests/common/ModelFixture.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

// The log's lines with the time prefix taken off.
QStringList Messages(const ILogSink &log) {
    // Strips the "> hh:mm:ss " time prefix. The expression is built once and reused on every call.
    static const QRegularExpression prefix(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d "));
    QStringList out;
    // Each line is taken by value, so remove() edits the copy and the log itself is untouched.
    for (QString line : log.Lines()) out << line.remove(prefix);
    return out;
}

// The command byte and the parameter of the packet last built for `channel`.
int PacketCmd(int channel) { return gTxFrameBuf[channel][0]; }
// The parameter is the little-endian 16-bit value in frame bytes 1 and 2. For example, bytes 0x55
// and 0x00 give 0x55. The shift binds tighter than the OR.
int PacketParam(int channel) { return gTxFrameBuf[channel][1] | gTxFrameBuf[channel][2] << 8; }

class ChannelCommandsTest : public ModelFixture {
protected:
    // Every test starts from a '$' chip of series 0x10 with 512 KB of flash and four present, idle
    // channels. The start cases then overwrite the family, series and OTP flag.
    void SetUp() override {
        ModelFixture::SetUp();
        gChipFamily = '$';
        gChipSeries = 0x10;
        gFlashSizeKB = 512;
        gChannelCount = 4;
        for (int ch = 0; ch < gChannelCount; ++ch) {
            gChannelPresent[ch] = 1;
            gChannelStep[ch] = stIdle;
        }
    }
};

// Param set to -1 skips the packet-parameter check. Auto set to -1 expects the preset 7 to
// survive.
struct TStartCase {
    const char *Name;
    bool (*Start)(int);
    std::uint8_t Family;
    std::uint8_t Series;
    bool Otp;
    std::uint8_t Step;
    int GaugeMax;  // with 512 KB of flash
    int Timeout;
    int Cmd;
    int Param;
    int Auto;  // -1: left as it was
    const char *LogLine;
};
// Makes gtest print a failing case by its name alone.
void PrintTo(const TStartCase &c, std::ostream *os) { *os << c.Name; }

class StartTest : public ChannelCommandsTest, public ::testing::WithParamInterface<TStartCase> {};

TEST_P(StartTest, ArmsTheChannelAndSendsTheFirstPacket) {
    const TStartCase &c = GetParam();
    gChipFamily = c.Family;
    gChipSeries = c.Series;
    gChipIsOtp = c.Otp ? 1 : 0;
    // Slot 2 appears in the log as channel 3, because log lines number channels from one.
    constexpr int kCh = 2;
    // Stale receive length and block index values; a successful start must clear both to 0.
    gRxAccumLen[kCh] = 9;
    gChannelAuto[kCh] = 7;  // neither 0 nor 1, so that "left as it was" shows
    gChannelBlockIndex[kCh] = 12;

    ASSERT_TRUE(c.Start(kCh));
    EXPECT_EQ(gChannelStep[kCh], c.Step);
    EXPECT_EQ(gChannelBusy[kCh], 1);
    EXPECT_EQ(gRxAccumLen[kCh], 0);
    EXPECT_EQ(gChannelAuto[kCh], c.Auto < 0 ? 7 : c.Auto);
    EXPECT_EQ(gChannelBlockIndex[kCh], 0);
    EXPECT_EQ(gauges[kCh].MaxValue(), c.GaugeMax);
    EXPECT_EQ(gChannelTimeout[kCh], c.Timeout);
    EXPECT_EQ(PacketCmd(kCh), c.Cmd);
    if (c.Param >= 0) {
        EXPECT_EQ(PacketParam(kCh), c.Param);
    }
    // Exactly one log line is expected per start.
    EXPECT_EQ(Messages(log), QStringList{QString::fromUtf8(c.LogLine)});
    // Starting one channel leaves every other slot not busy.
    for (int ch : {0, 1, 3}) EXPECT_EQ(gChannelBusy[ch], 0) << "channel " << ch;
}

// Parameter -1: a random project-block parameter.
INSTANTIATE_TEST_SUITE_P(
    Commands, StartTest,
    ::testing::Values(
        TStartCase{"Download", StartChannelDownload, '$', 0x10, false, stDownload, 514, 1000, 0x53, -1, -1,
                   "Channel 3 : Start to download data......"},
        TStartCase{"BlankCheck", StartChannelBlankCheck, '$', 0x10, false, stBlankCheck, 1000, 1512, 0x93, 5,
                   0, "Chip 3 : Do chip blank checking......"},
        TStartCase{"Erase", StartChannelErase, '$', 0x10, false, stErase, 500, 500, 0x93, 3, 0,
                   "Channel 3 : Do chip erasing......"},
        TStartCase{"Program", StartChannelProgram, '$', 0x10, false, stProgram, 512, 1000, 0x95, 0, 0,
                   "Channel 3 : Do chip programming......"},
        TStartCase{"Verify", StartChannelVerify, '$', 0x10, false, stVerify, 2000, 2512, 0x93, 0x55, 0,
                   "Channel 3 : Do chip verification......"},
        TStartCase{"ReadChipId", StartChannelReadChipId, '$', 0x10, false, stReadChipId, 200, 1000, 0x93,
                   0x35, 0, "Channel 3 : Read Chip ID data......"},
        TStartCase{"ReadChipInfo", StartChannelReadChipInfo, '$', 0x10, false, stReadChipInfo, 200, 1000,
                   0x93, 0x33, 0, "Channel 3 : Read Chip Info Memory......"},
        TStartCase{"AutoOnOtpPartPrograms", StartChannelAuto, '$', 0x30, true, stProgram, 512, 1000, 0x95, 0,
                   1, "Channel 3 : Start Auto-Programming, do Programming......"},
        TStartCase{"AutoOnOtpCc85xxStillPrograms", StartChannelAuto, '#', 0x70, true, stProgram, 512, 1000,
                   0x95, 0, 1, "Channel 3 : Start Auto-Programming, do Programming......"},
        TStartCase{"AutoOnCc85xxErases", StartChannelAuto, '#', 0x70, false, stErase, 500, 500, 0x93, 3, 1,
                   "Channel 3 : Start Auto-Programming, do chip erasing......"},
        TStartCase{"AutoOnOtherTiSeriesBlankChecks", StartChannelAuto, '#', 0x60, false, stBlankCheck, 1000,
                   1512, 0x93, 5, 1, "Channel 3 : Start Auto-Programming, do chip blank checking......"},
        TStartCase{"AutoOnNordicSeries0x70BlankChecks", StartChannelAuto, '$', 0x70, false, stBlankCheck,
                   1000, 1512, 0x93, 5, 1,
                   "Channel 3 : Start Auto-Programming, do chip blank checking......"},
        TStartCase{"WriteUicrOnNordicPart", StartChannelWriteUicr, '$', 0x10, false, stUicrWrite, 300, 1000,
                   0x99, 0, 0, "C3: Write chip UICR data......"},
        TStartCase{"WriteUicrOnOtherFamilyWritesNvr", StartChannelWriteUicr, '#', 0x90, false, stMxdNvrWrite,
                   300, 1000, 0x99, 0, 0, "C3: Write MXDxx NVR Data......"},
        TStartCase{"WriteProtection", StartChannelWriteProtection, '$', 0x10, false, stProtectedWrite, 500,
                   1000, 0x93, 0x53, 0, "C3: Write chip protected data......"},
        TStartCase{"WriteNvm", StartChannelWriteNvm, '$', 0x10, false, stNvmWrite, 300, 1000, 0x96, 0, 0,
                   "C3: Write chip NVM Data ......"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(ChannelCommandsTest, AbsentOrBusyChannelIsRefusedAndLeftAlone) {
    // Every command starter, so each refusal rule is checked for all of them.
    constexpr std::array<bool (*)(int), 11> kStarters{
        StartChannelDownload,        StartChannelAuto,         StartChannelBlankCheck,
        StartChannelErase,           StartChannelProgram,      StartChannelVerify,
        StartChannelReadChipId,      StartChannelReadChipInfo, StartChannelWriteUicr,
        StartChannelWriteProtection, StartChannelWriteNvm};
    // Channel slot 1 is set up by the support helper as busy in an Auto sequence. The matching
    // check below proves that no starter disturbed it.
    MakeBusyInAuto(1);
    // The slot is marked present, yet index kChannelCountMax must still be refused, as must -1,
    // whatever the present flags say.
    gChannelPresent[kChannelCountMax] = 1;  // the spare slot behind the last channel
    gChannelPresent[3] = 0;
    // Absent slot 3 is given non-default values so that any write to it would show.
    gRxAccumLen[3] = 5;
    gChannelAuto[3] = 1;
    for (auto start : kStarters) {
        EXPECT_FALSE(start(1));
        EXPECT_FALSE(start(3));
        EXPECT_FALSE(start(-1));
        EXPECT_FALSE(start(kChannelCountMax));
    }
    ExpectBusyInAutoUntouched(1);
    EXPECT_EQ(gChannelBusy[3], 0);
    EXPECT_EQ(gChannelBusy[kChannelCountMax], 0);
    EXPECT_EQ(gChannelStep[3], stIdle);
    EXPECT_EQ(gRxAccumLen[3], 5);
    EXPECT_EQ(gChannelAuto[3], 1);
    // A refused start writes nothing to the log.
    EXPECT_TRUE(log.Lines().isEmpty());
}

// Channels 1 and 3 (slots 0 and 2) idle, channel 2 (slot 1) busy, channel 4 absent.
TEST_F(ChannelCommandsTest, LoopStartsOnlyPresentIdleChannelsBelowTheCount) {
    // Slot 1 is busy, slot 3 is absent, and slot 4 is present but outside the count of 4, so only
    // slots 0 and 2 start. The return value is the number started.
    MakeBusyInAuto(1);
    gChannelPresent[3] = 0;
    gChannelPresent[4] = 1;  // present, but beyond the channel count
    EXPECT_EQ(StartPresentIdleChannels(StartChannelBlankCheck, gChannelCount), 2);
    for (int ch : {0, 2}) {
        EXPECT_EQ(gChannelBusy[ch], 1) << "channel " << ch;
        EXPECT_EQ(gChannelStep[ch], stBlankCheck) << "channel " << ch;
    }
    ExpectBusyInAutoUntouched(1);
    EXPECT_EQ(gChannelBusy[3], 0);
    EXPECT_EQ(gChannelBusy[4], 0);
    // Log lines number channels from one, so slots 0 and 2 appear as chips 1 and 3.
    EXPECT_EQ(Messages(log), (QStringList{"Chip 1 : Do chip blank checking......",
                                          "Chip 3 : Do chip blank checking......"}));
}

// A write command started beside a running Auto sequence keeps that channel's Auto flag and its
// half-received reply: the sequence goes on to program the chip.
TEST_F(ChannelCommandsTest, WriteCommandsLeaveTheBusyChannelsAutoSequenceRunning) {
    for (auto start : {StartChannelWriteUicr, StartChannelWriteProtection, StartChannelWriteNvm}) {
        // The busy Auto state is rebuilt for each starter, and slots 0 and 2 are freed, so that a
        // count of 3 starts exactly two channels.
        MakeBusyInAuto(1);
        gChannelBusy[0] = gChannelBusy[2] = 0;
        EXPECT_EQ(StartPresentIdleChannels(start, 3), 2);
        ExpectBusyInAutoUntouched(1);
    }
}

TEST_F(ChannelCommandsTest, NoChannelOrAllBusyCountsNone) {
    // A zero count and a count where every channel is busy both start nothing and log nothing.
    gChannelCount = 0;
    EXPECT_EQ(StartPresentIdleChannels(StartChannelErase, gChannelCount), 0);
    gChannelCount = 4;
    for (int ch = 0; ch < 4; ++ch) MakeBusyInAuto(ch);
    EXPECT_EQ(StartPresentIdleChannels(StartChannelErase, gChannelCount), 0);
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(ChannelCommandsTest, ChannelCountAboveTwelveStopsAtTheLastChannel) {
    // Every slot is marked present, but the count of 200 is cut so that the number started equals
    // kChannelCountMax and the slot at that index stays not busy.
    for (int ch = 0; ch < kChannelSlots; ++ch) gChannelPresent[ch] = 1;
    EXPECT_EQ(StartPresentIdleChannels(StartChannelErase, 200), kChannelCountMax);
    EXPECT_EQ(gChannelBusy[kChannelCountMax], 0);
}

struct TAutoChip {
    std::uint8_t Family;
    std::uint8_t Series;
    bool Otp;
};

struct TRangeCase {
    const char *Name;
    std::uint32_t FlashStart;
    std::uint16_t FlashKB;
    bool Fits;
};
void PrintTo(const TRangeCase &c, std::ostream *os) { *os << c.Name; }

class ImageRangeTest : public ChannelCommandsTest, public ::testing::WithParamInterface<TRangeCase> {};

// The commands that send image blocks refuse a flash that would be read past the image buffer.
TEST_P(ImageRangeTest, CommandsThatSendTheImageRefuseAFlashPastTheBuffer) {
    const TRangeCase &c = GetParam();
    // The Auto starter is included below because it later sends the image whichever step it starts
    // with.
    gFlashStart = c.FlashStart;
    gFlashSizeKB = c.FlashKB;
    // Auto programs later whichever step it starts with.
    const TAutoChip autoChips[] = {{'$', 0x10, false}, {'$', 0x10, true}, {'#', 0x70, false}};
    // Per the start cases, these three chips make Auto begin with blank check, program and erase
    // respectively, so every first step meets the same range check.
    for (const TAutoChip &chip : autoChips) {
        gChipFamily = chip.Family;
        gChipSeries = chip.Series;
        gChipIsOtp = chip.Otp ? 1 : 0;
        for (auto start : {StartChannelDownload, StartChannelProgram, StartChannelAuto}) {
            // Busy and the log are reset each time, so that a successful start does not make the
            // next call fail as busy or leave old lines behind.
            gChannelBusy[0] = 0;
            log.Clear();
            EXPECT_EQ(start(0), c.Fits);
            EXPECT_EQ(gChannelBusy[0], c.Fits ? 1 : 0);
            if (!c.Fits) {
                // The refusal logs one line and marks nothing busy.
                EXPECT_EQ(Messages(log), QStringList{"C1: Image address is out of buffer!"});
            }
        }
    }
    // Erase, blank check and verify read no image, so they start whatever the range.
    for (auto start : {StartChannelErase, StartChannelBlankCheck, StartChannelVerify}) {
        gChannelBusy[0] = 0;
        EXPECT_TRUE(start(0)) << "reads no image";
    }
}

// With a flash start of 0x100000, 1024 KB ends at 0x200000, which the first case's name calls the
// buffer's end. 1025 KB from the same start, or 1024 KB from 0x100400, runs one KB past it, so
// both are refused.
INSTANTIATE_TEST_SUITE_P(Ranges, ImageRangeTest,
                         ::testing::Values(TRangeCase{"LastBlockEndsAtTheBuffersEnd", 0x100000, 1024, true},
                                           TRangeCase{"OddSizeStillFillsItsLastBlock", 0x100000, 1021, true},
                                           TRangeCase{"OneBlockPastTheEnd", 0x100000, 1025, false},
                                           TRangeCase{"LastBlockPastTheEndByAKilobyte", 0x100400, 1024,
                                                      false},
                                           TRangeCase{"FlashStartItselfPastTheEnd", 0x300000, 4, false},
                                           TRangeCase{"NoFlashSizeSendsOneBlock", 0x1FF000 + 16, 0, true},
                                           TRangeCase{"OneBlockFromTheLastFullRow", 0x1FF000 + 17, 0, true},
                                           TRangeCase{"OneBlockPastTheEndByARow", 0x1FF000 + 32, 0, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
