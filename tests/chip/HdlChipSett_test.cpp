/*
 * Tests the chip-settings model through its global state: choosing a catalogue chip, encoding
 * option boxes into the configuration and image buffers, reading options back from a loaded UICR,
 * and fitting the flash range after a file load. Each test picks a chip with Choose, which repeats
 * the chip dialog's steps. It then calls ApplyOptionsToConfig, ReadOptionsFromConfig or a load
 * helper and checks the globals and the returned TOptionUpdate. The ChipSett fixture builds on
 * ModelFixture and forgets the kept lock row on both sides of each test. Parameterised suites pair
 * a chip or box combination with the words and bytes it should produce.
 */
#include "chip/HdlChipSett.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Copies count bytes starting at offset out of a fixed-size buffer so gtest can compare a slice
// with an expected vector; offset + count must not exceed N.
template <std::size_t N>
TBytes Bytes(const std::array<std::uint8_t, N> &buf, std::size_t offset, std::size_t count) {
    return TBytes(buf.begin() + offset, buf.begin() + offset + count);
}

// Chooses a catalogue entry as the chip dialog and the main window's chip reaction do: the
// entry's constants, the name, the derived flash range and page count, then the follow-up.
void Choose(const char *caption) {
    // A caption missing from the catalogue fails the test, and ASSERT_NE returns early, which is
    // allowed here because Choose returns void.
    const TChipMenuRow *entry = FindChipEntry(QString::fromUtf8(caption));
    ASSERT_NE(entry, nullptr) << caption;
    ApplyChipEntry(entry->Param);
    gChipName = QString::fromUtf8(caption);
    gFlashStart = 0;
    // The range comes from the size the entry set: for CC2530F256, 256 * 1024 - 1 = 0x3FFFF, which
    // the lock-row tests rely on.
    gFlashEnd = gFlashSizeKB * 1024u - 1;
    gDataRangeStart = gFlashStart;
    gDataRangeEnd = gFlashEnd;
    // Total bytes over page size: 256 KB with 2 KB pages gives 128 pages.
    gPageCount = static_cast<std::uint16_t>(gFlashSizeKB * 1024u / gFlashPageSize);
    // Runs last, after the range and page count are in place; the CC85xx test shows it can still
    // move the flash start that was just set to 0.
    ChipChoiceFollowUp();
}

// ForgetLockRow on both sides keeps a lock row kept by one test from being put back by the next.
class ChipSett : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ForgetLockRow();
    }
    void TearDown() override {
        ForgetLockRow();
        ModelFixture::TearDown();
    }
};

// ---- Chip choice ------------------------------------------------------------------------------

struct TPresetCase {
    const char *Chip;
    // Expected check values after the choice; 0x1111 and 0x2222 are the values the test plants
    // first, so expecting them means the choice left them alone.
    std::uint16_t AuxCrc;
    std::uint16_t AuxAcc;
    std::uint16_t FamilyParam;
    std::uint8_t ControlFlags;
};

class ChipSettPresets : public ChipSett, public ::testing::WithParamInterface<TPresetCase> {};

TEST_P(ChipSettPresets, ChoiceSetsFamilyParameterAndPresetCheckValues) {
    const TPresetCase &c = GetParam();
    gAuxCrc = 0x1111;  // left alone where the family has no preset
    gAuxAcc = 0x2222;
    // Also planted: the Nordic and MXD rows expect 0x5C unchanged, while the TI rows expect it
    // overwritten with 1 or 0.
    gControlFlags = 0x5C;
    Choose(c.Chip);
    EXPECT_EQ(gAuxCrc, c.AuxCrc);
    EXPECT_EQ(gAuxAcc, c.AuxAcc);
    EXPECT_EQ(gFamilyParam, c.FamilyParam);
    EXPECT_EQ(gControlFlags, c.ControlFlags);
}

// Each row names a catalogue caption and what the choice should leave; the family parameter is set
// for every chip, the check values only for the CC26xx and CC85xx rows.
const TPresetCase kPresetCases[] = {
    {"CC2640R2Fxxx", 0xCEF6, 0x2273, 40, 1},   // by name, whatever its flash size
    {"CC2640F128RGZ", 0x7A00, 0x58A1, 40, 1},  // 124 KB
    {"CC2642Rxxx", 0xD3C7, 0xC0D8, 40, 1},     // 348 KB
    {"CC1312Rxxx", 0xF5F0, 0xCCB2, 40, 1},     // 352 KB: the default
    {"CC8520xxx", 0x1743, 0x4978, 31740, 1},  {"CC1110F8", 0x1111, 0x2222, 2, 0},
    {"CC2430F32", 0x1111, 0x2222, 4, 0},      {"CC2511F16", 0x1111, 0x2222, 2, 0},
    {"CC2530F32", 0x1111, 0x2222, 4, 0},      {"CC2541F128", 0x1111, 0x2222, 4, 0},
    {"MXD2657xx", 0x1111, 0x2222, 0, 0x5C},   {"NRF52832-QFAA", 0x1111, 0x2222, 0, 0x5C},
};

// Names each instance after its chip; hyphens are removed because gtest parameter names may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Chips, ChipSettPresets, ::testing::ValuesIn(kPresetCases), [](const auto &info) {
    QString name = QString::fromUtf8(info.param.Chip);
    name.remove(u'-');
    return name.toStdString();
});

// The table shows the pair depends on the exact size: 252 KB has its own pair, while 253 KB and
// 128 KB get the same pair as the 352 KB default.
TEST_F(ChipSett, Cc26xxPresetsFollowTheExactFlashSize) {
    const struct {
        std::uint16_t FlashKB, AuxCrc, AuxAcc;
    } cases[] = {{124, 0x7A00, 0x58A1}, {28, 0x7C1D, 0x6297},  {60, 0xE20F, 0xC1F0}, {348, 0xD3C7, 0xC0D8},
                 {252, 0x67E3, 0xB886}, {253, 0xF5F0, 0xCCB2}, {128, 0xF5F0, 0xCCB2}};
    Choose("CC2652Rxxx");
    for (const auto &c : cases) {
        gFlashSizeKB = c.FlashKB;
        // Only the size changes between rounds and the caption is chosen once, so each expected
        // pair follows from gFlashSizeKB alone.
        ResetChipConfig();
        EXPECT_EQ(gAuxCrc, c.AuxCrc) << c.FlashKB;
        EXPECT_EQ(gAuxAcc, c.AuxAcc) << c.FlashKB;
    }
}

