// Serial numbers: the settings taken from the S/N controls, the on-line S/N placed in both forms
// and byte orders into the three areas and stepped after each success, the constant writers, the
// range checks that refuse a write as a whole, and the main window's S/N check boxes.

#include "frontend/SerialNumbers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records each view refresh that placement or a constant writer asks for as a line in Calls, so a
// test can compare exactly which views were redrawn. Addresses are recorded in lowercase hex with
// no prefix.
class TRecordingSnViews final : public ISnViews {
public:
    void RefreshDataViews() override { Calls << "RefreshDataViews"; }
    void ShowFlashChecksums(std::uint32_t start, std::uint32_t end) override {
        Calls << QString("ShowFlashChecksums %1-%2").arg(start, 0, 16).arg(end, 0, 16);
    }
    void ShowUICRGrid() override { Calls << "ShowUICRGrid"; }
    void ShowNVRGrid() override { Calls << "ShowNVRGrid"; }
    void RefreshFlashGridRows(std::uint32_t address) override {
        Calls << QString("RefreshFlashGridRows %1").arg(address, 0, 16);
    }
    QStringList Calls;
};

// Copies count bytes starting at offset, so the result can be compared directly with an expected
// Bytes list.
Bytes Slice(const std::uint8_t *buf, std::size_t offset, std::size_t count) {
    return Bytes(buf + offset, buf + offset + count);
}
Bytes Image(std::size_t offset, std::size_t count) { return Slice(gImageBuf.data(), offset, count); }
Bytes Config(std::size_t offset, std::size_t count) { return Slice(gConfigBuf.data(), offset, count); }

// SetUp's defaults are S/N on, value 0, step 1 and address 0xFFF0. Each test changes only the
// fields it is about.
class SerialNumbers : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        controls.SnOn = true;
        controls.SnText = "0x00000000";
        controls.StepText = "0x01";
        controls.AddrText = "0x0000FFF0";
    }
    void SelectChip(std::uint8_t family, std::uint8_t series, std::uint8_t subType = 0) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }
    // The settings of a command, then the placement, as Auto and Program run them.
    bool ApplyThenPlace() {
        // EXPECT rather than ASSERT, so the placement still runs and its own result decides the
        // return value. The box count comes from gFoundCount.
        EXPECT_TRUE(ApplySNSettings(controls, gFoundCount).Ok);
        // Clearing here keeps only the lines written by the placement in the log.
        log.Clear();
        return PlaceOnlineSN(controls, views);
    }
    // True only when every byte of both buffers is 0xFF, the value these tests treat as never
    // written.
    bool BuffersUntouched() const {
        const auto ff = [](std::uint8_t b) { return b == 0xFF; };
        return std::all_of(gImageBuf.begin(), gImageBuf.end(), ff) &&
               std::all_of(gConfigBuf.begin(), gConfigBuf.end(), ff);
    }

    TScriptedPrompts prompts;
    TRecordingSnViews views;
    TSnControls controls;
};

// ---- number texts -----------------------------------------------------------------------------

