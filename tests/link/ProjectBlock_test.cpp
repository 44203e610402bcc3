/*
 * Tests how the project block is built from the chip globals, the settings block and the random
 * source, with each field at a fixed offset and two pairs of check words. The test replays the
 * builder's random draws: it seeds the source again and draws the settings block, then 16 chip
 * bytes, then 128 filler bytes, in that order. It also checks MaskProjectBlock, the frame
 * SendProjectBlock leaves in gTxFrameBuf, and how the mask key is read from QuenbyKeys.ini.
 * RefCheck and RefSum compute the check words independently of the code under test.
 */
#include "link/ProjectBlock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/KeysSettings.h"
#include "link/RandomSource.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

// The 16-bit frame check, written here again so that a shared mistake cannot pass.
std::uint16_t RefCheck(const std::uint8_t *p, std::size_t n) {
    std::uint16_t c = 0;
    // For each byte: shift the word right by one, XOR in the constant when the bit shifted out was
    // 1, then XOR in the byte.
    for (std::size_t i = 0; i < n; ++i) c = std::uint16_t(((c & 1) ? 0x4A12 : 0) ^ (c >> 1) ^ p[i]);
    return c;
}
std::uint16_t RefSum(const std::uint8_t *p, std::size_t n) {
    // The sum is kept in 32 bits and cut to 16: 300 bytes of 0xFF sum to 76500, which gives 76500
    // - 65536 = 10964.
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < n; ++i) s += p[i];
    return std::uint16_t(s);
}
// Little-endian: the bytes {0x03, 0x02} read as 0x0203. Le32 takes the low half from the first two
// bytes.
std::uint16_t Le16(const std::uint8_t *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t *p) { return Le16(p) | std::uint32_t(Le16(p + 2)) << 16; }

class ProjectBlockTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Each global the block reads gets a distinct value, so a field written at the wrong
        // offset fails its check.
        gChipFamily = '$';
        gChipSeries = 0x20;
        gChipSubType = 0x05;
        gChipName = QStringLiteral("nRF52832");
        gLoadedFileName = QStringLiteral("app_v1.hex");
        gFlashSizeKB = 512;
        gSnMode = 0xA5;
        gSnLength = 4;
        gSnStep = 0x0203;
        gSnAddress = 0x10001080;
        gSnValue = 0x00BC614E;
        gSnMax = 0xFFFFFFFF;
        gNumCtrlOn = 15;
        // A limit of -1 shows up in the block as the four bytes 0xFFFFFFFF.
        gNumCtrlLimit = -1;
        gFlashCrc = 0xC1C2;
        gFlashAcc = 0xA1A2;
        // The byte at i is i*7 + (i >> 8), cut to 8 bits. The i >> 8 term keeps offsets 256 apart
        // from matching: offset 0 holds 0 and offset 256 holds 1793 mod 256 = 1. A copy from the
        // wrong offset therefore fails.
        for (std::size_t i = 0; i < gConfigBuf.size(); ++i) gConfigBuf[i] = std::uint8_t(i * 7 + (i >> 8));
    }

    void WriteKeys(const QByteArray &text) {
        QFile file(gAppDir + QStringLiteral("QuenbyKeys.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(ProjectBlockTest, LayoutForHandSetDescriptor) {
    // Filling the buffer with 0xAA, and checking it afterwards, shows that building the block
    // neither reads nor writes channel 0's frame buffer.
    gTxFrameBuf[0].fill(0xAA);  // whatever channel 0 holds stays out of the block
    SeedRandom(4242);
    const TProjectBlock b = BuildProjectBlock();

    // Seeding again with the same value replays the builder's draws in its order: first the
    // settings block, then 16 chip bytes, then 128 filler bytes.
    SeedRandom(4242);
    const TSettingsBlock settings = MakeSettingsBlock();
    std::vector<std::uint8_t> chipBytes(16), filler(128);
    for (auto &v : chipBytes) v = RandomByte();
    for (auto &v : filler) v = RandomByte();

    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "VRTK");
    // The settings block begins at offset 4, and its second byte, offset 5, is the chip family.
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), b.begin() + 4));
    EXPECT_EQ(b[5], '$');
    EXPECT_TRUE(std::equal(chipBytes.begin(), chipBytes.end(), b.begin() + 68));
    EXPECT_EQ(b[84], 0xA5);
    EXPECT_EQ(b[85], 4);
    EXPECT_EQ(Le16(&b[86]), 0x0203);
    EXPECT_EQ(Le32(&b[88]), 0x10001080u);
    EXPECT_EQ(Le32(&b[92]), 0x00BC614Eu);
    EXPECT_EQ(Le32(&b[96]), 0xFFFFFFFFu);
    // The control count goes in one byte at offset 100; offset 101 stays zero.
    EXPECT_EQ(b[100], 15);
    EXPECT_EQ(b[101], 0);
    EXPECT_EQ(Le32(&b[102]), 0xFFFFFFFFu);
    EXPECT_EQ(Le16(&b[106]), 0xC1C2);
    EXPECT_EQ(Le16(&b[108]), 0xA1A2);
    EXPECT_TRUE(std::equal(filler.begin(), filler.end(), b.begin() + 110));
    // Bytes 238 to 251, between the filler and the first check words, are zero.
    EXPECT_TRUE(std::all_of(b.begin() + 238, b.begin() + 252, [](std::uint8_t v) { return v == 0; }));
    // The chip name fills a 16-byte field at offset 256 and the file name a 48-byte field at
    // offset 272, both padded with zeros.
    EXPECT_EQ(std::string(b.begin() + 256, b.begin() + 272), std::string("nRF52832") + std::string(8, '\0'));
    EXPECT_EQ(std::string(b.begin() + 272, b.begin() + 320),
              std::string("app_v1.hex") + std::string(38, '\0'));
    // Bytes 320 to 507 are 188 bytes copied from offset 0x200 of the config buffer. The block's
    // last part, from 512 on, copies the config buffer from its start.
    EXPECT_TRUE(std::equal(b.begin() + 320, b.begin() + 508, gConfigBuf.begin() + 0x200));
    EXPECT_TRUE(std::equal(b.begin() + 512, b.end(), gConfigBuf.begin()));

    EXPECT_TRUE(
        std::all_of(gTxFrameBuf[0].begin(), gTxFrameBuf[0].end(), [](std::uint8_t v) { return v == 0xAA; }));
    // The filler drawn for this seed holds no 0xFF byte.
    EXPECT_TRUE(std::all_of(filler.begin(), filler.end(), [](std::uint8_t v) { return v != 0xFF; }));
}

TEST_F(ProjectBlockTest, CheckWordPairsVerify) {
    for (std::uint32_t seed : {1u, 2u, 99u}) {
        SeedRandom(seed);
        const TProjectBlock b = BuildProjectBlock();
        // Each sum includes the check word just before it. The second pair covers the first pair
        // as well.
        EXPECT_EQ(Le16(&b[252]), RefCheck(b.data(), 252));
        EXPECT_EQ(Le16(&b[254]), RefSum(b.data(), 254));
        EXPECT_EQ(Le16(&b[508]), RefCheck(b.data(), 508));
        EXPECT_EQ(Le16(&b[510]), RefSum(b.data(), 510));
    }
}