// Choosing CC2642 first leaves gFamilyParam at 40, which the CC2340 choice must keep.
TEST_F(ChipSett, Cc23xxKeepsTheFamilyParameterAndGetsItsCcfgDefaults) {
    Choose("CC2642Rxxx");
    // Zeroing first makes every 0xFF in the expected page proof that the CC23xx defaults were
    // written; byte 4096 staying 0x00 shows they cover one 4 KB page only.
    gConfigBuf.fill(0x00);
    Choose("CC2340R52E0RGER");
    EXPECT_EQ(gFamilyParam, 40);
    EXPECT_EQ(gAuxCrc, 0xF849);
    EXPECT_EQ(gAuxAcc, 0x504B);
    EXPECT_EQ(gExtraRangeStart, 0x4E020000u);
    EXPECT_EQ(gExtraRangeEnd, 0x4E0207FFu);
    TBytes expected(4096, 0xFF);
    expected[0] = 0xF0;
    expected[4] = 0xFC;
    std::fill_n(expected.begin() + 0x18, 4, 0xAA);
    expected[0x7D0] = 0x5A;
    expected[0x7D1] = 0xA5;
    std::copy_n(TBytes{0x44, 0xC7, 0x28, 0x11}.begin(), 4, expected.begin() + 0x7FC);
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4096), expected);
    EXPECT_EQ(gConfigBuf[4096], 0x00);
}

TEST_F(ChipSett, Cc85xxFlashStartsAt0x8000) {
    Choose("CC8531xxx");
    // Choose set the start to 0, so 0x8000 here comes from the follow-up, and the data range moves
    // with it.
    EXPECT_EQ(gFlashStart, 0x8000u);
    EXPECT_EQ(gFlashEnd, 0xFFFFu);
    EXPECT_EQ(gDataRangeStart, 0x8000u);
    EXPECT_EQ(gDataRangeEnd, 0xFFFFu);
}

TEST_F(ChipSett, NordicChoiceResetsTheLowerOptionPage) {
    // 0x12 marks untouched bytes: afterwards the first 4 KB are 0xFF with FA 50 FA 50 at 0x000 and
    // 0x01C, the second page has only its first four bytes rewritten, and its last byte stays
    // 0x12.
    gConfigBuf.fill(0x12);
    gFamilyParam = 7;
    Choose("NRF5340QKAA");
    TBytes expected(4096, 0xFF);
    for (std::size_t at : {0x000, 0x01C})
        std::copy_n(TBytes{0xFA, 0x50, 0xFA, 0x50}.begin(), 4, expected.begin() + at);
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4096), expected);
    EXPECT_EQ(Bytes(gConfigBuf, 0x1000, 5), (TBytes{0xFA, 0x50, 0xFA, 0x50, 0x12}));
    EXPECT_EQ(gConfigBuf[0x1FFF], 0x12);
    EXPECT_EQ(gFamilyParam, 0);

    // The buffer is not refilled, so the whole first page is checked again; the pattern now sits
    // at 0x30 + 16k and 0x3C + 16k for k = 0..3, that is 0x30, 0x3C, 0x40, 0x4C up to 0x60, 0x6C.
    Choose("nRF5001");
    expected.assign(4096, 0xFF);
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t at : {0x30 + 16 * k, 0x3C + 16 * k}) {
            std::copy_n(TBytes{0xFA, 0x50, 0xFA, 0x50}.begin(), 4, expected.begin() + at);
        }
    }
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4096), expected);
}

TEST_F(ChipSett, Nrf52ChoiceResetsTheUicrOptions) {
    // Non-default values are planted so the checks show the nRF52 choice puts the pins back to
    // 0xFF and the flags to 0.
    gUicrPselReset0 = gUicrPselReset1 = gUicrNfcPins = 0x15;
    gUicrOptFlags = 0x13;
    Choose("NRF52810-QFAA");
    EXPECT_EQ(gUicrPselReset0, 0xFF);
    EXPECT_EQ(gUicrPselReset1, 0xFF);
    EXPECT_EQ(gUicrNfcPins, 0xFF);
    EXPECT_EQ(gUicrOptFlags, 0);
}

TEST_F(ChipSett, OtpChipWritesItsOtpAreaFlag) {
    // 0x4A is planted so the results show the choice overwrites the flags: 0x80 for the OTP
    // variant and 0x00 for the flash one, with no bit of 0x4A left.
    gWriteAreaFlags = 0x4A;
    Choose("NRF24LE1-Oxxxx (OTP)");
    EXPECT_EQ(gWriteAreaFlags, 0x80);
    Choose("NRF24LE1-F16xx (Flash)");
    EXPECT_EQ(gWriteAreaFlags, 0x00);
}

// Nothing an earlier chip enabled survives a choice: capability flags and write options.
TEST_F(ChipSett, ChoiceLeavesNoStaleCapabilityOrWriteOption) {
    // Starting from the OTP part proves gChipIsOtp really was 1 before the loop has to clear it.
    Choose("NRF24LE1-Oxxxx (OTP)");
    ASSERT_EQ(gChipIsOtp, 1);
    for (const char *chip : {"CC2340R52E0RGER", "MXD2657xx", "PAR2801xx", "CC2642Rxxx", "NRF52840-QIAA"}) {
        // Set again before every choice, so each chip must clear them itself instead of inheriting
        // zeros from the previous round.
        gOptWriteUicr = 1;
        gOptWriteProtected = 1;
        gChipIsOtp = gChipHasNvm = 1;
        Choose(chip);
        EXPECT_EQ(gChipIsOtp, 0) << chip;
        EXPECT_EQ(gChipHasNvm, 0) << chip;
        EXPECT_EQ(gOptWriteUicr, 0) << chip;
        EXPECT_EQ(gOptWriteProtected, 0) << chip;
        EXPECT_EQ(gCcfgCrc32, 0u) << chip;
    }
}

