/*
 * Tests how raw binary images are loaded into the image buffer, how an inclusive range is saved
 * back to a file, and how buffer ranges are summed and filled. Each load test writes a file with
 * the fixture, loads it with LoadBinImage or LoadBinFile, then checks the stored bytes, the
 * recorded prompts, the last address handed back and the running byte sum. The fixture shrinks the
 * chip so that a file of a thousand or so bytes can overrun it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "link/DefinVQX4.h"
#include "chip/ObjFileBufferOps.h"
#include "chip/RawImage.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

class ObjFileRawImage : public ObjFileFixture {
protected:
    // The base fixture runs first, and the chip size is set only after it, so these sizes are the
    // ones the tests see.
    void SetUp() override {
        ObjFileFixture::SetUp();
        gFlashSizeKB = 1;
        gNvmSize = 16;  // 1040 bytes fit the chip
    }
    // Reads a saved file back whole so it can be compared with the expected bytes; a failed open
    // is recorded as a non-fatal failure and gives empty bytes.
    static TBytes ReadAll(const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray a = f.readAll();
        return TBytes(a.begin(), a.end());
    }
};

TEST_F(ObjFileRawImage, ImageOfExactlyFlashPlusNvmLoadsWithoutMessage) {
    const TBytes data = Ramp(1040, 7);
    std::uint32_t limit = 5, sum = 3;  // the incoming limit has no say
    ASSERT_TRUE(LoadBinImage(WriteBinaryFile("a.bin", data), gImageBuf, limit, sum).Done());
    EXPECT_TRUE(prompts.Recorded().empty());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), gImageBuf.begin()));
    EXPECT_TRUE(ImageIsBlankOutside(0, data.size()));
    // The limit becomes the file's last address, inclusive: 1040 bytes end at offset 1039.
    EXPECT_EQ(limit, 1039u);
    // The sum is added to, not reset: the 3 passed in plus the bytes of the file.
    EXPECT_EQ(sum, 3 + ByteSum(data));
}

TEST_F(ObjFileRawImage, LongerImageIsCutWithTheFilesLastAddress) {
    const TBytes data = Ramp(1041, 7);
    std::uint32_t limit = 0, sum = 0;
    ASSERT_TRUE(LoadBinImage(WriteBinaryFile("b.bin", data), gImageBuf, limit, sum).Done());
    // 1041 bytes end at 1040 = 0x410, one past the chip's last address 0x40F, so exactly one
    // message names that address.
    EXPECT_EQ(prompts.Texts(), QStringList({"File Address is out of Chip : 0x00000410!"}));
    // The limit still reports the file's last address even though that byte was dropped.
    EXPECT_EQ(limit, 0x410u);
    EXPECT_TRUE(ImageIsBlankOutside(0, 1040));
    // Only the 1040 stored bytes count toward the sum; the byte at 0x410 is left out.
    EXPECT_EQ(sum, ByteSum(TBytes(data.begin(), data.end() - 1)));
}

TEST_F(ObjFileRawImage, ImageNeverRunsPastTheBufferBehindItsOffset) {
    gFlashSizeKB = 4096;  // more than the buffer holds behind the offset
    const TBytes data = Ramp(64);
    std::uint32_t limit = 0, sum = 0;
    // The last 40 bytes of the buffer stand for a load at an offset; the flash size alone would
    // let 64 bytes through, so only the span's end can stop them.
    const std::span<std::uint8_t> tail = std::span<std::uint8_t>(gImageBuf).last(40);
    ASSERT_TRUE(LoadBinImage(WriteBinaryFile("c.bin", data), tail, limit, sum).Done());
    // The message names the file's last address, 63 = 0x3F, not the place where the copy stopped.
    EXPECT_EQ(prompts.Texts(), QStringList({"File Address is out of Chip : 0x0000003F!"}));
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 40, tail.begin()));
    EXPECT_EQ(limit, 63u);
}

// A nonzero incoming limit caps the load; a zero limit falls back to the 1 KB flash. Example: 101
// bytes with limit 100 store 100 bytes and give one message.
TEST_F(ObjFileRawImage, BinFileTakesItsLimitOrTheFlashSize) {
    struct {
        std::uint32_t Limit;
        std::size_t FileSize;
        std::size_t Stored;
        bool Message;
    } const cases[] = {
        {100, 100, 100, false}, {100, 101, 100, true}, {0, 1024, 1024, false}, {0, 1025, 1024, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.FileSize);
        std::array<std::uint8_t, 2048> buf{};
        std::uint32_t limit = c.Limit;
        const QString path = WriteBinaryFile("fw.bin", Ramp(c.FileSize));
        // Prompts pile up over the loop, so each case counts only the messages it added.
        const std::size_t before = prompts.Recorded().size();
        ASSERT_TRUE(LoadBinFile(path, buf, limit).Done());
        // Whatever the cap, the limit comes back as the file's last address.
        EXPECT_EQ(limit, c.FileSize - 1);
        EXPECT_EQ(prompts.Recorded().size() - before, c.Message ? 1u : 0u);
        // Ramp byte i holds i + 1, so the last stored byte equals the stored count cut to eight
        // bits, and the zeroed byte after it shows nothing past the cap was written.
        EXPECT_EQ(buf[c.Stored - 1], static_cast<std::uint8_t>(c.Stored));
        EXPECT_EQ(buf[c.Stored], 0);
    }
}

TEST_F(ObjFileRawImage, EmptyImageGivesLastAddressAllOnes) {
    std::uint32_t limit = 0, sum = 0;
    ASSERT_TRUE(LoadBinImage(WriteBinaryFile("e.bin", {}), gImageBuf, limit, sum).Done());
    // An empty file's last address is 0 - 1, which wraps to all ones.
    EXPECT_EQ(limit, 0xFFFFFFFFu);
    // A missing file gives FileError rather than Done.
    EXPECT_EQ(LoadBinImage(gAppDir + "absent.bin", gImageBuf, limit, sum).Status, TFileStatus::FileError);
}

TEST_F(ObjFileRawImage, SaveWritesTheClampedInclusiveRange) {
    const TBytes data = Ramp(10);
    struct {
        const char *Name;
        std::uint32_t First, Last;
        TBytes Want;
    } const cases[] = {
        {"Middle", 2, 4, {3, 4, 5}},
        {"OneByte", 9, 9, {10}},
        {"EndClamped", 8, 0xFFFFFFFF, {9, 10}},
        {"LastBeforeFirst", 5, 4, {}},
        {"FirstPastTheEnd", 10, 20, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteBinaryFile("save.bin", Ramp(50));  // the old file is replaced
        ASSERT_TRUE(SaveBinFile(path, data, c.First, c.Last).Done());
        EXPECT_EQ(ReadAll(path), c.Want);
    }
    // A folder that does not exist makes the save report FileError.
    EXPECT_EQ(SaveBinFile(gAppDir + "no/such/dir.bin", data, 0, 9).Status, TFileStatus::FileError);
}

TEST_F(ObjFileRawImage, BufferSumsAndFillsStayInsideTheBuffer) {
    const TBytes digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The digits are ASCII 49..57, and their sum is 9 × 53 = 477.
    EXPECT_EQ(SumBufferBytes(digits, 0, 8), 477u);
    EXPECT_EQ(SumBufferBytes(digits, 0, 0xFFFFFFFF), 477u);
    // The test expects a range lying wholly past the buffer to sum to zero.
    EXPECT_EQ(SumBufferBytes(gImageBuf, 0x1000000, 0x1000001), 0u);
    EXPECT_EQ(SumBufferBytes(digits, 5, 4), 0u);
    // CalcCheck16 keeps the same range rules as SumBufferBytes: the end is clamped and a reversed
    // range gives zero.
    EXPECT_EQ(CalcCheck16(digits, 0, 8), 0x1D8F);
    EXPECT_EQ(CalcCheck16(digits, 0, 0xFFFFFFFF), 0x1D8F);  // end clamped, not refused
    EXPECT_EQ(CalcCheck16(digits, 5, 4), 0);

    gImageBuf.fill(0);
    // A row count far past the buffer stops at its end, so the whole buffer is filled and checks
    // as blank everywhere.
    FillBufferRows(gImageBuf, 0x20000, 0xFF);
    EXPECT_TRUE(ImageIsBlankOutside(0, 0));
    std::array<std::uint8_t, 40> small{};
    // The fill covers all of the small array and writes nothing beyond it.
    FillBufferRows(small, 5, 0xAA);  // 96 bytes asked, 40 held
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](auto b) { return b == 0xAA; }));
}

}  // namespace
}  // namespace quenby::test
