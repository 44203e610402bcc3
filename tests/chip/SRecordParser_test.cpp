/*
 * Tests the S-record parser one line at a time and then over a whole file. Each table case gives a
 * line, the result it should return, where its bytes should land in the image and how far the
 * running sum should grow. RunCase erases both buffers first, so any byte written outside the
 * expected place, or anywhere in the config buffer, shows up. Further cases cover the lower bound,
 * a one-time-programmable chip's windows, the UICR window that goes to the config buffer, and end
 * records that do not stop loading.
 */
#include "chip/SRecordParser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "link/DefinVQX4.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

// One parse of one line: the result expected, the bytes stored at Offset, and how far the running
// sum grows.
struct TSRecCase {
    const char *Name;
    std::string Line;
    TParseResult Want;
    std::size_t Offset;  // image offset of the stored bytes
    TBytes Stored;       // empty: nothing stored anywhere
    std::uint32_t SumDelta;
};

const TBytes kD = Ramp(4);  // sum 10

std::vector<TSRecCase> TiChipCases() {
    // A plain S1 record that stores kD at 0x10; the other cases are built from it by changing one
    // part.
    const std::string good = SRecLine(1, 0x0010, kD);
    // Worked vector: S1, count 05, address 0010, data 01 02; the checksum is the ones' complement
    // of 05+00+10+01+02 = 0x18, which is 0xE7. The sum grows for out-of-chip and bad-checksum
    // records but stays put when a line fails before its bytes are decoded; a bad checksum
    // outranks out of chip; S0, S5 and S9 lines come back as prOk without being checked.
    return {
        {"S1Data", good, prOk, 0x10, kD, 10},
        {"S2Data", SRecLine(2, 0x012345, kD), prOk, 0x12345, kD, 10},
        {"S3NetCore", SRecLine(3, 0x01000020, kD), prOk, 0x100020, kD, 10},
        {"KnownVector", "S10500100102E7", prOk, 0x10, {1, 2}, 3},
        {"BadChecksumKeepsBytes", SRecLine(1, 0x0010, kD, 1), prChecksumError, 0x10, kD, 10},
        {"OutOfChip", SRecLine(2, 0x050000, kD), prOutOfChip, 0, {}, 10},
        {"ChecksumOutranksOutOfChip", SRecLine(2, 0x050000, kD, 1), prChecksumError, 0, {}, 10},
        {"RecordCrossingConfigEnd", SRecLine(3, 0x10002FF8, Ramp(16)), prOutOfChip, 0, {}, ByteSum(Ramp(16))},
        {"TruncatedLine", good.substr(0, good.size() - 3), prChecksumError, 0, {}, 0},
        {"CountBelowAddressLength", "S1020010ED", prChecksumError, 0, {}, 0},
        {"NoDataBytes", SRecLine(1, 0x0010, {}), prOk, 0, {}, 0},
        {"LowerCaseStart", "s" + good.substr(1), prNoStartChar, 0, {}, 0},
        {"TypeS4", "S4" + good.substr(2), prBadS19Type, 0, {}, 0},
        {"TypeS6", "S6" + good.substr(2), prBadS19Type, 0, {}, 0},
        {"TypeNotADigit", "SX" + good.substr(2), prBadS19Type, 0, {}, 0},
        {"HeaderUnchecked", "S0zz", prOk, 0, {}, 0},
        {"CountUnchecked", "S5", prOk, 0, {}, 0},
        {"StartAddressUnchecked", "S9030000FF", prOk, 0, {}, 0},
    };
}

class SRecordRecords : public ObjFileFixture {
protected:
    // The sum starts at 1000 so that a parser resetting it, rather than adding to it, fails the
    // check.
    void RunCase(const TSRecCase &c, std::uint32_t lowerBound = 0) {
        SCOPED_TRACE(c.Name);
        // Filling with 0xFF lets ImageIsBlankOutside and the config check catch any stray write.
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        TRecordParseState state;
        std::uint32_t sum = 1000;
        EXPECT_EQ(ParseS19Record(c.Line, lowerBound, gImageBuf, state, sum), c.Want);
        EXPECT_EQ(sum, 1000 + c.SumDelta);
        EXPECT_TRUE(std::equal(c.Stored.begin(), c.Stored.end(), gImageBuf.begin() + c.Offset));
        EXPECT_TRUE(ImageIsBlankOutside(c.Offset, c.Stored.size()));
        EXPECT_TRUE(std::all_of(gConfigBuf.begin(), gConfigBuf.end(), [](auto b) { return b == 0xFF; }));
    }
};

