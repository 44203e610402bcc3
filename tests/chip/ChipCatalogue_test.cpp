/*
 * Checks the chip table behind the chip menu: how many entries it holds, which are hidden, how
 * captions and stored names find entries, and what ApplyChipEntry writes into the global chip
 * descriptor. Entries are found by walking ChipMenuRows and keeping rows of kind Entry, while
 * submenu begin and end rows only shape the tree. Before an entry is applied, the fixture sets
 * each descriptor field to a mark value, so a test can tell a field the entry wrote from one it
 * left alone.
 */
#include "chip/ChipCatalogue.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <cstring>
#include <vector>

#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

constexpr int kNo = -1;  // the chip does not give this value

// Values no entry writes, so a field left alone is told apart from one written.
constexpr std::uint8_t kFlagMark = 7;
constexpr std::uint16_t kUicrMark = 0xA1A1;
constexpr std::uint16_t kNvmSizeMark = 0xA2A2;
constexpr std::uint16_t kNvmStartMark = 0xA3A3;
constexpr std::uint8_t kOptFlagsMark = 0x5A;
constexpr std::uint8_t kRegOutMark = 0x5B;
constexpr std::uint32_t kNetMark = 0xCAFE0000;

class ChipCatalogue : public ModelFixture {
protected:
    static void MarkDescriptor() {
        // The flag mark 7 is above 1, so the later check that each flag is 0 or 1 proves that an
        // entry writes all four flags.
        gChipIsOtp = gChipHasNvm = gChipHasUicr = gChipHasNfc = kFlagMark;
        gUicrSize = kUicrMark;
        gNvmSize = kNvmSizeMark;
        gNvmStart = kNvmStartMark;
        gUicrOptFlags = kOptFlagsMark;
        gUicrRegOut0 = kRegOutMark;
        gNetFlashSizeKB = gNetUicrSize = 0x1234;
        gNetFlashStart = gNetFlashEnd = gExtraRangeStart = gExtraRangeEnd = kNetMark;
        // The name, flash range and page count are marked too, because the tests expect no entry
        // to touch them.
        gChipName = QStringLiteral("kept");
        gFlashStart = gFlashEnd = gPageCount = 0x77;
    }

    // After recording a failure it returns an empty static row, so a missing caption fails the
    // test without dereferencing null.
    static const TChipMenuRow &Entry(const char *caption) {
        const TChipMenuRow *row = FindChipEntry(QString::fromUtf8(caption));
        if (row == nullptr) ADD_FAILURE() << "no entry " << caption;
        static const TChipMenuRow kEmpty{};
        return row ? *row : kEmpty;
    }

    static void Choose(const char *caption) { ApplyChipEntry(Entry(caption).Param); }
};

std::vector<const TChipMenuRow *> Entries() {
    std::vector<const TChipMenuRow *> entries;
    for (const TChipMenuRow &row : ChipMenuRows()) {
        if (row.Kind == TChipRowKind::Entry) entries.push_back(&row);
    }
    return entries;
}

// Entry captions the operator can reach: the item and every submenu around it are visible.
QStringList ReachableCaptions(bool reachable) {
    QStringList captions;
    // The stack holds one slot for each open submenu, saying whether that submenu and all its
    // parents are visible. The base value true stands for the top menu, and an entry is reachable
    // when both its own flag and the top slot are true.
    std::vector<bool> open{true};
    for (const TChipMenuRow &row : ChipMenuRows()) {
        if (row.Kind == TChipRowKind::SubmenuBegin) open.push_back(open.back() && row.Visible);
        if (row.Kind == TChipRowKind::SubmenuEnd) open.pop_back();
        if (row.Kind == TChipRowKind::Entry && (open.back() && row.Visible) == reachable) {
            captions << QString::fromUtf8(row.Caption);
        }
    }
    return captions;
}

TEST_F(ChipCatalogue, HoldsAllEntriesWithUniqueNamesAndFourHidden) {
    // There are 112 entries: 108 reachable plus the four listed, which are hidden either by
    // themselves or by a hidden submenu.
    EXPECT_EQ(Entries().size(), 112u);
    EXPECT_EQ(ReachableCaptions(true).size(), 108);
    EXPECT_EQ(ReachableCaptions(false),
              QStringList({"NRF5340QKAA", "NRF5340CLAA", "CC2652Pxxx-RD", "PAR2801xx"}));

    QSet<QString> captions, items;
    std::size_t longest = 0;
    for (const TChipMenuRow *row : Entries()) {
        captions.insert(QString::fromUtf8(row->Caption));
        items.insert(QString::fromUtf8(row->Item));
        longest = std::max(longest, std::strlen(row->Caption));
    }
    // Captions and item names are both unique across all 112 entries.
    EXPECT_EQ(captions.size(), 112);
    EXPECT_EQ(items.size(), 112);
    // The longest caption is 23 characters, so a 20-byte stored name can cut it short.
    EXPECT_EQ(longest, 23u);
}

