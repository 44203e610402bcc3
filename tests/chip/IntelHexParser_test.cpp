/*
 * Checks Intel HEX reading at two levels: ParseHexRecord on single lines, with the parse state's
 * linear base and a lower bound set up front, and LoadHexFile on whole files written by the
 * fixture. For each record the tests pin the result code, where the data bytes land (image buffer,
 * option buffer or nowhere) and how much the running byte sum grows, also for records that are not
 * stored. For each file they pin which line ends the load, how Ok and Abort answers to error
 * prompts carry on or stop it, when the lowest and highest addresses are passed back, and the line
 * numbers in messages.
 */
#include "chip/IntelHexParser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "link/DefinVQX4.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

// The buffer a case's bytes must land in; None means both buffers stay erased.
enum class TWhere { None, Image, Config };

// LinearBase is preset in the parse state, LowerBound is passed to the parser, Offset and Stored
// give the expected bytes in the chosen buffer, and SumDelta is how much the running sum must
// grow.
struct THexCase {
    const char *Name;
    std::string Line;
    std::uint32_t LinearBase;
    std::uint32_t LowerBound;
    TParseResult Want;
    TWhere Where;
    std::size_t Offset;
    TBytes Stored;
    std::uint32_t SumDelta;
};

const TBytes kD = Ramp(4);  // 01 02 03 04, sum 10

// Returns a copy of line with one character replaced, used to put a non-hex character into a
// record.
std::string WithChar(std::string line, std::size_t pos, char c) {
    line[pos] = c;
    return line;
}

// These cases run before ChooseNordicOtp; windows at 0x10000000, 0x00FF0000 and 0x01FF0000 land in
// the option buffer (e.g. 0x10000000 + 0x2000 gives offset 0x1000), 0x01000000 + 0x10 lands at
// image offset 0x100010, and a record that would cross either buffer's end is out of chip and not
// stored.
std::vector<THexCase> TiChipCases() {
    const TBytes r16 = Ramp(16), r32 = Ramp(32);
    // A bad character in the first data byte still stores 0x10 and adds 0x10 + 2 + 3 + 4 = 25
    // before the checksum fails; lines cut at 13 characters (inside the data) or 18 (inside the
    // checksum) store and add nothing; out-of-chip records are summed even with a bad checksum;
    // records below the lower bound are neither stored nor summed, but their checksum is still
    // checked.
    return {
        {"DataInFlash", HexLine(0x0100, 0, kD), 0, 0, prOk, TWhere::Image, 0x100, kD, 10},
        {"BadChecksumKeepsBytes", HexLine(0x0100, 0, kD, 1), 0, 0, prChecksumError, TWhere::Image, 0x100, kD,
         10},
        {"BadCharacterCaughtByChecksum",
         WithChar(HexLine(0x0100, 0, kD), 10, 'G'),
         0,
         0,
         prChecksumError,
         TWhere::Image,
         0x100,
         {0x10, 2, 3, 4},
         25},
        {"TruncatedDataLine",
         HexLine(0x0100, 0, kD).substr(0, 13),
         0,
         0,
         prChecksumError,
         TWhere::None,
         0,
         {},
         0},
        {"HalfAChecksumByte",
         HexLine(0x0100, 0, kD).substr(0, 18),
         0,
         0,
         prChecksumError,
         TWhere::None,
         0,
         {},
         0},
        {"CountZeroAnyType", ":00000006FA", 0, 0, prOk, TWhere::None, 0, {}, 0},
        {"CountZeroShortLine", ":00", 0, 0, prOk, TWhere::None, 0, {}, 0},
        {"TypeSixOrAbove", HexLine(0, 6, {1}), 0, 0, prBadHexType, TWhere::None, 0, {}, 0},
        {"TypeThreeCarriesNothing", HexLine(0, 3, kD), 0, 0, prOk, TWhere::None, 0, {}, 0},
        {"NoStartChar", ";" + HexLine(0x0100, 0, kD).substr(1), 0, 0, prNoStartChar, TWhere::None, 0, {}, 0},
        {"ExtAddressFieldNotZero", HexLine(0x0010, 4, {0, 1}), 0, 0, prBadExtAddress, TWhere::None, 0, {}, 0},
        {"ExtAddressBadChecksum", HexLine(0, 4, {0, 1}, 1), 0, 0, prChecksumError, TWhere::None, 0, {}, 0},
        {"ExtAddressTruncated",
         HexLine(0, 2, {0x10, 0}).substr(0, 13),
         0,
         0,
         prChecksumError,
         TWhere::None,
         0,
         {},
         0},
        {"OutOfChipSummedNotStored", HexLine(0, 0, kD), 0x50000, 0, prOutOfChip, TWhere::None, 0, {}, 10},
        {"OutOfChipChecksumUnchecked",
         HexLine(0, 0, kD, 1),
         0x50000,
         0,
         prOutOfChip,
         TWhere::None,
         0,
         {},
         10},
        {"UicrWindowUpperHalf", HexLine(0x2000, 0, kD), 0x10000000, 0, prOk, TWhere::Config, 0x1000, kD, 10},
        {"InfoWindowToConfig", HexLine(0x9000, 0, kD), 0x00FF0000, 0, prOk, TWhere::Config, 0x1000, kD, 10},
        {"NetUicrWindow", HexLine(0x8010, 0, kD), 0x01FF0000, 0, prOk, TWhere::Config, 0x1010, kD, 10},
        {"NetUicrUpperHalfHasNoPlace",
         HexLine(0x9000, 0, kD),
         0x01FF0000,
         0,
         prOutOfChip,
         TWhere::None,
         0,
         {},
         10},
        {"RecordCrossingConfigEnd",
         HexLine(0x2FF8, 0, r16),
         0x10000000,
         0,
         prOutOfChip,
         TWhere::None,
         0,
         {},
         ByteSum(r16)},
        {"NetCoreFlash", HexLine(0x0010, 0, kD), 0x01000000, 0, prOk, TWhere::Image, 0x100010, kD, 10},
        {"RecordCrossingImageEnd",
         HexLine(0xFFF8, 0, r32),
         0x010F0000,
         0,
         prOutOfChip,
         TWhere::None,
         0,
         {},
         ByteSum(r32)},
        {"RecordRunningPastFlashEndStays", HexLine(0xFFF8, 0, r16), 0x30000, 0, prOk, TWhere::Image, 0x3FFF8,
         r16, ByteSum(r16)},
        {"BelowLowerBound", HexLine(0x0100, 0, kD), 0, 0x10001000, prOk, TWhere::None, 0, {}, 0},
        {"BelowLowerBoundChecksumChecked",
         HexLine(0x0100, 0, kD, 1),
         0,
         0x10001000,
         prChecksumError,
         TWhere::None,
         0,
         {},
         0},
    };
}