TEST_F(SerialNumbers, EditTextsReadAsUnsigned32BitDecimalOrHex) {
    struct Case {
        const char *text;
        std::optional<std::uint32_t> value;
    };
    // Plain digits read as decimal, while a "$", "0x" or "0X" prefix reads as hex. Leading spaces
    // and one '+' are accepted, but trailing spaces are not. A prefix with no digits, a value
    // above 32 bits, or a character just past '9', 'F' or 'f' is refused.
    const Case cases[] = {
        {"0x00000000", 0u},
        {"123", 123u},
        {"$ff", 0xFFu},
        {"0XaB", 0xABu},
        {"2147483648", 0x80000000u},
        {"4294967295", 0xFFFFFFFFu},
        {"0xFFFFFFFF", 0xFFFFFFFFu},
        {"4294967296", {}},
        {"0x100000000", {}},
        {"", {}},
        {"0x", {}},
        {"$", {}},
        {"12a", {}},
        {"-1", {}},
        {" 5", 5u},
        {"+5", 5u},
        {" +$10", 0x10u},
        {"5 ", {}},
        {"0x1G", {}},
        {"1:", {}},
        {"0x@", {}},
        {"0x1g", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t shown = prompts.Recorded().size();
        EXPECT_EQ(SnTextToUInt(c.text), c.value);
        // A value that reads shows no prompt. A refusal shows exactly one prompt that quotes the
        // whole text.
        if (c.value) {
            EXPECT_EQ(prompts.Recorded().size(), shown);
        } else {
            ASSERT_EQ(prompts.Recorded().size(), shown + 1);
            EXPECT_EQ(prompts.Recorded().back().Text,
                      QString("'%1' is not a valid integer value").arg(c.text));
        }
    }
}

// ---- settings ---------------------------------------------------------------------------------

TEST_F(SerialNumbers, ModeFollowsTheBoxesAndOffWinsOverDecimalDisplay) {
    struct Case {
        bool on, text, decimal;
        std::uint8_t mode;
    };
    // With S/N off the mode is 0 whatever the other boxes say. Number form with hex display gives
    // 0x0F and with decimal display gives 0xA3. Text form gives 0xA5 with either display.
    const Case cases[] = {{false, false, true, 0},   {false, true, true, 0},    {true, false, false, 0x0F},
                          {true, false, true, 0xA3}, {true, true, false, 0xA5}, {true, true, true, 0xA5}};
    for (const Case &c : cases) {
        controls.SnOn = c.on;
        controls.TextSn = c.text;
        controls.DecimalDisplay = c.decimal;
        ASSERT_TRUE(ApplySNSettings(controls, 1).Ok);
        EXPECT_EQ(gSnMode, c.mode) << c.on << c.text << c.decimal;
        // Length and maximum stay fixed at 4 bytes and 32 bits in every mode.
        EXPECT_EQ(gSnLength, 4);
        EXPECT_EQ(gSnMax, 0xFFFFFFFFu);
    }
}

TEST_F(SerialNumbers, AdvanceIsStepTimesBoxesFoundModulo65536) {
    struct Case {
        const char *step;
        std::uint8_t found;
        std::uint16_t advance;
    };
    // The advance is kept to 16 bits. For example, 9999 × 12 = 119988, and 119988 − 65536 = 54452.
    // Likewise $FFFF × 2 = 0x1FFFE, which becomes 0xFFFE.
    const Case cases[] = {{"0x01", 3, 3}, {"0x01", 0, 0}, {"9999", 12, 54452}, {"$FFFF", 2, 0xFFFE}};
    for (const Case &c : cases) {
        controls.StepText = c.step;
        ASSERT_TRUE(ApplySNSettings(controls, c.found).Ok);
        // The stored step is the step text's value cut to 16 bits.
        EXPECT_EQ(gSnStep, static_cast<std::uint16_t>(SnTextToUInt(c.step).value_or(0))) << c.step;
        EXPECT_EQ(gSnAdvance, c.advance) << c.step << " x " << int(c.found);
    }
}

TEST_F(SerialNumbers, SettingsLinesShowAddressAndValueInUpperCase) {
    controls.SnText = "123456";
    ASSERT_TRUE(ApplySNSettings(controls, 1).Ok);
    // 123456 is 0x1E240 and is shown as eight uppercase hex digits. The address is shown with six
    // digits.
    EXPECT_EQ(log.Lines(), (QStringList{"> Serial No. function is used : ",
                                        "> SN Address is 0x00FFF0,Current SN is 0x0001E240."}));
    log.Clear();
    controls.SnOn = false;
    ASSERT_TRUE(ApplySNSettings(controls, 1).Ok);
    EXPECT_EQ(log.Lines(), QStringList{"> Serial No function is not used!"});
}

TEST_F(SerialNumbers, BadTextStopsTheSettingsAndKeepsWhatWasStored) {
    ASSERT_TRUE(ApplySNSettings(controls, 2).Ok);
    for (QString TSnControls::*field :
         {&TSnControls::StepText, &TSnControls::SnText, &TSnControls::AddrText}) {
        TSnControls bad = controls;
        bad.SnText = "0x00000007";
        // Each of the three texts is made bad in turn, while the S/N text would otherwise have
        // given 7.
        bad.*field = "12x";
        log.Clear();
        const TSnApplyResult r = ApplySNSettings(bad, 5);
        EXPECT_FALSE(r.Ok);
        // The refusal comes before anything is stored. The value stays 0, the address stays
        // 0xFFF0, and the advance stays 2, left from the first call (step 1 × 2 boxes).
        EXPECT_EQ(gSnValue, 0u) << "nothing is taken from the other texts either";
        EXPECT_EQ(gSnAdvance, 2);
        EXPECT_EQ(gSnAddress, 0xFFF0u);
        // The only output of a refusal is the one prompt; no log line is written.
        EXPECT_TRUE(log.Lines().isEmpty());
        EXPECT_EQ(prompts.Texts().back(), "'12x' is not a valid integer value");
    }
}

TEST_F(SerialNumbers, NordicOtpPartTakesTheAddressRelativeToTheNvmStart) {
    SelectChip('$', 48);
    gNvmStart = 0x4400;
    gWriteAreaFlags = 0x01;
    // 0x4410 lies at or above the NVM start 0x4400, so it is stored relative to it as 0x10.
    controls.AddrText = "0x4410";
    const TSnApplyResult r = ApplySNSettings(controls, 1);
    EXPECT_TRUE(r.CheckNvmBox);
    EXPECT_EQ(gSnAddress, 0x10u);
    EXPECT_EQ(gControlFlags & 0x20, 0x20);
    // The OTP flag 0x20 is set, 0x08 is added to the write-area flags (0x01 becomes 0x09), and
    // CheckNvmBox asks the caller to tick the NVM box.
    EXPECT_EQ(gWriteAreaFlags, 0x09);
    EXPECT_EQ(gOptNvmData, 1);

    // An address below the NVM start is kept absolute, and no NVM request is made.
    controls.AddrText = "0x43FF";
    controls.SnInOtp = true;
    gOptNvmData = 0;
    const TSnApplyResult below = ApplySNSettings(controls, 1);
    EXPECT_FALSE(below.CheckNvmBox);
    EXPECT_EQ(gSnAddress, 0x43FFu);
    EXPECT_EQ(gControlFlags & 0x20, 0) << "below the NVM the OTP flag is cleared whatever the box says";
    EXPECT_EQ(gOptNvmData, 0);
}

TEST_F(SerialNumbers, OtherChipsTakeTheOtpFlagFromItsBoxAndMxdMovesToVnr) {
    SelectChip('$', 0x10);
    gControlFlags = 0x41;
    controls.SnInOtp = true;
    EXPECT_FALSE(ApplySNSettings(controls, 1).CheckNvmBox);
    // On a part of another series the OTP bit 0x20 follows SnInOtp, and the other bits (0x41) are
    // kept.
    EXPECT_EQ(gControlFlags, 0x61);
    controls.SnInOtp = false;
    ApplySNSettings(controls, 1);
    EXPECT_EQ(gControlFlags, 0x41);

    SelectChip('#', 144, 0x20);
    controls.AddrText = "0x00000020";
    controls.MxdVnr = true;
    controls.SnInOtp = true;
    EXPECT_FALSE(ApplySNSettings(controls, 1).CheckNvmBox);
    // An MXD part of subtype 0x20 with the VNR box ticked adds 0x01000000 to the address. The
    // control flags are left exactly as they were.
    EXPECT_EQ(gSnAddress, 0x01000020u);
    EXPECT_EQ(gControlFlags, 0x41) << "MXD parts leave the flag to the control settings";
    controls.MxdVnr = false;
    ApplySNSettings(controls, 1);
    EXPECT_EQ(gSnAddress, 0x20u);

    // The family counts as much as the series.
    SelectChip('$', 144);
    controls.MxdVnr = true;
    ApplySNSettings(controls, 1);
    // Family '$' with series 144 does not get the VNR offset.
    EXPECT_EQ(gSnAddress, 0x20u);
}

// ---- on-line placement ------------------------------------------------------------------------

TEST_F(SerialNumbers, PlacementInBothFormsBothOrdersAndAllThreeAreas) {
    struct Case {
        const char *address;
        const char *value;
        bool text, bigEndian;
        bool image;  // else gConfigBuf
        std::size_t offset;
        Bytes bytes;
        QStringList calls;
    };
    // Flash placement asks for checksums over gDataRangeStart..gDataRangeEnd and a row refresh.
    // The refresh names 0x100 for addresses 0x104 and 0x10B as well as 0x100.
    const QStringList flashCalls{"ShowFlashChecksums 0-3ffff", "RefreshFlashGridRows 100"};
    // Text form writes six ASCII digits and number form writes four bytes; little-endian reverses
    // either form. For "1234567" only the six lowest digits, 234567, are written, reversed. UICR
    // addresses land in gConfigBuf at their offset from 0x10001000 (0x10001080 gives 0x80), and
    // NVR addresses land at their offset from 0x01000000.
    const Case cases[] = {
        {"0x100", "123456", true, false, true, 0x100, {0x36, 0x35, 0x34, 0x33, 0x32, 0x31}, flashCalls},
        {"0x100", "123456", true, true, true, 0x100, {0x31, 0x32, 0x33, 0x34, 0x35, 0x36}, flashCalls},
        {"0x10B", "1234567", true, false, true, 0x10B, {'7', '6', '5', '4', '3', '2'}, flashCalls},
        {"0x104", "0x12345678", false, false, true, 0x104, {0x78, 0x56, 0x34, 0x12}, flashCalls},
        {"0x10001080", "0x12345678", false, false, false, 0x80, {0x78, 0x56, 0x34, 0x12}, {"ShowUICRGrid"}},
        {"0x10001080", "0x12345678", false, true, false, 0x80, {0x12, 0x34, 0x56, 0x78}, {"ShowUICRGrid"}},
        {"0x10002FFC", "0xA1B2C3D4", false, false, false, 0x1FFC, {0xD4, 0xC3, 0xB2, 0xA1}, {"ShowUICRGrid"}},
        {"0x01000021", "654321", true, true, false, 0x21, {'6', '5', '4', '3', '2', '1'}, {"ShowNVRGrid"}},
        {"0x01001FFC", "0x01020304", false, true, false, 0x1FFC, {1, 2, 3, 4}, {"ShowNVRGrid"}},
    };
    gDataRangeStart = 0;
    gDataRangeEnd = 0x3FFFF;
    controls.OnlineSn = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.value);
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        views.Calls.clear();
        controls.AddrText = c.address;
        controls.SnText = c.value;
        controls.TextSn = c.text;
        controls.BigEndian = c.bigEndian;
        ASSERT_TRUE(ApplyThenPlace());
        // Compares only the bytes this case expects to be written.
        const Bytes &written = c.image ? Image(c.offset, c.bytes.size()) : Config(c.offset, c.bytes.size());
        EXPECT_EQ(written, c.bytes);
        const std::span<const std::uint8_t> buf =
            c.image ? std::span<const std::uint8_t>(gImageBuf) : gConfigBuf;
        // The byte just before the number must stay unwritten. Every offset in the table is at
        // least 0x21, so offset − 1 is always in range.
        EXPECT_EQ(buf[c.offset - 1], 0xFF);
        // Skips the check after the number when the number ends exactly at the buffer's end, such
        // as 0x1FFC + 4.
        if (c.offset + c.bytes.size() < buf.size()) {
            EXPECT_EQ(buf[c.offset + c.bytes.size()], 0xFF);
        }
        EXPECT_EQ(views.Calls, c.calls);
    }
}

