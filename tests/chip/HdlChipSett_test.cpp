#include "chip/HdlChipSett.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

template <std::size_t N>
TBytes Bytes(const std::array<std::uint8_t, N> &buf, std::size_t offset, std::size_t count) {
    return TBytes(buf.begin() + offset, buf.begin() + offset + count);
}

// Chooses a catalogue entry as the chip dialog and the main window's chip reaction do: the
// entry's constants, the name, the derived flash range and page count, then the follow-up.
void Choose(const char *caption) {
    const TChipMenuRow *entry = FindChipEntry(QString::fromUtf8(caption));
    ASSERT_NE(entry, nullptr) << caption;
    ApplyChipEntry(entry->Param);
    gChipName = QString::fromUtf8(caption);
    gFlashStart = 0;
    gFlashEnd = gFlashSizeKB * 1024u - 1;
    gDataRangeStart = gFlashStart;
    gDataRangeEnd = gFlashEnd;
    gPageCount = static_cast<std::uint16_t>(gFlashSizeKB * 1024u / gFlashPageSize);
    ChipChoiceFollowUp();
}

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
    gControlFlags = 0x5C;
    Choose(c.Chip);
    EXPECT_EQ(gAuxCrc, c.AuxCrc);
    EXPECT_EQ(gAuxAcc, c.AuxAcc);
    EXPECT_EQ(gFamilyParam, c.FamilyParam);
    EXPECT_EQ(gControlFlags, c.ControlFlags);
}

const TPresetCase kPresetCases[] = {
    {"CC2640R2Fxxx", 0xCEF6, 0x2273, 40, 1},   // by name, whatever its flash size
    {"CC2640F128RGZ", 0x7A00, 0x58A1, 40, 1},  // 124 KB
    {"CC2642Rxxx", 0xD3C7, 0xC0D8, 40, 1},     // 348 KB
    {"CC1312Rxxx", 0xF5F0, 0xCCB2, 40, 1},     // 352 KB: the default
    {"CC8520xxx", 0x1743, 0x4978, 31740, 1},
    {"CC1110F8", 0x1111, 0x2222, 2, 0},
    {"CC2430F32", 0x1111, 0x2222, 4, 0},
    {"CC2511F16", 0x1111, 0x2222, 2, 0},
    {"CC2530F32", 0x1111, 0x2222, 4, 0},
    {"CC2541F128", 0x1111, 0x2222, 4, 0},
    {"MXD2657xx", 0x1111, 0x2222, 0, 0x5C},
    {"NRF52832-QFAA", 0x1111, 0x2222, 0, 0x5C},
};

INSTANTIATE_TEST_SUITE_P(Chips, ChipSettPresets, ::testing::ValuesIn(kPresetCases), [](const auto &info) {
    QString name = QString::fromUtf8(info.param.Chip);
    name.remove(u'-');
    return name.toStdString();
});

TEST_F(ChipSett, Cc23xxKeepsTheFamilyParameterAndGetsItsCcfgDefaults) {
    Choose("CC2642Rxxx");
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
    EXPECT_EQ(gFlashStart, 0x8000u);
    EXPECT_EQ(gFlashEnd, 0xFFFFu);
    EXPECT_EQ(gDataRangeStart, 0x8000u);
    EXPECT_EQ(gDataRangeEnd, 0xFFFFu);
}

TEST_F(ChipSett, NordicChoiceResetsTheLowerOptionPage) {
    gConfigBuf.fill(0x12);
    gFamilyParam = 7;
    Choose("NRF5340QKAA");
    TBytes expected(4096, 0xFF);
    for (std::size_t at : {0x000, 0x01C}) std::copy_n(TBytes{0xFA, 0x50, 0xFA, 0x50}.begin(), 4, expected.begin() + at);
    EXPECT_EQ(Bytes(gConfigBuf, 0, 4096), expected);
    EXPECT_EQ(Bytes(gConfigBuf, 0x1000, 5), (TBytes{0xFA, 0x50, 0xFA, 0x50, 0x12}));
    EXPECT_EQ(gConfigBuf[0x1FFF], 0x12);
    EXPECT_EQ(gFamilyParam, 0);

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
    gUicrPselReset0 = gUicrPselReset1 = gUicrNfcPins = 0x15;
    gUicrOptFlags = 0x13;
    Choose("NRF52810-QFAA");
    EXPECT_EQ(gUicrPselReset0, 0xFF);
    EXPECT_EQ(gUicrPselReset1, 0xFF);
    EXPECT_EQ(gUicrNfcPins, 0xFF);
    EXPECT_EQ(gUicrOptFlags, 0);
}

TEST_F(ChipSett, OtpChipWritesItsOtpAreaFlag) {
    gWriteAreaFlags = 0x4A;
    Choose("NRF24LE1-Oxxxx (OTP)");
    EXPECT_EQ(gWriteAreaFlags, 0x80);
    Choose("NRF24LE1-F16xx (Flash)");
    EXPECT_EQ(gWriteAreaFlags, 0x00);
}

// Nothing an earlier chip enabled survives a choice: capability flags and write options.
TEST_F(ChipSett, ChoiceLeavesNoStaleCapabilityOrWriteOption) {
    Choose("NRF24LE1-Oxxxx (OTP)");
    ASSERT_EQ(gChipIsOtp, 1);
    for (const char *chip : {"CC2340R52E0RGER", "MXD2657xx", "PAR2801xx", "CC2642Rxxx", "NRF52840-QIAA"}) {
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
    form.SetPopupRunner([](QMenu &, const QPoint &) {});  // the operator dismisses the menu

    gOptWriteUicr = 1;
    gConfigBuf[0] = 0x00;
    form.FormShow();
    EXPECT_EQ(gOptWriteUicr, 1);
    EXPECT_EQ(gConfigBuf[0], 0x00);
    EXPECT_EQ(gChipFlashSizeKB, 0);

    const auto rows = ChipMenuRows();
    const auto it = std::find_if(rows.begin(), rows.end(), [](const TChipMenuRow &row) {
        return QString::fromUtf8(row.Caption) == QStringLiteral("NRF52832-QFAB");
    });
    ASSERT_NE(it, rows.end());
    form.ChipItemClick(static_cast<int>(it - rows.begin()));
    EXPECT_EQ(gChipFlashSizeKB, 256);
    EXPECT_EQ(gOptWriteUicr, 0);
    EXPECT_EQ(gConfigBuf[0], 0xFF);
}

}  // namespace
}  // namespace quenby::test