TEST_F(SRecordRecords, ResultStoredBytesAndSumPerRecord) {
    for (const TSRecCase &c : TiChipCases()) RunCase(c);
    // With the lower bound above the record's address the record is passed over: prOk, nothing
    // stored, sum unchanged; the next case shows its checksum is still checked.
    RunCase({"BelowLowerBound", SRecLine(1, 0x0010, kD), prOk, 0, {}, 0}, 0x10001000);
    RunCase({"BelowLowerBoundChecksumChecked", SRecLine(1, 0x0010, kD, 1), prChecksumError, 0, {}, 0},
            0x10001000);
    // After this switch only addresses inside the chip's windows are stored; 0x8000 lies outside
    // them and 0x4010 inside.
    ChooseNordicOtp();
    RunCase({"OtpOutsideWindowsPassedOver", SRecLine(1, 0x8000, kD), prOk, 0, {}, 0});
    RunCase({"OtpOutsideWindowsChecksumChecked", SRecLine(1, 0x8000, kD, 1), prChecksumError, 0, {}, 0});
    RunCase({"OtpNvmWindow", SRecLine(1, 0x4010, kD), prOk, 0x4010, kD, 10});
}

TEST_F(SRecordRecords, UicrWindowGoesToConfigBuffer) {
    TRecordParseState state;
    std::uint32_t sum = 0;
    // With a lower bound of 0x10001000, address 0x10001004 lands at config offset 4, not in the
    // image.
    EXPECT_EQ(ParseS19Record(SRecLine(3, 0x10001004, kD), 0x10001000, gImageBuf, state, sum), prOk);
    EXPECT_TRUE(std::equal(kD.begin(), kD.end(), gConfigBuf.begin() + 4));
    EXPECT_EQ(state.RecordAddress, 0x10001004u);
    EXPECT_EQ(state.Lowest, 0x10001004u);
    // Highest is the last byte of the record: 0x10001004 + 3.
    EXPECT_EQ(state.Highest, 0x10001007u);
}

// The file holds a header, a record at 0x10, an S9 end record, further records after it, one with
// a bad checksum and one out of the chip.
TEST_F(SRecordRecords, EndRecordsDoNotEndTheFile) {
    const std::string bad = SRecLine(1, 0x0030, {3}, 1);
    const QString path =
        WriteTextFile("end.s19", {"S00600004844521B", SRecLine(1, 0x0010, {1}), "S9030000FC",
                                  SRecLine(1, 0x0020, {2}), bad, SRecLine(2, 0x060000, {4})});
    // One answer for each of the two messages the load raises.
    prompts.QueueAnswer(TPromptAnswer::Ok);
    prompts.QueueAnswer(TPromptAnswer::Ok);
    std::uint32_t lowest = 0, highest = 0, sum = 0;
    EXPECT_TRUE(LoadS19File(path, 0, gImageBuf, lowest, highest, sum).Done());
    EXPECT_EQ(gImageBuf[0x10], 1);
    EXPECT_EQ(gImageBuf[0x20], 2);
    // The bad-checksum record's byte is stored all the same.
    EXPECT_EQ(gImageBuf[0x30], 3);
    EXPECT_EQ(prompts.Texts(), QStringList({"Line 5 Data Error : 4.",
                                            "Line 6:\"" + QString::fromStdString(SRecLine(2, 0x060000, {4})) +
                                                "\" Error: Address Out of chip!"}));
    EXPECT_EQ(lowest, 0x10u);
    // Highest follows the out-of-chip record's address although its byte was not stored.
    EXPECT_EQ(highest, 0x60000u);
    // The sum takes all four data bytes, 1 + 2 + 3 + 4, the out-of-chip one included.
    EXPECT_EQ(sum, 10u);
}

}  // namespace
}  // namespace quenby::test