// A project file keeps a chip name's first 20 bytes: every entry is still told apart by them,
// and found by them, but no shorter prefix finds one.
TEST_F(ChipCatalogue, StoredNamesFindTheirEntries) {
    QSet<QByteArray> stored;
    for (const TChipMenuRow *row : Entries()) {
        // left(20) keeps the whole caption when it is shorter than 20 bytes.
        const QByteArray name = QByteArray(row->Caption).left(20);
        stored.insert(name);
        EXPECT_EQ(FindStoredChipEntry(QString::fromUtf8(name)), row) << row->Caption;
        EXPECT_EQ(FindStoredChipEntry(QString::fromUtf8(row->Caption)), row) << row->Caption;
    }
    EXPECT_EQ(stored.size(), 112);
    // The 20-byte cut of the 22-character caption finds its entry. A 19-byte cut, an extra byte
    // after the cut, a partial caption, the empty string and a submenu caption find nothing.
    EXPECT_EQ(FindStoredChipEntry(u"NRF24LE1-F16xx (Flas"), FindChipEntry(u"NRF24LE1-F16xx (Flash)"));
    for (const char16_t *name :
         {u"NRF24LE1-F16xx (Fla", u"CC2530", u"", u"NRF24LE1-F16xx (FlasX", u"MaxScend  BLE"})
        EXPECT_EQ(FindStoredChipEntry(name), nullptr) << QString::fromUtf16(name).toStdString();
}

TEST_F(ChipCatalogue, FindsEntriesByWholeCaptionOnly) {
    EXPECT_NE(FindChipEntry(u"NRF24LU1P-F32xx(Flasah)"), nullptr);
    EXPECT_EQ(FindChipEntry(u"MaxScend  BLE"), nullptr) << "submenus are not chips";
    // Matching is exact and case-sensitive: "nrf5001" misses "nRF5001", and a prefix or a trailing
    // space also misses.
    EXPECT_EQ(FindChipEntry(u"nrf5001"), nullptr);
    EXPECT_EQ(FindChipEntry(u"CC2530"), nullptr);
    EXPECT_EQ(FindChipEntry(u"CC2530F64 "), nullptr);
}

// One expected sample row holds the identity and sizes that ApplyChipEntry should write, with kNo
// for any size it leaves at its mark.
struct TExpected {
    const char *caption;
    std::uint8_t family, series, subType;
    std::uint16_t flashKB, pageSize;
    int uicrSize, nvmSize, nvmStart;
    const char *flags;  // O N U F as written 1, R for the REGOUT0 reset
};