TEST_F(SerialNumbers, PlacementLinesNameTheAreaAndTheNumber) {
    controls.OnlineSn = true;
    controls.TextSn = true;
    controls.SnText = "123456";
    controls.AddrText = "0x10001000";
    ASSERT_TRUE(ApplyThenPlace());
    // The area line comes first. With BigEndian left at its default, the text number is logged in
    // its placed order, 654321.
    EXPECT_EQ(log.Lines(), (QStringList{"Serial No. is in UICR Data Area!",
                                        "> Serial No. function is used : ", "> Current S/N is : 654321"}));
    controls.TextSn = false;
    controls.SnText = "0xabcdef";
    controls.AddrText = "0x01000000";
    ASSERT_TRUE(ApplyThenPlace());
    // Number form is logged as eight uppercase hex digits followed by a period.
    EXPECT_EQ(log.Lines(), (QStringList{"Serial No. is in NVR Data Area!", "> Serial No. function is used : ",
                                        "> Current S/N is : 0x00ABCDEF."}));
}

TEST_F(SerialNumbers, WithoutOnlineSnNothingIsPlaced) {
    controls.OnlineSn = false;
    controls.AddrText = "0x20000000";  // would be refused
    // With on-line S/N off, placement returns true without checking the address. No byte, view,
    // log line or prompt changes.
    EXPECT_TRUE(ApplyThenPlace());
    EXPECT_TRUE(BuffersUntouched());
    EXPECT_TRUE(views.Calls.isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(SerialNumbers, RelativeNvmAddressIsPlacedAtItsAbsoluteAddress) {
    SelectChip('$', 48);
    gNvmStart = 0x4400;
    controls.OnlineSn = true;
    controls.AddrText = "0x4410";
    controls.SnText = "0x11223344";
    ASSERT_TRUE(ApplyThenPlace());
    // The settings keep the relative 0x10 for the box, while placement adds the NVM start back to
    // write the image at 0x4410.
    EXPECT_EQ(gSnAddress, 0x10u) << "the box still receives the relative address";
    EXPECT_EQ(Image(0x4410, 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(Image(0x10, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF})) << "main flash code is left alone";
    EXPECT_EQ(views.Calls.back(), "RefreshFlashGridRows 4410");
}

TEST_F(SerialNumbers, OnlyTheNvmAddressOfAnOtpPartIsPlacedRelativeToTheNvm) {
    struct Case {
        std::uint8_t family, series;
        bool snOn, snInOtp;
        const char *address;
        std::uint32_t sent, placed;
    };
    // Only '$' 48 with S/N on, SnInOtp off and an address at or above the NVM start is sent as
    // relative, and it is placed back at its absolute address. Turning S/N off, changing the
    // series or changing the family leaves both the sent and the placed address at 0x4410.
    const Case cases[] = {
        {'$', 48, true, false, "0x4410", 0x10, 0x4410},   {'$', 48, true, true, "0x0100", 0x100, 0x100},
        {'$', 48, false, true, "0x4410", 0x4410, 0x4410}, {'$', 0x10, true, true, "0x4410", 0x4410, 0x4410},
        {'#', 48, true, false, "0x4410", 0x4410, 0x4410},
    };
    gNvmStart = 0x4400;
    controls.OnlineSn = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, char(c.family)) + std::to_string(c.series) + " " + c.address);
        SelectChip(c.family, c.series);
        controls.SnOn = c.snOn;
        controls.SnInOtp = c.snInOtp;
        controls.AddrText = c.address;
        ASSERT_TRUE(ApplySNSettings(controls, 1).Ok);
        EXPECT_EQ(gSnAddress, c.sent);
        EXPECT_EQ(SnPlacementAddress(controls), c.placed);
    }
}

