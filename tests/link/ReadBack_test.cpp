// Read-back replies fed straight to the receive path as a box frames them: what each read copies
// and dumps, the checks on short replies and on reads past the image, and the read starters.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <ostream>
#include <string>
#include <vector>

#include "link/CmdPackets.h"
#include "link/EngineWindow.h"
#include "link/HdlReadBack.h"
#include "link/LogLines.h"
#include "link/RxPath.h"
#include "tests/boxsim/BoxWire.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Views = std::vector<TEngineView>;

// Test cases print as their names.
template <class T>
requires requires(const T &c) { c.Name; }
// gtest finds this overload by argument lookup and uses it to print a parameter in failure
// messages. The requires clause limits it to the case structs here that have a Name member, so
// each failing case shows its name instead of a raw byte dump.
void PrintTo(const T &c, std::ostream *os) { *os << c.Name; }

// Keeps every RefreshView request in the order it arrives, so a test can compare the views a read
// asked for, and their order, with an expected list.
class TViewRecorder final : public IEngineWindow {
public:
    void RefreshView(TEngineView view) override { Asked.push_back(view); }
    Views Asked;
};

// n bytes in which neighbouring rows differ and every byte value occurs.
Bytes Pattern(std::size_t n, unsigned seed = 0) {
    Bytes out(n);
    // Because 13 is odd, any 256 consecutive i give every byte value. The i / 256 term shifts each
    // following 256-byte run by one. Without it data[i] would equal data[i + 256], and a copy from
    // an offset that is wrong by a multiple of 256 would still match. With seed 5, byte 0 is 5,
    // byte 1 is 18 and byte 256 is 6.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 13 + i / 256 + seed);
    return out;
}

// The log with each channel line's time taken off ("C1: text"); other lines as they stand.
QStringList Transcript(const ILogSink &log) {
    // The regex is static so it is compiled once. Only timestamped channel lines match, and "\\1"
    // keeps just their "C1: " tag. Lines such as "> Chip 1 UID ..." or the address-dump lines do
    // not match and stay exactly as logged.
    static const QRegularExpression timePrefix(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d (C\\d+: )"));
    QStringList out;
    // The line is taken by value because QString::replace changes the string it is called on.
    for (QString line : log.Lines()) out.append(line.replace(timePrefix, QStringLiteral("\\1")));
    return out;
}

// Builds the form a channel-1 line takes once Transcript has removed its time.
QString H(const char *text) { return QStringLiteral("C1: ") + QString::fromLatin1(text); }

// Dump rows of data[from ..] written out independently of the engine: the prefix " ", or "0x",
// `digits` hexadecimal digits of base + 16 x row and " : "; then "xx " per byte.
QStringList Rows(const Bytes &data, std::size_t from, std::size_t rows, int digits = 0, long base = 0) {
    QStringList out;
    for (std::size_t r = 0; r < rows; ++r) {
        QString line = digits == 0 ? QStringLiteral(" ")
                                   : QStringLiteral("0x%1 : ").arg(base + 16 * static_cast<long>(r), digits,
                                                                   16, QLatin1Char('0'));
        for (std::size_t i = 0; i < 16; ++i) {
            // QString::arg with base 16 writes lower-case digits and pads each byte to two places
            // with '0', so 0x0F prints as "0f".
            line += QStringLiteral("%1 ").arg(data[from + 16 * r + i], 2, 16, QLatin1Char('0'));
        }
        out.append(line);
    }
    return out;
}

// Every test in this fixture runs on channel 0, which is marked present, and the engine reports
// its view requests to the recorder member.
class ReadBackTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gChannelPresent[0] = 1;
        SetEngineWindow(&views);
    }
    void TearDown() override {
        // The window pointer is cleared before the base teardown runs. Otherwise the engine would
        // keep pointing at the recorder after this fixture object is destroyed.
        SetEngineWindow(nullptr);
        ModelFixture::TearDown();
    }
    // The read handlers choose their layout from these globals. Feed also copies them into the
    // command that the reply echoes.
    void SetChip(std::uint8_t family, std::uint8_t series, std::uint8_t subType = 0) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }
    // Channel 0 runs `step` as the read commands start it.
    void Arm(std::uint8_t step, std::uint16_t gaugeMax = 200) {
        // The step picks the handler that the reply reaches. BeginChannelOp then gets the channel
        // and its gauge ready, as a read starter would, but sends no packet.
        gChannelStep[0] = step;
        BeginChannelOp(gaugeMax, 0);
    }
    // A data reply carrying `data`, framed and handed over in chunks as the serial line would.
    void Feed(const Bytes &data, std::uint8_t cmd = cmdOperation) {
        // These are the command bytes the box reply is built from: the command, two zero parameter
        // bytes, then the chip family, series and sub-type.
        const Bytes command{cmd, 0, 0, gChipFamily, gChipSeries, gChipSubType};
        Bytes frame;
        boxsim::AppendSlipFrame(boxsim::MakeDataReply(command, data), frame);
        // A 4096-byte reply grows once it is framed. Cutting it into 2048-byte pieces means the
        // receive path has to put one reply together across several calls. Each piece fits the
        // uint16_t length.
        for (std::size_t at = 0; at < frame.size(); at += 2048) {
            const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(2048, frame.size() - at));
            HandleChannelRxData(frame.data() + at, n, 0);
        }
    }
    // A read that finishes well leaves the channel free and idle with a blue gauge. The
    // short-reply tests show that a failed read turns the gauge red.
    void ExpectEndedOk() {
        EXPECT_EQ(gChannelBusy[0], 0);
        EXPECT_EQ(gChannelStep[0], stIdle);
        EXPECT_EQ(gauges[0].ForeColor(), kGaugeBlue);
    }

    TViewRecorder views;
};

