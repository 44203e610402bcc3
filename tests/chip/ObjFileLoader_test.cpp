/*
 * Tests the shared object-file loading code: FindTargetWindow, which maps a chip address to a
 * destination buffer and offset; PlaceRecordData, which stores record bytes with a bounds check;
 * and how the HEX and S-record loaders report an out-of-chip line. The mapping depends on the chip
 * globals, so tests change gFlashStart, gChipFamily or gNvmSize before checking.
 */
#include "chip/ObjFileLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/IntelHexParser.h"
#include "chip/SRecordParser.h"
#include "link/DefinVQX4.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

constexpr auto kCfg = TWindowDest::ConfigBuf;
constexpr auto kCaller = TWindowDest::CallerBuf;

struct TMapCase {
    std::uint32_t Address;
    bool Hit;
    TWindowDest Dest;
    std::uint32_t Offset;
};

class ObjFileAddressMap : public ObjFileFixture {
protected:
    // A miss must return no window. For a missing case, Dest and Offset are only placeholders and
    // are never compared.
    static void Check(const std::vector<TMapCase> &cases) {
        for (const TMapCase &c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.Address);
            const auto hit = FindTargetWindow(c.Address);
            ASSERT_EQ(hit.has_value(), c.Hit);
            if (!hit) continue;
            EXPECT_EQ(hit->Dest, c.Dest);
            EXPECT_EQ(hit->Offset, c.Offset);
        }
    }
};

TEST_F(ObjFileAddressMap, FixedWindowsAndTheFlashWindow) {
    // With the default 256 KB chip, flash 0..0x3FFF maps to the caller buffer at its own address,
    // and 0x01000000 onward maps to the caller buffer from 0x100000. The three config windows
    // start at config offsets 0, 0x1000 and 0.
    Check({
        {0x10001000, true, kCfg, 0x0000},
        {0x10002FFF, true, kCfg, 0x1FFF},
        {0x10003000, false, kCfg, 0},
        {0x01FF8000, true, kCfg, 0x1000},
        {0x01FF9FFF, true, kCfg, 0x2FFF},
        {0x01000000, true, kCaller, 0x100000},
        {0x010FFFFF, true, kCaller, 0x1FFFFF},
        {0x01100000, false, kCfg, 0},
        {0x00FF8000, true, kCfg, 0x0000},
        {0x00FF9FFF, true, kCfg, 0x1FFF},
        {0x00000000, true, kCaller, 0},
        {0x0003FFFF, true, kCaller, 0x3FFFF},
        {0x00040000, false, kCfg, 0},
    });
}

TEST_F(ObjFileAddressMap, FlashFromItsStartAddressKeepsOffsetEqualToAddress) {
    // Offsets stay equal to the address, so 0x8000 maps to caller offset 0x8000, not 0.
    gFlashStart = 0x8000;
    gFlashEnd = 0x17FFF;
    Check({{0x7FFF, false, kCfg, 0}, {0x8000, true, kCaller, 0x8000}, {0x17FFF, true, kCaller, 0x17FFF}});
}

TEST_F(ObjFileAddressMap, NvmWindowOnlyForNordicOtpParts) {
    ChooseNordicOtp();
    // Flash 0..0x3FFF and NVM 0x4000..0x43FF both map to their own address. 0x4400, one past the 1
    // KB NVM, misses.
    Check({{0x3FFF, true, kCaller, 0x3FFF},
           {0x4000, true, kCaller, 0x4000},
           {0x43FF, true, kCaller, 0x43FF},
           {0x4400, false, kCfg, 0}});
    // The NVM window needs family '$' and a non-zero gNvmSize. Without either one, 0x4000 lies
    // past the 16 KB flash and misses.
    gChipFamily = '#';
    Check({{0x4000, false, kCfg, 0}});
    gChipFamily = '$';
    gNvmSize = 0;
    Check({{0x4000, false, kCfg, 0}});
}

