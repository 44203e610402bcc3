// The reads against simulated boxes over pseudo-terminals: a whole flash block by block, the NVM
// read that follows it, chip information of every family, address ranges, and replies cut short.

#include <gtest/gtest.h>

#include <QByteArray>
#include <ostream>
#include <string>
#include <vector>

#include "link/EngineWindow.h"
#include "link/HdlReadBack.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using boxsim::TArea;
using boxsim::TFault;
using boxsim::TFaultKind;
using Bytes = std::vector<std::uint8_t>;
using Msgs = QStringList;
using Views = std::vector<TEngineView>;

// Test cases print as their names.
template <class T>
requires requires(const T &c) { c.Name; }
// The requires clause limits this overload to case types that have a Name field, so gtest prints
// each such case by its name.
void PrintTo(const T &c, std::ostream *os) { *os << c.Name; }

class TViewRecorder final : public IEngineWindow {
public:
    // Records each redraw in order, so tests compare the whole sequence rather than only the last
    // view.
    void RefreshView(TEngineView view) override { Asked.push_back(view); }
    Views Asked;
};

Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes out(n);
    // i*7 alone repeats every 256 bytes, so a block landing at the wrong multiple of 4096 would
    // still match. The i / 251 term breaks this: offsets 0 and 4096 differ by 4096 / 251 = 16.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
    return out;
}

class ReadBackE2E : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        // The recorder must be in place before a read starts so that it catches every redraw.
        SetEngineWindow(&views);
    }
    // A chip chosen by hand, with no object file loaded.
    void ChooseChip(std::uint8_t family, std::uint8_t series, std::uint16_t flashKB,
                    std::uint8_t subType = 0) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
        // Sets the flash range from 0 to flashKB*1024 - 1; for 256 KB the last address is 0x3FFFF.
        gFlashSizeKB = gChipFlashSizeKB = flashKB;
        gFlashStart = 0;
        gFlashEnd = flashKB * 1024u - 1;
        gChipSelected = 1;
    }
    void ExpectEndedOk() {
        EXPECT_EQ(gChannelBusy[0], 0);
        EXPECT_EQ(gChannelStep[0], stIdle);
        // A blue gauge marks a clean end; a failed read leaves it red.
        EXPECT_EQ(Gauge(0).ForeColor(), kGaugeBlue);
    }

    TViewRecorder views;
};

// 64 replies of 4096 bytes land at their chip addresses; the gauge follows the block index and
// the views are redrawn once, after the last block.
TEST_F(ReadBackE2E, Reads256KBlockByBlock) {
    ChooseChip('$', 0x10, 256);
    ReadyChannels(1);
    const Bytes chip = Pattern(256 * 1024, 3);
    Box(0).Write(TArea::Flash, 0, chip);
    ASSERT_TRUE(StartReadFlash(0));
    ASSERT_TRUE(WaitIdle());

    // 256 KB in 4096-byte replies makes 64 commands, compared with what ProgramBlocks builds for
    // 256 KB and command 0x9B.
    EXPECT_EQ(CommandsOf(0, 64), ProgramBlocks(256, 0x9B));
    EXPECT_EQ(ImageBytes(0, chip.size()), chip);
    // The byte just past the image stays 0xFF, so the read wrote nothing beyond the chip's size.
    EXPECT_EQ(gImageBuf[chip.size()], 0xFF);
    QString trail = QStringLiteral("p1 m256");
    // The trail expected starts "p1 m256", then has one step per block from 4 to 256, and ends
    // with a repeated p256.
    for (int kb = 4; kb <= 256; kb += 4) trail += QStringLiteral(" p%1").arg(kb);
    EXPECT_EQ(Gauge(0).Trail(), trail + QStringLiteral(" p256"));
    EXPECT_EQ(views.Asked, Views{TEngineView::DataViews});
    EXPECT_EQ(ChannelMessages(log, 0), Msgs{QStringLiteral("Main Flash Data has bee read out!")});
    // After a whole-flash read the image counts as a loaded file covering 0 to 0x3FFFF.
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_EQ(gFileStartAddr, 0u);
    EXPECT_EQ(gFileEndAddr, 0x3FFFFu);
    ExpectEndedOk();
}

