/*
 * Tests HexTableModel, which lays byte segments out as rows of 18 columns: an address label,
 * sixteen hex bytes and a text column. SetGrid replaces every segment at once. A segment whose
 * last field is 1 is preceded by an empty separator row, and each range is cut to its buffer
 * before its rows are counted. GridHasData and BytesChanged work on the same shown ranges, so the
 * row arithmetic checked here is also what decides which rows get repainted.
 */
#include "frontend/HexTableModel.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <utility>
#include <vector>

namespace quenby {
namespace {

// A 64-byte buffer holding 0x00..0x3F: byte i is worth i, so every cell names its own offset.
class HexTableModelTest : public ::testing::Test {
protected:
    // Because byte i holds i, a cell's expected hex is its own offset. For example, offset 48
    // shows "30".
    void SetUp() override { std::iota(buf.begin(), buf.end(), std::uint8_t{0}); }

    // Row joins all 18 cells with '|', so empty cells appear as neighbouring bars; a separator row
    // is 17 bars.
    QString Cell(int row, int column) const { return model.data(model.index(row, column)).toString(); }
    QString Row(int row) const {
        QStringList cells;
        for (int c = 0; c < kHexColumnCount; ++c) cells << Cell(row, c);
        return cells.join(u'|');
    }
    // The label starts at the segment's own offset, so each label names the offset of its first
    // byte.
    THexSegment Seg(std::uint64_t offset, std::uint64_t count, int blank = 0) const {
        return {buf, offset, count, kAddrLabelFormat, static_cast<std::uint32_t>(offset), 16, blank};
    }

    std::array<std::uint8_t, 64> buf{};
    HexTableModel model;
};

// The 16 byte headers are the digits 0 to F, each padded to width 3, so section 11 reads "  A".
// The label and text columns have no header, and no other role returns data.
TEST_F(HexTableModelTest, HeaderNamesTheSixteenByteColumns) {
    EXPECT_EQ(model.columnCount(), 18);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("  0"));
    EXPECT_EQ(model.headerData(11, Qt::Horizontal).toString(), QStringLiteral("  A"));
    EXPECT_EQ(model.headerData(16, Qt::Horizontal).toString(), QStringLiteral("  F"));
    EXPECT_EQ(model.headerData(17, Qt::Horizontal).toString(), QString());
    EXPECT_NE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("  0"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant());
}

// The text column prints bytes 0x20 through 0x7F as themselves, including 0x7F. Every other byte
// becomes '.', so 0x1F, 0x80 and 0x0A all read '.'.
TEST_F(HexTableModelTest, RowShowsLabelUpperCaseBytesAndTextColumn) {
    const std::array<std::uint8_t, 16> bytes{0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0xAB, 0xFF,
                                             0x00, 0x2E, 0x7A, 0x30, 0x0A, 0xC0, 0x5C, 0x21};
    model.SetGrid({{bytes, 0, 16, kRowLabelFormat, 0x1234, 1, 0}});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ToolTipRole), QVariant());
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DecorationRole), QVariant());
    EXPECT_EQ(Row(0).toStdString(),
              "0x00012340|1F|20|41|7E|7F|80|AB|FF|00|2E|7A|30|0A|C0|5C|21|. A~\x7F.....z0..\\!");
}

