/*
 * Exercises TDataViews, which turns the fixture's chip globals and image and config buffers into
 * checksum values, status panel text, log lines, checkbox states and hex grid rows. Each test sets
 * the globals (chip family, series, subtype, ranges and buffer bytes), calls one Show or Refresh
 * method, then reads the results back. A fake window records each call the views make, and a
 * HexTableModel is loaded with the recorded rows so the tests can check cells as the grid would
 * paint them. Checksums are checked either as exact figures or against the negated 16-bit sums
 * from AccOfSum.
 */
#include "frontend/DataViews.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

// Records what the views ask of the main window.
class TFakeWindow final : public IDataViewsWindow {
public:
    // Keeps only the latest rows per grid, so Shown and Cell always see the grid from the most
    // recent call.
    void ShowGridRows(TDataGrid grid, const THexGrid &rows) override { Grids[grid] = rows; }
    // Repaints are kept in call order so a test can compare the whole sequence.
    void RepaintFlashBytes(std::uint32_t first, std::uint32_t last) override {
        Repaints.emplace_back(first, last);
    }
    void SetStatusPanel(int index, const QString &text) override { Panels[index] = text; }
    void SetUicrTabCaption(const QString &caption) override { UicrCaption = caption; }
    void SetUicrTabVisible(bool visible) override { UicrTabVisible = visible; }
    void SetWriteUicrChecked(bool checked) override { WriteUicrChecked = checked; }
    void SetWriteUicrVisible(bool visible) override { WriteUicrVisible = visible; }
    void SetWriteNvmChecked(bool checked) override { WriteNvmChecked = checked; }
    void SetBusyCursor(bool busy) override { BusyCalls.push_back(busy); }

    // Each std::optional field below stays empty until the views call its setter, which lets a
    // test tell "never touched" apart from "set to false".
    std::map<TDataGrid, THexGrid> Grids;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Repaints;
    std::map<int, QString> Panels;
    std::optional<QString> UicrCaption;
    std::optional<bool> UicrTabVisible, WriteUicrChecked, WriteUicrVisible, WriteNvmChecked;
    std::vector<bool> BusyCalls;
};

// Four upper-case hexadecimal digits, as the log lines print a 16-bit value.
QString Hex4(std::uint16_t v) { return QString::asprintf("%04X", v); }

// Every test gets a fresh fake window, a views object bound to it, and one model that is reloaded
// whenever a grid is inspected.
class DataViewsTest : public ModelFixture {
protected:
    // The memo lines with their "> HH:mm:ss " prefix removed; lines added without it stay as they are.
    QStringList LogTexts() const {
        // Static, so the pattern is compiled once and shared by every call.
        static const QRegularExpression prefix(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d "));
        QStringList out;
        // The loop variable is a copy, so remove() changes that copy and not the log's own line.
        for (QString line : log.Lines()) out << line.remove(prefix);
        return out;
    }
    // The grid as the window would show it: a model over the recorded rows.
    HexTableModel &Shown(TDataGrid grid) {
        // Reloads the shared model on every call, so a returned reference reflects whichever grid
        // was asked for last.
        model.SetGrid(window.Grids.at(grid));
        return model;
    }
    QString Cell(TDataGrid grid, int row, int column) {
        HexTableModel &m = Shown(grid);
        // Column 0 holds the row's address label, columns 1 to 16 the bytes, and column 17 the
        // text rendering, as the cell checks below use them.
        return m.data(m.index(row, column)).toString();
    }
    int Rows(TDataGrid grid) { return Shown(grid).rowCount(); }
    // The grid has `rows` rows labelled from `first` to `last` (no labels to check when rows is 0).
    void ExpectRowLabels(TDataGrid grid, int rows, const char *first, const char *last, const char *name) {
        // ASSERT here ends only this helper. The caller's loop goes on to the next case.
        ASSERT_EQ(Rows(grid), rows) << name;
        if (rows == 0) return;
        EXPECT_EQ(Cell(grid, 0, 0), QString::fromLatin1(first)) << name;
        EXPECT_EQ(Cell(grid, rows - 1, 0), QString::fromLatin1(last)) << name;
    }
    void SetChip(std::uint8_t family, std::uint8_t series, std::uint8_t subType) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }
    // RefreshDataViews of an nRF5340 with the two flash ranges given.
    void RefreshNrf5340(std::uint32_t appStart, std::uint32_t appEnd, std::uint32_t netStart,
                        std::uint32_t netEnd) {
        // Family '$' with series 0x40 is the nRF5340 case; the other fixture helpers rely on this
        // pairing too.
        SetChip('$', 0x40, 0);
        gFlashStart = appStart;
        gFlashEnd = appEnd;
        gNetFlashStart = netStart;
        gNetFlashEnd = netEnd;
        views.RefreshDataViews();
    }
    // ShowUICRGrid of an nRF5340 whose network core has `netUicrSize` bytes of UICR.
    void ShowDualCoreUicr(std::uint16_t netUicrSize) {
        SetChip('$', 0x40, 0);
        gNetUicrSize = netUicrSize;
        views.ShowUICRGrid();
    }
    // Copies the text without its terminating NUL, so the byte after it keeps its old value.
    void PutImage(std::size_t at, const char *text) { std::memcpy(&gImageBuf[at], text, std::strlen(text)); }