// ---- Chip information dumps -------------------------------------------------------------------

// Option-area bytes [At, At + Count) take data bytes [From, From + Count).
struct TCopy {
    // Option-area bytes [At, At + Count) are expected to hold data bytes [From, From + Count).
    std::size_t At, From, Count;
};

struct TChipInfoCase {
    const char *Name;
    std::uint8_t Family, Series, SubType;
    bool HasUicr;
    // Builds the expected transcript from the same bytes that were fed in, so the row contents
    // never have to be written out by hand.
    QStringList (*Expected)(const Bytes &data);
    // An empty list means the read must leave gConfigBuf exactly as it was.
    std::vector<TCopy> Copies;
    Views Asked;
};

class ChipInfoDumpTest : public ReadBackTest, public ::testing::WithParamInterface<TChipInfoCase> {};

TEST_P(ChipInfoDumpTest, LogsCopiesAndRedrawsAsTheFamilyAsks) {
    const TChipInfoCase &c = GetParam();
    SetChip(c.Family, c.Series, c.SubType);
    gChipHasUicr = c.HasUicr ? 1 : 0;
    const Bytes data = Pattern(4096, 5);
    // The expected buffer starts as a copy of the current option area. Any byte that is not listed
    // in Copies must therefore come out unchanged.
    auto expectedConfig = gConfigBuf;
    for (const TCopy &copy : c.Copies) {
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(copy.From), copy.Count,
                    expectedConfig.begin() + copy.At);
    }
    Arm(stReadChipInfo);
    Feed(data);
    EXPECT_EQ(Transcript(log), c.Expected(data));
    EXPECT_TRUE(gConfigBuf == expectedConfig);
    EXPECT_EQ(views.Asked, c.Asked);
    ExpectEndedOk();
}

const Views kNoView{};