TEST_F(ChipSett, ChipDialogRunsTheFollowUpOnlyAfterAChoice) {
    QLineEdit nameEdit;
    TChipSeltForm form;
    form.SetChipNameEdit(&nameEdit);
    // The no-op runner stands for a dismissed menu, so FormShow returns without a choice and the
    // values planted below must stay as they are.
    form.SetPopupRunner([](QMenu &, const QPoint &) {});  // the operator dismisses the menu

    gOptWriteUicr = 1;
    gConfigBuf[0] = 0x00;
    form.FormShow();
    EXPECT_EQ(gOptWriteUicr, 1);
    EXPECT_EQ(gConfigBuf[0], 0x00);
    // A flash size of 0 shows no chip was chosen by showing the form.
    EXPECT_EQ(gChipFlashSizeKB, 0);

    // ChipItemClick takes the row's index in ChipMenuRows, so the index is found by caption rather
    // than written in.
    const auto rows = ChipMenuRows();
    const auto it = std::find_if(rows.begin(), rows.end(), [](const TChipMenuRow &row) {
        return QString::fromUtf8(row.Caption) == QStringLiteral("NRF52832-QFAB");
    });
    ASSERT_NE(it, rows.end());
    form.ChipItemClick(static_cast<int>(it - rows.begin()));
    // Only the click runs the follow-up: the chip size becomes 256 KB, the UICR write option is
    // cleared and the option page is reset to 0xFF.
    EXPECT_EQ(gChipFlashSizeKB, 256);
    EXPECT_EQ(gOptWriteUicr, 0);
    EXPECT_EQ(gConfigBuf[0], 0xFF);
}

// ---- Option encoding: Nordic parts ------------------------------------------------------------

TOptionBoxStates Boxes(bool lockBug, bool lockPag) {
    // Only the two lock boxes are set; every other box keeps TOptionBoxStates' default.
    TOptionBoxStates boxes;
    boxes.ChkBoxLockBug = lockBug;
    boxes.ChkBoxLockPag = lockPag;
    return boxes;
}

struct TNrf51Case {
    bool LockBug;
    bool LockPag;
    // Expected protection word and bytes 4..7 of the config buffer.
    std::uint16_t LockWord;
    TBytes Rbpconf;
};

class ChipSettNrf51 : public ChipSett, public ::testing::WithParamInterface<TNrf51Case> {};

TEST_P(ChipSettNrf51, ProtectionGoesIntoRbpconfAndWritesTheUicrAtOnce) {
    const TNrf51Case &c = GetParam();
    Choose("NRF51822xxAAxx");
    // 0xFF is planted so the 0x7F expected below shows the apply clears bit 7 and leaves the rest.
    gPowerFlags = 0xFF;
    const TOptionUpdate update = ApplyOptionsToConfig(Boxes(c.LockBug, c.LockPag));
    const bool locked = c.LockBug || c.LockPag;
    EXPECT_EQ(gLockWord, c.LockWord);
    EXPECT_EQ(Bytes(gConfigBuf, 4, 4), c.Rbpconf);
    // The Write-UICR box is forced on only when some protection is chosen; otherwise the update
    // leaves the box alone (nullopt).
    EXPECT_EQ(update.ChkBoxEnWtUICR, locked ? std::optional<bool>(true) : std::nullopt);
    // The command this apply prepares already writes the UICR that carries the protection.
    EXPECT_EQ(gOptWriteUicr, locked);
    EXPECT_EQ((gWriteAreaFlags & 0x02) != 0, locked);
    EXPECT_EQ(gOptWriteProtected, locked);
    EXPECT_TRUE(update.ShowUICRGrid);
    EXPECT_EQ(gUicrViewDirty, 1);
    EXPECT_EQ(gPowerFlags, 0x7F);
}

// Each box clears one half of the lock word and one byte of RBPCONF: LockBug gives 0x00FF and a
// zero at byte 5, LockPag 0xFF00 and a zero at byte 4; bytes 6 and 7 stay 0xFF.
INSTANTIATE_TEST_SUITE_P(Boxes, ChipSettNrf51,
                         ::testing::Values(TNrf51Case{false, false, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
                                           TNrf51Case{true, false, 0x00FF, {0xFF, 0x00, 0xFF, 0xFF}},
                                           TNrf51Case{false, true, 0xFF00, {0x00, 0xFF, 0xFF, 0xFF}},
                                           TNrf51Case{true, true, 0x0000, {0x00, 0x00, 0xFF, 0xFF}}));

TEST_F(ChipSett, WriteUicrBoxSetsOrClearsTheUicrAreaBits) {
    Choose("NRF51822xxAAxx");
    // From 0x81, ticking gives 0x83 (adds 0x02) and unticking gives 0x80, so the way off clears
    // both 0x01 and 0x02 while 0x80 survives.
    gWriteAreaFlags = 0x81;
    TOptionBoxStates boxes;
    boxes.ChkBoxEnWtUICR = true;
    ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gWriteAreaFlags, 0x83);
    EXPECT_EQ(gOptWriteUicr, 1);
    boxes.ChkBoxEnWtUICR = false;
    ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gWriteAreaFlags, 0x80);
    EXPECT_EQ(gOptWriteUicr, 0);
}

struct TNrf52Case {
    bool LockBug;
    bool DisHwp;
    std::uint8_t PselReset0;
    std::uint16_t LockWord;
    // Whether bit 0x02 of the write-area flags is expected set.
    bool UicrBit;
};