    TFakeWindow window;
    // Declared after window, so window is already constructed when views binds to it.
    TDataViews views{window};
    HexTableModel model;
};

// AccOfSum keeps the low 16 bits of the sum and negates them. For 261120 (1024 x 0xFF = 0x3FC00)
// the low half is 0xFC00, and 0x10000 - 0xFC00 = 0x0400. For 0x12345678 it is 0x10000 - 0x5678 =
// 0xA988. A sum whose low half is 0, such as 0x10000, stays 0.
TEST(DataViewsAcc, NegatesTheLowSixteenBitsOfTheSum) {
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        {0, 0}, {261120, 0x0400}, {0xFFFF, 0x0001}, {0x10000, 0}, {0x12345678, 0xA988}};
    for (const auto &[sum, acc] : cases) EXPECT_EQ(AccOfSum(sum), acc) << sum;
}

TEST_F(DataViewsTest, FlashChecksumsGoToModelPanelsAndLog) {
    // 1024 bytes of 0xFF give an ACC of 0x0400, the same figure the AccOfSum table reaches for
    // 261120.
    views.ShowFlashChecksums(0, 0x3FF);  // 1024 bytes of 0xFF
    EXPECT_EQ(gFlashAcc, 0x0400);
    EXPECT_NE(gFlashCrc, 0);
    const QString crc = "0x" + Hex4(gFlashCrc);
    EXPECT_EQ(window.Panels[0], QStringLiteral("AccSum: 0x0400"));
    EXPECT_EQ(window.Panels[1], QStringLiteral("CRCSum: ") + crc);
    // The trailing empty string shows that an empty line is written after the two checksum lines.
    EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("Chip ACC CheckSum  = 0x0400"),
                                       QStringLiteral("Chip CRC CheckSum  = ") + crc, QString()}));
}

// Each range is first clipped to the image. A range left empty by that clipping yields zero for
// both values.
TEST_F(DataViewsTest, FlashChecksumsOfEmptyAndOutsideRangesAreZero) {
    struct Case {
        const char *Name;
        std::uint32_t Start, End;
        std::uint16_t Acc;
    } const cases[] = {
        {"Inverted", 0x100, 0xFF, 0},
        {"OneByte", 0x100, 0x100, AccOfSum(0xFF)},
        {"NoFlashSizeKnown", 0, 0xFFFFFFFF, AccOfSum(static_cast<std::uint32_t>(kImageBufSize * 0xFF))},
        {"PastTheImage", 0x300000, 0x3003FF, 0},
        {"EndCutToTheImage", kImageBufSize - 4, kImageBufSize + 100, AccOfSum(4 * 0xFF)},
    };
    for (const Case &c : cases) {
        // Both values are seeded with a non-zero pattern, so a zero read back proves the call
        // overwrote them.
        gFlashAcc = gFlashCrc = 0x5555;
        views.ShowFlashChecksums(c.Start, c.End);
        EXPECT_EQ(gFlashAcc, c.Acc) << c.Name;
        // CRC is checked only in the empty cases because its non-zero value isn't given here.
        if (c.Acc == 0) {
            EXPECT_EQ(gFlashCrc, 0) << c.Name;
        }
    }
}

// Rows are 16 bytes long and start on 16-byte boundaries. So 0x12345..0x12345 shows the single row
// 0x00012340, and 0x8..0x17 spans rows 0x0 and 0x10.
TEST_F(DataViewsTest, FlashGridRowsAndLabels) {
    struct Case {
        const char *Name;
        std::uint32_t Start, End;
        int Rows;
        const char *FirstLabel, *LastLabel;
    } const cases[] = {
        {"OneKilobyte", 0, 0x3FF, 64, "0x00000000", "0x000003F0"},
        {"OneRow", 0x12340, 0x1234F, 1, "0x00012340", "0x00012340"},
        {"OneByte", 0x12345, 0x12345, 1, "0x00012340", "0x00012340"},
        {"UnalignedStartKeepsLastRow", 0x8, 0x17, 2, "0x00000000", "0x00000010"},
        {"FromEightK", 0x8000, 0x8FFF, 256, "0x00008000", "0x00008FF0"},
        {"Inverted", 0x10, 0xF, 0, nullptr, nullptr},
        {"WholeImageWhenEndUnknown", 0, 0xFFFFFFFF, 131073, "0x00000000", "0x00200000"},
        {"PastTheImage", 0x300000, 0x3000FF, 0, nullptr, nullptr},
    };
    // An end of 0xFFFFFFFF is cut to the image, which gives 131073 rows ending at the label
    // 0x00200000.
    for (const Case &c : cases) {
        views.ShowFlashGrid(c.Start, c.End);
        ExpectRowLabels(TDataGrid::HexViewer, c.Rows, c.FirstLabel, c.LastLabel, c.Name);
    }
}

