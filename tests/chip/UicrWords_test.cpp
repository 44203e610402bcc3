/*
 * Checks ComposeUICRWords, which rewrites the customer area at offsets 0x200..0x3FF of gConfigBuf
 * from the UICR globals. For an nRF52 each case sets those globals, with defaults meaning unset,
 * and expects the whole area erased to 0xFF except the bytes the case lists. Other series get the
 * area erased whatever the globals hold. The buffer is prefilled with a value used nowhere else,
 * so both writes and untouched neighbours show.
 */
#include "chip/UicrWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

// The defaults are the values for which a register is left erased.
struct TUicrCase {
    const char *Name;
    std::uint8_t PselReset0 = 0xFF;
    std::uint8_t PselReset1 = 0xFF;
    std::uint16_t LockWord = 0xFFFF;
    std::uint8_t NfcPins = 0xFF;
    std::uint8_t OptFlags = 0;
    std::uint8_t RegOut0 = 0xFF;
    std::map<std::uint32_t, std::vector<std::uint8_t>> Written;  // every other byte of 0x200..0x3FF is 0xFF
};

class UicrWordsCompose : public ModelFixture, public ::testing::WithParamInterface<TUicrCase> {};

TEST_P(UicrWordsCompose, WritesTheCustomerRegistersOfAnNrf52) {
    const TUicrCase &c = GetParam();
    gChipFamily = cfNrf;
    gChipSeries = csNrf52;
    gConfigBuf.fill(0x33);  // whatever was there before, inside the area and around it
    gUicrPselReset0 = c.PselReset0;
    gUicrPselReset1 = c.PselReset1;
    gLockWord = c.LockWord;
    gUicrNfcPins = c.NfcPins;
    gUicrOptFlags = c.OptFlags;
    gUicrRegOut0 = c.RegOut0;

    ComposeUICRWords();

    // Written keys are config buffer offsets; subtracting 0x200 places them in the 512-byte area
    // copy.
    std::vector<std::uint8_t> expected(0x200, 0xFF);
    for (const auto &[offset, bytes] : c.Written) {
        for (std::size_t i = 0; i < bytes.size(); ++i) expected[offset - 0x200 + i] = bytes[i];
    }
    const std::vector<std::uint8_t> area(gConfigBuf.begin() + 0x200, gConfigBuf.begin() + 0x400);
    EXPECT_EQ(area, expected);
    // The bytes just before and just after the area keep the prefill, so the write stays inside
    // its bounds.
    EXPECT_EQ(gConfigBuf[0x1FF], 0x33);
    EXPECT_EQ(gConfigBuf[0x400], 0x33);
}

// Traced values: reset pin 0x15 is stored as low byte 0x95 with top byte 0x7F, while 0x95 keeps
// the top byte 0xFF. The lock word's low byte goes to 0x208. OptFlags bit 0x01 clears 0x210, 0x02
// clears 0x211 and 0x10 writes 0xFE at 0x300, so 0x13 does all three.
const TUicrCase kUicrCases[] = {
    {.Name = "NothingSet", .Written = {}},
    {.Name = "ResetPin21Connected", .PselReset0 = 0x15, .Written = {{0x200, {0x95, 0xFF, 0xFF, 0x7F}}}},
    {.Name = "ResetPinDisconnected", .PselReset0 = 0x95, .Written = {{0x200, {0x95, 0xFF, 0xFF, 0xFF}}}},
    {.Name = "SecondResetPin", .PselReset1 = 0x12, .Written = {{0x204, {0x92, 0xFF, 0xFF, 0x7F}}}},
    {.Name = "ProtectedWithHwDisable", .LockWord = 0xFF5A, .Written = {{0x208, {0x5A}}}},
    {.Name = "Protected", .LockWord = 0xFF00, .Written = {{0x208, {0x00}}}},
    {.Name = "NfcPinsAsGpio", .NfcPins = 0xFE, .Written = {{0x20C, {0xFE}}}},
    {.Name = "DebugItm", .OptFlags = 0x01, .Written = {{0x210, {0x00, 0xFF}}}},
    {.Name = "DebugFpb", .OptFlags = 0x02, .Written = {{0x210, {0xFF, 0x00}}}},
    {.Name = "ExtSupply", .OptFlags = 0x10, .Written = {{0x300, {0xFE}}}},
    {.Name = "RegOut0", .RegOut0 = 0xFD, .Written = {{0x304, {0xFD}}}},
    {.Name = "Everything",
     .PselReset0 = 0x15,
     .PselReset1 = 0x15,
     .LockWord = 0xFF00,
     .NfcPins = 0xFE,
     .OptFlags = 0x13,
     .RegOut0 = 0xFA,
     .Written = {{0x200, {0x95, 0xFF, 0xFF, 0x7F, 0x95, 0xFF, 0xFF, 0x7F, 0x00}},
                 {0x20C, {0xFE}},
                 {0x210, {0x00, 0x00}},
                 {0x300, {0xFE}},
                 {0x304, {0xFA}}}},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, UicrWordsCompose, ::testing::ValuesIn(kUicrCases),
                         [](const auto &info) { return std::string(info.param.Name); });

using UicrWords = ModelFixture;

TEST_F(UicrWords, OtherChipsGetAnErasedCustomerArea) {
    for (std::uint8_t series : {csNrf51, csNrf53, csNrf24}) {
        gChipFamily = cfNrf;
        gChipSeries = series;
        gConfigBuf.fill(0x00);
        // Values that an nRF52 would write, set here to show the other series ignore them.
        gUicrPselReset0 = 0x15;
        gLockWord = 0xFF00;
        ComposeUICRWords();
        for (std::uint32_t i = 0x200; i < 0x400; ++i)
            ASSERT_EQ(gConfigBuf[i], 0xFF) << "series " << +series << " at " << i;
        EXPECT_EQ(gConfigBuf[0x1FF], 0x00);
        EXPECT_EQ(gConfigBuf[0x400], 0x00);
    }
}

}  // namespace
}  // namespace quenby::test