// Two builds of the same settings differ only in the random bytes and the check words.
TEST_F(ProjectBlockTest, RebuildDrawsNewRandomBytesOnly) {
    SeedRandom(7);
    const TProjectBlock a = BuildProjectBlock();
    const TProjectBlock b = BuildProjectBlock();
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) differ.push_back(i);
    for (std::size_t i : differ) {
        // The random positions are bytes 8, 10 and 11 of the block, the 16 chip bytes at 68 and
        // the 128 filler bytes at 110. The check words follow from these.
        const bool random = i == 8 || i == 10 || i == 11 || (i >= 68 && i < 84) || (i >= 110 && i < 238);
        const bool check = (i >= 252 && i < 256) || (i >= 508 && i < 512);
        EXPECT_TRUE(random || check) << i;
    }
    // The 128 freshly drawn filler bytes alone make more than 100 positions differ.
    EXPECT_GT(differ.size(), 100u);
}

TEST_F(ProjectBlockTest, NameFields) {
    // An empty name gives "?". Exactly 16 characters fill the field with no terminator, and a
    // longer name is cut after 16.
    const std::tuple<QString, std::string> cases[] = {
        {QString(), std::string("?") + std::string(15, '\0')},
        {QStringLiteral("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP"},
        {QStringLiteral("CC2640R2F-RGZ-LONGNAME"), "CC2640R2F-RGZ-LO"},
    };
    for (const auto &[name, field] : cases) {
        gChipName = name;
        const TProjectBlock b = BuildProjectBlock();
        EXPECT_EQ(std::string(b.begin() + 256, b.begin() + 272), field);
        // 'a' is the first character of the file name set in SetUp.
        EXPECT_EQ(b[272], 'a');  // the next field starts right behind, whatever the name's length
    }
    // An empty file name also gives "?" padded with zeros.
    gLoadedFileName.clear();
    const TProjectBlock b = BuildProjectBlock();
    EXPECT_EQ(std::string(b.begin() + 272, b.begin() + 320), std::string("?") + std::string(47, '\0'));
}

TEST_F(ProjectBlockTest, MxdPartsCarryTheirNvrBytes) {
    gChipFamily = '#';
    gChipSeries = 0x90;
    // Subtypes below 32 take their chip bytes from offset 0x800 of the config buffer, and 32 and
    // above from 0x100; 31 and 32 are the two sides of that boundary.
    const std::pair<std::uint8_t, std::size_t> cases[] = {
        {16, 0x800}, {31, 0x800}, {32, 0x100}, {0x40, 0x100}};
    for (const auto &[subType, src] : cases) {
        gChipSubType = subType;
        const TProjectBlock b = BuildProjectBlock();
        EXPECT_TRUE(std::equal(b.begin() + 68, b.begin() + 84, gConfigBuf.begin() + src)) << int(subType);
    }
    gChipSeries = 0x30;  // any other '#' series gets random filler
    SeedRandom(5);
    const TProjectBlock b = BuildProjectBlock();
    // Replaying the settings block's draws first makes the next 16 draws the chip bytes the
    // builder drew.
    SeedRandom(5);
    MakeSettingsBlock();
    for (std::size_t i = 68; i < 84; ++i) EXPECT_EQ(b[i], RandomByte()) << i;
}

TEST_F(ProjectBlockTest, MaskingIsItsOwnInverse) {
    SeedRandom(11);
    const TProjectBlock plain = BuildProjectBlock();
    TProjectBlock masked = plain;
    // With a parameter of 0, even bytes are XORed with the key's low byte 0x5A and odd bytes with
    // its high byte 0xA5.
    MaskProjectBlock(masked, 0x0000, 0xA55A);
    for (std::size_t i = 0; i < masked.size(); i += 2) {
        ASSERT_EQ(masked[i], plain[i] ^ 0x5A) << i;
        ASSERT_EQ(masked[i + 1], plain[i + 1] ^ 0xA5) << i;
    }
    MaskProjectBlock(masked, 0x0000, 0xA55A);
    EXPECT_EQ(masked, plain);
    // Equal parameter and key leave the block unchanged, since 0x1234 ^ 0x1234 = 0.
    MaskProjectBlock(masked, 0x1234, 0x1234);
    EXPECT_EQ(masked, plain);
}

TEST_F(ProjectBlockTest, SentPacketUnmasksToTheBuiltBlock) {
    WriteKeys("[Keys]\nProjectBlockWireMask=0xA55A\n");
    // The parameters cover 0, a mixed value and a value near the 16-bit top.
    for (const std::uint16_t r : {std::uint16_t{0}, std::uint16_t{0x3C71}, std::uint16_t{65534}}) {
        SeedRandom(77);
        EXPECT_FALSE(SendProjectBlock(0x53, r, 3));  // no serial component bound
        SeedRandom(77);
        const TProjectBlock built = BuildProjectBlock();

        const auto &p = gTxFrameBuf[3];
        // The header is the command, the parameter in little-endian order, family, series and
        // subtype, then two fixed bytes.
        const std::uint8_t header[8] = {0x53, std::uint8_t(r), std::uint8_t(r >> 8), '$', 0x20, 0x05, 0x00,
                                        0x06};
        EXPECT_TRUE(std::equal(header, header + 8, p.begin()));
        TProjectBlock wire;
        // The masked block starts at offset 8, right after the header. Masking it again with the
        // same parameter and key gives back the built block.
        std::copy(p.begin() + 8, p.begin() + 8 + 1536, wire.begin());
        MaskProjectBlock(wire, r, 0xA55A);
        EXPECT_EQ(wire, built) << r;
        // The frame's check word sits right after the header and block, at 8 + 1536 = 1544, and
        // covers both.
        EXPECT_EQ(Le16(&p[1544]), RefCheck(p.data(), 1544));
    }
}

TEST_F(ProjectBlockTest, WithoutKeysTheBlockIsMaskedWithTheParameterAlone) {
    SeedRandom(3);
    SendProjectBlock(0x53, 0x0102, 0);
    SeedRandom(3);
    const TProjectBlock built = BuildProjectBlock();
    // Without a keys file only the parameter masks the block: its low byte 0x02 goes to even bytes
    // and 0x01 to odd bytes.
    EXPECT_EQ(gTxFrameBuf[0][8], built[0] ^ 0x02);
    EXPECT_EQ(gTxFrameBuf[0][9], built[1] ^ 0x01);
    // Channels 12 and -1, one past each end of 0..11, also return false.
    EXPECT_FALSE(SendProjectBlock(0x53, 1, 12));
    EXPECT_FALSE(SendProjectBlock(0x53, 1, -1));
}

TEST_F(ProjectBlockTest, KeysSettingValues) {
    // Accepted forms are 0x and $ hex, decimal (4660 is 0x1234), and blanks around '=' with CRLF
    // line ends. Values above 16 bits, negatives, hex without a prefix, an empty value, another
    // section or another key all give 0.
    const std::pair<const char *, std::uint16_t> cases[] = {
        {"[Keys]\nProjectBlockWireMask=0xA55A\n", 0xA55A},
        {"[Keys]\nProjectBlockWireMask=$1f2E\n", 0x1F2E},
        {"[Keys]\nProjectBlockWireMask=4660\n", 0x1234},
        {"[Keys]\r\nProjectBlockWireMask = 0x00FF\r\n", 0x00FF},
        {"[Keys]\nProjectBlockWireMask=0x10000\n", 0},
        {"[Keys]\nProjectBlockWireMask=-1\n", 0},
        {"[Keys]\nProjectBlockWireMask=A55A\n", 0},
        {"[Keys]\nProjectBlockWireMask=\n", 0},
        {"[Other]\nProjectBlockWireMask=0xA55A\n", 0},
        {"[Keys]\nOtherMask=0xA55A\n", 0},
    };
    // Called before any WriteKeys, so no keys file exists yet.
    EXPECT_EQ(ProjectBlockWireMask(), 0);  // no file
    for (const auto &[text, mask] : cases) {
        WriteKeys(text);
        EXPECT_EQ(ProjectBlockWireMask(), mask) << text;
    }
}

}  // namespace
}  // namespace quenby::test