TEST_F(DataViewsTest, FlashGridShowsTheImageBytesOfItsRows) {
    // Only the first eight bytes are written. The rest of the row keeps the fixture's fill.
    PutImage(0x12340, "Quenby\x01\x80");
    views.ShowFlashGrid(0x12340, 0x1234F);
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 0, 1), QStringLiteral("51"));
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 0, 8), QStringLiteral("80"));
    // Bytes that are not printable, including 0x01, 0x80 and the 0xFF fill, appear as dots in the
    // text column.
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 0, 17), QStringLiteral("Quenby.........."));
}

// The ten bytes are set back to 0xFF (erased) only when family is '$', series is 0x30 and
// gFlashSizeKB equals the subtype.
TEST_F(DataViewsTest, RefreshClearsTheTenBytesBelow4400OnlyWhenSizeMatchesSubType) {
    struct Case {
        const char *Name;
        std::uint8_t Family, Series;
        std::uint16_t FlashKB;
        bool Cleared;
    } const cases[] = {
        {"Matches", '$', 0x30, 0x12, true},
        {"OtherSize", '$', 0x30, 0x20, false},
        {"OtherSeries", '$', 0x20, 0x12, false},
        {"OtherFamily", '#', 0x30, 0x12, false},
    };
    for (const Case &c : cases) {
        SetChip(c.Family, c.Series, 0x12);
        gFlashSizeKB = c.FlashKB;
        gDataRangeStart = 0x4000;
        gDataRangeEnd = 0x43FF;
        // Zeroes 0x43F5..0x4400, one byte past each end of the ten-byte span, so the test can see
        // that the neighbours are left alone.
        std::memset(&gImageBuf[0x43F5], 0x00, 12);
        views.RefreshDataViews();
        EXPECT_EQ(gImageBuf[0x43F5], 0x00) << c.Name;
        EXPECT_EQ(gImageBuf[0x4400], 0x00) << c.Name;
        for (std::size_t i = 0x43F6; i <= 0x43FF; ++i)
            EXPECT_EQ(gImageBuf[i], c.Cleared ? 0xFF : 0x00) << c.Name;
        // The values are taken after the bytes were cleared.
        EXPECT_EQ(gFlashAcc, AccOfSum(c.Cleared ? 1023 * 0xFF : 1013 * 0xFF)) << c.Name;
    }
}

TEST_F(DataViewsTest, RefreshShowsTheDataRangeUnderAnHourglass) {
    SetChip('$', 0x10, 0);
    gDataRangeStart = 0x1000;
    gDataRangeEnd = 0x13FF;
    views.RefreshDataViews();
    // The busy cursor is switched on before the work and off after it, with no other calls in
    // between.
    EXPECT_EQ(window.BusyCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(gFlashAcc, 0x0400);
    EXPECT_EQ(Rows(TDataGrid::HexViewer), 64);
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 0, 0), QStringLiteral("0x00001000"));
}

// Series 0x40 is the dual-core part only in the Nordic family: a CC254x shows its data range alone.
TEST_F(DataViewsTest, RefreshOfCc254xShowsOneRangeWhateverTheNetworkCoreRange) {
    // The network core range is set first and stays set, so the test shows that the '#' family
    // ignores it.
    gNetFlashStart = 0x01000000;
    gNetFlashEnd = 0x010007FF;
    SetChip('#', 0x40, 0);
    gFlashStart = 0;
    gFlashEnd = 0x3FFFF;
    gDataRangeStart = 0x1000;
    gDataRangeEnd = 0x13FF;
    views.RefreshDataViews();
    EXPECT_EQ(gFlashAcc, 0x0400);
    ASSERT_EQ(Rows(TDataGrid::HexViewer), 64);
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 0, 0), QStringLiteral("0x00001000"));
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 63, 0), QStringLiteral("0x000013F0"));
    // The join in the message prints every log line if a stray core-labelled line appears.
    EXPECT_EQ(LogTexts().filter("Core").size(), 0) << LogTexts().join('|').toStdString();
}