TEST_F(ObjFileAddressMap, ConfigBufferAsCallerBufferStoresNothingBeyondItsEnd) {
    // Option-area files of series 0x20/0x30 pass gConfigBuf with lower bound 0: flash addresses
    // index that 8 KB buffer, and a record that does not fit is out of chip.
    ChooseNordicOtp();
    std::uint32_t sum = 0;
    const std::uint8_t data[4] = {1, 2, 3, 4};
    // 0x1FFC..0x1FFF are the last four bytes of the 8 KB buffer, so this record fits.
    EXPECT_EQ(PlaceRecordData(0x1FFC, data, 0, gConfigBuf, sum), TPlacement::Stored);
    EXPECT_EQ(gConfigBuf[0x1FFF], 4);
    EXPECT_EQ(PlaceRecordData(0x1FFE, data, 0, gConfigBuf, sum), TPlacement::OutOfChip);
    // This is still the 3 from the first store: a record that would reach 0x2001 stores none of
    // its bytes.
    EXPECT_EQ(gConfigBuf[0x1FFE], 3);
    EXPECT_EQ(PlaceRecordData(0x3000, data, 0, gConfigBuf, sum), TPlacement::OutOfChip);
    // 3 × 10: every call adds its bytes to the sum, out-of-chip ones included.
    EXPECT_EQ(sum, 30u);
}

// A megabyte-long out-of-chip line (a record with a megabyte of text behind its fields): its box
// quotes the line's first 1,024 characters and "...", and OK goes on as for any out-of-chip line.
using ObjFileOutsideText = ObjFileFixture;

TEST_F(ObjFileOutsideText, LongOutOfChipLineIsQuotedClippedAndTheLoadGoesOn) {
    struct TFormat {
        const char *Name;
        std::vector<std::string> Lines;  // the long line is the second
        decltype(&LoadHexFile) Load;
    };
    const std::string tail(1 << 20, 'F');
    // In both files the long record holds bytes 1..4 at 0x50000, past the 256 KB flash. The HEX
    // file then resets the upper address to 0, so its last record lands at 0x10.
    const std::vector<TFormat> formats = {
        {"Hex",
         {HexLine(0, 4, {0, 5}), HexLine(0x0000, 0, Ramp(4)) + tail, HexLine(0, 4, {0, 0}),
          HexLine(0x10, 0, {9})},
         &LoadHexFile},
        {"SRecord",
         {"S00600004844521B", SRecLine(2, 0x050000, Ramp(4)) + tail, SRecLine(1, 0x10, {9})},
         &LoadS19File},
    };
    for (const TFormat &f : formats) {
        SCOPED_TRACE(f.Name);
        gImageBuf.fill(0xFF);
        const QString path = WriteTextFile("long.txt", f.Lines);
        prompts.QueueAnswer(TPromptAnswer::Ok);
        std::uint32_t lowest = 0, highest = 0, sum = 0;
        const std::size_t before = prompts.Recorded().size();
        EXPECT_TRUE(f.Load(path, 0, gImageBuf, lowest, highest, sum).Done());
        ASSERT_EQ(prompts.Recorded().size(), before + 1);
        // The quote keeps the first 1024 characters, so it ends inside the run of 'F'.
        const QString quoted = QString::fromStdString(f.Lines[1].substr(0, 1024)) + "...";
        EXPECT_EQ(prompts.Recorded().back().Text, "Line 2:\"" + quoted + "\" Error: Address Out of chip!");
        EXPECT_EQ(prompts.Recorded().back().Kind, TPromptKind::OkAbort);
        EXPECT_EQ(gImageBuf[0x10], 9);
        EXPECT_EQ(sum, 10u + 9);  // the out-of-chip bytes count in the file sum
        // The out-of-chip record still raises highest to its last address, 0x50003.
        EXPECT_EQ(lowest, 0x10u);
        EXPECT_EQ(highest, 0x50003u);
    }
}

}  // namespace
}  // namespace quenby::test
