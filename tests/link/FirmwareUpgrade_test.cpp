// The firmware file loader against files made by the test builder, and the [Keys] values it and
// the block builder read. Every file is read from the temporary program folder, where a keys
// file with non-zero masks and key table lies, so a mask or key taken from the wrong place shows.

#include "link/FirmwareUpgrade.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "link/DefinVQX4.h"
#include "link/KeysSettings.h"
#include "tests/common/FirmwareFileBuilder.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FirmwareFileTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        keys = TestFirmwareKeys();
        ASSERT_TRUE(WriteFirmwareKeysFile((gAppDir + QLatin1String(kKeysFileName)).toStdString(), keys));
        recipe = KeyedFirmwareRecipe(keys, 6150, 8192 + 3 * 1024);  // not whole 16-byte groups
    }
    // Writes the file into the program folder and loads it from there, starting from a valid flag.
    void Load(const Bytes &file) {
        const QString name = gAppDir + QStringLiteral("QuenbyVQX.QFR");
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char *>(file.data()), static_cast<qint64>(file.size()));
        out.close();
        gFwFileValid = 1;
        LoadFirmwareFileGen1(name);
    }

    TFirmwareKeys keys;
    TFirmwareFileRecipe recipe;
};

TEST_F(FirmwareFileTest, LoadsBuiltFileIntoPlainImageAndVersion) {
    recipe.version = "V3.07b";
    recipe.endAddr = 8192 + 3 * 1024;
    Load(BuildFirmwareFile(recipe));
    EXPECT_EQ(gFwFileValid, 1);
    EXPECT_STREQ(gFwVersion.data(), "V3.07b");
    EXPECT_EQ(gFwStartAddr, 8192);
    EXPECT_EQ(gFwEndAddr, 8192 + 3 * 1024);
    EXPECT_EQ(gFwPayloadLen, 6150);
    EXPECT_EQ(Bytes(gFirmwareFileBuf.begin(), gFirmwareFileBuf.begin() + 6150), recipe.image);
}

TEST_F(FirmwareFileTest, KeyAreaBeyondItsEndCountsAsZero) {
    // Groups from key position 3240 on use zero keys: such a payload is stored as it stands.
    recipe.image = FirmwarePattern(4096 + 64);
    const Bytes file = BuildFirmwareFile(recipe);
    EXPECT_EQ(file[kFwFilePayloadOffset + 3300], recipe.image[3300]);
    Load(file);
    EXPECT_EQ(gFwFileValid, 1);
    EXPECT_EQ(Bytes(gFirmwareFileBuf.begin(), gFirmwareFileBuf.begin() + 4160), recipe.image);
}

struct TFileCase {
    const char *Name;
    std::function<void(TFirmwareFileRecipe &, const TFirmwareKeys &)> Edit;  // before building
    std::function<void(Bytes &)> Tamper;                                     // after building
    bool Valid;
};
void PrintTo(const TFileCase &c, std::ostream *os) { *os << c.Name; }

class FirmwareFileCheckTest : public FirmwareFileTest, public ::testing::WithParamInterface<TFileCase> {};

TEST_P(FirmwareFileCheckTest, AcceptsOnlyWholeConsistentFiles) {
    const TFileCase &c = GetParam();
    if (c.Edit) c.Edit(recipe, keys);
    Bytes file = BuildFirmwareFile(recipe);
    if (c.Tamper) c.Tamper(file);
    Load(file);
    EXPECT_EQ(gFwFileValid, c.Valid ? 1 : 0);
}