class ChipSettNrf52 : public ChipSett, public ::testing::WithParamInterface<TNrf52Case> {};

TEST_P(ChipSettNrf52, ProtectionWordAndUicrWords) {
    const TNrf52Case &c = GetParam();
    Choose("NRF52832-QFAA");
    gUicrPselReset0 = c.PselReset0;
    TOptionBoxStates boxes = Boxes(c.LockBug, false);
    boxes.ChkBoxDisHWP = c.DisHwp;
    const TOptionUpdate update = ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gLockWord, c.LockWord);
    EXPECT_EQ(gConfigBuf[0x208], static_cast<std::uint8_t>(c.LockWord));
    // Byte 0x200 holds PselReset0 with bit 7 forced: 0xFF stays 0xFF and 0x15 becomes 0x95.
    EXPECT_EQ(gConfigBuf[0x200], c.PselReset0 | 0x80);
    EXPECT_EQ((gWriteAreaFlags & 0x02) != 0, c.UicrBit);
    EXPECT_EQ(gOptWriteProtected, c.LockWord != 0xFFFF);
    EXPECT_EQ(gUicrViewDirty, 1);
    // Unlike the nRF51 case the UICR grid is not asked for here.
    EXPECT_FALSE(update.ShowUICRGrid);
}

// DisHWP alone changes nothing, LockBug gives 0xFF00, both give 0xFF5A, and a non-default reset
// pin (0x15) marks the UICR for writing with no protection at all.
INSTANTIATE_TEST_SUITE_P(Boxes, ChipSettNrf52,
                         ::testing::Values(TNrf52Case{false, false, 0xFF, 0xFFFF, false},
                                           TNrf52Case{false, true, 0xFF, 0xFFFF, false},
                                           TNrf52Case{true, false, 0xFF, 0xFF00, true},
                                           TNrf52Case{true, true, 0xFF, 0xFF5A, true},
                                           TNrf52Case{false, false, 0x15, 0xFFFF, true}));

TEST_F(ChipSett, Nrf5340ProtectsEachCoreByItsBox) {
    Choose("NRF5340QKAA");
    gOptWriteProtected = 1;
    // Each box protects one core's page: LockBug zeros 0x000..0x003 and leaves the 0x1000 word as
    // the pattern, LockPag does the reverse, and the protect option stays 1 throughout.
    ApplyOptionsToConfig(Boxes(true, false));
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4), (TBytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(gConfigBuf, 0x1000, 4), (TBytes{0xFA, 0x50, 0xFA, 0x50}));
    EXPECT_EQ(gOptWriteProtected, 1);
    ApplyOptionsToConfig(Boxes(false, true));
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4), (TBytes{0xFA, 0x50, 0xFA, 0x50}));
    EXPECT_EQ(Bytes(gConfigBuf, 0x1000, 4), (TBytes{0, 0, 0, 0}));
}

struct TNuppCase {
    const char *Chip;
    bool LockBug;
    bool DisHwp;
    int Nupp;
    std::uint16_t LockWord;
};

class ChipSettNupp : public ChipSett, public ::testing::WithParamInterface<TNuppCase> {};

TEST_P(ChipSettNupp, ProtectionWordTakesNuppOnlyWithReadbackProtection) {
    const TNuppCase &c = GetParam();
    Choose(c.Chip);
    TOptionBoxStates boxes = Boxes(c.LockBug, false);
    boxes.ChkBoxDisHWP = c.DisHwp;
    boxes.ComBoxNUPP = c.Nupp;
    ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gLockWord, c.LockWord);
    EXPECT_EQ(gOptWriteProtected, c.LockWord != 0xFFFF);
}

// The high byte takes Nupp only with LockBug: 5 gives 0x0500 and 31 gives 0x1F00, while 32 and -1
// give 0xFF. DisHWP adds 0x5A to the low byte only together with LockBug, and nRF5001 gives 0xFF00
// even for 32.
INSTANTIATE_TEST_SUITE_P(Boxes, ChipSettNupp,
                         ::testing::Values(TNuppCase{"NRF24LE1-F16xx (Flash)", false, false, 0, 0xFFFF},
                                           TNuppCase{"NRF24LE1-F16xx (Flash)", false, true, 5, 0xFFFF},
                                           TNuppCase{"NRF24LE1-F16xx (Flash)", true, false, 0, 0x0000},
                                           TNuppCase{"NRF24LE1-F16xx (Flash)", true, false, 5, 0x0500},
                                           TNuppCase{"NRF24LE1-F16xx (Flash)", true, false, 31, 0x1F00},
                                           TNuppCase{"NRF24LE1-F16xx (Flash)", true, true, 32, 0xFF5A},
                                           TNuppCase{"NRF24LE1-F16xx (Flash)", true, false, -1, 0xFF00},
                                           TNuppCase{"NRF24LU1P-OTP", true, true, 3, 0x035A},
                                           TNuppCase{"nRF5001", true, false, 32, 0xFF00}));

TEST_F(ChipSett, Nrf24BoxesSetTheNvmAndDebugBits) {
    Choose("NRF24LE1-F16xx (Flash)");
    // From 0x0C, ticking NVM and HWD gives 0x4C (adds 0x40), and unticking both gives 0x00, so the
    // planted 0x0C bits are cleared as well.
    gWriteAreaFlags = 0x0C;
    TOptionBoxStates boxes;
    boxes.CheckBoxNVM = true;
    boxes.CheckBoxHWD = true;
    ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gWriteAreaFlags, 0x4C);
    boxes.CheckBoxNVM = false;
    boxes.CheckBoxHWD = false;
    ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gWriteAreaFlags, 0x00);
}

TEST_F(ChipSett, UicrViewStaysCleanForTheOtpPartWithoutUicr) {
    // Both captions are OTP parts, yet only the second marks the UICR view dirty, so the OTP flag
    // alone does not decide it.
    Choose("NRF31562xx_OTP");
    ApplyOptionsToConfig({});
    EXPECT_EQ(gUicrViewDirty, 0);
    Choose("nRF31512X-OTP");
    ApplyOptionsToConfig({});
    EXPECT_EQ(gUicrViewDirty, 1);
}

