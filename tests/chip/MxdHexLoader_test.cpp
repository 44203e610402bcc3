/*
 * Checks the MXD HEX loader and BuildMxdImageHeader against files made by TMxdFileBuilder, whose
 * records are Intel HEX lines with computed checksums. Each test loads a file through the fixture,
 * then reads the loader's globals (gMxdLen, gMxdHexVersionB, gMxdFirstRecordSeen, gFileAcc32) and
 * the image and config buffers. The header can only be built after a load, because it is made from
 * the image that load left. The fixture sets series 0x90 and subtype 0x20 on top of the '#' chip
 * that ObjFileFixture chooses.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link/BufferAccess.h"
#include "link/CRC16_32.h"
#include "link/DefinVQX4.h"
#include "chip/ParsHexMxDx.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

// Builds MXD HEX files: data records with type-4 records whenever the upper half changes.
class TMxdFileBuilder {
public:
    // A type-4 record also comes before the first data record, even when the upper half is 0, so
    // every file starts with an address record. checksumDelta changes only the data record.
    TMxdFileBuilder &Data(std::uint32_t address, const TBytes &data, int checksumDelta = 0) {
        if ((address >> 16) != upper_ || lines_.empty()) {
            upper_ = address >> 16;
            lines_.push_back(
                HexLine(0, 4, {static_cast<std::uint8_t>(upper_ >> 8), static_cast<std::uint8_t>(upper_)}));
        }
        lines_.push_back(HexLine(static_cast<std::uint16_t>(address), 0, data, checksumDelta));
        return *this;
    }
    // `total` bytes from `address` on in records of `chunk` bytes, with the byte value counting up.
    TMxdFileBuilder &Block(std::uint32_t address, std::size_t total, std::size_t chunk, std::uint8_t seed) {
        // The last record is always a full chunk, so a total that is not a multiple of chunk
        // writes past it. The seed wraps modulo 256: seed 0x11 at done 0x100 gives 0x11 again.
        for (std::size_t done = 0; done < total; done += chunk)
            Data(address + static_cast<std::uint32_t>(done),
                 Ramp(chunk, static_cast<std::uint8_t>(seed + done)));
        return *this;
    }
    TMxdFileBuilder &Line(const std::string &line) {
        lines_.push_back(line);
        return *this;
    }
    const std::vector<std::string> &Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::uint32_t upper_ = 0;
};

class MxdHexLoader : public ObjFileFixture {
protected:
    void SetUp() override {
        ObjFileFixture::SetUp();
        // These are set after the base SetUp, which has already chosen the '#' chip with series
        // 0x10, so they override it.
        gChipSeries = 0x90;
        gChipSubType = 0x20;
    }
    TFileResult Load(const TMxdFileBuilder &b) { return LoadMxdHexFile(WriteTextFile("mxd.hex", b.Lines())); }

    // A layout-A file: code from 0x14000, the 16 bytes in front of the header, then `imageBytes`
    // from the header on.
    static TMxdFileBuilder LayoutA(std::size_t imageBytes) {
        TMxdFileBuilder b;
        b.Block(0x14000, 64, 32, 0x40)
            .Data(0x20001FF0, Ramp(16, 0xE0))
            .Block(0x20002000, imageBytes, 32, 0x11);
        return b;
    }
};

TEST_F(MxdHexLoader, LayoutAHeaderCarriesLengthAndCrcOfTheImageAfterTheFirstKilobyte) {
    // Code at 0x14000 lands at image offset 0 and 0x20001FF0 lands at 0x37FF0, so the header
    // address 0x20002000 is offset 0x38000.
    ASSERT_TRUE(Load(LayoutA(2048)).Done());
    EXPECT_FALSE(gMxdHexVersionB);
    EXPECT_EQ(gMxdLen, 2048);  // the 16 bytes at 0x37FF0 counted until the header record restarted
    EXPECT_EQ(gImageBuf[0], 0x40);
    EXPECT_EQ(gImageBuf[0x37FF0], 0xE0);
    ASSERT_TRUE(BuildMxdImageHeader());

    const std::span<const std::uint8_t> img(gImageBuf);
    const TBytes tail = {0xF0, 0x03, 0x00, 0x00, 0x4D, 0xD8, 0x9D, 0x6F};
    // Header bytes 4..7 repeat bytes 4..7 of the 16-byte block in front of the header; bytes 8..15
    // are the fixed tail checked next.
    EXPECT_TRUE(std::equal(img.begin() + 0x38004, img.begin() + 0x38008, img.begin() + 0x37FF4));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), img.begin() + 0x38008));
    // The first 8 header bytes are copied to config offset 0x100, and the 8 bytes after them there
    // are zeroed.
    EXPECT_TRUE(std::equal(img.begin() + 0x38000, img.begin() + 0x38008, gConfigBuf.begin() + 0x100));
    EXPECT_TRUE(
        std::all_of(gConfigBuf.begin() + 0x108, gConfigBuf.begin() + 0x110, [](auto b) { return b == 0; }));
    // The length word is gMxdLen minus the first kilobyte: 2048 - 1024 = 0x400, stored
    // little-endian.
    const TBytes length = {0x00, 0x04, 0x00, 0x00};
    EXPECT_TRUE(std::equal(length.begin(), length.end(), gConfigBuf.begin()));
    // The CRC covers the 0x400 image bytes from 0x38400, which is one kilobyte after the header,
    // up to the end of the counted image.
    EXPECT_EQ(GetLe32(&gConfigBuf[4]), CalcCrc32NoXor(img.subspan(0x38400), 0x400));
}

TEST_F(MxdHexLoader, LoadingTwiceGivesTheSameLengthEvenWithoutTheHeaderRecord) {
    TMxdFileBuilder b;  // 32-byte records from 0x20001FF0: none starts exactly at the header
    // The records start at 0x20001FF0, 0x20002010 and so on, 65 records of 32 bytes in all. The
    // header address therefore falls inside a record, and the header length is 2080 - 1024 = 1056.
    b.Block(0x14000, 32, 32, 1).Block(0x20001FF0, 2080, 32, 3);
    // The second round reloads the same file, so a length carried over from the first load would
    // show up as a different gMxdLen.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Load(b).Done());
        EXPECT_EQ(gMxdLen, 2080);
        ASSERT_TRUE(BuildMxdImageHeader());
        EXPECT_EQ(GetLe32(&gConfigBuf[0]), 2080u - 1024);
    }
}

TEST_F(MxdHexLoader, LayoutBIsMarkedByTheFirstRecordAndNotChecked) {
    TMxdFileBuilder b;
    // The first record, at 0x18800, selects layout B. The three records with checksumDelta 1 would
    // be reported in layout A, yet no prompt appears.
    b.Data(0x18800, {1, 2})
        .Data(0x20002800, {3, 4}, 1)
        .Data(0x20002000, {5}, 1)
        .Data(0x10000, {6}, 1)
        .Data(0x20002800 + 0xFFFFE, {7, 8, 9, 10});  // wraps within the first megabyte
    // Cleared so that the sum checked below counts this load only.
    gFileAcc32 = 0;
    ASSERT_TRUE(Load(b).Done());
    EXPECT_TRUE(prompts.Recorded().empty());
    EXPECT_TRUE(gMxdHexVersionB);
    EXPECT_TRUE(gMxdFirstRecordSeen);
    // In layout B, 0x18800 lands at 0x4800 and 0x20002800 at 0, while 0x20002000 still lands at
    // 0x38000.
    EXPECT_EQ(gImageBuf[0x4800], 1);
    EXPECT_EQ(gImageBuf[0x38000], 5);
    // 0x20002800 + 0xFFFFE lands at offset 0xFFFFE, and the record's 3rd and 4th bytes wrap to
    // offsets 0 and 1.
    EXPECT_EQ(gImageBuf[0xFFFFE], 7);
    EXPECT_EQ(gImageBuf[0xFFFFF], 8);
    EXPECT_EQ(gImageBuf[0], 9);  // the wrapped record overwrote the 3 at offset 0
    EXPECT_EQ(gImageBuf[1], 10);
    EXPECT_EQ(gImageBuf[0x100000], 0xFF);
    EXPECT_EQ(gFileAcc32, 1u + 2 + 3 + 4 + 5 + 7 + 8 + 9 + 10);  // the ignored 6 is not summed
}

TEST_F(MxdHexLoader, LayoutARecordsBelowTheWindowAndBadChecksumsAreReported) {
    TMxdFileBuilder b;
    b.Data(0x10000, {1}).Data(0x13FFF, {2}).Data(0x14000, {3}, 1).Data(0x14001, {4});
    prompts.QueueAnswer(TPromptAnswer::Ok);
    prompts.QueueAnswer(TPromptAnswer::Ok);
    prompts.QueueAnswer(TPromptAnswer::Ok);
    gFileAcc32 = 0;
    ASSERT_TRUE(Load(b).Done());
    EXPECT_FALSE(gMxdHexVersionB);
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Line 2 Data Error : 6.", "Line 3 Data Error : 6.", "Line 4 Data Error : 4."}));
    EXPECT_EQ(gImageBuf[0], 3);  // a bad checksum keeps the byte
    EXPECT_EQ(gImageBuf[1], 4);
    EXPECT_TRUE(ImageIsBlankOutside(0, 2));
    // 3 + 4: the bytes of the two records below the window are not summed, but the bad-checksum
    // byte is.
    EXPECT_EQ(gFileAcc32, 7u);
}

TEST_F(MxdHexLoader, StandardEndRecordEndsTheLoadAndAbortStopsIt) {
    TMxdFileBuilder ended;
    // The record after the end record is never stored, so offset 1 stays blank.
    ended.Data(0x14000, {1}).Line(":00000001FF").Data(0x14001, {2});
    ASSERT_TRUE(Load(ended).Done());
    EXPECT_EQ(gImageBuf[0], 1);
    EXPECT_EQ(gImageBuf[1], 0xFF);

    TMxdFileBuilder aborted;
    aborted.Data(0x14000, {1}).Line(HexLine(0, 7, {0})).Data(0x14002, {3});
    prompts.QueueAnswer(TPromptAnswer::Abort);
    EXPECT_EQ(Load(aborted).Status, TFileStatus::Aborted);
    EXPECT_EQ(prompts.Texts(), QStringList({"Line 3 Data Error : 5."}));
    EXPECT_EQ(gImageBuf[2], 0xFF);
}

TEST_F(MxdHexLoader, HeaderNeedsAtLeastOneKilobyteCounted) {
    // This gives 992 bytes from the header in 31 records, which counts less than a kilobyte.
    ASSERT_TRUE(Load(LayoutA(1024 - 32)).Done());
    const auto cfgBefore = gConfigBuf;
    const auto imgBefore = gImageBuf;
    // A refused build shows one information prompt and leaves both buffers exactly as they were.
    EXPECT_FALSE(BuildMxdImageHeader());
    EXPECT_EQ(prompts.Recorded().size(), 1u);
    EXPECT_EQ(prompts.Recorded().front().Kind, TPromptKind::Information);
    EXPECT_EQ(gConfigBuf, cfgBefore);
    EXPECT_EQ(gImageBuf, imgBefore);

    // Exactly 1024 bytes is enough, and it leaves a zero-length image after the first kilobyte.
    ASSERT_TRUE(Load(LayoutA(1024)).Done());
    ASSERT_TRUE(BuildMxdImageHeader());
    EXPECT_EQ(GetLe32(&gConfigBuf[0]), 0u);
    EXPECT_EQ(GetLe32(&gConfigBuf[4]), 0xFFFFFFFFu);  // the CRC of no bytes
}

}  // namespace
}  // namespace quenby::test