// After ChooseNordicOtp, records outside the OTP windows are passed over even with a bad checksum,
// and the NVM window maps to the same image offset, 0x4010 to 0x4010.
std::vector<THexCase> NordicOtpCases() {
    return {
        {"OtpOutsideWindowsPassedOver", HexLine(0x8000, 0, kD, 1), 0, 0, prOk, TWhere::None, 0, {}, 0},
        {"OtpNvmWindow", HexLine(0x4010, 0, kD), 0, 0, prOk, TWhere::Image, 0x4010, kD, 10},
        {"OtpRecordCrossingImageEndIsOutOfChip",
         HexLine(0xFFF8, 0, Ramp(32)),
         0x010F0000,
         0,
         prOutOfChip,
         TWhere::None,
         0,
         {},
         ByteSum(Ramp(32))},
    };
}

class IntelHexRecords : public ObjFileFixture {
protected:
    // Starts from erased buffers and a sum of 1000, so SumDelta is read as growth and any byte
    // written outside the expected place shows up as non-0xFF.
    void RunCase(const THexCase &c) {
        SCOPED_TRACE(c.Name);
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        TRecordParseState state;
        state.LinearBase = c.LinearBase;
        std::uint32_t sum = 1000;
        // Only the image buffer is passed in, yet records in the config windows are found in
        // gConfigBuf.
        EXPECT_EQ(ParseHexRecord(c.Line, c.LowerBound, gImageBuf, state, sum), c.Want);
        EXPECT_EQ(sum, 1000 + c.SumDelta);
        const auto blank = [](std::uint8_t b) { return b == 0xFF; };
        if (c.Where == TWhere::Image) {
            EXPECT_TRUE(std::equal(c.Stored.begin(), c.Stored.end(), gImageBuf.begin() + c.Offset));
            EXPECT_TRUE(ImageIsBlankOutside(c.Offset, c.Stored.size()));
        } else {
            EXPECT_TRUE(std::all_of(gImageBuf.begin(), gImageBuf.end(), blank));
        }
        if (c.Where == TWhere::Config) {
            EXPECT_TRUE(std::equal(c.Stored.begin(), c.Stored.end(), gConfigBuf.begin() + c.Offset));
            // Counting blanks shows that nothing else in the option buffer was written, since no
            // expected byte is 0xFF.
            EXPECT_EQ(std::count_if(gConfigBuf.begin(), gConfigBuf.end(), blank),
                      static_cast<long>(gConfigBuf.size() - c.Stored.size()));
        } else {
            EXPECT_TRUE(std::all_of(gConfigBuf.begin(), gConfigBuf.end(), blank));
        }
    }
};