// 20 bytes from 32 fill one row of 16 and leave a short row of 4 (0x30 to 0x33). The short row's
// unused cells stay empty, and its text column holds only "0123".
TEST_F(HexTableModelTest, SegmentsSeparatorsAndShortLastRow) {
    model.SetGrid({Seg(0, 16), Seg(32, 20, 1)});
    ASSERT_EQ(model.rowCount(), 4);  // one row, one blank row, one full and one short row
    EXPECT_EQ(Cell(0, 0), QStringLiteral("0x00000000"));
    EXPECT_EQ(Row(1), QStringLiteral("|||||||||||||||||"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral("0x00000020"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("20"));
    EXPECT_EQ(Row(3), QStringLiteral("0x00000030|30|31|32|33|||||||||||||0123"));
}

// Rows equal the clipped byte count divided by 16, rounded up. PastTheEnd keeps only bytes 48 to
// 63, giving 1 row. An all-ones count still clips to the 64 bytes, giving 4 rows.
TEST_F(HexTableModelTest, RangesAreCutToTheirBuffer) {
    struct Case {
        const char *Name;
        std::uint64_t Offset, Count;
        int Rows;
        std::size_t Bytes;
    } const cases[] = {
        {"Inside", 16, 32, 2, 32},
        {"OneByteInLastRow", 0, 17, 2, 17},
        {"PastTheEnd", 48, 1000, 1, 16},
        {"StartsAtTheEnd", 64, 16, 0, 0},
        {"StartsFarBeyond", 0xFFFFFFFFFFull, 16, 0, 0},
        {"Empty", 0, 0, 0, 0},
        {"HugeCount", 0, ~std::uint64_t{0}, 4, 64},
    };
    for (const Case &c : cases) {
        model.SetGrid({Seg(c.Offset, c.Count)});
        EXPECT_EQ(model.rowCount(), c.Rows) << c.Name;
        EXPECT_EQ(SegmentBytes(Seg(c.Offset, c.Count)).size(), c.Bytes) << c.Name;
        // The index one past the last row must return no data.
        EXPECT_EQ(model.data(model.index(c.Rows, 1)), QVariant()) << c.Name;
    }
}

// Only shown bytes count. Two segments covering 0 to 39 and 41 to 63 skip the lone 0xFE at 40, so
// the grid reads as empty.
TEST_F(HexTableModelTest, GridHasDataOnlyForAShownByteOtherThanFF) {
    buf.fill(0xFF);
    EXPECT_FALSE(GridHasData({Seg(0, 64)}));
    buf[40] = 0xFE;
    EXPECT_TRUE(GridHasData({Seg(0, 64)}));
    EXPECT_TRUE(GridHasData({Seg(0, 16), Seg(32, 16)}));
    EXPECT_FALSE(GridHasData({Seg(0, 40), Seg(41, 23)}));  // shown rows skip byte 40
}

// The grid is rows 0 and 1 for offsets 16 to 47, a separator at row 2, and rows 3 to 6 for the
// other buffer; Seg(64, 16) starts at the end and adds no rows. So byte 40 of other maps to row 3
// + 40/16 = 5. Bytes 30 to 33 span rows 0 and 1 and arrive as a single signal covering columns 1
// to 17 only.
TEST_F(HexTableModelTest, BytesChangedSignalsOnlyTheRowsShowingThem) {
    std::array<std::uint8_t, 64> other{};
    model.SetGrid({Seg(16, 32), {other, 0, 64, kRowLabelFormat, 0, 1, 1}, Seg(64, 16)});
    std::vector<std::pair<int, int>> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &tl, const QModelIndex &br) {
                         EXPECT_EQ(tl.column(), 1);
                         EXPECT_EQ(br.column(), 17);
                         changed.emplace_back(tl.row(), br.row());
                     });
    struct Case {
        const char *Name;
        const std::uint8_t *Buf;
        std::uint64_t First, Last;
        std::vector<std::pair<int, int>> Rows;
    } const cases[] = {
        {"FirstShownRow", buf.data(), 16, 31, {{0, 0}}},
        {"AcrossTwoRows", buf.data(), 30, 33, {{0, 1}}},
        {"BeforeTheSegment", buf.data(), 0, 15, {}},
        {"EndsOnTheFirstShownByte", buf.data(), 10, 16, {{0, 0}}},
        {"OnlyTheEmptySegment", buf.data(), 64, 70, {}},
        {"AfterTheSegment", buf.data(), 48, 63, {}},
        {"CoversMoreThanShown", buf.data(), 0, 1000, {{0, 1}}},
        {"OtherBufferBelowSeparator", other.data(), 40, 40, {{5, 5}}},
        {"UnknownBuffer", nullptr, 0, 63, {}},
    };
    // Clearing per case means each case's signals are compared on their own.
    for (const Case &c : cases) {
        changed.clear();
        model.BytesChanged(c.Buf, c.First, c.Last);
        EXPECT_EQ(changed, c.Rows) << c.Name;
    }
}

// 2 MiB plus 16 bytes gives 131072 full rows and one more. The last row is labelled 0x00200000,
// and its column 16 is byte F.
TEST_F(HexTableModelTest, AFullImageIsOneRowPerSixteenBytes) {
    std::vector<std::uint8_t> image(2 * 1024 * 1024 + 16, 0xFF);
    model.SetGrid({{image, 0, image.size(), kRowLabelFormat, 0, 1, 0}});
    ASSERT_EQ(model.rowCount(), 131073);
    EXPECT_EQ(Cell(131072, 0), QStringLiteral("0x00200000"));
    EXPECT_EQ(Cell(131072, 16), QStringLiteral("FF"));
}

}  // namespace
}  // namespace quenby