TEST_F(SerialNumbers, PlacementOutsideItsAreaIsRefusedWhole) {
    struct Case {
        const char *address;
        bool text;
        const char *area;
    };
    // Text form counts as 6 bytes and number form as 4, so 0x10002FFC fits a number but not a
    // text. Addresses far past an area's end, such as 0x10010000 and 0xFFFFFFFF for UICR or
    // 0x0100FFFE for NVR, are refused.
    const Case cases[] = {
        {"0x10002FFD", false, "UICR"},  {"0x10002FFC", true, "UICR"},  {"0x10010000", false, "UICR"},
        {"0xFFFFFFFF", false, "UICR"},  {"0x01001FFD", false, "NVR"},  {"0x0100FFFE", false, "NVR"},
        {"0x000FFFFD", false, "Flash"}, {"0x000FFFFC", true, "Flash"}, {"0x00FFFFFF", false, "Flash"},
    };
    controls.OnlineSn = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        controls.AddrText = c.address;
        controls.TextSn = c.text;
        views.Calls.clear();
        const std::size_t shown = prompts.Recorded().size();
        EXPECT_FALSE(ApplyThenPlace());
        // A refusal writes nothing at all rather than the part that would fit.
        EXPECT_TRUE(BuffersUntouched());
        EXPECT_TRUE(views.Calls.isEmpty());
        // The message repeats the address text without its "0x", in uppercase, and gives the byte
        // count and the area name.
        const QString text = QString("Serial No. data at 0x%1 (%2 bytes) is out of the %3 area!")
                                 .arg(QString(c.address).mid(2).toUpper())
                                 .arg(c.text ? 6 : 4)
                                 .arg(c.area);
        ASSERT_EQ(prompts.Recorded().size(), shown + 1);
        EXPECT_EQ(prompts.Recorded().back().Text, text);
        // The log gets exactly one line, the same message behind a "> " prefix.
        ASSERT_EQ(log.Lines().size(), 1);
        EXPECT_TRUE(log.Lines()[0].startsWith("> ") && log.Lines()[0].endsWith(" " + text))
            << log.Lines()[0].toStdString();
    }
}