// The Nordic cases come last because ChooseNordicOtp changes the chip for the rest of the test.
TEST_F(IntelHexRecords, ResultStoredBytesAndSumPerRecord) {
    for (const THexCase &c : TiChipCases()) RunCase(c);
    ChooseNordicOtp();
    for (const THexCase &c : NordicOtpCases()) RunCase(c);
}

TEST_F(IntelHexRecords, SegmentAndLinearBasesAddUp) {
    TRecordParseState state;
    std::uint32_t sum = 0;
    // Type 4 sets a linear base of 0x10000 and type 2 a segment base of 0x2000 × 16 = 0x20000, so
    // the data at 0x10 lands at 0x10000 + 0x20000 + 0x10 = 0x30010.
    EXPECT_EQ(ParseHexRecord(HexLine(0, 4, {0x00, 0x01}), 0, gImageBuf, state, sum), prOk);
    EXPECT_EQ(ParseHexRecord(HexLine(0, 2, {0x20, 0x00}), 0, gImageBuf, state, sum), prOk);
    EXPECT_EQ(ParseHexRecord(HexLine(0x0010, 0, {0xAA, 0xBB}), 0, gImageBuf, state, sum), prOk);
    EXPECT_EQ(gImageBuf[0x30010], 0xAA);
    EXPECT_EQ(gImageBuf[0x30011], 0xBB);
    EXPECT_EQ(state.Lowest, 0x30010u);
    EXPECT_EQ(state.Highest, 0x30011u);
}

TEST_F(IntelHexRecords, RangeWidensForRecordsNotStored) {
    TRecordParseState state;
    std::uint32_t sum = 0;
    state.LinearBase = 0x50000;  // out of chip
    EXPECT_EQ(ParseHexRecord(HexLine(0x0100, 0, kD), 0, gImageBuf, state, sum), prOutOfChip);
    state.LinearBase = 0;  // below the bound
    EXPECT_EQ(ParseHexRecord(HexLine(0x0020, 0, kD), 0x1000, gImageBuf, state, sum), prOk);
    EXPECT_EQ(state.Lowest, 0x20u);
    // The out-of-chip record at 0x50100 to 0x50103 raised Highest and the skipped one at 0x20
    // lowered Lowest, though neither was stored.
    EXPECT_EQ(state.Highest, 0x50103u);
}

class IntelHexFile : public ObjFileFixture {
protected:
    // Non-empty starting values show whether a load writes the range and sum back.
    std::uint32_t lowest = 0x1234, highest = 0x5678, sum = 7;
};

TEST_F(IntelHexFile, OnlyTheSpecialEndLineEndsTheLoad) {
    // Neither the first type-1 record nor the lower-case end line ends the load; only the exact
    // upper-case line does, so the record at 0x40 is never read and the sum grows by 1 + 2 + 3.
    const QString path =
        WriteTextFile("end.hex", {HexLine(0x10, 0, {1}), ":00000001FF", HexLine(0x20, 0, {2}), ":00ffff0101",
                                  HexLine(0x30, 0, {3}), ":00FFFF0101", HexLine(0x40, 0, {4})});
    EXPECT_TRUE(LoadHexFile(path, 0, gImageBuf, lowest, highest, sum).Done());
    EXPECT_EQ(gImageBuf[0x10], 1);
    EXPECT_EQ(gImageBuf[0x20], 2);
    EXPECT_EQ(gImageBuf[0x30], 3);
    EXPECT_EQ(gImageBuf[0x40], 0xFF);
    EXPECT_EQ(lowest, 0x10u);
    EXPECT_EQ(highest, 0x30u);
    EXPECT_EQ(sum, 7u + 6);
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(IntelHexFile, BadLinesAskOkOrAbortWithTheirLineNumbers) {
    const std::string outOfChip = HexLine(0x0000, 0, kD);
    const QString path = WriteTextFile(
        "errors.hex", {HexLine(0x0100, 0, {9}), "", HexLine(0x0200, 0, {8}, 1), HexLine(0, 4, {0, 5}),
                       outOfChip, HexLine(0, 4, {0, 0}), HexLine(0x0300, 0, {7}), HexLine(0, 4, {0, 6}),
                       outOfChip, HexLine(0x0400, 0, {6})});
    prompts.QueueAnswer(TPromptAnswer::Ok);
    prompts.QueueAnswer(TPromptAnswer::Ok);
    prompts.QueueAnswer(TPromptAnswer::Abort);
    const TFileResult r = LoadHexFile(path, 0, gImageBuf, lowest, highest, sum);
    EXPECT_EQ(r.Status, TFileStatus::Aborted);
    const QString shown = QString::fromStdString(outOfChip);
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Line 3 Data Error : 4.", "Line 5:\"" + shown + "\" Error: Address Out of chip!",
                           "Line 9:\"" + shown + "\" Error: Address Out of chip!"}));
    EXPECT_EQ(prompts.Recorded().front().Kind, TPromptKind::OkAbort);
    EXPECT_EQ(gImageBuf[0x200], 8);  // a bad checksum keeps the bytes
    EXPECT_EQ(gImageBuf[0x300], 7);
    EXPECT_EQ(gImageBuf[0x400], 0xFF);  // after the Abort
    EXPECT_EQ(lowest, 0x100u);
    EXPECT_EQ(highest, 0x50003u);  // the aborted line's 0x60000.. is not passed back
    EXPECT_EQ(sum, 7u + 9 + 8 + 10 + 7 + 10);
}