// Sample rows of the chip tables, with fields that differ from their neighbours.
const TExpected kSamples[] = {
    {"NRF51822xxABxx", '$', 0, 3, 128, 1024, 512, kNo, kNo, "U"},
    {"NRF51422xxACxx", '$', 0, 9, 256, 1024, 512, kNo, kNo, "U"},
    {"NRF52805xxx", '$', 16, 24, 192, 4096, 528, kNo, kNo, "U"},
    {"NRF52811QCAA", '$', 16, 20, 192, 4096, 528, kNo, kNo, "U"},
    {"NRF52820-xxAB-D Version", '$', 16, 193, 128, 4096, 528, kNo, kNo, "UF"},
    {"NRF52832-CxAB", '$', 16, 32, 256, 4096, 256, kNo, kNo, "UF"},
    {"NRF52833xxx-P", '$', 16, 196, 512, 4096, 1024, kNo, kNo, "UFR"},
    {"NRF52840-QIAA", '$', 16, 48, 1024, 4096, 1024, kNo, kNo, "UFR"},
    {"NRF24LE1-F16xx (Flash)", '$', 32, 0, 16, 512, kNo, 1024, 0x4400, "NU"},
    {"NRF24LE1-Oxxxx (OTP)", '$', 48, 2, 16, 512, kNo, 1024, 0x4400, "ONU"},
    {"NRF24LU1P-F32xx(Flasah)", '$', 32, 9, 32, 512, kNo, 0, kNo, "U"},
    {"NRF24LU1P-OTP", '$', 48, 8, 16, 512, kNo, 1024, 0x7C00, "ONU"},
    {"NRF5340CLAA", '$', 64, 0, 1024, 4096, 4096, kNo, kNo, "UF"},
    {"NRF31562xx_OTP", '$', 48, 16, 16, 512, kNo, 1014, 0x4000, "ON"},
    {"nRF5001", '$', 52, 16, 90, 2048, 2048, 0, kNo, "OU"},
    {"nRF31512X-OTP", '$', 48, 32, 16, 256, kNo, 1014, 0x4000, "ON"},
    {"MDBT50-P512K", '$', 16, 44, 512, 4096, 1024, kNo, kNo, "UFR"},
    {"MDBT50Q-U1MV2", '$', 16, 48, 1024, 4096, 1024, kNo, kNo, "UFR"},
    {"CC1110F8", '#', 0, 0, 8, 1024, kNo, kNo, kNo, ""},
    {"CC2431F128", '#', 16, 0, 128, 1024, kNo, kNo, kNo, ""},
    {"CC2511F16", '#', 32, 0, 16, 1024, kNo, kNo, kNo, ""},
    {"CC2531F256", '#', 48, 0, 256, 2048, kNo, kNo, kNo, ""},
    {"CC2533F96", '#', 48, 0, 96, 1024, kNo, kNo, kNo, ""},
    {"CC2545xxx", '#', 64, 0, 32, 1024, kNo, kNo, kNo, ""},
    {"CC2640F128RGZ", '#', 96, 64, 124, 1024, kNo, kNo, kNo, ""},
    {"CC2642Rxxx", '#', 96, 0, 348, 1024, kNo, kNo, kNo, ""},
    {"CC2652Pxxx-RD", '#', 96, 0, 704, 1024, kNo, kNo, kNo, ""},
    {"CC2538NF11", '#', 96, 0, 128, 1024, kNo, kNo, kNo, ""},
    {"CC1310F128RGZ", '#', 96, 73, 128, 1024, kNo, kNo, kNo, ""},
    {"CC1312Rxxx", '#', 96, 0, 352, 1024, kNo, kNo, kNo, ""},
    {"CC8531xxx", '#', 112, 0, 32, 1024, kNo, kNo, kNo, ""},
    {"CC2340R52E0WRHBRQ1", '#', 100, 128, 512, 1024, kNo, kNo, kNo, ""},
    {"MXD6210xx", '#', 144, 0, 32, 4096, kNo, 3072, kNo, ""},
    {"MXD2657xx", '#', 144, 32, 256, 4096, kNo, 1536, kNo, ""},
    {"PAR2801xx", '#', 128, 0, 128, 4096, kNo, kNo, kNo, ""},
};

bool Has(const char *flags, char letter) { return std::strchr(flags, letter) != nullptr; }

TEST_F(ChipCatalogue, SampleEntriesWriteTheirValuesAndLeaveTheRest) {
    for (const TExpected &e : kSamples) {
        SCOPED_TRACE(e.caption);
        MarkDescriptor();
        Choose(e.caption);
        EXPECT_EQ(gChipFamily, e.family);
        EXPECT_EQ(gChipSeries, e.series);
        EXPECT_EQ(gChipSubType, e.subType);
        EXPECT_EQ(gFlashSizeKB, e.flashKB);
        EXPECT_EQ(gFlashPageSize, e.pageSize);
        EXPECT_EQ(gChipIsOtp, Has(e.flags, 'O'));
        EXPECT_EQ(gChipHasNvm, Has(e.flags, 'N'));
        EXPECT_EQ(gChipHasUicr, Has(e.flags, 'U'));
        EXPECT_EQ(gChipHasNfc, Has(e.flags, 'F'));
        // A kNo field must still hold its mark; for example, CC1110F8 leaves gUicrSize at 0xA1A1.
        EXPECT_EQ(gUicrSize, e.uicrSize == kNo ? kUicrMark : e.uicrSize);
        EXPECT_EQ(gNvmSize, e.nvmSize == kNo ? kNvmSizeMark : e.nvmSize);
        EXPECT_EQ(gNvmStart, e.nvmStart == kNo ? kNvmStartMark : e.nvmStart);
        // Entries flagged R clear gUicrOptFlags and set gUicrRegOut0 to 0xFF, while all other
        // samples leave both marks.
        EXPECT_EQ(gUicrOptFlags, Has(e.flags, 'R') ? 0 : kOptFlagsMark);
        EXPECT_EQ(gUicrRegOut0, Has(e.flags, 'R') ? 0xFF : kRegOutMark);
        EXPECT_EQ(gChipName, QStringLiteral("kept"));
        EXPECT_EQ(gFlashStart, 0x77u);
        EXPECT_EQ(gFlashEnd, 0x77u);
        EXPECT_EQ(gPageCount, 0x77);
        // Samples that are not nRF53 parts must leave gNetFlashStart and gExtraRangeEnd at their
        // mark.
        if (e.series != csNrf53 || e.family != cfNrf) {
            EXPECT_EQ(gNetFlashStart, kNetMark);
            EXPECT_EQ(gExtraRangeEnd, kNetMark);
        }
    }
}