TEST_F(SerialNumbers, AreaLimitsAreInclusiveOfTheirLastByte) {
    struct Case {
        std::uint32_t address;
        std::size_t length;
        TSnArea area;
        bool fits;
    };
    // Each limit includes its last byte. UICR ends at 0x10002FFF, NVR at 0x01001FFF and Flash at
    // 0x000FFFFF, so the 4 bytes at 0x000FFFFC fit but those at 0x000FFFFD do not.
    const Case cases[] = {
        {0x10001000, 4, TSnArea::snaUICR, true},  {0x10002FFC, 4, TSnArea::snaUICR, true},
        {0x10002FFD, 4, TSnArea::snaUICR, false}, {0x10000FFF, 1, TSnArea::snaNVR, true},
        {0x01001FFC, 4, TSnArea::snaNVR, true},   {0x01001FFD, 4, TSnArea::snaNVR, false},
        {0x01000000, 4, TSnArea::snaNVR, true},   {0x00FFFFFF, 1, TSnArea::snaFlash, false},
        {0x000FFFFC, 4, TSnArea::snaFlash, true}, {0x000FFFFD, 4, TSnArea::snaFlash, false},
        {0, 6, TSnArea::snaFlash, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SnAreaOf(c.address), c.area) << std::hex << c.address;
        EXPECT_EQ(SnRangeFits(c.area, c.address, c.length), c.fits) << std::hex << c.address;
    }
}

// ---- stepping ---------------------------------------------------------------------------------