// The 32-bit CRC of the nine bytes 0x100..0x108 is split into two 16-bit globals: the low half
// goes to gDataCrc32Lo and the high half to gDataCrc32Hi. The log shows the full value.
TEST_F(DataViewsTest, RefreshTakesTheChipCrc32Halves) {
    struct Case {
        std::uint8_t Series;
        std::uint32_t Crc;
        const char *Line;
    } const cases[] = {
        {0x60, 0x0376E6E7, "Chip Data CRC32 Value = 0x0376E6E7."},
        {0x64, 0xCBF43926, "Chip Data CRC32 Value = 0xCBF43926."},
    };
    for (const Case &c : cases) {
        // The log is cleared on each pass so last() comes from this case only.
        log.Clear();
        SetChip('#', c.Series, 0);
        PutImage(0x100, "123456789");
        gFlashStart = 0x100;
        gFlashEnd = 0x108;
        views.RefreshDataViews();
        EXPECT_EQ(gDataCrc32Lo, static_cast<std::uint16_t>(c.Crc)) << c.Line;
        EXPECT_EQ(gDataCrc32Hi, static_cast<std::uint16_t>(c.Crc >> 16)) << c.Line;
        EXPECT_EQ(LogTexts().last(), QString::fromLatin1(c.Line));
    }
}

TEST_F(DataViewsTest, RefreshReadsTheCc85xxImageCrcWhereTheImageSays) {
    SetChip('#', 0x70, 0);
    // The two bytes are read high byte first and give gFamilyParam 0x0100. The CRC is then read
    // from 0x8000 + 0x0100 = 0x8100.
    gImageBuf[0x801E] = 0x01;
    gImageBuf[0x801F] = 0x00;
    PutImage(0x8100, "\x12\x34\x56\x78");
    views.RefreshDataViews();
    EXPECT_EQ(gFamilyParam, 0x0100);
    // The four bytes there are split the same way: 0x1234 into gAuxAcc and 0x5678 into gAuxCrc.
    EXPECT_EQ(gAuxAcc, 0x1234);
    EXPECT_EQ(gAuxCrc, 0x5678);
    EXPECT_EQ(LogTexts().last(), QStringLiteral("Image Data CRC Value = 0x12345678."));
}

TEST_F(DataViewsTest, RefreshOfNrf5340ShowsBothCoresAndTheirValues) {
    RefreshNrf5340(0, 0x3FF, 0x01000000, 0x010007FF);
    EXPECT_EQ(gFlashAcc, 0x0400);
    // 2048 x 0xFF = 0x7F800, whose low 16 bits 0xF800 are stored as they are. The app core's
    // 0x0400, by contrast, is negated.
    EXPECT_EQ(gDataCrc32Hi, 0xF800);  // plain sum of 2048 x 0xFF, not negated
    EXPECT_NE(gDataCrc32Lo, 0);
    const QString netCrc = Hex4(gDataCrc32Lo);
    const QString appCrc = Hex4(gFlashCrc);
    EXPECT_EQ(LogTexts(),
              (QStringList{"Chip AppCore ACC CheckSum  = 0x0400", "Chip AppCore CRC CheckSum  = 0x" + appCrc,
                           "Chip NetCore ACC CheckSum  = 0xF800", "Chip NetCore CRC CheckSum  = 0x" + netCrc,
                           QString()}));
    EXPECT_EQ(window.Panels[0], QStringLiteral("AccSum: 0x0400"));
    // 1024 app bytes make 64 rows, one blank row separates the cores, and 2048 network bytes make
    // 128 rows.
    ASSERT_EQ(Rows(TDataGrid::HexViewer), 64 + 1 + 128);
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 63, 0), QStringLiteral("0x000003F0"));
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 64, 0), QString());
    // The network core's address 0x01000000 is read from image offset 0x100000, as the cell check
    // below shows.
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 65, 0), QStringLiteral("0x01000000"));
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 192, 0), QStringLiteral("0x010007F0"));
    gImageBuf[0] = 0x12;  // the grid reads the image as it is when painted
    gImageBuf[0x100000] = 0x34;
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 0, 1), QStringLiteral("12"));
    EXPECT_EQ(Cell(TDataGrid::HexViewer, 65, 1), QStringLiteral("34"));
}

// An inverted app range and an inverted net range leave only the blank separator row. One byte per
// core gives one row each plus the separator.
TEST_F(DataViewsTest, Nrf5340RangesAtTheirLimits) {
    struct Case {
        const char *Name;
        std::uint32_t AppStart, AppEnd, NetStart, NetEnd;
        int Rows;
        std::uint16_t AppAcc, NetSum;
    } const cases[] = {
        {"Inverted", 0x1000, 0xFFF, 0x01000800, 0x010007FF, 1, 0, 0},
        {"OneByteEach", 0x10, 0x10, 0x01000000, 0x01000000, 3, AccOfSum(0xFF), 0xFF},
        {"NetSizeUnknown", 0, 0, 0, 0xFFFFFFFF, 1 + 1 + 65537, AccOfSum(0xFF),
         static_cast<std::uint16_t>((kImageBufSize - 0x100000) * 0xFF)},
    };
    for (const Case &c : cases) {
        // Seeded so a zero net CRC proves it was written.
        gDataCrc32Lo = 0x5555;
        RefreshNrf5340(c.AppStart, c.AppEnd, c.NetStart, c.NetEnd);
        EXPECT_EQ(gFlashAcc, c.AppAcc) << c.Name;
        EXPECT_EQ(gDataCrc32Hi, c.NetSum) << c.Name;
        if (c.NetSum == 0) {
            EXPECT_EQ(gDataCrc32Lo, 0) << c.Name;
        }
        EXPECT_EQ(Rows(TDataGrid::HexViewer), c.Rows) << c.Name;
    }
}