INSTANTIATE_TEST_SUITE_P(
    Families, ChipInfoDumpTest,
    ::testing::Values(
        TChipInfoCase{"TiOther",
                      '#',
                      0x10,
                      0,
                      false,
                      [](const Bytes &d) {
                          // TiOther dumps 128 rows, which is 2048 bytes starting at offset 0, with
                          // the plain " " prefix, yet it copies only the first 512 bytes.
                          return QStringList{H("------------Chip Info--------------")} + Rows(d, 0, 128) +
                                 QStringList{H("--------------------------------------")};
                      },
                      {{0, 0, 512}},
                      kNoView},
        TChipInfoCase{"TiCcfg",
                      '#',
                      0x60,
                      0,
                      false,
                      [](const Bytes &) { return QStringList{}; },
                      {{0, 0, 4096}},
                      {TEngineView::CcfgGrid}},
        TChipInfoCase{"TiCcfg23",
                      '#',
                      0x64,
                      0,
                      false,
                      [](const Bytes &) { return QStringList{}; },
                      {{0, 0, 4096}},
                      {TEngineView::CcfgGrid}},
        TChipInfoCase{"MxdBelowSubType32",
                      '#',
                      0x90,
                      31,
                      false,
                      [](const Bytes &d) {
                          // Below sub-type 32 the dump is the 1024 bytes at offset 3072, labelled
                          // with four-digit addresses from 0x0C00. The copy moves data 0..511 to 0
                          // and data 2048..3583 to 512.
                          return QStringList{H("------------Chip 1 Info--------------")} +
                                 Rows(d, 3072, 64, 4, 0x0C00) +
                                 QStringList{H("--------------------------------------")};
                      },
                      {{0, 0, 512}, {512, 2048, 1536}},
                      {TEngineView::NvrGrid}},
        TChipInfoCase{"MxdSubType32",
                      '#',
                      0x90,
                      32,
                      false,
                      [](const Bytes &) { return QStringList{}; },
                      {{0, 0, 512}, {512, 2048, 1536}},
                      {TEngineView::NvrGrid}},
        TChipInfoCase{
            "Nrf5340",
            '$',
            0x40,
            0,
            true,
            [](const Bytes &d) {
                // Nrf5340 logs four blocks: 8 rows at 0, 16 at 1024, 8 at 2048 and 16 at 3072. It
                // copies nothing and asks for no view.
                return QStringList{H("---------APP Factory Information---------")} + Rows(d, 0, 8) +
                       QStringList{H("----------APP User Information----------")} + Rows(d, 1024, 16) +
                       QStringList{H("---------NET Factory Information---------")} + Rows(d, 2048, 8) +
                       QStringList{H("----------NET User Information----------")} + Rows(d, 3072, 16);
            },
            {},
            kNoView},
        TChipInfoCase{"Series34",
                      '$',
                      0x34,
                      0,
                      true,
                      [](const Bytes &d) {
                          // Series 0x34 dumps 128 user rows, which is 2048 bytes from offset 1024.
                          // Those same 2048 bytes are the ones copied to the start of the option
                          // area.
                          return QStringList{H("---------Factory Information---------")} + Rows(d, 0, 16) +
                                 QStringList{H("----------User Information----------")} + Rows(d, 1024, 128) +
                                 QStringList{H("---------------------------------------")};
                      },
                      {{0, 1024, 2048}},
                      {TEngineView::UicrGrid}},
        TChipInfoCase{"Nrf52",
                      '$',
                      0x10,
                      0,
                      true,
                      [](const Bytes &d) {
                          // Series 0x10 adds one extra row, read from offset 1536, under its own
                          // heading after the usual closing line.
                          return QStringList{H("---------Factory Information---------")} + Rows(d, 0, 16) +
                                 QStringList{H("----------User Information----------")} + Rows(d, 1024, 16) +
                                 QStringList{H("---------------------------------------"),
                                             H("--For NRF52832 UCIR 0x10001200 Block---")} +
                                 Rows(d, 1536, 1) + QStringList{H("------------------------------------")};
                      },
                      {{0, 1024, 1024}},
                      {TEngineView::UicrGrid}},
        TChipInfoCase{"Nrf51",
                      '$',
                      0x00,
                      0,
                      true,
                      [](const Bytes &d) {
                          return QStringList{H("---------Factory Information---------")} + Rows(d, 0, 16) +
                                 QStringList{H("----------User Information----------")} + Rows(d, 1024, 16) +
                                 QStringList{H("---------------------------------------")};
                      },
                      {{0, 1024, 1024}},
                      {TEngineView::UicrGrid}},
        TChipInfoCase{"Series20WithUicr",
                      '$',
                      0x20,
                      0,
                      true,
                      [](const Bytes &d) {
                          // Series 0x20 has only 3 factory rows (48 bytes), and its user rows
                          // start at offset 256 rather than 1024.
                          return QStringList{H("---------Factory Information----------")} + Rows(d, 0, 3) +
                                 QStringList{H("-----------User Information-----------")} + Rows(d, 256, 16) +
                                 QStringList{H("---------------------------------------")};
                      },
                      {{0, 256, 1024}},
                      {TEngineView::UicrGrid}},
        TChipInfoCase{"Series30WithoutUicr",
                      '$',
                      0x30,
                      0,
                      false,
                      [](const Bytes &d) {
                          // Without a UICR only the factory rows are logged, with no user block
                          // and no closing line. The 1024 bytes from 256 are still copied and the
                          // UICR grid is still redrawn.
                          return QStringList{H("---------Factory Information----------")} + Rows(d, 0, 3);
                      },
                      {{0, 256, 1024}},
                      {TEngineView::UicrGrid}}),
    [](const auto &info) { return std::string(info.param.Name); });