// ---- Option encoding: other families ----------------------------------------------------------

TEST_F(ChipSett, OlderTiPartsEncodeTheirLockBytes) {
    Choose("CC2430F64");
    const struct {
        bool LockBug, LockPag;
        TBytes Lock;
    } cases[] = {{false, false, {0xFF, 0xFF}},
                 {false, true, {0xFF, 0x01}},
                 {true, false, {0xFF, 0xFE}},
                 {true, true, {0xFF, 0x00}}};
    for (const auto &c : cases) {
        ApplyOptionsToConfig(Boxes(c.LockBug, c.LockPag));
        EXPECT_EQ(Bytes(gConfigBuf, 0, 2), c.Lock) << c.LockBug << c.LockPag;
    }
}

TEST_F(ChipSett, CcfgBootLoaderByteFollowsTheBox) {
    // One CC26xx and one CC23xx caption: byte 0xFDB of the config page is 0x00 with LockBug and
    // 0xC5 without, and the CCFG grid is asked for either way.
    for (const char *chip : {"CC2652Rxxx", "CC2340R52E0RKPR"}) {
        Choose(chip);
        TOptionUpdate update = ApplyOptionsToConfig(Boxes(true, false));
        EXPECT_EQ(gConfigBuf[0xFDB], 0x00) << chip;
        EXPECT_TRUE(update.ShowCCFGGrid);
        update = ApplyOptionsToConfig(Boxes(false, false));
        EXPECT_EQ(gConfigBuf[0xFDB], 0xC5) << chip;
        EXPECT_TRUE(update.ShowCCFGGrid);
    }
}

TEST_F(ChipSett, MxdBoxesSetNvrWriteAndLockWord) {
    Choose("MXD2660xx");
    // From 0x80, NVM plus LockBug adds 0x03 and gives lock word 0x8001; an empty apply returns to
    // 0x80 and 0x0000, so 0x80 survives both.
    gWriteAreaFlags = 0x80;
    TOptionBoxStates boxes = Boxes(true, false);
    boxes.CheckBoxNVM = true;
    ApplyOptionsToConfig(boxes);
    EXPECT_EQ(gWriteAreaFlags, 0x83);
    EXPECT_EQ(gLockWord, 0x8001);
    ApplyOptionsToConfig({});
    EXPECT_EQ(gWriteAreaFlags, 0x80);
    EXPECT_EQ(gLockWord, 0x0000);
}

// ---- CC253x/CC254x lock row -------------------------------------------------------------------

class ChipSettLockRow : public ChipSett {
protected:
    // A loaded image whose last flash row holds data of its own.
    void Load(const char *chip) {
        Choose(chip);
        // Rows are 16 bytes, so the last row's index is the flash end shifted right by 4: 0x3FFFF
        // >> 4 = 0x3FFF for a 256 KB part.
        row = gFlashEnd >> 4;
        // Distinct bytes 0xE0..0xEF make the loaded row recognisable after the boxes change it and
        // give it back.
        for (std::size_t i = 0; i < 16; ++i) gImageBuf[row * 16 + i] = static_cast<std::uint8_t>(0xE0 + i);
        loaded = Row();
        // Called after the bytes are in place, so the row kept is this loaded data.
        KeepLockRow();
    }
    TBytes Row() const { return Bytes(gImageBuf, row * 16, 16); }

    std::uint32_t row = 0;
    TBytes loaded;
};

TEST_F(ChipSettLockRow, BoxesLockTheLastRowAndUntickingGivesTheLoadedRowBack) {
    Load("CC2530F256");  // 128 pages of 2 KB: 16 page-lock bytes
    ASSERT_EQ(row, 0x3FFFu);

    // LockPag alone zeros all 16 page-lock bytes (128 pages / 8 = 16) and asks for the hex viewer
    // row and flash checksums over 0..0x3FFFF to be refreshed.
    TOptionUpdate update = ApplyOptionsToConfig(Boxes(false, true));
    EXPECT_EQ(Row(), TBytes(16, 0x00));
    EXPECT_EQ(update.HexViewerRow, std::optional<std::uint32_t>(0x3FFF));
    ASSERT_TRUE(update.FlashChecksums);
    EXPECT_EQ(update.FlashChecksums->Start, 0u);
    EXPECT_EQ(update.FlashChecksums->End, 0x3FFFFu);
    EXPECT_EQ(gOptWriteProtected, 1);

    // LockBug alone gives the loaded row back, page bytes included, except byte 15, which becomes
    // 0x7F.
    ApplyOptionsToConfig(Boxes(true, false));
    TBytes expected = loaded;
    expected[15] = 0x7F;
    EXPECT_EQ(Row(), expected);

    ApplyOptionsToConfig(Boxes(true, true));
    expected.assign(16, 0x00);
    expected[15] = 0x7F;
    EXPECT_EQ(Row(), expected);

    // Unticking everything restores the kept row exactly and drops the protect option.
    update = ApplyOptionsToConfig(Boxes(false, false));
    EXPECT_EQ(Row(), loaded);
    EXPECT_EQ(gOptWriteProtected, 0);
    EXPECT_TRUE(update.FlashChecksums) << "the row changed, so the flash check values are stale";
    EXPECT_EQ(update.HexViewerRow, std::optional<std::uint32_t>(0x3FFF));

    // A second identical apply leaves the row unchanged, so no checksum refresh is asked for.
    update = ApplyOptionsToConfig(Boxes(false, false));
    EXPECT_FALSE(update.FlashChecksums);
}

TEST_F(ChipSettLockRow, PageLockCoversOneBitPerPage) {
    Load("CC2530F32");  // 16 pages of 2 KB: 2 page-lock bytes
    // 16 pages / 8 = 2 bytes, so only bytes 0 and 1 drop to 0x00 and the rest of the loaded row
    // stays.
    ApplyOptionsToConfig(Boxes(false, true));
    TBytes expected = loaded;
    expected[0] = expected[1] = 0x00;
    EXPECT_EQ(Row(), expected);
}