// Series 0x10 and 0x34 show 2048 bytes from 0x10001000. Series 0x20 shows 2048 bytes from 0x100.
// Series 0x30 shows 256 bytes and hides the tab when its subtype is 0x10.
TEST_F(DataViewsTest, UicrViewBySeries) {
    struct Case {
        const char *Name;
        std::uint8_t Series, SubType;
        int Rows;
        const char *FirstLabel, *LastLabel;
        const char *LinePrefix;
        bool TabVisible;
    } const cases[] = {
        {"nRF51", 0x10, 0, 128, "0x10001000", "0x100017F0", "UICR ACC/CRC CheckSum  = ", true},
        {"nRF51LargeSubType", 0x10, 0x10, 128, "0x10001000", "0x100017F0", "UICR ACC/CRC CheckSum  = ", true},
        {"UserData20", 0x20, 0, 128, "0x00000100", "0x000008F0", "User Data ACC/CRC CheckSum  = ", true},
        {"UserData30", 0x30, 0x0F, 16, "0x00000100", "0x000001F0", "User Data ACC/CRC CheckSum  = ", true},
        {"Series30TabHidden", 0x30, 0x10, 16, "0x00000100", "0x000001F0",
         "User Data ACC/CRC CheckSum  = ", false},
        {"nRF5001", 0x34, 0, 128, "0x10001000", "0x100017F0", "UICR ACC/CRC CheckSum  = ", true},
    };
    for (const Case &c : cases) {
        log.Clear();
        // An all-0xFF config buffer keeps each case's figures independent of the one before.
        gConfigBuf.fill(0xFF);
        SetChip('$', c.Series, c.SubType);
        // The dirty flag is set so the test can see that ShowUICRGrid clears it.
        gUicrViewDirty = 1;
        views.ShowUICRGrid();
        EXPECT_EQ(gUicrViewDirty, 0) << c.Name;
        EXPECT_EQ(window.UicrCaption, QStringLiteral("UICR")) << c.Name;
        EXPECT_EQ(window.UicrTabVisible, c.TabVisible) << c.Name;
        ExpectRowLabels(TDataGrid::UICR_View, c.Rows, c.FirstLabel, c.LastLabel, c.Name);
        // The expected line is built from the values the call stored, so the test checks the
        // format and that the log agrees with the globals.
        const QString line = c.LinePrefix + QStringLiteral("0x%1/0x%2.").arg(Hex4(gCfgAcc), Hex4(gCfgCrc));
        EXPECT_EQ(LogTexts(), QStringList{line}) << c.Name;
    }
}

TEST_F(DataViewsTest, UicrValuesCoverTheShownLength) {
    SetChip('$', 0x30, 0);
    views.ShowUICRGrid();
    // 256 x 0xFF versus 2048 x 0xFF: the checksum covers exactly the bytes the grid shows.
    EXPECT_EQ(gCfgAcc, AccOfSum(256 * 0xFF));
    SetChip('$', 0x10, 0);
    views.ShowUICRGrid();
    EXPECT_EQ(gCfgAcc, AccOfSum(2048 * 0xFF));
}

// Series 0x10 shows bytes 0..0x7FF and series 0x30 shows 0..0xFF. A changed byte counts only
// inside that span.
TEST_F(DataViewsTest, WriteUicrDataIsCheckedExactlyWhenAShownByteIsNotFF) {
    struct Case {
        const char *Name;
        std::uint8_t Series;
        int ChangedAt;  // -1: none
        bool Checked;
    } const cases[] = {
        {"AllErased", 0x10, -1, false},
        {"OneByteChanged", 0x10, 0x7FF, true},
        {"ChangedPastTheView", 0x10, 0x800, false},
        {"Series30ChangedInView", 0x30, 0xFF, true},
        {"Series30ChangedPastTheView", 0x30, 0x100, false},
        {"nRF5001WritesItsWords", 0x34, -1, true},
    };
    for (const Case &c : cases) {
        gConfigBuf.fill(0xFF);
        if (c.ChangedAt >= 0) gConfigBuf[c.ChangedAt] = 0x00;
        SetChip('$', c.Series, 0);
        views.ShowUICRGrid();
        EXPECT_EQ(window.WriteUicrChecked, c.Checked) << c.Name;
    }
}