// The row format pinned by hand: lower-case digits, a blank after every byte, the prefix.
TEST_F(ReadBackTest, DumpRowsAreLowerCaseWithTheirPrefix) {
    // The data is all zeros except 0xA0..0xAF at the start and 0x0F x i at offset 3072. This makes
    // the first row of each layout recognisable: 0x0F x 15 = 0xe1 ends the MXD row.
    Bytes data(4096, 0x00);
    for (std::size_t i = 0; i < 16; ++i) {
        data[i] = static_cast<std::uint8_t>(0xA0 + i);
        data[3072 + i] = static_cast<std::uint8_t>(0x0F * i);
    }
    SetChip('#', 0x90, 0);
    Arm(stReadChipInfo);
    Feed(data);
    const QStringList lines = Transcript(log);
    ASSERT_GE(lines.size(), 2);
    // Entry 0 of the transcript is the heading, so entry 1 is the first dump row.
    EXPECT_EQ(lines[1], QStringLiteral("0x0c00 : 00 0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1 "));
    EXPECT_EQ(lines[2], QStringLiteral("0x0c10 : 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "));

    // The log is cleared between the sub-cases so that each transcript holds only the read that
    // follows.
    log.Clear();
    SetChip('#', 0x10);
    Arm(stReadChipInfo);
    Feed(data);
    ASSERT_GE(Transcript(log).size(), 2);
    EXPECT_EQ(Transcript(log)[1], QStringLiteral(" a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af "));

    log.Clear();
    // A 32-byte read at 0x1000ABC0 gives two rows whose addresses are written with eight digits.
    // Its lines carry no channel tag, so Transcript leaves them exactly as logged.
    gReadAddrStart = 0x1000ABC0;
    gReadAddrLen = 32;
    Arm(stReadAddress, 500);
    Feed(Bytes(data.begin(), data.begin() + 32));
    EXPECT_EQ(Transcript(log),
              (QStringList{QStringLiteral("Read Specific Address Data As Below: "),
                           QStringLiteral("0x1000abc0 : a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af "),
                           QStringLiteral("0x1000abd0 : 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ")}));
    ExpectEndedOk();
}

// ---- Chip ID ----------------------------------------------------------------------------------

struct TChipIdCase {
    const char *Name;
    std::uint8_t Family, Series;
    QStringList Expected;
};

class ChipIdTest : public ReadBackTest, public ::testing::WithParamInterface<TChipIdCase> {};

// The ID bytes are 0xA0 + i, so each value in the expected lines shows which offset it came from.
TEST_P(ChipIdTest, LogsTheIdOfTheFamily) {
    const TChipIdCase &c = GetParam();
    SetChip(c.Family, c.Series);
    Bytes id(32);
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(0xA0 + i);
    Arm(stReadChipId);
    Feed(id);
    EXPECT_EQ(Transcript(log), c.Expected);
    // A chip-ID read only logs and asks for no view to be redrawn.
    EXPECT_TRUE(views.Asked.empty());
    ExpectEndedOk();
}