TEST_F(IntelHexFile, CrLfLinesAndALastLineWithoutLineEnd) {
    const QString path =
        WriteTextFile("crlf.hex", {HexLine(0x10, 0, {1}), HexLine(0x11, 0, {2}), ":00FFFF0101"}, "\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appended after the end line and without a line end, this line must not be read.
    f.write(HexLine(0x12, 0, {3}).c_str());
    f.close();
    EXPECT_TRUE(LoadHexFile(path, 0, gImageBuf, lowest, highest, sum).Done());
    EXPECT_EQ(gImageBuf[0x11], 2);
    EXPECT_EQ(gImageBuf[0x12], 0xFF);  // after the end line

    const std::string last = HexLine(0x20, 0, {4});
    // A file whose only line has no line end is still read.
    const QString open = WriteBinaryFile("open.hex", TBytes(last.begin(), last.end()));
    EXPECT_TRUE(LoadHexFile(open, 0, gImageBuf, lowest, highest, sum).Done());
    EXPECT_EQ(gImageBuf[0x20], 4);
}

TEST_F(IntelHexFile, RangeIsPassedBackOnlyOnceALineWasParsed) {
    // Lines too short to hold a record leave the range as it was passed in.
    const QString shortLines = WriteTextFile("short.hex", {"", ":0", "  "});
    EXPECT_TRUE(LoadHexFile(shortLines, 0, gImageBuf, lowest, highest, sum).Done());
    EXPECT_EQ(lowest, 0x1234u);
    EXPECT_EQ(highest, 0x5678u);

    const QString noData = WriteTextFile("nodata.hex", {HexLine(0, 4, {0, 1}), ":00000001FF"});
    EXPECT_TRUE(LoadHexFile(noData, 0, gImageBuf, lowest, highest, sum).Done());
    // A parsed line with no data passes back the empty range, 0xFFFFFFFF to 0.
    EXPECT_EQ(lowest, 0xFFFFFFFFu);
    EXPECT_EQ(highest, 0u);
}

TEST_F(IntelHexFile, MissingFileIsAFileErrorAndChangesNothing) {
    const TFileResult r = LoadHexFile(gAppDir + "absent.hex", 0, gImageBuf, lowest, highest, sum);
    EXPECT_EQ(r.Status, TFileStatus::FileError);
    EXPECT_FALSE(r.ErrorText.isEmpty());
    EXPECT_EQ(lowest, 0x1234u);
    EXPECT_EQ(sum, 7u);
}

TEST_F(IntelHexFile, LineNumbersDoNotWrapAfter65535Lines) {
    std::vector<std::string> lines(70000, ":00000001FF");
    lines.back() = HexLine(0x10, 0, {1}, 1);
    const QString path = WriteTextFile("long.hex", lines);
    prompts.QueueAnswer(TPromptAnswer::Ok);
    EXPECT_TRUE(LoadHexFile(path, 0, gImageBuf, lowest, highest, sum).Done());
    EXPECT_EQ(prompts.Texts(), QStringList({"Line 70000 Data Error : 4."}));
}

}  // namespace
}  // namespace quenby::test