TEST_F(SerialNumbers, EachSuccessAdvancesByStepTimesBoxesInEitherDisplay) {
    controls.OnlineSn = true;
    controls.SnText = "0x7FFFFFFE";
    // The step is 1 and 3 boxes were found, so each success adds 3.
    ASSERT_TRUE(ApplySNSettings(controls, 3).Ok);
    // 0x7FFFFFFE + 3 = 0x80000001, and the new text is returned in the hex display form.
    EXPECT_EQ(StepOnlineSerialNumber(controls), QString("0x80000001"));
    controls.DecimalDisplay = true;
    // With decimal display, 0x80000001 + 3 = 0x80000004, which is returned as 2147483652.
    EXPECT_EQ(StepOnlineSerialNumber(controls), QString("2147483652"));

    // The stepped text is what the next command reads back, past 2^31 as well.
    controls.SnText = "2147483652";
    ASSERT_TRUE(ApplySNSettings(controls, 3).Ok);
    EXPECT_EQ(gSnValue, 2147483652u);

    gSnValue = 0xFFFFFFFE;
    // 0xFFFFFFFE + 3 wraps to 1, shown in decimal because the decimal display is still on.
    EXPECT_EQ(StepOnlineSerialNumber(controls), QString("1")) << "wraps modulo 2^32";
}

TEST_F(SerialNumbers, NoStepUnlessOnlineAndSnAreBothOn) {
    for (const auto &[online, on] :
         {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        controls.OnlineSn = online;
        controls.SnOn = on;
        gSnValue = 10;
        gSnAdvance = 3;
        // Either box off means no step: nothing is returned and the stored value keeps 10.
        EXPECT_EQ(StepOnlineSerialNumber(controls), std::nullopt);
        EXPECT_EQ(gSnValue, 10u);
    }
}

// ---- constants --------------------------------------------------------------------------------

TEST_F(SerialNumbers, HexConstantTextGivesItsBytes) {
    struct Case {
        const char *text;
        Bytes bytes;
    };
    // Groups are separated by spaces, and of each group only the last two characters count ("123"
    // gives 0x23). A non-hex character reads as 0 ("1G" gives 0x10). Each leading space gives an
    // extra 0x00 byte, as in "  7", while a trailing space adds nothing. An empty text gives no
    // bytes.
    const Case cases[] = {
        {"12 3 AB", {0x12, 0x03, 0xAB}},
        {"1G", {0x10}},
        {"1g", {0x10}},
        {"1@", {0x10}},
        {"  7", {0x00, 0x00, 0x07}},
        {"12 ", {0x12}},
        {"fF", {0xFF}},
        {"123", {0x23}},
        {"", {}},
        {" ", {0x00}},
    };
    for (const Case &c : cases) EXPECT_EQ(ParseSnConstHex(c.text), c.bytes) << '"' << c.text << '"';
}

TEST_F(SerialNumbers, ConstantWritersPutTheBytesWhereTheChipKeepsThem) {
    struct Case {
        std::uint8_t family, series;
        bool hex, otp;
        std::uint32_t address;
        const char *text;
        bool image;
        std::size_t offset;
        Bytes bytes;
        const char *refresh;
    };
    // Flash addresses go to gImageBuf and UICR addresses to gConfigBuf. An MXD series 144 part's
    // OTP constant goes to gConfigBuf at 0x200 plus the address within 4 KB, so both 0x11 and
    // 0x1011 land at 0x211. A non-OTP constant, or any other series, goes to the image. Each write
    // refreshes only the view of where it landed.
    const Case cases[] = {
        {'$', 0x10, false, false, 0x00002000, "AB", true, 0x2000, {'A', 'B'}, "RefreshDataViews"},
        {'$', 0x10, true, false, 0x00002000, "01 02", true, 0x2000, {1, 2}, "RefreshDataViews"},
        {'$', 0x10, false, false, 0x10001081, "Q7", false, 0x81, {'Q', '7'}, "ShowUICRGrid"},
        {'$', 0x10, true, true, 0x10002FFE, "EE FF", false, 0x1FFE, {0xEE, 0xFF}, "ShowUICRGrid"},
        {'#', 144, false, true, 0x00000011, "ab", false, 0x211, {'a', 'b'}, "ShowNVRGrid"},
        {'#', 144, true, true, 0x00001011, "5A", false, 0x211, {0x5A}, "ShowNVRGrid"},
        {'#', 144, false, false, 0x00000010, "ab", true, 0x10, {'a', 'b'}, "RefreshDataViews"},
        {'#', 0x60, true, true, 0x00008000, "C0 DE", true, 0x8000, {0xC0, 0xDE}, "RefreshDataViews"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, char(c.family)) + std::to_string(c.series) + " " + c.text);
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        views.Calls.clear();
        SelectChip(c.family, c.series, 0x20);
        EXPECT_TRUE(StoreSnConstant(c.address, c.text, c.hex, c.otp, views));
        EXPECT_EQ(c.image ? Image(c.offset, c.bytes.size()) : Config(c.offset, c.bytes.size()), c.bytes);
        const std::span<const std::uint8_t> buf =
            c.image ? std::span<const std::uint8_t>(gImageBuf) : gConfigBuf;
        if (c.offset + c.bytes.size() < buf.size()) {
            EXPECT_EQ(buf[c.offset + c.bytes.size()], 0xFF) << "nothing past the constant";
        }
        EXPECT_EQ(views.Calls, QStringList{c.refresh});
    }
}