INSTANTIATE_TEST_SUITE_P(
    Families, ChipIdTest,
    ::testing::Values(TChipIdCase{"Ti", '#', 0x60, {H("Chip ID = 0xA0, 0xA1.")}},
                      TChipIdCase{"Nrf51",
                                  '$',
                                  0x00,
                                  {H("Chip ID =0xA1A0,ID2=0xA3A2."),
                                   QStringLiteral("> Chip 1 UID : 0xA5A4 0xA7A6 0xA9A8 0xABAA ")}},
                      TChipIdCase{"Nrf52",
                                  '$',
                                  0x1F,
                                  {H("Chip ID =0xA1A0,ID2=0xA3A2."),
                                   QStringLiteral("> Chip 1 UID : 0xA5A4 0xA7A6 0xA9A8 0xABAA ")}},
                      TChipIdCase{
                          "Series20AndAbove", '$', 0x20, {H("Chip ID = 0xAB 0xAC 0xAD 0xAE 0xAF 0xB0 ")}}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Replies too short for their handler ------------------------------------------------------

struct TShortCase {
    const char *Name;
    std::uint8_t Step;
    std::uint8_t Family, Series, SubType;
    // This is the smallest data length the handler accepts. Need - 1 bytes must fail and Need
    // bytes must pass.
    std::size_t Need;  // data bytes the handler reads
};

class ShortReplyTest : public ReadBackTest, public ::testing::WithParamInterface<TShortCase> {
protected:
    void SetUp() override {
        ReadBackTest::SetUp();
        const TShortCase &c = GetParam();
        SetChip(c.Family, c.Series, c.SubType);
        gChipHasUicr = 1;
        // This sizes the reads for the cases below: a 4 KB flash read and an NVM read at 0x6000.
        gFlashSizeKB = 4;
        gNvmStart = 0x6000;
        // With this 20-byte address read, the Address20 case expects 16 data bytes to be enough.
        gReadAddrLen = 20;
    }
};

// One byte short fails as a damaged packet and leaves both buffers and the views alone; exactly
// enough is read as usual.
TEST_P(ShortReplyTest, FailsOneByteShortAndReadsExactlyEnough) {
    const TShortCase &c = GetParam();
    // Both buffers are copied before the read, so the test can prove that a rejected reply writes
    // nothing to either.
    const std::vector<std::uint8_t> image(gImageBuf.begin(), gImageBuf.end());
    const auto config = gConfigBuf;
    Arm(c.Step);
    // Every Need is at least 2, so Need - 1 never wraps around.
    Feed(Pattern(c.Need - 1));
    EXPECT_EQ(Transcript(log), QStringList{H("Data packet error")});
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelBusy[0], 0);
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), gImageBuf.begin()));
    EXPECT_TRUE(gConfigBuf == config);
    EXPECT_TRUE(views.Asked.empty());

    log.Clear();
    // The failed read left the channel idle, so it must be armed again before the second reply is
    // fed.
    Arm(c.Step);
    Feed(Pattern(c.Need));
    EXPECT_FALSE(Transcript(log).contains(H("Data packet error")));
    ExpectEndedOk();
}

// Each Need matches the furthest byte its layout touches. MXD 32 needs 2048 + 1536 = 3584, Nrf5340
// needs 3072 + 256 = 3328, Series34 needs 1024 + 2048 = 3072, Nrf52 needs 1024 + 1024 = 2048 and
// Series30 needs 256 + 1024 = 1280.
INSTANTIATE_TEST_SUITE_P(Reads, ShortReplyTest,
                         ::testing::Values(TShortCase{"Flash", stReadFlash, '$', 0x30, 0, 4096},
                                           TShortCase{"Nvm", stReadNvm, '$', 0x30, 0, 1024},
                                           TShortCase{"IdTi", stReadChipId, '#', 0x60, 0, 2},
                                           TShortCase{"IdNrf51", stReadChipId, '$', 0x00, 0, 12},
                                           TShortCase{"IdSeries20", stReadChipId, '$', 0x20, 0, 17},
                                           TShortCase{"InfoMxdBelow32", stReadChipInfo, '#', 0x90, 31, 4096},
                                           TShortCase{"InfoMxd32", stReadChipInfo, '#', 0x90, 32, 3584},
                                           TShortCase{"InfoCcfg", stReadChipInfo, '#', 0x64, 0, 4096},
                                           TShortCase{"InfoTiOther", stReadChipInfo, '#', 0x10, 0, 2048},
                                           TShortCase{"InfoNrf5340", stReadChipInfo, '$', 0x40, 0, 3328},
                                           TShortCase{"InfoSeries34", stReadChipInfo, '$', 0x34, 0, 3072},
                                           TShortCase{"InfoNrf52", stReadChipInfo, '$', 0x10, 0, 2048},
                                           TShortCase{"InfoSeries30", stReadChipInfo, '$', 0x30, 0, 1280},
                                           TShortCase{"Address20", stReadAddress, '$', 0x30, 0, 16}),
                         [](const auto &info) { return std::string(info.param.Name); });