TEST_F(ChipSettLockRow, FewerThanEightPagesLockNothing) {
    Load("CC2543xxx");
    gPageCount = 7;
    // Seven pages fill no whole lock byte, so the row stays as loaded; the next 16 bytes are
    // checked to show nothing was written after the row either.
    ApplyOptionsToConfig(Boxes(false, true));
    EXPECT_EQ(Row(), loaded);
    EXPECT_EQ(Bytes(gImageBuf, row * 16 + 16, 16), TBytes(16, 0xFF));
}

TEST_F(ChipSettLockRow, ProjectRowDropsWhatItsBoxesAccountFor) {
    Choose("CC2541F256");
    row = gFlashEnd >> 4;
    // As stored in the project: page-locked and debug-locked.
    for (std::size_t i = 0; i < 16; ++i) gImageBuf[row * 16 + i] = 0x00;
    gImageBuf[row * 16 + 15] = 0x7F;
    TOptionBoxStates derived = Boxes(true, true);
    // Takes the derived boxes, so the row kept is the stored row minus what they account for:
    // unticking both then gives an erased row of 0xFF, not the stored zeros.
    KeepProjectLockRow(derived);

    ApplyOptionsToConfig(derived);
    TBytes expected(16, 0x00);
    expected[15] = 0x7F;
    EXPECT_EQ(Row(), expected);
    ApplyOptionsToConfig(Boxes(false, false));
    EXPECT_EQ(Row(), TBytes(16, 0xFF));
}

TEST_F(ChipSettLockRow, WithoutAKeptRowTheFirstApplyKeepsWhatItFinds) {
    Choose("CC2540F128");
    row = gFlashEnd >> 4;
    // No row was kept, since the fixture forgot it, so the first apply keeps the 0x42 it finds and
    // unticking gives it back.
    gImageBuf[row * 16 + 15] = 0x42;
    ApplyOptionsToConfig(Boxes(true, false));
    EXPECT_EQ(gImageBuf[row * 16 + 15], 0x7F);
    ApplyOptionsToConfig(Boxes(false, false));
    EXPECT_EQ(gImageBuf[row * 16 + 15], 0x42);
}

TEST_F(ChipSettLockRow, ARowLoadedSinceTheLastApplyIsWhatTheBoxesApplyTo) {
    Load("CC2530F128");
    ApplyOptionsToConfig(Boxes(true, false));
    // A new file lands in the row, and nothing told the encoder.
    for (std::size_t i = 0; i < 16; ++i) gImageBuf[row * 16 + i] = static_cast<std::uint8_t>(0x30 + i);
    const TBytes reloaded = Row();
    // The bytes written since the last apply replace the kept row, so unticking gives back the
    // 0x30.. bytes, not the 0xE0.. ones.
    ApplyOptionsToConfig(Boxes(false, false));
    EXPECT_EQ(Row(), reloaded);
}

TEST_F(ChipSettLockRow, RowKeptForAnotherChipIsNotPutIntoThisOne) {
    Load("CC2530F256");
    // The 64 KB part's lock row is at 0xFFFF >> 4 = 0xFFF, image offset 0xFFF0, while the row kept
    // for the 256 KB part sits at 0x3FFF0; the apply must leave both as they are.
    Choose("CC2530F64");  // its lock row is another row of the same image
    row = gFlashEnd >> 4;
    const TBytes found = Row();
    ApplyOptionsToConfig(Boxes(false, false));
    EXPECT_EQ(Row(), found);
    EXPECT_EQ(Bytes(gImageBuf, 0x3FFF0, 16), loaded);
}

// ---- Read-back of a loaded UICR ---------------------------------------------------------------

struct TReadCase {
    const char *Chip;
    // Offset and value pairs planted into the config buffer before the read.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> Uicr;
    std::uint8_t PselReset0, PselReset1, NfcPins, OptFlags, RegOut0;
    std::uint16_t LockWord;
    bool LockBug;
};

class ChipSettReadBack : public ChipSett, public ::testing::WithParamInterface<TReadCase> {};

TEST_P(ChipSettReadBack, LoadedUicrGivesTheOptions) {
    const TReadCase &c = GetParam();
    Choose(c.Chip);
    for (const auto &[offset, value] : c.Uicr) gConfigBuf[offset] = value;
    const TOptionUpdate update = ReadOptionsFromConfig();
    EXPECT_EQ(gUicrPselReset0, c.PselReset0);
    EXPECT_EQ(gUicrPselReset1, c.PselReset1);
    EXPECT_EQ(gUicrNfcPins, c.NfcPins);
    EXPECT_EQ(gUicrOptFlags, c.OptFlags);
    EXPECT_EQ(gUicrRegOut0, c.RegOut0);
    EXPECT_EQ(gLockWord, c.LockWord);
    EXPECT_EQ(update.ChkBoxLockBug, std::optional<bool>(c.LockBug));
}