// The ASCII writer keeps nothing from 4 KB on, so a constant that would cross it is refused whole
// rather than written in part; the hexadecimal writer counts the address within 4 KB and fits.
TEST_F(SerialNumbers, MxdOtpConstantIsCheckedWhereItsWriterPutsIt) {
    SelectChip('#', 144, 0x20);
    // The ASCII writer puts 0x0DFE at 0x0DFE + 0x200 = 0xFFE, so 4 bytes would run to 0x1001, past
    // 4 KB.
    EXPECT_FALSE(StoreSnConstAsciiMxd(0x0DFE, "WXYZ", views));
    EXPECT_TRUE(BuffersUntouched());
    EXPECT_TRUE(StoreSnConstAsciiMxd(0x0DFC, "WXYZ", views));
    EXPECT_EQ(Config(0xFFC, 4), (Bytes{'W', 'X', 'Y', 'Z'}));
    EXPECT_TRUE(StoreSnConstHexMxd(0xFFFF, "01 02", views));
    // The hex writer takes 0xFFFF within 4 KB as 0xFFF, and 0xFFF + 0x200 = 0x11FF.
    EXPECT_EQ(Config(0x11FF, 2), (Bytes{0x01, 0x02}));
}

TEST_F(SerialNumbers, AsciiConstantOutsidePrintableRangeIsRefused) {
    // Each text holds a character outside 0x20..0x7E: a control character, DEL or a non-ASCII
    // letter.
    for (const QString &text : {QString("AB\x7F"), QString("\tA"), QString("\x1F"), QString::fromUtf8("é"),
                                QString::fromUtf8("序列")}) {
        for (auto store : {&StoreSnConstAsciiNordic, &StoreSnConstAsciiMxd, &StoreSnConstAscii}) {
            const std::size_t shown = prompts.Recorded().size();
            EXPECT_FALSE(store(0x100, text, views));
            // Each of the three ASCII writers shows the same single prompt on each refusal.
            ASSERT_EQ(prompts.Recorded().size(), shown + 1);
            EXPECT_EQ(prompts.Recorded().back().Text, QString::fromUtf8("请输入有效的序列号数据!"));
        }
    }
    EXPECT_TRUE(StoreSnConstAscii(0x100, " ~", views)) << "both ends of the printable range are kept";
    EXPECT_EQ(Image(0x100, 2), (Bytes{0x20, 0x7E}));
}

TEST_F(SerialNumbers, ConstantOutsideItsAreaIsRefusedWhole) {
    struct Case {
        std::uint8_t family, series;
        bool hex, otp;
        std::uint32_t address;
        const char *text;
    };
    // Each constant runs past the end of the area it starts in; for example, "ABC" at 0x000FFFFE
    // crosses 0x000FFFFF. The MXD OTP constant "A" at 0x0E00 lands at 0x1000, the first byte past
    // 4 KB.
    const Case cases[] = {
        {'$', 0x10, false, false, 0x10002FFE, "ABC"}, {'$', 0x10, true, false, 0x10010000, "01"},
        {'$', 0x10, false, false, 0x000FFFFF, "AB"},  {'$', 0x40, true, false, 0x01000000, "01"},
        {'#', 144, false, true, 0x00001FFF, "AB"},    {'#', 144, false, true, 0x00000E00, "A"},
        {'#', 0x60, false, false, 0x000FFFFE, "ABC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        SelectChip(c.family, c.series, 0x20);
        views.Calls.clear();
        log.Clear();
        EXPECT_FALSE(StoreSnConstant(c.address, c.text, c.hex, c.otp, views));
        EXPECT_TRUE(BuffersUntouched());
        EXPECT_TRUE(views.Calls.isEmpty());
        // A refused constant writes no byte, asks for no refresh and leaves exactly one log line.
        EXPECT_EQ(log.Lines().size(), 1);
    }
}

// ---- the main window's S/N controls ---------------------------------------------------------

class SnWindow : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Each test gets a freshly built main window, so the check box states start from the
        // window's own defaults.
        window = std::make_unique<TProgrammerVQx>();
    }
    void TearDown() override {
        // The window is destroyed before the base fixture's teardown runs.
        window.reset();
        ModelFixture::TearDown();
    }
    const TMainVQX4Form &F() const { return window->Form(); }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
};