TEST_F(ReadBackE2E, FlashReadOfAChipWithNvmGoesOnToTheNvm) {
    ChooseChip('$', 0x30, 16);
    gChipHasNvm = 1;
    gNvmStart = 0x6000;
    ReadyChannels(1);
    const Bytes nvm = Pattern(1024, 11);
    Box(0).Write(TArea::Nvm, 0, nvm);
    ASSERT_TRUE(StartReadFlash(0));
    ASSERT_TRUE(WaitIdle());

    // 16 KB takes four 0x9B blocks, then one 0x9C with parameter 0 for the NVM.
    EXPECT_EQ(CommandsOf(0, 5), Join({ProgramBlocks(16, 0x9B), {{0x9C, 0}}}));
    // The 1024 NVM bytes land at gNvmStart, 0x6000, in the image.
    EXPECT_EQ(ImageBytes(0x6000, 1024), nvm);
    EXPECT_EQ(ChannelMessages(log, 0), (Msgs{QStringLiteral("Main Flash Data has bee read out!"),
                                             QStringLiteral("Read Chip NVM/OTP Data......"),
                                             QStringLiteral("Read Out NVM/OTP Data!")}));
    EXPECT_EQ(views.Asked, (Views{TEngineView::DataViews, TEngineView::NvmGrid}));
    ExpectEndedOk();
}

// ---- Chip information, one chip per family ----------------------------------------------------

struct TInfoCase {
    const char *Name;
    std::uint8_t Family, Series, SubType;
    // The channel messages expected, in order.
    Msgs Headings;
    // The expected number of plain log lines.
    int Rows;
    std::size_t Copied;  // leading option-area bytes that take the chip's option area
    // The views expected to be redrawn, in order.
    Views Asked;
};

class ChipInfoE2E : public ReadBackE2E, public ::testing::WithParamInterface<TInfoCase> {};

TEST_P(ChipInfoE2E, DumpsAndCopiesTheOptionArea) {
    const TInfoCase &c = GetParam();
    ChooseChip(c.Family, c.Series, 16, c.SubType);
    gChipHasUicr = 1;
    ReadyChannels(1);
    // 8192 bytes of option area, more than any case copies.
    const Bytes option = Pattern(8192, 1);
    Box(0).Write(TArea::Option, 0, option);
    ASSERT_TRUE(StartReadChipInfo(0));
    ASSERT_TRUE(WaitIdle());

    // Every family is asked with the same single command, 0x93 with parameter 0x33.
    EXPECT_EQ(CommandsOf(0, 1), (std::vector<boxsim::TCommand>{{0x93, 0x33}}));
    EXPECT_EQ(ChannelMessages(log, 0), c.Headings);
    EXPECT_EQ(PlainLines(log).size(), c.Rows);
    EXPECT_EQ(ConfigBytes(c.Copied),
              Bytes(option.begin(), option.begin() + static_cast<std::ptrdiff_t>(c.Copied)));
    // The byte right after the copied part stays 0xFF. For the case with 0 copied, this means the
    // first byte is untouched.
    EXPECT_EQ(gConfigBuf[c.Copied], 0xFF);
    EXPECT_EQ(views.Asked, c.Asked);
    ExpectEndedOk();
}

// The TiCcfg case logs nothing and only copies 4096 bytes and redraws the CCFG grid. Nrf5340
// copies nothing and redraws no view.
INSTANTIATE_TEST_SUITE_P(
    Families, ChipInfoE2E,
    ::testing::Values(TInfoCase{"TiChipInfo",
                                '#',
                                0x10,
                                0,
                                {QStringLiteral("------------Chip Info--------------"),
                                 QStringLiteral("--------------------------------------")},
                                128,
                                512,
                                {}},
                      TInfoCase{"TiCcfg", '#', 0x60, 0, {}, 0, 4096, {TEngineView::CcfgGrid}},
                      TInfoCase{"Mxd",
                                '#',
                                0x90,
                                0,
                                {QStringLiteral("------------Chip 1 Info--------------"),
                                 QStringLiteral("--------------------------------------")},
                                64,
                                2048,
                                {TEngineView::NvrGrid}},
                      TInfoCase{"Nrf5340",
                                '$',
                                0x40,
                                0,
                                {QStringLiteral("---------APP Factory Information---------"),
                                 QStringLiteral("----------APP User Information----------"),
                                 QStringLiteral("---------NET Factory Information---------"),
                                 QStringLiteral("----------NET User Information----------")},
                                48,
                                0,
                                {}},
                      TInfoCase{"Nrf52",
                                '$',
                                0x10,
                                0,
                                {QStringLiteral("---------Factory Information---------"),
                                 QStringLiteral("----------User Information----------"),
                                 QStringLiteral("---------------------------------------"),
                                 QStringLiteral("--For NRF52832 UCIR 0x10001200 Block---"),
                                 QStringLiteral("------------------------------------")},
                                33,
                                1024,
                                {TEngineView::UicrGrid}},
                      TInfoCase{"NordicUserData",
                                '$',
                                0x20,
                                0,
                                {QStringLiteral("---------Factory Information----------"),
                                 QStringLiteral("-----------User Information-----------"),
                                 QStringLiteral("---------------------------------------")},
                                19,
                                1024,
                                {TEngineView::UicrGrid}}),
    [](const auto &info) { return std::string(info.param.Name); });