// A status reply carries no data at all: a read that gets one fails the same way.
TEST_F(ReadBackTest, StatusReplyToAReadFailsAsDamagedPacket) {
    SetChip('$', 0x30);
    Arm(stReadChipId);
    Bytes frame;
    // A status reply is framed in the place of the data reply the read expects, and it is handed
    // over in a single call.
    boxsim::AppendSlipFrame(boxsim::MakeStatusReply(Bytes{0x93, 0x35, 0, '$', 0x30, 0}, 0x06), frame);
    HandleChannelRxData(frame.data(), static_cast<std::uint16_t>(frame.size()), 0);
    EXPECT_EQ(Transcript(log), QStringList{H("Data packet error")});
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeRed);
}

// ---- Flash and NVM reads ----------------------------------------------------------------------

TEST_F(ReadBackTest, FlashBlocksLandAtTheFlashStartRoundedDownTo16) {
    SetChip('#', 0x70);
    // 0x8009 is rounded down to 0x8000. Eight KB is then two 4096-byte blocks, landing at 0x8000
    // and at 0x9000.
    gFlashStart = 0x8009;
    gFlashEnd = 0x9FFF;
    gFlashSizeKB = 8;
    ASSERT_TRUE(StartReadFlash(0));
    const Bytes first = Pattern(4096, 1), second = Pattern(4096, 2);
    Feed(first, cmdReadFlashBlock);
    // After one 4 KB block both the block index and the gauge read 4, and the channel stays busy
    // because the second block is still to come.
    EXPECT_EQ(gChannelBlockIndex[0], 4);
    EXPECT_EQ(gauges[0].Progress(), 4);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_TRUE(views.Asked.empty());
    Feed(second, cmdReadFlashBlock);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), gImageBuf.begin() + 0x8000));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), gImageBuf.begin() + 0x9000));
    // The bytes just before and just after the read range stay 0xFF, which shows the blocks did
    // not spill outside their range.
    EXPECT_EQ(gImageBuf[0x7FFF], 0xFF);
    EXPECT_EQ(gImageBuf[0xA000], 0xFF);
    EXPECT_EQ(Transcript(log), QStringList{H("Main Flash Data has bee read out!")});
    EXPECT_EQ(views.Asked, Views{TEngineView::DataViews});
    ExpectEndedOk();
}

// A read marks the data as loaded; the file range becomes the flash only when nothing was.
TEST_F(ReadBackTest, FlashReadSetsTheFileRangeOnlyWhenNothingIsLoaded) {
    // With nothing loaded the file range becomes the flash range, 0..0x0FFF. With a file loaded,
    // its range 0x100..0x1FF is kept.
    for (const bool loaded : {false, true}) {
        SetChip('$', 0x30);
        gFlashStart = 0;
        gFlashEnd = 0x0FFF;
        gFlashSizeKB = 4;
        gFileLoaded = loaded ? 1 : 0;
        gFileStartAddr = 0x100;
        gFileEndAddr = 0x1FF;
        ASSERT_TRUE(StartReadFlash(0));
        Feed(Pattern(4096), cmdReadFlashBlock);
        EXPECT_EQ(gFileLoaded, 1);
        EXPECT_EQ(gFileStartAddr, loaded ? 0x100u : 0u) << loaded;
        EXPECT_EQ(gFileEndAddr, loaded ? 0x1FFu : 0x0FFFu) << loaded;
    }
}