TEST_F(ChipCatalogue, EveryEntryAppliesItsIdentityAndPlainFlags) {
    for (const TChipMenuRow *row : Entries()) {
        SCOPED_TRACE(row->Caption);
        MarkDescriptor();
        ApplyChipEntry(row->Param);
        EXPECT_EQ(gChipFamily, row->Param.Family);
        // Only the two families cfNrf and cfCc occur in the table.
        EXPECT_TRUE(gChipFamily == cfNrf || gChipFamily == cfCc);
        EXPECT_EQ(gChipSeries, row->Param.Series);
        EXPECT_EQ(gChipSubType, row->Param.SubType);
        EXPECT_EQ(gFlashSizeKB, row->Param.FlashKB);
        EXPECT_NE(gFlashPageSize, 0);
        for (std::uint8_t flag : {gChipIsOtp, gChipHasNvm, gChipHasUicr, gChipHasNfc}) EXPECT_LE(flag, 1);
        // A TI entry clears all four flags and leaves the UICR size and NVM start alone. An nRF
        // entry writes the NVM size exactly when its series is csNrf24, csNrfOtp or csNrf5001.
        if (gChipFamily == cfCc) {
            EXPECT_EQ(gChipIsOtp + gChipHasNvm + gChipHasUicr + gChipHasNfc, 0);
            EXPECT_EQ(gUicrSize, kUicrMark);
            EXPECT_EQ(gNvmStart, kNvmStartMark);
        } else {
            EXPECT_EQ(gNvmSize != kNvmSizeMark,
                      gChipSeries == csNrf24 || gChipSeries == csNrfOtp || gChipSeries == csNrf5001);
        }
    }
}

TEST_F(ChipCatalogue, NetworkCoreEntriesDeriveTheirEnds) {
    MarkDescriptor();
    Choose("NRF5340QKAA");
    // Each end is derived from its start and size: 0x01000000 + 256*1024 - 1 = 0x0103FFFF, and the
    // extra range spans 2048 bytes, the network UICR size, giving 0x01FF8000 + 0x7FF = 0x01FF87FF.
    EXPECT_EQ(gNetFlashSizeKB, 256);
    EXPECT_EQ(gNetUicrSize, 2048);
    EXPECT_EQ(gNetFlashStart, 0x01000000u);
    EXPECT_EQ(gNetFlashEnd, 0x0103FFFFu);
    EXPECT_EQ(gExtraRangeStart, 0x01FF8000u);
    EXPECT_EQ(gExtraRangeEnd, 0x01FF87FFu);
}

TEST_F(ChipCatalogue, SwitchingToATiPartLeavesNoCapabilityBehind) {
    // The nRF24LE1 OTP part first sets three flags, so the switch that follows must clear them.
    Choose("NRF24LE1-Oxxxx (OTP)");
    ASSERT_EQ(gChipIsOtp + gChipHasNvm + gChipHasUicr, 3);
    // The TI entry writes no NVM fields, so the nRF24 values 1024 and 0x4400 remain.
    Choose("CC2530F64");
    EXPECT_EQ(gChipIsOtp, 0);
    EXPECT_EQ(gChipHasNvm, 0);
    EXPECT_EQ(gChipHasUicr, 0);
    EXPECT_EQ(gChipHasNfc, 0);
    EXPECT_EQ(gNvmSize, 1024) << "values the TI part does not give stay";
    EXPECT_EQ(gNvmStart, 0x4400);
}

TEST_F(ChipCatalogue, NfcFlagFollowsTheChosenPart) {
    // The NFC flag must be set and cleared in turn by successive choices, in both directions.
    Choose("NRF52832-QFAA");
    EXPECT_EQ(gChipHasNfc, 1);
    Choose("NRF52810-QFAA");
    EXPECT_EQ(gChipHasNfc, 0);
    Choose("MDBT50-512K");
    EXPECT_EQ(gChipHasNfc, 1);
    Choose("MXD2658xx");
    EXPECT_EQ(gChipHasNfc, 0);
}

}  // namespace
}  // namespace quenby::test