// ---- Address ranges ---------------------------------------------------------------------------

class AddressReadE2E : public ReadBackE2E, public ::testing::WithParamInterface<std::uint16_t> {};

// One row per whole 16 bytes (a length of 20 shows one row, 0 only the heading); each row reads
// back as its address and the box's bytes there.
TEST_P(AddressReadE2E, DumpsOneRowPerSixteenBytes) {
    const std::uint16_t len = GetParam();
    ChooseChip('$', 0x30, 16);
    ReadyChannels(1);
    const Bytes chip = Pattern(0x4000, 5);
    Box(0).Write(TArea::Flash, 0, chip);
    // 0x1230 + 4096 = 0x2230, which stays inside the 0x4000 bytes written to the box.
    gReadAddrStart = 0x1230;
    gReadAddrLen = len;
    ASSERT_TRUE(StartReadAddress(0));
    ASSERT_TRUE(WaitIdle());

    const QStringList lines = PlainLines(log);
    // The lines are the heading plus one per whole 16 bytes: 0 gives 1 line, 20 gives 2, and 4096
    // gives 257.
    ASSERT_EQ(lines.size(), 1 + len / 16);
    EXPECT_EQ(lines[0], QStringLiteral("Read Specific Address Data As Below: "));
    for (int r = 1; r < lines.size(); ++r) {
        // A row is the address as 0x and eight hex digits, then " : ", then the 16 bytes in hex.
        const QStringList parts = lines[r].split(QStringLiteral(" : "));
        ASSERT_EQ(parts.size(), 2) << lines[r].toStdString();
        const std::uint32_t address = gReadAddrStart + 16u * static_cast<std::uint32_t>(r - 1);
        EXPECT_EQ(parts[0], QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')));
        const QByteArray bytes = QByteArray::fromHex(parts[1].toLatin1());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
                  Bytes(chip.begin() + address, chip.begin() + address + 16));
    }
    // Address reads add no channel messages, only plain lines.
    EXPECT_TRUE(ChannelMessages(log, 0).isEmpty());
    ExpectEndedOk();
}

INSTANTIATE_TEST_SUITE_P(Lengths, AddressReadE2E, ::testing::Values(0, 20, 4096));

// ---- Replies cut short ------------------------------------------------------------------------

struct TTruncatedCase {
    const char *Name;
    std::uint8_t Family, Series;
    // Starts the read on the given channel.
    bool (*Start)(int channel);
    // The command and parameter of the reply the box cuts short.
    int Cmd, Param;
    std::size_t DataBytes;  // what the cut reply still carries
};

class TruncatedReplyE2E : public ReadBackE2E, public ::testing::WithParamInterface<TTruncatedCase> {};

TEST_P(TruncatedReplyE2E, FailsWithDataPacketErrorAndChangesNothing) {
    const TTruncatedCase &c = GetParam();
    ChooseChip(c.Family, c.Series, 16);
    // Gives the address read 4096 bytes; the other reads ignore it.
    gReadAddrLen = 4096;
    ReadyChannels(1);
    Box(0).Write(TArea::Flash, 0, Pattern(0x4000, 2));
    Box(0).Write(TArea::Option, 0, Pattern(8192, 4));
    Box(0).InjectFault(
        TFault{.kind = TFaultKind::ShortReply, .cmd = c.Cmd, .param = c.Param, .count = 8 + c.DataBytes});
    const Bytes image(gImageBuf.begin(), gImageBuf.end());
    // Snapshots of the image and config buffers, compared afterwards to show the cut reply changed
    // neither.
    const auto config = gConfigBuf;
    ASSERT_TRUE(c.Start(0));
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(ChannelMessages(log, 0), Msgs{QStringLiteral("Data packet error")});
    EXPECT_TRUE(PlainLines(log).isEmpty());
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeRed);
    EXPECT_EQ(gChannelStep[0], stIdle);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), gImageBuf.begin()));
    EXPECT_TRUE(gConfigBuf == config);
    EXPECT_TRUE(views.Asked.empty());
    // The box saw only the one command, so nothing was retried or continued after the cut reply.
    EXPECT_EQ(Box(0).Commands().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, TruncatedReplyE2E,
    ::testing::Values(TTruncatedCase{"FlashFirstBlock", '$', 0x30, StartReadFlash, 0x9B, 0, 4095},
                      TTruncatedCase{"ChipInfoSeries34", '$', 0x34, StartReadChipInfo, 0x93, 0x33, 3071},
                      TTruncatedCase{"ChipIdSeries20", '$', 0x20, StartReadChipId, 0x93, 0x35, 16},
                      TTruncatedCase{"Address4096", '$', 0x30, StartReadAddress, 0x93, 0x25, 4000}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