TEST_F(DataViewsTest, Nrf5001ViewWritesItsFixedWords) {
    SetChip('$', 0x34, 0);
    views.ShowUICRGrid();
    for (std::size_t i = 0; i < 4; ++i) {
        // Words at 0x30 + 16i and 0x3C + 16i, for i from 0 to 3, are filled. The words between
        // them, such as 0x34, and the byte 0x70 after the last one stay 0xFF.
        for (const std::size_t at : {0x30 + 16 * i, 0x3C + 16 * i}) {
            EXPECT_EQ(gConfigBuf[at], 0xFA);
            EXPECT_EQ(gConfigBuf[at + 1], 0x50);
            EXPECT_EQ(gConfigBuf[at + 2], 0xFA);
            EXPECT_EQ(gConfigBuf[at + 3], 0x50);
        }
    }
    EXPECT_EQ(gConfigBuf[0x34], 0xFF);
    EXPECT_EQ(gConfigBuf[0x70], 0xFF);
}

TEST_F(DataViewsTest, DualCoreUicrNegatesTheAppCoreOnly) {
    ShowDualCoreUicr(2048);
    // The app core sums 4096 bytes: 0xFF000 has low half 0xF000, and negated that is 0x1000. The
    // network core's 0xF800 is the plain low half of 2048 x 0xFF.
    EXPECT_EQ(gCfgAcc, 0x1000);
    EXPECT_EQ(gAuxAcc, 0xF800);
    EXPECT_EQ(LogTexts(), (QStringList{"AppCore UICR ACC/CRC CheckSum : 0x1000/0x" + Hex4(gCfgCrc),
                                       "NetCore UICR ACC/CRC CheckSum : 0xF800/0x" + Hex4(gAuxCrc)}));
    ASSERT_EQ(Rows(TDataGrid::UICR_View), 256 + 1 + 128);
    // App core rows are labelled from 0x00FF8000. Network core rows start at 0x01FF8000 after the
    // blank row 256.
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 0, 0), QStringLiteral("0x00FF8000"));
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 256, 0), QString());
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 255, 0), QStringLiteral("0x00FF8FF0"));
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 257, 0), QStringLiteral("0x01FF8000"));
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 384, 0), QStringLiteral("0x01FF87F0"));
    gConfigBuf[0] = 0x12;  // the grid reads the buffer as it is when painted
    // Network core data begins at config offset 4096, right after the app core's 4096 bytes.
    gConfigBuf[4096] = 0x34;
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 0, 1), QStringLiteral("12"));
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 257, 1), QStringLiteral("34"));
    EXPECT_EQ(window.WriteUicrChecked, false);
    // An all-erased buffer also clears the network core's data flag.
    EXPECT_EQ(gNetUicrHasData, 0);
}

// A changed byte in either core checks the write box, but only a change inside the network core's
// 2048 bytes sets gNetUicrHasData. A byte past it changes neither.
TEST_F(DataViewsTest, DualCoreUicrFlagsFollowEachCore) {
    struct Case {
        const char *Name;
        int ChangedAt;
        bool Checked;
        std::uint8_t NetHasData;
    } const cases[] = {
        {"AppCoreByte", 0xFFF, true, 0},
        {"NetCoreByte", 4096 + 2047, true, 1},
        {"PastTheNetCore", 4096 + 2048, false, 0},
    };
    for (const Case &c : cases) {
        gConfigBuf.fill(0xFF);
        gConfigBuf[c.ChangedAt] = 0x12;
        // The flag is set beforehand so the cases expecting 0 prove it was cleared.
        gNetUicrHasData = 1;
        ShowDualCoreUicr(2048);
        EXPECT_EQ(window.WriteUicrChecked, c.Checked) << c.Name;
        EXPECT_EQ(gNetUicrHasData, c.NetHasData) << c.Name;
    }
}

TEST_F(DataViewsTest, DualCoreUicrWithoutNetCoreArea) {
    ShowDualCoreUicr(0);
    EXPECT_EQ(gAuxAcc, 0);
    EXPECT_EQ(gAuxCrc, 0);
    // 256 app rows plus the separator row, with no network rows and zeroed aux values.
    EXPECT_EQ(Rows(TDataGrid::UICR_View), 257);
}