// An empty list reads back as an erased UICR: pins 0xFF, flags 0 and lock word 0xFFFF. A 0x5A at
// 0x208 reads as 0xFF5A with LockBug, matching the encoding tests, and the nRF51 rows read RBPCONF
// bytes 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Uicr, ChipSettReadBack,
    ::testing::Values(
        TReadCase{"NRF52840-QIAA", {}, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFFFF, false},
        TReadCase{"NRF52840-QIAA",
                  {{0x200, 0x15},
                   {0x203, 0x7F},
                   {0x204, 0x95},
                   {0x208, 0x00},
                   {0x20C, 0xFE},
                   {0x210, 0x00},
                   {0x300, 0xFE},
                   {0x304, 0x05}},
                  0x15,
                  0x95,
                  0xFE,
                  0x11,
                  0xFD,
                  0xFF00,
                  true},
        TReadCase{
            "NRF52840-QIAA", {{0x208, 0x5A}, {0x211, 0x00}}, 0xFF, 0xFF, 0xFF, 0x02, 0xFF, 0xFF5A, true},
        // No NFC pins on this part; an older part has no DEBUGCTRL/EXTSUPPLY/REGOUT0 options.
        TReadCase{"NRF52810-QFAA",
                  {{0x20C, 0xFE}, {0x210, 0x00}, {0x304, 0x05}},
                  0xFF,
                  0xFF,
                  0xFF,
                  0x00,
                  0xFF,
                  0xFFFF,
                  false},
        // The first sub-type with those options.
        TReadCase{
            "NRF52820-xxAA", {{0x210, 0x00}, {0x304, 0x05}}, 0xFF, 0xFF, 0xFF, 0x01, 0xFD, 0xFFFF, false},
        TReadCase{"NRF51822xxAAxx", {{4, 0x00}, {5, 0xFF}}, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF00, true},
        TReadCase{"NRF51822xxAAxx", {}, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFFFF, false}));

// Encodes UICR values with LockBug, clears them, reads them back from the same config buffer and
// expects the same tuple, so read and encode undo each other for this chip.
TEST_F(ChipSett, ReadBackComposedWordsGivesTheSameOptions) {
    Choose("NRF52833xxx");
    gUicrPselReset0 = 0x12;
    gUicrPselReset1 = 0x95;
    gUicrNfcPins = 0xFE;
    gUicrOptFlags = 0x13;
    gUicrRegOut0 = 0xFA;
    ApplyOptionsToConfig(Boxes(true, false));
    const auto before = std::make_tuple(gUicrPselReset0, gUicrPselReset1, gUicrNfcPins, gUicrOptFlags,
                                        gUicrRegOut0, gLockWord);
    gUicrPselReset0 = gUicrPselReset1 = gUicrNfcPins = gUicrOptFlags = gUicrRegOut0 = 0;
    const TOptionUpdate update = ReadOptionsFromConfig();
    EXPECT_EQ(std::make_tuple(gUicrPselReset0, gUicrPselReset1, gUicrNfcPins, gUicrOptFlags, gUicrRegOut0,
                              gLockWord),
              before);
    EXPECT_EQ(update.ChkBoxLockBug, std::optional<bool>(true));
}

TEST_F(ChipSett, PartsWithoutUicrReadNothingBack) {
    Choose("NRF31562xx_OTP");
    // Zeros at bytes 4 and 5, which the nRF51 read-back takes as locked, leave LockBug unset and
    // gLockWord untouched for a part without UICR.
    gConfigBuf[4] = gConfigBuf[5] = 0x00;
    gLockWord = 0x1234;
    EXPECT_FALSE(ReadOptionsFromConfig().ChkBoxLockBug);
    EXPECT_EQ(gLockWord, 0x1234);
}

// ---- After a load -----------------------------------------------------------------------------

TEST_F(ChipSett, CcfgPageComesFromBehindTheFlash) {
    Choose("CC2640F128RGZ");  // 124 KB: the CCFG page is the image's 0x1F000..0x1FFFF
    // i * 7, kept to 8 bits, makes any shift in the copy show; byte 4096 is planted to prove only
    // one 4 KB page is copied.
    for (std::size_t i = 0; i < 4096; ++i) gImageBuf[0x1F000 + i] = static_cast<std::uint8_t>(i * 7);
    gConfigBuf[4096] = 0x12;
    CopyConfigFromImage();
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4096), Bytes(gImageBuf, 0x1F000, 4096));
    EXPECT_EQ(gConfigBuf[4096], 0x12);
}

struct TRangeCase {
    std::uint32_t FileStart, FileEnd;
    bool Moved;
    std::uint32_t FlashStart, FlashEnd;
    std::uint16_t FlashKB;
};

class ChipSettFileRange : public ChipSett, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(ChipSettFileRange, FlashRangeFollowsTheFileWithinTheFirstMegabyte) {
    const TRangeCase &c = GetParam();
    Choose("PAR2801xx");
    gFileStartAddr = c.FileStart;
    gFileEndAddr = c.FileEnd;
    EXPECT_EQ(SetRangeFromLoadedFile(), c.Moved);
    EXPECT_EQ(gFlashStart, c.FlashStart);
    EXPECT_EQ(gFlashEnd, c.FlashEnd);
    EXPECT_EQ(gDataRangeStart, c.FlashStart);
    EXPECT_EQ(gDataRangeEnd, c.FlashEnd);
    EXPECT_EQ(gFlashSizeKB, c.FlashKB);
}

// The end rounds up to the next 0x1000 boundary minus 1 and the size is (end + 1) / 1024:
// 0x1000..0x2345 gives 0x2FFF and 12 KB. An end past 0xFFFFF is clamped there, and a file with no
// data or above 1 MB returns false and keeps the chosen 128 KB.
INSTANTIATE_TEST_SUITE_P(
    Files, ChipSettFileRange,
    ::testing::Values(TRangeCase{0x1000, 0x2345, true, 0x1000, 0x2FFF, 12},
                      TRangeCase{0x0000, 0x1FFFF, true, 0x0000, 0x1FFFF, 128},
                      TRangeCase{0x8000, 0x123456, true, 0x8000, 0xFFFFF, 1024},          // clamped to 1 MB
                      TRangeCase{0xFFFFFFFF, 0x0000, false, 0x0000, 0x1FFFF, 128},        // no data records
                      TRangeCase{0x10001000, 0x10001FFF, false, 0x0000, 0x1FFFF, 128}));  // above 1 MB

struct TFitCase {
    const char *Chip;
    std::vector<std::uint32_t> DataAt;  // image bytes that hold data
    std::uint16_t FlashKB;
    std::uint32_t FlashEnd;
};

class ChipSettFit : public ChipSett, public ::testing::WithParamInterface<TFitCase> {};