TEST_F(SnWindow, SnBoxEnablesItsControlsAndUncheckingDropsOnlineSn) {
    const std::vector<QWidget *> followers{F().AddrEdit,   F().SNEdit,      F().GainEdit,
                                           F().ChkBoxPCSN, F().ChkBoxStrSN, F().ChkBoxMxDSN};
    for (QWidget *w : followers) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Ticking the S/N box sets the mode at once, so 0x0F is in place before any command runs.
    F().CheckBoxSN->setChecked(true);
    for (QWidget *w : followers) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(gSnMode, 0x0F);
    F().ChkBoxPCSN->setChecked(true);
    // Unticking disables every follower, clears on-line S/N with it and sets the mode back to 0.
    F().CheckBoxSN->click();
    for (QWidget *w : followers) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(F().ChkBoxPCSN->isChecked());
    EXPECT_EQ(gSnMode, 0);
}

TEST_F(SnWindow, DecimalDisplayRewritesTheNumberBothWaysPast2To31) {
    F().SNEdit->setText("0xFFFFFFF0");
    F().ChkBoxSNDP->setChecked(true);
    // 0xFFFFFFF0 above 2^31 converts without a sign: 4294967296 − 16 = 4294967280.
    EXPECT_EQ(F().SNEdit->text(), "4294967280");
    F().ChkBoxSNDP->setChecked(false);
    EXPECT_EQ(F().SNEdit->text(), "0xFFFFFFF0");
    F().SNEdit->setText("12z");
    F().ChkBoxSNDP->setChecked(true);
    // A text that does not read is left as it is, with one prompt and no conversion.
    EXPECT_EQ(F().SNEdit->text(), "12z");
    EXPECT_EQ(prompts.Texts(), QStringList{"'12z' is not a valid integer value"});
}

TEST_F(SnWindow, TextSnForcesAndLocksDecimalDisplay) {
    F().SNEdit->setText("0x0000007B");
    F().ChkBoxStrSN->setChecked(true);
    EXPECT_TRUE(F().ChkBoxSNDP->isChecked());
    EXPECT_FALSE(F().ChkBoxSNDP->isEnabled());
    // Ticking text form forces decimal display and converts the number, 0x7B to 123. Unticking it
    // only unlocks the display box and leaves it ticked.
    EXPECT_EQ(F().SNEdit->text(), "123");
    F().ChkBoxStrSN->setChecked(false);
    EXPECT_TRUE(F().ChkBoxSNDP->isEnabled());
    EXPECT_TRUE(F().ChkBoxSNDP->isChecked());
}

TEST_F(SnWindow, NumberControlLimitFollowsItsBoxWhicheverBoxIsClicked) {
    EXPECT_FALSE(F().SpinEditNum->isEnabled());
    // The number control stays enabled while either box is ticked, and is disabled only when both
    // are clear.
    F().CheckBoxCtrl->setChecked(true);
    EXPECT_TRUE(F().SpinEditNum->isEnabled());
    F().ChkBoxNotBlk->setChecked(true);
    EXPECT_TRUE(F().SpinEditNum->isEnabled());
    F().CheckBoxCtrl->setChecked(false);
    F().ChkBoxNotBlk->setChecked(false);
    EXPECT_FALSE(F().SpinEditNum->isEnabled());
}

TEST_F(SnWindow, SettingsPlacementAndStepThroughTheWindow) {
    gChipFamily = '$';
    gChipSeries = 48;
    gNvmStart = 0x4400;
    gFoundCount = 2;
    F().CheckBoxSN->setChecked(true);
    F().ChkBoxPCSN->setChecked(true);
    F().SNEdit->setText("0x00000010");
    F().GainEdit->setText("0x05");
    // 0x4400 equals the NVM start of '$' 48, so the settings tick the NVM box. With step 5 and 2
    // boxes, the advance is 10.
    F().AddrEdit->setText("0x4400");
    ASSERT_TRUE(window->ApplySNSettings());
    EXPECT_TRUE(F().CheckBoxNVM->isChecked());
    EXPECT_EQ(gSnAdvance, 10);
    ASSERT_TRUE(window->PlaceOnlineSN());
    // The relative address 0 is placed at 0x4400, little-endian.
    EXPECT_EQ(Image(0x4400, 4), (Bytes{0x10, 0, 0, 0}));
    window->StepOnlineSerialNumber();
    // 0x10 + 10 = 0x1A, written back to the S/N text in the hex form.
    EXPECT_EQ(F().SNEdit->text(), "0x0000001A");

    F().AddrEdit->setText("0x10003000");
    ASSERT_TRUE(window->ApplySNSettings());
    // 0x10003000 passes the settings but is refused by placement, being past the UICR end
    // 0x10002FFF.
    EXPECT_FALSE(window->PlaceOnlineSN());
    F().GainEdit->setText("");
    // An empty step text is refused by the settings themselves.
    EXPECT_FALSE(window->ApplySNSettings());
}

}  // namespace
}  // namespace quenby::test