TEST_F(DataViewsTest, CcfgViews) {
    // Offset 0x800 is row 128, column 1 of the 4096-byte view.
    gConfigBuf[0x800] = 0x01;  // counts in the 16-bit values, not in the CRC-32
    views.ShowCCFGGrid();
    EXPECT_EQ(window.UicrCaption, QStringLiteral("CCFG"));
    EXPECT_EQ(gCfgAcc, AccOfSum(4095 * 0xFF + 1));
    ASSERT_EQ(Rows(TDataGrid::UICR_View), 256);
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 255, 0), QStringLiteral("0x00000FF0"));
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 128, 1), QStringLiteral("01"));
    EXPECT_EQ(LogTexts(), (QStringList{"CCFG ACC CheckSum  = 0x" + Hex4(gCfgAcc),
                                       "CCFG CRC CheckSum  = 0x" + Hex4(gCfgCrc)}));

    log.Clear();
    // Reset so the caption check proves the second call sets it again.
    window.UicrCaption.reset();
    // The 32-bit view shows 2048 bytes (128 rows) and its CRC-32 covers those, yet gCfgAcc still
    // matches the 4096-byte figure.
    views.ShowCCFG32Grid();
    EXPECT_EQ(window.UicrCaption, QStringLiteral("CCFG"));
    EXPECT_EQ(gCfgAcc, AccOfSum(4095 * 0xFF + 1));
    EXPECT_EQ(gCcfgCrc32, 0x3F55D17Fu);  // reflected CRC-32 of 2048 bytes of 0xFF
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("CCFG CRC32 CheckSum  = 0x3F55D17F")});
    ASSERT_EQ(Rows(TDataGrid::UICR_View), 128);
    EXPECT_EQ(Cell(TDataGrid::UICR_View, 1, 0), QStringLiteral("0x4E020010"));
}

TEST_F(DataViewsTest, NvmViewWithShortLastRow) {
    gNvmStart = 0x4000;
    gNvmSize = 40;
    views.ShowNVMGrid();
    // 40 x 0xFF = 10200 = 0x27D8, and 0x10000 - 0x27D8 = 0xD828. The same figure is copied into
    // gDataCrc32Hi, and the CRC into gDataCrc32Lo.
    EXPECT_EQ(gNvmAcc, 0xD828);
    EXPECT_EQ(gDataCrc32Hi, 0xD828);
    EXPECT_EQ(gDataCrc32Lo, gNvmCrc);
    EXPECT_NE(gNvmCrc, 0);
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("Chip NVM ACC CheckSum = 0xD828")});
    // 40 bytes fill two full rows and an eight-byte third row at 0x4020, whose cells past the
    // eighth byte are empty.
    ASSERT_EQ(Rows(TDataGrid::NVMView), 3);
    EXPECT_EQ(Cell(TDataGrid::NVMView, 2, 0), QStringLiteral("0x00004020"));
    EXPECT_EQ(Cell(TDataGrid::NVMView, 2, 8), QStringLiteral("FF"));
    EXPECT_EQ(Cell(TDataGrid::NVMView, 2, 9), QString());
    EXPECT_EQ(Cell(TDataGrid::NVMView, 2, 17), QStringLiteral("........"));
}

TEST_F(DataViewsTest, WriteNvmDataFollowsTheShownBytes) {
    struct Case {
        const char *Name;
        int ChangedAt;  // offset from gNvmStart; -1: none
        bool Checked;
    } const cases[] = {
        {"AllErased", -1, false}, {"LastByte", 39, true}, {"FirstByte", 0, true}, {"PastTheArea", 40, false}};
    for (const Case &c : cases) {
        // Refills the NVM area and the bytes after it, so a case's change doesn't carry over into
        // the next one.
        FillBuffer(gImageBuf, 0x4000, 64, 0xFF);
        if (c.ChangedAt >= 0) gImageBuf[0x4000 + c.ChangedAt] = 0x5A;
        gNvmStart = 0x4000;
        gNvmSize = 40;
        views.ShowNVMGrid();
        EXPECT_EQ(window.WriteNvmChecked, c.Checked) << c.Name;
    }
}

TEST_F(DataViewsTest, NvmOfSizeZeroShowsNothingAndSumsNothing) {
    gNvmStart = 0;
    gNvmSize = 0;
    // Seeded so the zeros read back prove a size of 0 still writes both values.
    gNvmAcc = gNvmCrc = 0x5555;
    views.ShowNVMGrid();
    EXPECT_EQ(gNvmAcc, 0);
    EXPECT_EQ(gNvmCrc, 0);
    EXPECT_EQ(Rows(TDataGrid::NVMView), 0);
    EXPECT_EQ(window.WriteNvmChecked, false);
}

TEST_F(DataViewsTest, NvmViewOfLargeSeries30PartsHidesTheUicrControls) {
    struct Case {
        std::uint8_t Series, SubType;
        bool Hides;
    } const cases[] = {{0x30, 0x0F, false}, {0x30, 0x10, true}, {0x10, 0x10, false}};
    for (const Case &c : cases) {
        // Assigning a new value keeps the same object, so views still holds its reference while
        // every recorded value starts out empty.
        window = TFakeWindow{};
        SetChip('$', c.Series, c.SubType);
        gNvmStart = 0x4000;
        gNvmSize = 16;
        views.ShowNVMGrid();
        // Series 0x30 with subtype 0x10 or above hides the tab and the write box and unchecks the
        // box. For the other cases these setters are never called.
        const std::optional<bool> expected = c.Hides ? std::optional<bool>(false) : std::nullopt;
        EXPECT_EQ(window.UicrTabVisible, expected) << int(c.Series) << '/' << int(c.SubType);
        EXPECT_EQ(window.WriteUicrVisible, expected) << int(c.Series) << '/' << int(c.SubType);
        EXPECT_EQ(window.WriteUicrChecked, expected) << int(c.Series) << '/' << int(c.SubType);
    }
}