TEST_P(ChipSettFit, FlashSizeShrinksToTheBlocksHoldingData) {
    const TFitCase &c = GetParam();
    Choose(c.Chip);
    // Each listed byte is set to 0x00 so it counts as data in an image the first row's comment
    // calls all 0xFF.
    for (std::uint32_t at : c.DataAt) gImageBuf[at] = 0x00;
    if (gChipSeries == csNrf5001) {
        FitFlashSizeToImage();
    } else {
        FitFlashSizeToImageLow();
    }
    EXPECT_EQ(gFlashSizeKB, c.FlashKB);
    EXPECT_EQ(gFlashEnd, c.FlashEnd);
    EXPECT_EQ(gDataRangeEnd, c.FlashEnd);
}

// The size goes in 4 KB blocks up to the one holding the last data: 0x5000 lies in the sixth
// block, giving 24 KB and end 0x5FFF; 0x167FF is the last byte of the 90 KB part. Data past the
// catalogue size is ignored, leaving one block, and CC2530F64 keeps its full 64 KB.
INSTANTIATE_TEST_SUITE_P(
    Images, ChipSettFit,
    ::testing::Values(TFitCase{"nRF5001", {}, 4, 0xFFF},  // all 0xFF: one 4 KB block
                      TFitCase{"nRF5001", {0x0000}, 4, 0xFFF}, TFitCase{"nRF5001", {0x5000}, 24, 0x5FFF},
                      TFitCase{"nRF5001", {0x167FF}, 90, 0x167FF},        // 90 KB part keeps 90 KB
                      TFitCase{"nRF5001", {0x16800, 0x16FFF}, 4, 0xFFF},  // past the catalogue size
                      TFitCase{"NRF24LE1-Oxxxx (OTP)", {0x1234}, 8, 0x1FFF},
                      TFitCase{"NRF24LE1-Oxxxx (OTP)", {0x3FFF}, 16, 0x3FFF},
                      TFitCase{"CC2530F64", {0x1234}, 64, 0xFFFF}));  // CC253x keeps its lock row in place

TEST_F(ChipSett, FitWithoutAChipSizeChangesNothing) {
    Choose("nRF5001");
    // With no chip size the fit changes nothing and the 90 KB range from Choose stays.
    gChipFlashSizeKB = 0;
    FitFlashSizeToImage();
    EXPECT_EQ(gFlashSizeKB, 90);
    EXPECT_EQ(gFlashEnd, 0x167FFu);
}

// ---- MXD NVR bytes ----------------------------------------------------------------------------

class ChipSettMxdHeader : public ChipSett {
protected:
    void SetUp() override {
        ChipSett::SetUp();
        Choose("MXD2660xx");
        // Each test starts with the eight NVR bytes at 0x800 set to 0x11 and image byte 0xC2 set
        // to 0xAB; every expected result has 0xAB in slot 2, whatever the scan finds.
        std::fill_n(gConfigBuf.begin() + 0x800, 8, 0x11);
        gImageBuf[0xC2] = 0xAB;
    }
    void Put(std::uint32_t at, const TBytes &bytes) {
        // Writes into the image, whose other bytes the tests treat as erased 0xFF.
        std::copy(bytes.begin(), bytes.end(), gImageBuf.begin() + at);
    }
};

TEST_F(ChipSettMxdHeader, PicksTheBytesAfterTheTwoErasedRuns) {
    // From 0x100: a run of 0xFF, data at 0x200, some more, a second run, data at 0x300.
    Put(0x200,
        {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10});
    Put(0x300, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8});
    // Slots 0, 1 and 4..7 take bytes 0, 1 and 4..7 of the data at 0x300, and slot 3 takes 0x04,
    // the fourth byte at 0x200.
    ReadImageHeaderFields();
    EXPECT_EQ(Bytes(gConfigBuf, 0x800, 8), (TBytes{0xA0, 0xA1, 0xAB, 0x04, 0xA4, 0xA5, 0xA6, 0xA7}));
}

TEST_F(ChipSettMxdHeader, TheSkipOfThreeRunsOnIntoTheNextRow) {
    Put(0x200, {0x01, 0x02, 0x03, 0x04});
    Put(0x30D, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8});
    ReadImageHeaderFields();
    // Data starting mid-row at 0x30D is still found, and its bytes land in the same slots as in
    // the first test.
    EXPECT_EQ(Bytes(gConfigBuf, 0x800, 8), (TBytes{0xB0, 0xB1, 0xAB, 0x04, 0xB4, 0xB5, 0xB6, 0xB7}));
}

TEST_F(ChipSettMxdHeader, OnlyARunOfThirtyTwoErasedBytesCounts) {
    Put(0x100, TBytes(16, 0x00));
    // 0x100..0x10F hold data, so only 0x110..0x12E, 31 bytes, are erased before 0x12F; the result
    // then matches the first test.
    Put(0x12F, {0x05});  // 31 bytes of 0xFF before it: not yet a run
    Put(0x200, {0x01, 0x02, 0x03, 0x04});
    Put(0x300, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
    ReadImageHeaderFields();
    EXPECT_EQ(Bytes(gConfigBuf, 0x800, 8), (TBytes{0xA0, 0xA1, 0xAB, 0x04, 0xA4, 0xA5, 0xA6, 0xA7}));
}

TEST_F(ChipSettMxdHeader, AnErasedImageLeavesTheRestAsItWas) {
    // 1 KB is 64 rows of 16 bytes, 0..0x3FF, so the data at 0x400 lies outside the scan and every
    // slot but slot 2 keeps 0x11.
    gFlashSizeKB = 1;  // 64 rows: the scan ends before any data
    Put(0x400, {0x01, 0x02, 0x03, 0x04});
    ReadImageHeaderFields();
    EXPECT_EQ(Bytes(gConfigBuf, 0x800, 8), (TBytes{0x11, 0x11, 0xAB, 0x11, 0x11, 0x11, 0x11, 0x11}));
}

}  // namespace
}  // namespace quenby::test