TEST_F(ReadBackTest, FlashReadOfAChipWithNvmChainsTheNvmRead) {
    SetChip('$', 0x30);
    gChipHasNvm = 1;
    gNvmStart = 0x600A;
    gFlashSizeKB = 4;
    ASSERT_TRUE(StartReadFlash(0));
    // Auto is set after the start, so that its clearing proves the chained NVM read was begun the
    // way StartReadNvm begins one.
    gChannelAuto[0] = 1;
    Feed(Pattern(4096), cmdReadFlashBlock);
    EXPECT_EQ(gChannelStep[0], stReadNvm);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gChannelAuto[0], 0);
    // The time-out of 1000 and gauge maximum of 300 match what the NVM starter sets in the starter
    // cases.
    EXPECT_EQ(gChannelTimeout[0], 1000);
    EXPECT_EQ(gauges[0].MaxValue(), 300);
    EXPECT_EQ(views.Asked, Views{TEngineView::DataViews});

    const Bytes nvm = Pattern(1024, 9);
    Feed(nvm, cmdReadNvm);
    // NVM starting at 0x600A lands at 0x6000, so the 1024 bytes fill up to 0x63FF and byte 0x6400
    // stays 0xFF.
    EXPECT_TRUE(std::equal(nvm.begin(), nvm.end(), gImageBuf.begin() + 0x6000));
    EXPECT_EQ(gImageBuf[0x6400], 0xFF);
    EXPECT_EQ(Transcript(log), (QStringList{H("Main Flash Data has bee read out!"),
                                            H("Read Chip NVM/OTP Data......"), H("Read Out NVM/OTP Data!")}));
    EXPECT_EQ(views.Asked, (Views{TEngineView::DataViews, TEngineView::NvmGrid}));
    ExpectEndedOk();
}

// A block that would land past the image buffer is refused, whoever started the read.
TEST_F(ReadBackTest, FlashBlockPastTheImageIsRefused) {
    SetChip('$', 0x30);
    // A 4 KB read from 0x1FF020 would end at 0x200020, which is 16 bytes past the 0x200010-byte
    // image.
    gFlashStart = 0x1FF020;
    gFlashSizeKB = 4;
    const std::vector<std::uint8_t> image(gImageBuf.begin(), gImageBuf.end());
    // The channel is armed directly, without StartReadFlash, so the refusal here comes from the
    // receive-side check alone.
    Arm(stReadFlash, 4);
    Feed(Pattern(4096), cmdReadFlashBlock);
    EXPECT_EQ(Transcript(log), QStringList{H("Image address is out of buffer!")});
    EXPECT_EQ(gauges[0].ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), gImageBuf.begin()));
    EXPECT_TRUE(views.Asked.empty());
}

struct TFlashRangeCase {
    const char *Name;
    std::uint32_t FlashStart;
    std::uint16_t FlashKB;
    bool Starts;
};

class FlashReadRangeTest : public ReadBackTest, public ::testing::WithParamInterface<TFlashRangeCase> {};

// The last 4 KB block of the read must end inside the image buffer (2 MB + 16 bytes).
TEST_P(FlashReadRangeTest, StartsOnlyWhenEveryBlockFitsTheImage) {
    const TFlashRangeCase &c = GetParam();
    gFlashStart = c.FlashStart;
    gFlashSizeKB = c.FlashKB;
    EXPECT_EQ(StartReadFlash(0), c.Starts);
    EXPECT_EQ(gChannelBusy[0], c.Starts ? 1 : 0);
    // A refused start leaves the step at its initial value of 0.
    EXPECT_EQ(gChannelStep[0], c.Starts ? stReadFlash : 0);
    EXPECT_EQ(Transcript(log), c.Starts ? QStringList{} : QStringList{H("Image address is out of buffer!")});
}

