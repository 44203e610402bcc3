/*
 * Checks the shared data model and its helpers. ResetDataModel zeroes the globals and buffers, and
 * ApplyStartupDefaults sets the chip parameters and fills the image and config buffers with 0xFF.
 * The buffer sizes must hold the worst-case SLIP frames. The buffer helpers refuse out-of-range
 * writes whole. The text helpers format hex, cut long outside text and build stamped file names.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

TEST(DataModel, StartupDefaultsOverZeroedState) {
    ResetDataModel();
    gChipFamily = '$';
    gChannelBusy[3] = 1;
    // A second reset shows that the reset clears values set after an earlier reset.
    ResetDataModel();
    EXPECT_EQ(gChipFamily, 0);
    EXPECT_EQ(gChannelBusy[3], 0);
    EXPECT_EQ(gImageBuf[0], 0);

    ApplyStartupDefaults();
    EXPECT_EQ(gFlashPageSize, 1024);
    EXPECT_EQ(gPageCount, 8);
    EXPECT_EQ(gFamilyParam, 2);
    EXPECT_EQ(gAutoDetect, 15);
    EXPECT_EQ(gPowerStableTime, 5);
    EXPECT_EQ(gUicrPselReset0, 0xFF);
    EXPECT_EQ(gUicrPselReset1, 0xFF);
    EXPECT_EQ(gUicrNfcPins, 0xFF);
    EXPECT_EQ(gLockWord, 0xFFFF);
    EXPECT_EQ(gFirstSearch, 1);
    EXPECT_EQ(gChannelStep[0], 0);  // the download step, not idle
    EXPECT_EQ(gImageBuf.size(), 2097168u);
    EXPECT_TRUE(std::all_of(gImageBuf.begin(), gImageBuf.end(), [](auto b) { return b == 0xFF; }));
    EXPECT_TRUE(std::all_of(gConfigBuf.begin(), gConfigBuf.end(), [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(gChannelComm[12], nullptr);
    ResetDataModel();
}

TEST(DataModel, SlipAndReceiveBuffersHoldTheWorstCase) {
    // Largest packet 4170 bytes escapes to 2N + 7; largest reply (4106 decoded) to 8214 raw.
    EXPECT_GE(kTxSlipBufSize, 2u * 4170 + 7);
    EXPECT_GE(kRxFrameBufSize, 8214u);
    // The accumulator must hold one full raw reply plus 2048 more bytes.
    EXPECT_GE(kRxAccumBufSize, 8214u + 2048);
}

// In an 8-byte buffer, 3 bytes at offset 5 end on index 7 and fit. At offset 6 they would need
// index 8, so nothing is written. SIZE_MAX cannot wrap around into range, and filling 5 bytes from
// 4 is refused too.
TEST(BufferAccess, WritesThatDoNotFitAreRefusedWhole) {
    std::array<std::uint8_t, 8> buf{};
    const std::array<std::uint8_t, 3> src{1, 2, 3};
    EXPECT_TRUE(CopyToBuffer(buf, 5, src));
    EXPECT_EQ(buf[7], 3);
    buf.fill(0);
    EXPECT_FALSE(CopyToBuffer(buf, 6, src));
    EXPECT_FALSE(CopyToBuffer(buf, SIZE_MAX, src));
    EXPECT_FALSE(FillBuffer(buf, 4, 5, 0xAA));
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(BufferSlice(buf, 7, 2).empty());
    EXPECT_EQ(BufferSlice(buf, 6, 2).size(), 2u);
}

TEST(BufferAccess, ClampRangeCutsTheEndAndEmptiesBadRanges) {
    struct Case {
        std::uint32_t first, last;
        bool empty;
        std::size_t clampedLast;
    };
    const Case cases[] = {{0, 15, false, 15}, {10, 100, false, 15}, {16, 20, true, 0}, {5, 4, true, 0}};
    for (const auto &c : cases) {
        // The end is clamped to size-1 (100 becomes 15). A start at or past the size, or a start
        // after the end, gives an empty range.
        const auto r = ClampRange(16, c.first, c.last);
        EXPECT_EQ(r.Empty, c.empty) << c.first << ".." << c.last;
        if (!c.empty) {
            EXPECT_EQ(r.Last, c.clampedLast);
        }
    }
}

TEST(TextFormat, HexIsUpperCaseUnlessAskedOtherwise) {
    // Hex digits come out upper case and zero-padded to the given width, and %% prints a single %.
    // FormatTextLower keeps lower case.
    EXPECT_EQ(FormatText("0x%0.4x, %d%%, %0.2x", 0xab, 5, 0xf), QStringLiteral("0x00AB, 5%, 0F"));
    EXPECT_EQ(FormatTextLower("%0.2x ", std::uint8_t{0xab}), QStringLiteral("ab "));
    EXPECT_EQ(FormatText("C%d: %s", 3, QStringLiteral("naïve")), QStringLiteral("C3: naïve"));
    const QDateTime t(QDate(2025, 2, 7), QTime(14, 3, 59));
    EXPECT_EQ(StampedFileName(QStringLiteral("Log/VQ_"), QStringLiteral("_"), t),
              QStringLiteral("Log/VQ_2025_02_07_14_03_59"));
}

// Outside text in a log line: up to 1,024 characters (UTF-16 units) whole, a longer one cut
// there with "...", and a character outside the basic plane (two units) is never split in half.
TEST(TextFormat, OutsideTextShowsItsFirst1024Characters) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    struct Case {
        QString Text;
        QString Shown;
    };
    // 1023 e's plus the two-unit emoji plus 'f' is 1025 units, and a cut at 1024 would split the
    // pair, so only 1023 units are kept. With 1022 g's, the emoji ends exactly at 1024 and is kept
    // whole.
    const Case cases[] = {
        {QString(), QString()},
        {QString(1023, u'a'), QString(1023, u'a')},
        {QString(1024, u'b'), QString(1024, u'b')},
        {QString(1024, u'c') + u'!', QString(1024, u'c') + "..."},
        {QString(1 << 20, u'7'), QString(1024, u'7') + "..."},
        {QString(1022, u'd') + emoji, QString(1022, u'd') + emoji},
        {QString(1023, u'e') + emoji + u'f', QString(1023, u'e') + "..."},
        {QString(1022, u'g') + emoji + u'h', QString(1022, u'g') + emoji + "..."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OutsideText(c.Text), c.Shown)
            << c.Text.size() << " characters: " << c.Text.left(8).toStdString();
    }
}

}  // namespace
}  // namespace quenby