const auto kSumAt = FirmwareSumOffset(6150);
void Flip(Bytes &f, std::size_t at) { f[at] ^= 0x01; }

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareFileCheckTest,
    ::testing::Values(
        TFileCase{"AsBuilt", {}, {}, true},
        // The stored sum's top byte is 0, as the buffer behind a short file is: only the length
        // check can tell.
        TFileCase{"OneByteShort", {}, [](Bytes &f) { f.pop_back(); }, false},
        TFileCase{"PaddedToExactly64KB", {}, [](Bytes &f) { f.resize(65536, 0xEE); }, true},
        TFileCase{"LongerThan64KB", {}, [](Bytes &f) { f.resize(65537, 0xEE); }, false},
        TFileCase{"SumOffByOne", {}, [](Bytes &f) { ++f[kSumAt]; }, false},
        TFileCase{
            "MagicUnderAnotherMask", [](auto &s, const auto &k) { s.magicMask = k.descMask; }, {}, false},
        TFileCase{"DescriptionUnderAnotherMask",
                  [](auto &s, const auto &k) { s.descMask = k.magicMask; },
                  {},
                  true},
        TFileCase{"EndAddress8192", [](auto &s, const auto &) { s.endAddr = 8192; }, {}, false},
        TFileCase{"EndAddress8193", [](auto &s, const auto &) { s.endAddr = 8193; }, {}, true},
        TFileCase{"EndAddress40961", [](auto &s, const auto &) { s.endAddr = 40961; }, {}, false},
        // Block n sends the plain bytes from n * 2048; the payload holds 6160 (6150 in whole
        // groups of 16). A block that starts past them would send what the buffer holds there.
        TFileCase{"LastBlockStartsInThePayload",
                  [](auto &s, const auto &) { s.endAddr = 8192 + 4 * 1024; },
                  {},
                  true},
        TFileCase{"LastBlockStartsPastThePayload",
                  [](auto &s, const auto &) { s.endAddr = 8192 + 4 * 1024 + 1; },
                  {},
                  false},
        TFileCase{"LastBlockStartsAtThePayloadsEnd",
                  [](auto &s, const auto &) {
                      s.image.resize(3 * 2048);
                      s.endAddr = 8192 + 4 * 1024;
                  },
                  {},
                  false},
        TFileCase{
            "EndAddress40960WithA6KBPayload", [](auto &s, const auto &) { s.endAddr = 40960; }, {}, false},
        TFileCase{"PayloadLengthPastFile", {}, [](Bytes &f) { f[41] ^= 0x40; }, false},
        // Every field but bytes 8-9 and the sum is in the sum.
        TFileCase{"UnsummedBytes8And9Changed", {}, [](Bytes &f) { f[8] ^= 0xFF, f[9] ^= 0xFF; }, true},
        TFileCase{"VersionByteChanged", {}, [](Bytes &f) { Flip(f, 20); }, false},
        TFileCase{"UnusedKeyWordChanged", {}, [](Bytes &f) { Flip(f, 36); }, false},
        TFileCase{"DescriptionByteChanged", {}, [](Bytes &f) { Flip(f, 50); }, false},
        TFileCase{"KeyAreaByteChanged", {}, [](Bytes &f) { Flip(f, 3345); }, false},
        TFileCase{"PayloadByteChanged", {}, [](Bytes &f) { Flip(f, kFwFilePayloadOffset + 6159); }, false},
        TFileCase{"TailByteChanged", {}, [](Bytes &f) { Flip(f, kSumAt - 1); }, false}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(FirmwareFileTest, FileTooShortForAnyPayloadIsRefusedWithoutReadingIt) {
    const Bytes whole = BuildFirmwareFile(recipe);
    for (std::size_t size : {std::size_t{0}, std::size_t{8}, std::size_t{4187}}) {
        Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_EQ(gFwFileValid, 0) << size;
    }
    gFwFileValid = 1;
    LoadFirmwareFileGen1(gAppDir + QStringLiteral("missing.QFR"));
    EXPECT_EQ(gFwFileValid, 0);
}

struct TKeyCase {
    const char *Name;
    std::string Ini;
    int Byte0;  // FirmwareKeyTable()[0]; the rest follows the test table or is 0 with it
};
void PrintTo(const TKeyCase &c, std::ostream *os) { *os << c.Name; }

class FirmwareKeyTableTest : public ModelFixture, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(FirmwareKeyTableTest, IsWholeTableOrAllZero) {
    const TKeyCase &c = GetParam();
    QFile ini(gAppDir + QLatin1String(kKeysFileName));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(c.Ini.data(), static_cast<qint64>(c.Ini.size()));
    ini.close();
    const TFirmwareKeyTable table = FirmwareKeyTable();
    EXPECT_EQ(table[0], c.Byte0);
    EXPECT_EQ(table[255], c.Byte0 == 0 ? 0 : 0xFF);
}

std::string HexTable(std::size_t digits) {
    std::string hex = "1F" + std::string(508, '0') + "FF";
    return hex.substr(0, digits);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FirmwareKeyTableTest,
    ::testing::Values(TKeyCase{"Whole", "[Keys]\nFirmwareKeyTable=" + HexTable(512) + "\n", 0x1F},
                      TKeyCase{"OtherSection", "[Other]\nFirmwareKeyTable=" + HexTable(512) + "\n", 0},
                      TKeyCase{"OneByteShort", "[Keys]\nFirmwareKeyTable=" + HexTable(510) + "\n", 0},
                      TKeyCase{"NotHex", "[Keys]\nFirmwareKeyTable=1G" + HexTable(512).substr(2) + "\n", 0},
                      TKeyCase{"Missing", "[Keys]\nFirmwareMagicMask=7\n", 0}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