// Subtypes 0x10 and 0x1F show 192 rows (3072 bytes). 3072 x 0xFF = 0xBF400, whose low half 0xF400
// negates to 0x0C00. Subtype 0x20 shows 64 rows under another caption and other log names.
TEST_F(DataViewsTest, NvrViewsBySubType) {
    struct Case {
        std::uint8_t SubType;
        const char *Caption;
        int Rows;
        const char *AccLine, *CrcPrefix;
    } const cases[] = {
        {0x10, "NVR Data", 192, "NVR ACC CheckSum  = 0x0C00", "NVR CRC CheckSum  = 0x"},
        {0x1F, "NVR Data", 192, "NVR ACC CheckSum  = 0x0C00", "NVR CRC CheckSum  = 0x"},
        {0x20, "Data/OTP", 64, "Data ACC CheckSum  = 0x0800", "Data CRC CheckSum  = 0x"},
    };
    for (const Case &c : cases) {
        log.Clear();
        SetChip('#', 0x90, c.SubType);
        // Starts hidden so the check shows ShowNVRGrid makes the tab visible.
        window.UicrTabVisible = false;
        views.ShowNVRGrid();
        EXPECT_EQ(window.UicrTabVisible, true) << c.Caption;
        EXPECT_EQ(window.UicrCaption, QString::fromUtf8(c.Caption));
        ASSERT_EQ(Rows(TDataGrid::UICR_View), c.Rows) << c.Caption;
        // Labels start at 0, so the last row's label is (rows - 1) x 16.
        EXPECT_EQ(Cell(TDataGrid::UICR_View, c.Rows - 1, 0), QString::asprintf("0x%08X", (c.Rows - 1) * 16));
        EXPECT_EQ(LogTexts(), (QStringList{c.AccLine, c.CrcPrefix + Hex4(gCfgCrc)})) << c.Caption;
    }
}

// Only bytes 0x200..0x7FF decide bit 0x08 of gWriteAreaFlags. It is set when any of them is not
// 0xFF and cleared otherwise.
TEST_F(DataViewsTest, NvrWriteFlagComesFromBytes200To7FFOnly) {
    struct Case {
        const char *Name;
        int ChangedAt;  // -1: none
        bool Set;
    } const cases[] = {{"AllErased", -1, false},
                       {"Below", 0x1FF, false},
                       {"First", 0x200, true},
                       {"Last", 0x7FF, true},
                       {"Above", 0x800, false}};
    for (const Case &c : cases) {
        gConfigBuf.fill(0xFF);
        if (c.ChangedAt >= 0) gConfigBuf[c.ChangedAt] = 0x00;
        SetChip('#', 0x90, 0x10);
        // Each case starts with bit 0x08 opposite to the expected result, and bit 0x01 must come
        // through unchanged.
        gWriteAreaFlags = c.Set ? 0x01 : 0x09;  // the other bits stay as they are
        views.ShowNVRGrid();
        EXPECT_EQ(gWriteAreaFlags, c.Set ? 0x09 : 0x01) << c.Name;
    }
}

TEST_F(DataViewsTest, SerialNumberRepaintsTheTwoRowsFromItsAddress) {
    // The address is rounded down to its row and two rows (32 bytes) are repainted: 0x12345 gives
    // 0x12340..0x1235F.
    views.RefreshFlashGridRows(0x12345);
    // Near the top of the 32-bit range the span stops at 0xFFFFFFFF rather than wrapping, which
    // leaves one row.
    views.RefreshFlashGridRows(0xFFFFFFF8);
    EXPECT_EQ(window.Repaints, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                   {0x12340, 0x1235F}, {0xFFFFFFF0, 0xFFFFFFFF}}));
}

TEST_F(DataViewsTest, RepaintReachesTheRowsOfAGridNotDrawnFromZero) {
    views.ShowFlashGrid(0x8000, 0x8FFF);
    HexTableModel &m = Shown(TDataGrid::HexViewer);
    std::vector<std::pair<int, int>> rows;
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&](const QModelIndex &tl, const QModelIndex &br) {
        rows.emplace_back(tl.row(), br.row());
    });
    views.RefreshFlashGridRows(0x8124);
    // Feeds the recorded byte ranges to the model as the window would, so the signal shows which
    // rows they reach.
    for (const auto &[first, last] : window.Repaints) m.BytesChanged(gImageBuf.data(), first, last);
    // The grid starts at 0x8000, so 0x8124 rounds to 0x8120, which is row 0x120 / 16 = 0x12. The
    // two-row span ends at row 0x13.
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{0x12, 0x13}}));
}

}  // namespace
}  // namespace quenby::test