// For example, 0x20 with 2047 KB counts as 512 blocks, that is 0x200000 bytes, and so ends at
// 0x200020, which is too far. A size of 0 still reads one block, so 0x1FF020 fails.
INSTANTIATE_TEST_SUITE_P(Ranges, FlashReadRangeTest,
                         ::testing::Values(TFlashRangeCase{"LastBlockEndsAtTheBufferEnd", 0x1FF010, 4, true},
                                           TFlashRangeCase{"StartRoundedDownFits", 0x1FF01F, 4, true},
                                           TFlashRangeCase{"SixteenBytesTooFar", 0x1FF020, 4, false},
                                           TFlashRangeCase{"TwoMegabytesFromSixteen", 0x10, 2048, true},
                                           TFlashRangeCase{"PartialLastBlockCountsWhole", 0x20, 2047, false},
                                           TFlashRangeCase{"NoFlashSizeReadsOneBlock", 0x1FF020, 0, false},
                                           TFlashRangeCase{"FarAboveTheImage", 0x80000000, 4, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

// ---- Starters ---------------------------------------------------------------------------------

struct TStarterCase {
    const char *Name;
    // Each starter is called with the channel number and reports whether it armed that channel.
    bool (*Start)(int channel);
    std::uint8_t Step;
    int GaugeMax;
    int Progress;
    std::uint8_t Cmd;
    // This is the 16-bit value in bytes 1 and 2 of the first packet, with the low byte first.
    std::uint16_t Param;
};

class ReadStarterTest : public ReadBackTest, public ::testing::WithParamInterface<TStarterCase> {
protected:
    void SetUp() override {
        ReadBackTest::SetUp();
        SetChip('$', 0x30);
        gFlashSizeKB = 64;
        // Both of these are preset to non-zero values, so the idle test can see the starter clear
        // them and the busy test can see them left alone.
        gRxAccumLen[0] = 5;
        gChannelAuto[0] = 1;
    }
};

TEST_P(ReadStarterTest, ArmsAnIdleChannelAndSendsTheFirstPacket) {
    const TStarterCase &c = GetParam();
    ASSERT_TRUE(c.Start(0));
    EXPECT_EQ(gChannelStep[0], c.Step);
    EXPECT_EQ(gChannelBusy[0], 1);
    EXPECT_EQ(gChannelAuto[0], 0);
    EXPECT_EQ(gRxAccumLen[0], 0);
    EXPECT_EQ(gChannelTimeout[0], 1000);
    EXPECT_EQ(gauges[0].MaxValue(), c.GaugeMax);
    EXPECT_EQ(gauges[0].Progress(), c.Progress);
    EXPECT_EQ(gTxFrameBuf[0][0], c.Cmd);
    // Bytes 1 and 2 are read as little-endian and compared with the case's parameter.
    EXPECT_EQ(gTxFrameBuf[0][1] | (gTxFrameBuf[0][2] << 8), c.Param);
}

// A busy channel is left exactly as it is: no step, flag, count, time-out or packet changes.
TEST_P(ReadStarterTest, LeavesABusyChannelAlone) {
    const TStarterCase &c = GetParam();
    // A step and a time-out that no starter sets are planted here, so that any write to them would
    // be detected.
    gChannelStep[0] = stProgram;
    gChannelBusy[0] = 1;
    gChannelTimeout[0] = 123;
    gTxFrameBuf[0][0] = 0x77;
    EXPECT_FALSE(c.Start(0));
    EXPECT_EQ(gChannelStep[0], stProgram);
    EXPECT_EQ(gChannelAuto[0], 1);
    EXPECT_EQ(gRxAccumLen[0], 5);
    EXPECT_EQ(gChannelTimeout[0], 123);
    EXPECT_EQ(gTxFrameBuf[0][0], 0x77);
    EXPECT_TRUE(log.Lines().isEmpty());
}

// The flash gauge maximum is 64, the same as gFlashSizeKB. The address read is the only one that
// starts its gauge at 250, half of its 500.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReadStarterTest,
    ::testing::Values(
        TStarterCase{"Flash", StartReadFlash, stReadFlash, 64, 1, cmdReadFlashBlock, 0},
        TStarterCase{"Nvm", StartReadNvm, stReadNvm, 300, 1, cmdReadNvm, 0},
        TStarterCase{"ChipId", StartReadChipId, stReadChipId, 200, 1, cmdOperation, opReadChipId},
        TStarterCase{"ChipInfo", StartReadChipInfo, stReadChipInfo, 200, 1, cmdOperation, opReadChipInfo},
        TStarterCase{"Address", StartReadAddress, stReadAddress, 500, 250, cmdOperation, opReadAddress}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
