// Project files: the byte layout other copies of the program read, round trips over flash sizes
// and starts, and what a damaged, short or oversized file, or a failed save, leaves behind.

#include "chip/HdlPrjRdWtRT.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <vector>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/RandomSource.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

// File positions every reader of the format relies on.
constexpr int kPadAt = 354;
// The CFG section is a 3-byte keyed tag, one mask byte R at 2406 and the project block from 2407,
// so the pad between the header and this tag runs 2049 bytes from kPadAt.
constexpr int kCfgTagAt = 2403;
constexpr int kCfgRAt = 2406;
constexpr int kBlockAt = 2407;
// The MFM section has the same shape: a 3-byte tag, its own byte R, then the image bytes right
// after.
constexpr int kMfmTagAt = 3431;
constexpr int kMfmRAt = 3434;
constexpr int kImageAt = 3435;
// Each stored kilobyte of image takes 1025 bytes in the file, so for 1 KB the UICR tag lands at
// 3435 + 1025 = 4460.
constexpr int UicrTagAt(int kb) { return kImageAt + 1025 * kb; }
// Past the UICR tag come the 4-byte tag, a 2-byte option count, byte R, 4096 option bytes and four
// more bytes, 4107 in all, then the 32-bit sum; for 1 KB the sum stands at 4460 + 4107 = 8567.
constexpr int SumAt(int kb) { return UicrTagAt(kb) + 4107; }
// The file ends 256 bytes past the sum's four bytes (7802 = 3435 + 4107 + 4 + 256), so 1 KB gives
// 8827 bytes.
constexpr int FileSize(int kb) { return 7802 + 1025 * kb; }

// Records each message together with whether the log already held it when it was shown.
class TOrderPrompts final : public IPrompts {
public:
    // Each constructor installs this object as the prompt handler and each destructor clears the
    // handler, so a copy's end would also remove the original; hence copying is deleted.
    explicit TOrderPrompts(const TMemoryLog &log) : log_(log) { SetPrompts(this); }
    ~TOrderPrompts() override { SetPrompts(nullptr); }
    TOrderPrompts(const TOrderPrompts &) = delete;
    TOrderPrompts &operator=(const TOrderPrompts &) = delete;

    // Every question is answered Ok so no load stops at a prompt; LoggedFirst records whether the
    // log's last line, at the moment the text is shown, already ends with a space and that text.
    TPromptAnswer Ask(TPromptKind, const QString &, const QString &text) override {
        Texts << text;
        LoggedFirst.push_back(!log_.Lines().isEmpty() && log_.Lines().back().endsWith(" " + text));
        return TPromptAnswer::Ok;
    }
    QString OpenFileName(const TFileDialog &) override { return {}; }
    QString SaveFileName(const TFileDialog &) override { return {}; }

    QStringList Texts;
    std::vector<bool> LoggedFirst;

private:
    // Held by reference, so the log passed in must outlive this object.
    const TMemoryLog &log_;
};

// Everything a project read may replace.
struct TLoadedState {
    // Checks holds the six 16-bit sums in Capture's order: flash, config and NVM, each as the
    // accumulate value and then the CRC.
    QString ChipName, LoadedFileName;
    std::uint32_t FileAcc32, FileStart, FileEnd, FlashStart;
    std::uint16_t FlashKB, NvmSize, NvmStart, SnAdvance, Checks[6];
    std::uint8_t OptA, OptB;
    std::vector<std::uint8_t> Block, Image, Config;
    // Defaulted equality compares every member, the vectors by content, so one differing byte in
    // any buffer fails a before-and-after comparison.
    bool operator==(const TLoadedState &) const = default;
};

// The three buffers are copied into vectors, so later loads cannot change a captured state.
TLoadedState Capture() {
    return {gChipName,
            gLoadedFileName,
            gFileAcc32,
            gFileStartAddr,
            gFileEndAddr,
            gFlashStart,
            gFlashSizeKB,
            gNvmSize,
            gNvmStart,
            gSnAdvance,
            {gFlashAcc, gFlashCrc, gCfgAcc, gCfgCrc, gNvmAcc, gNvmCrc},
            gPrjOptFlagsA,
            gPrjOptFlagsB,
            {gPrjBlockBuf.begin(), gPrjBlockBuf.end()},
            {gImageBuf.begin(), gImageBuf.end()},
            {gConfigBuf.begin(), gConfigBuf.end()}};
}

// The (i >> 10) term exists because 256 × 31 is a multiple of 256, so without it every 256 bytes
// would repeat; e.g. i = 0x400, salt 0 gives (31744 + 1) & 0xFF = 0x01 where i = 0 gives 0x00.
std::uint8_t PatternByte(std::size_t i, int salt) {
    return static_cast<std::uint8_t>((i * 31 + (i >> 10) + salt) & 0xFF);
}

// Adds the first `count` bytes as unsigned values into a 32-bit total that wraps; the cast keeps
// bytes of 0x80 and up from counting as negative chars.
std::uint32_t ByteSum(const QByteArray &bytes, int count) {
    return std::accumulate(bytes.begin(), bytes.begin() + count, std::uint32_t{0},
                           [](std::uint32_t s, char c) { return s + static_cast<std::uint8_t>(c); });
}

std::uint8_t At(const QByteArray &f, int i) { return static_cast<std::uint8_t>(f[i]); }

// Writes v little-endian in place; the caller keeps at + 4 within the array.
void PutU32(QByteArray &f, int at, std::uint32_t v) {
    PutLe32(reinterpret_cast<std::uint8_t *>(f.data()) + at, v);
}

// Stores the right sum again after a change, for a file whose sum stands at `sumAt`.
void Resum(QByteArray &f, int sumAt) { PutU32(f, sumAt, ByteSum(f, sumAt)); }

// Changes project-block byte `b` (masked in the CFG section) to `value`.
void SetBlockByte(QByteArray &f, int b, std::uint8_t value) {
    // A stored block byte is the value XOR the pad byte of the same index XOR the CFG byte R, so
    // XOR-ing both again gives the plain value; e.g. value 0x10, pad 0x03 and R 0x20 store 0x33.
    f[kBlockAt + b] = static_cast<char>(value ^ At(f, kPadAt + b) ^ At(f, kCfgRAt));
}

class ProjectFile : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // A fixed seed makes the random bytes a save writes repeat on every run.
        SeedRandom(7);
    }

    // A chip, a loaded file and its settings as a save finds them; `salt` varies every value.
    static void SetState(std::uint16_t kb, std::uint32_t start, int salt = 0) {
        gChipFamily = kFamilyTi;
        gChipSeries = 0x70;
        gChipSubType = static_cast<std::uint8_t>(3 + salt);
        gChipName = salt ? "CC2541F256" : "CC2530F128";
        gLoadedFileName = salt ? "other.hex" : "app-v2.hex";
        gFlashSizeKB = kb;
        gFlashStart = start;
        gFlashPageSize = static_cast<std::uint16_t>(2048 + salt);
        gNvmSize = static_cast<std::uint16_t>(0x800 + salt);
        gNvmStart = static_cast<std::uint16_t>(0x4000 + salt);
        gFileAcc32 = 0x12345678u + salt;
        gFileStartAddr = start;
        // For salt 0 the end is exactly start + kb KB, the value ExpectRestored looks for.
        gFileEndAddr = start + kb * 1024u + salt;
        gPrjOptFlagsA = static_cast<std::uint8_t>(0xA5 + salt);
        gPrjOptFlagsB = static_cast<std::uint8_t>(0x02 + salt);
        gSnAdvance = static_cast<std::uint16_t>(0x1234 + salt);
        gSnStep = static_cast<std::uint16_t>(9 + salt);
        gSnMode = 0xA5;
        gSnAddress = 0x1F000u + salt;
        gSnValue = 1000u + salt;
        // -1 for salt 0 and 50 for salt 1, so a load over the salt-1 state shows whether the
        // decode replaced it.
        gNumCtrlLimit = salt ? 50 : -1;
        gLockWord = static_cast<std::uint16_t>(0xFF5A + salt);
        gCcfgCrc32 = 0xDEADBEEFu + salt;
        gFlashAcc = static_cast<std::uint16_t>(0x1111 + salt);
        gFlashCrc = static_cast<std::uint16_t>(0x2222 + salt);
        gCfgAcc = static_cast<std::uint16_t>(0x3333 + salt);
        gCfgCrc = static_cast<std::uint16_t>(0x4444 + salt);
        gNvmAcc = static_cast<std::uint16_t>(0x5555 + salt);
        gNvmCrc = static_cast<std::uint16_t>(0x6666 + salt);
        // All three buffers get patterns with different salts, so bytes of one buffer read into
        // another show up.
        for (std::size_t i = 0; i < gImageBuf.size(); ++i) gImageBuf[i] = PatternByte(i, salt);
        for (std::size_t i = 0; i < gConfigBuf.size(); ++i) gConfigBuf[i] = PatternByte(i, salt + 5);
        for (std::size_t i = 0; i < gPrjBlockBuf.size(); ++i) gPrjBlockBuf[i] = PatternByte(i, salt + 9);
    }

    QString Path(const QString &name) const { return appDir.filePath(name); }

    // An unreadable path gives an empty array, which the size checks on the result then catch.
    static QByteArray ReadFile(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The model is set by SetState(kb, start) before every save, so saves here always write the
    // same values; EXPECT lets the caller's byte checks still run after a failed save.
    QByteArray Save(std::uint16_t kb, std::uint32_t start, const QString &name = "p.tqp") {
        SetState(kb, start);
        EXPECT_TRUE(SaveProjectFile(Path(name), gChipFamily));
        return ReadFile(Path(name));
    }

    // Runs the loader on bytes in memory, with no file to open.
    static TPrjFileStatus Load(const QByteArray &f) {
        return LoadProjectData(
            {reinterpret_cast<const std::uint8_t *>(f.constData()), static_cast<std::size_t>(f.size())});
    }

    // The saved state of SetState(kb, start) after a load and a block decode, from a model that
    // held other values.
    static void ExpectRestored(std::uint16_t kb, std::uint32_t start) {
        EXPECT_EQ(gChipName, "CC2530F128");
        EXPECT_EQ(gLoadedFileName, "app-v2.hex");
        EXPECT_EQ(gFileAcc32, 0x12345678u);
        EXPECT_EQ(gFileEndAddr, start + kb * 1024u);
        EXPECT_EQ(gPrjOptFlagsA, 0xA5);
        EXPECT_EQ(gPrjOptFlagsB, 0x02);
        EXPECT_EQ(gFlashStart, start);
        EXPECT_EQ(gNvmStart, 0x4000);
        EXPECT_EQ(gNvmCrc, 0x6666);
        EXPECT_EQ(gSnAdvance, 0x34) << "the header keeps the low byte";
        EXPECT_EQ(gFlashSizeKB, kb) << "from the header's image count";
        // Until DecodeProjectBlock runs, the block-held fields such as family, subtype, page size
        // and lock word keep older values; only the decode gives them the saved ones.
        DecodeProjectBlock();
        EXPECT_EQ(gChipFamily, kFamilyTi);
        EXPECT_EQ(gChipSubType, 3);
        EXPECT_EQ(gFlashSizeKB, kb);
        EXPECT_EQ(gFlashPageSize, 2048);
        EXPECT_EQ(gNvmSize, 0x800);
        EXPECT_EQ(gLockWord, 0xFF5A);
        EXPECT_EQ(gCcfgCrc32, 0xDEADBEEFu);
        EXPECT_EQ(gSnAdvance, 9) << "the block's step field";
        EXPECT_EQ(gSnAddress, 0x1F000u);
        EXPECT_EQ(gSnValue, 1000u);
        EXPECT_EQ(gNumCtrlLimit, -1);
        EXPECT_EQ(gFlashAcc, 0x1111);
        // The stored image starts at the flash start cut down to a multiple of 16 and runs kb KB;
        // e.g. start 0x8009 with 1 KB holds offsets 0x8000 to 0x83FF, and every other offset must
        // read 0xFF.
        const std::size_t first = start & ~15u;
        for (std::size_t i = 0; i < gImageBuf.size(); ++i) {
            const bool stored = i >= first && i < first + kb * 1024u;
            ASSERT_EQ(gImageBuf[i], stored ? PatternByte(i, 0) : 0xFF) << "image offset " << i;
        }
        // Only the first 4096 option bytes travel in the file; every later byte must open as 0xFF.
        for (std::size_t i = 0; i < gConfigBuf.size(); ++i)
            ASSERT_EQ(gConfigBuf[i], i < 4096 ? PatternByte(i, 5) : 0xFF) << "option area " << i;
    }

    // Constructed with the fixture, it is the prompt handler for the whole test.
    TOrderPrompts prompts{log};
};

TEST_F(ProjectFile, RoundTripsOverFlashSizesAndStarts) {
    const struct {
        std::uint16_t KB;
        std::uint32_t Start;
    } cases[] = {{0, 0}, {0, 0x8000}, {32, 0}, {32, 0x8000}, {512, 0}, {512, 0x8000}, {1, 0xFFC00}};
    // The cases cover an empty image, a start above 0, 512 KB, and the last kilobyte below 1 MB at
    // 0xFFC00.
    for (const auto [kb, start] : cases) {
        {
            SCOPED_TRACE(testing::Message() << kb << " KB from " << start);
            // A marker fill of channel 0's packet buffer shows whether the save writes into it.
            gTxFrameBuf[0].fill(0x3C);
            const QByteArray f = Save(kb, start);
            // e.g. 0 KB gives 7802 bytes and 512 KB gives 7802 + 512 × 1025 = 532602.
            EXPECT_EQ(f.size(), FileSize(kb));
            EXPECT_TRUE(std::all_of(gTxFrameBuf[0].begin(), gTxFrameBuf[0].end(), [](auto b) {
                return b == 0x3C;
            })) << "channel 0's packet buffer is no scratch space";
            // Startup defaults replace SetState's values, so ExpectRestored sees only what came
            // from the file.
            ResetDataModel();
            ApplyStartupDefaults();
            // The open's log lines go to the fixture's log, which the last check reads.
            gLogMemo = &log;
            ASSERT_EQ(LoadProjectFile(Path("p.tqp")), psOk);
            ExpectRestored(kb, start);
            // The save adds the Created message and the open adds the success message; only the
            // last two are compared because earlier cases added theirs too.
            ASSERT_GE(prompts.Texts.size(), 2);
            EXPECT_EQ(prompts.Texts.mid(prompts.Texts.size() - 2),
                      QStringList({"Created Project File : " + Path("p.tqp"), "Project File Open Success!"}));
            EXPECT_TRUE(log.Lines().back().endsWith(" Project File Open Success!"));
        }
    }
}

TEST_F(ProjectFile, TwoSavesDifferButReadBackAlike) {
    // The second save draws later numbers from the same seeded source, so the files differ in
    // their random bytes while holding the same state.
    const QByteArray first = Save(1, 0x8000, "a.tqp");
    const QByteArray second = Save(1, 0x8000, "b.tqp");
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    TLoadedState states[2];
    for (int i = 0; i < 2; ++i) {
        // Each load starts from the salt-1 state, so both reads replace the same values.
        SetState(4, 0, 1);
        ASSERT_EQ(Load(i == 0 ? first : second), psOk);
        DecodeProjectBlock();
        gPrjBlockBuf.fill(0);  // its random bytes differ by design; the decoded values may not
        states[i] = Capture();
    }
    // Equal states show that the random bytes act only as masks and never as data.
    EXPECT_TRUE(states[0] == states[1]);
}

TEST_F(ProjectFile, LayoutAnchors) {
    gImageBuf[0x8000] = 0x6B;
    SetState(1, 0x8009);  // the section starts at the flash start cut to 16 bytes
    // Longer than the 20-byte name field at offset 24.
    gChipName = "CC2530F256-LONG-NAME-CUT";
    gLoadedFileName = "a\\b.hex";  // '\' is the header key
    // The family argument 0x23 ends up as the eighth magic byte.
    ASSERT_TRUE(SaveProjectFile(Path("p.tqp"), 0x23));
    const QByteArray f = ReadFile(Path("p.tqp"));
    ASSERT_EQ(f.size(), FileSize(1));
    EXPECT_EQ(f.left(8), QByteArray("Torvel\x02\x23"));
    // The sum is the wrapping byte sum of every byte before it, stored little-endian.
    EXPECT_EQ(GetLe32(reinterpret_cast<const std::uint8_t *>(f.constData()) + SumAt(1)),
              ByteSum(f, SumAt(1)));
    // The first image byte is offset 0x8000, masked by the first pad byte and the MFM byte R, as
    // block bytes are masked with the CFG byte R.
    EXPECT_EQ(At(f, kImageAt), PatternByte(0x8000, 0) ^ At(f, kPadAt) ^ At(f, kMfmRAt));
    // Undoes a one-byte XOR key over n bytes from `at`; each tag and the header texts have their
    // own fixed key.
    const auto unkeyed = [&](int at, int n, std::uint8_t key) {
        QByteArray s = f.mid(at, n);
        for (char &c : s) c = static_cast<char>(c ^ key);
        return s;
    };
    EXPECT_EQ(unkeyed(kCfgTagAt, 3, 0x6E), "CFG");
    EXPECT_EQ(unkeyed(kMfmTagAt, 3, 0x3A), "MFM");
    EXPECT_EQ(unkeyed(UicrTagAt(1), 4, 0x47), "UICR");
    EXPECT_EQ(GetLe16(reinterpret_cast<const std::uint8_t *>(f.constData()) + UicrTagAt(1) + 4), 4096);
    EXPECT_EQ(unkeyed(24, 20, 0x5C), "CC2530F256-LONG-NAME") << "cut to the width";
    EXPECT_EQ(unkeyed(44, 7, 0x5C), QByteArray("a\x5C"
                                               "b.hex"));
    EXPECT_EQ(f.mid(44, 8).at(1), 0) << "the key character is stored as 0";
    EXPECT_EQ(f.mid(51, 41), QByteArray(41, 0)) << "padding is not keyed";
    // Offset 258 holds the stored image size in bytes and offset 280 the flash start as set, not
    // cut to 16.
    EXPECT_EQ(GetLe32(reinterpret_cast<const std::uint8_t *>(f.constData()) + 258), 1024u);
    EXPECT_EQ(GetLe32(reinterpret_cast<const std::uint8_t *>(f.constData()) + 280), 0x8009u);
    ASSERT_EQ(Load(f), psOk);
    EXPECT_EQ(gChipName, "CC2530F256-LONG-NAME");
    EXPECT_EQ(gLoadedFileName, "a") << "the stored zero ends the text";
}

TEST_F(ProjectFile, HeaderTextsAreCutWithoutSplittingACharacter) {
    // The loaded-file field spans 48 bytes, from 44 to the padding that begins at 92; counted as
    // UTF-8 bytes, 47 'a' plus a 2-byte é need 49, so é is dropped whole, 17 three-byte characters
    // need 51, so 16 are kept, and 48 'b' fit exactly.
    const struct {
        QString Name, Loaded;
    } cases[] = {
        {QString(47, u'a') + QChar(0xE9), QString(47, u'a')},
        {QString(17, QChar(0x6587)), QString(16, QChar(0x6587))},
        {QString(48, u'b'), QString(48, u'b')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        SetState(0, 0);
        gLoadedFileName = c.Name;
        ASSERT_TRUE(SaveProjectFile(Path("t.tqp"), gChipFamily));
        // Cleared first, so the value checked next can only have come from the file.
        gLoadedFileName.clear();
        ASSERT_EQ(LoadProjectFile(Path("t.tqp")), psOk);
        EXPECT_EQ(gLoadedFileName, c.Loaded);
    }
}

TEST_F(ProjectFile, TrailingRandomBytesAreNeverRead) {
    QByteArray f = Save(1, 0);
    // Inverts the 256 trailing bytes after the sum; the load still succeeds, and so does one with
    // those bytes cut off.
    for (int i = SumAt(1) + 4; i < f.size(); ++i) f[i] = static_cast<char>(~f[i]);
    EXPECT_EQ(Load(f), psOk);
    EXPECT_EQ(Load(f.left(SumAt(1) + 4)), psOk);
}

// An option area shorter than 4 KB (a count of 0 reads no block byte R) brings its bytes, and the
// rest of the option buffer opens erased rather than holding an earlier file's bytes.
TEST_F(ProjectFile, ShortOptionAreaLeavesTheRestErased) {
    for (const int count : {0, 16, 1000}) {
        SCOPED_TRACE(count);
        QByteArray f = Save(1, 0);
        const int sectionAt = UicrTagAt(1) + 6;  // block byte R, then the masked bytes
        // e.g. count 16 keeps byte R and 16 option bytes, 17 in all; count 0 keeps none, not even
        // byte R.
        const int kept = count == 0 ? 0 : 1 + count;
        // 4101 is byte R, the 4096 option bytes and the four bytes after them; removing all but
        // `kept` puts the sum right after the kept bytes.
        f.remove(sectionAt + kept, 4101 - kept);
        // The option count is little-endian in the two bytes after the tag.
        f[UicrTagAt(1) + 4] = static_cast<char>(count & 0xFF);
        f[UicrTagAt(1) + 5] = static_cast<char>(count >> 8);
        Resum(f, sectionAt + kept);
        // The 0x77 fill shows that bytes past the count are set to 0xFF by the load rather than
        // left.
        gConfigBuf.fill(0x77);
        ASSERT_EQ(Load(f), psOk);
        for (int i = 0; i < count; ++i) ASSERT_EQ(gConfigBuf[i], PatternByte(i, 5)) << i;
        EXPECT_TRUE(
            std::all_of(gConfigBuf.begin() + count, gConfigBuf.end(), [](auto b) { return b == 0xFF; }));
    }
}

// Opened over an earlier file that set every byte: what the project has no room for (the image
// outside its flash range, NVM data and the network-core image among it, and the option bytes past
// 4 KB) is erased rather than left from that file.
TEST_F(ProjectFile, AGoodOpenErasesWhatTheFileCannotCarry) {
    const struct {
        std::uint16_t KB;
        std::uint32_t Start;
    } cases[] = {{16, 0}, {32, 0x8000}, {1, 0xFFC00}};
    for (const auto [kb, start] : cases) {
        SCOPED_TRACE(testing::Message() << kb << " KB from " << start);
        const QByteArray f = Save(kb, start);
        // 2 KB at 0x400 with salt 1 gives every field and buffer other values before the open.
        SetState(2, 0x400, 1);
        ASSERT_EQ(Load(f), psOk);
        ExpectRestored(kb, start);
    }
}

TEST_F(ProjectFile, NvmOutsideTheStoredImage) {
    const struct {
        std::uint16_t KB;
        std::uint32_t FlashStart;
        std::uint16_t NvmStart, NvmSize;
        bool Outside;
    } cases[] = {
        {16, 0, 0x4400, 1024, true},       // behind the flash (NRF24LE1)
        {16, 0, 0x3C00, 1024, false},      // the flash's last kilobyte
        {16, 0, 0x3E00, 1024, true},       // half in, half out
        {16, 0, 0x3C01, 1024, true},       // one byte past the flash
        {16, 0, 0x4400, 0, false},         // no NVM
        {32, 0x8000, 0x4000, 1024, true},  // below the flash start
        {32, 0x8008, 0x8000, 16, false},   // the stored image starts at the flash start cut to 16
        {1024, 0, 0xFC00, 1024, false},    // the whole first MB is stored
    };
    // Only these four settings feed NvmOutsideProjectImage here; e.g. 16 KB from 0 holds 0 to
    // 0x3FFF, and 1024 NVM bytes from 0x3C01 end at 0x4000, one byte past it.
    for (const auto &c : cases) {
        gFlashSizeKB = c.KB;
        gFlashStart = c.FlashStart;
        gNvmStart = c.NvmStart;
        gNvmSize = c.NvmSize;
        EXPECT_EQ(NvmOutsideProjectImage(), c.Outside)
            << c.KB << " KB from " << c.FlashStart << ", NVM at " << c.NvmStart << " size " << c.NvmSize;
    }
}

// Each damage gives its status and message, logged before it is shown, and changes nothing.
TEST_F(ProjectFile, DamagedFilesChangeNothing) {
    using TDamage = std::function<void(QByteArray &)>;
    // Flips the lowest bit of one byte and leaves the sum wrong.
    const auto flip = [](int at) {
        return TDamage([at](QByteArray &f) { f[at] = static_cast<char>(f[at] ^ 1); });
    };
    const auto cut = [](int size) { return TDamage([size](QByteArray &f) { f.truncate(size); }); };
    // Writes a header value and stores the right sum again, so only the value checks can object.
    const auto header32 = [](int at, std::uint32_t v) {
        return TDamage([at, v](QByteArray &f) { PutU32(f, at, v), Resum(f, SumAt(1)); });
    };
    // Writes v little-endian into block bytes b and b + 1 through the mask and re-sums, so the
    // block decodes to v.
    const auto block16 = [](int b, std::uint16_t v) {
        return TDamage([b, v](QByteArray &f) {
            SetBlockByte(f, b, static_cast<std::uint8_t>(v)),
                SetBlockByte(f, b + 1, static_cast<std::uint8_t>(v >> 8));
            Resum(f, SumAt(1));
        });
    };
    const struct {
        const char *Name;
        TDamage Damage;
        TPrjFileStatus Status;
    } cases[] = {
        {"magic", flip(0), psBadMagic},
        {"CFG tag, later tags misaligned", flip(kCfgTagAt), psBadUicrTag},
        {"CFG tag alone", [](QByteArray &f) { f[kCfgTagAt] = 0, f.remove(kCfgRAt, 1025); }, psBadCfgTag},
        {"MFM tag alone", [](QByteArray &f) { f[kMfmTagAt] = 0, f.remove(kMfmRAt, 1026); }, psBadMfmTag},
        {"UICR tag", flip(UicrTagAt(1)), psBadUicrTag},
        {"stored sum", flip(SumAt(1)), psBadSum},
        {"header byte", flip(100), psBadSum},
        {"pad byte", flip(kPadAt + 5), psBadSum},
        {"block byte R", flip(kCfgRAt), psBadSum},
        {"image byte", flip(kImageAt + 1000), psBadSum},
        {"empty file", cut(0), psBadMagic},
        {"cut after the header", cut(kPadAt), psBadUicrTag},
        {"cut after the pad", cut(kCfgTagAt), psBadUicrTag},
        {"cut after CFG", cut(kMfmTagAt), psBadUicrTag},
        {"cut after MFM", cut(UicrTagAt(1)), psBadUicrTag},
        {"cut after the UICR tag", cut(UicrTagAt(1) + 4), psBadSum},
        {"cut in the option area", cut(UicrTagAt(1) + 100), psBadSum},
        {"cut before the sum", cut(SumAt(1)), psBadSum},
        {"cut in the sum", cut(SumAt(1) + 2), psBadSum},
        {"cut before the sum's top byte, which is 0", cut(SumAt(1) + 3), psBadSum},
        {"image count over 1 MB", header32(258, 0x100400), psBadValues},
        {"image count not whole KB", header32(258, 1000), psBadValues},
        {"flash range past 1 MB (header only)",
         [](QByteArray &f) {
             // A 1 KB image from 0xFFE00 ends at 0x100200, past 1 MB; zeroing block bytes 14 and
             // 15 (the flash KB) leaves the header as the only source of the overrun.
             PutU32(f, 280, 0xFFE00);
             SetBlockByte(f, 14, 0), SetBlockByte(f, 15, 0);
             Resum(f, SumAt(1));
         },
         psBadValues},
        {"flash range past 1 MB (block)", block16(14, 1025), psBadValues},
        {"page size 0", block16(18, 0), psBadValues},
        {"option count over 4096",
         [](QByteArray &f) {
             // 0x1001 = 4097 options; one inserted byte keeps the sum right after the longer area.
             f[UicrTagAt(1) + 5] = 0x10, f[UicrTagAt(1) + 4] = 0x01;  // 4097
             f.insert(SumAt(1), '\x42');
             Resum(f, SumAt(1) + 1);
         },
         psBadValues},
    };
    // Every case damages its own copy of this one 1 KB file.
    const QByteArray good = Save(1, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray f = good;
        c.Damage(f);
        // The salt-1 state differs from the file in every field, so any partly applied read would
        // show in Capture.
        SetState(2, 0x400, 1);
        const TLoadedState before = Capture();
        prompts.Texts.clear();
        prompts.LoggedFirst.clear();
        EXPECT_EQ(Load(f), c.Status);
        EXPECT_TRUE(Capture() == before);
        // A bad magic has its own message, and all other failures share the corruption message.
        const char *text = c.Status == psBadMagic ? "Not Valid Torvel Project File!"
                                                  : "Project File Data Has Been Corrupted!";
        EXPECT_EQ(prompts.Texts, QStringList{text});
        // Exactly one message, and it was logged before it was shown.
        EXPECT_EQ(prompts.LoggedFirst, std::vector<bool>{true});
    }
}

TEST_F(ProjectFile, UnreadableFileChangesNothing) {
    SetState(2, 0);
    const TLoadedState before = Capture();
    EXPECT_EQ(LoadProjectFile(Path("missing.tqp")), psIoError);
    // A folder named like a project file gives the same I/O error as a missing file.
    ASSERT_TRUE(QDir(appDir.path()).mkdir("dir.tqp"));
    EXPECT_EQ(LoadProjectFile(Path("dir.tqp")), psIoError);
    EXPECT_TRUE(Capture() == before);
    EXPECT_EQ(prompts.Texts, QStringList({"Read Project File error!", "Read Project File error!"}));
    EXPECT_EQ(prompts.LoggedFirst, std::vector<bool>({true, true}));
}

// A write that fails part-way (the file-size limit stands in for a full disk) keeps the old file
// and claims nothing.
TEST_F(ProjectFile, FailedSaveKeepsTheOldFile) {
    const QString path = Path("old.tqp");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old project");
    }
    SetState(32, 0);
    bool saved1 = true;
    {
        // The 4096-byte limit stops the 32 KB file, 7802 + 32 × 1025 = 40602 bytes, part-way.
        const TFileSizeLimit limit(4096);
        saved1 = SaveProjectFile(path, gChipFamily);
    }
    const bool saved2 = SaveProjectFile(Path("no-such-folder/p.tqp"), gChipFamily);
    EXPECT_FALSE(saved1);
    EXPECT_FALSE(saved2);
    EXPECT_EQ(ReadFile(path), "old project");
    // Listing hidden files too shows that no partial or temporary file is left beside the old one.
    EXPECT_EQ(QDir(appDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.tqp"});
    EXPECT_EQ(prompts.Texts, QStringList({"Write Project File error!", "Write Project File error!"}));
    // Neither failed save may log a Created line.
    for (const QString &line : log.Lines()) EXPECT_FALSE(line.contains("Created Project File"));
}

TEST_F(ProjectFile, DecodeReadsTheBlockAsOftenAsAsked) {
    gPrjBlockBuf.fill(0);
    // Bytes 56 and 66 are the low and high halves of gCcfgCrc32, which together give 0xDEADBEEF.
    PutLe16(&gPrjBlockBuf[56], 0xBEEF);
    PutLe16(&gPrjBlockBuf[66], 0xDEAD);
    PutLe16(&gPrjBlockBuf[86], 0x0102);
    // All ones at 102 read back as -1 in the signed gNumCtrlLimit.
    PutLe32(&gPrjBlockBuf[102], 0xFFFFFFFF);
    gPrjBlockBuf[5] = '$';
    // A second round shows that decoding leaves the block able to give the same values again.
    for (int round = 0; round < 2; ++round) {
        DecodeProjectBlock();
        EXPECT_EQ(gCcfgCrc32, 0xDEADBEEFu);
        EXPECT_EQ(gSnAdvance, 0x0102);
        EXPECT_EQ(gNumCtrlLimit, -1);
        EXPECT_EQ(gChipFamily, '$');
    }
}

// Every decoded field from a block whose bytes all differ: a field read one byte off, or two
// fields read into each other's place, shows.
TEST_F(ProjectFile, DecodeTakesEveryFieldFromItsOwnBytes) {
    // Byte i holds i + 0x11, so the first 256 bytes all differ; e.g. le16(14) is 0x1F | 0x20 << 8
    // = 0x201F.
    for (std::size_t i = 0; i < gPrjBlockBuf.size(); ++i)
        gPrjBlockBuf[i] = static_cast<std::uint8_t>(i + 0x11);
    const auto u8 = [](std::size_t at) -> std::uint32_t { return gPrjBlockBuf[at]; };
    const auto le16 = [](std::size_t at) -> std::uint32_t { return GetLe16(&gPrjBlockBuf[at]); };
    const auto le32 = [](std::size_t at) -> std::uint32_t { return GetLe32(&gPrjBlockBuf[at]); };
    DecodeProjectBlock();
    const struct {
        const char *Name;
        std::uint32_t Got, Want;
    } fields[] = {
        {"gChipFamily", gChipFamily, u8(5)},
        {"gChipSeries", gChipSeries, u8(6)},
        {"gChipSubType", gChipSubType, u8(7)},
        {"gAutoDetect", gAutoDetect, u8(9)},
        {"gFlashSizeKB", gFlashSizeKB, le16(14)},
        {"gNvmSize", gNvmSize, le16(16)},
        {"gFlashPageSize", gFlashPageSize, le16(18)},
        {"gControlFlags", gControlFlags, u8(20)},
        {"gWriteAreaFlags", gWriteAreaFlags, u8(21)},
        {"gOpFlags", gOpFlags, u8(22)},
        {"gPowerFlags", gPowerFlags, u8(23)},
        {"gLockWord", gLockWord, le16(24)},
        {"gUicrPselReset0", gUicrPselReset0, u8(26)},
        {"gUicrPselReset1", gUicrPselReset1, u8(27)},
        {"gUicrNfcPins", gUicrNfcPins, u8(29)},
        {"gPageCount", gPageCount, le16(30)},
        {"gFlashCrc", gFlashCrc, le16(36)},
        {"gFlashAcc", gFlashAcc, le16(38)},
        {"gCfgCrc", gCfgCrc, le16(40)},
        {"gCfgAcc", gCfgAcc, le16(42)},
        {"gDataCrc32Lo", gDataCrc32Lo, le16(44)},
        {"gDataCrc32Hi", gDataCrc32Hi, le16(46)},
        {"gAuxCrc", gAuxCrc, le16(48)},
        {"gAuxAcc", gAuxAcc, le16(50)},
        {"gSettingsByte48", gSettingsByte48, u8(52)},
        {"gSettingsByte49", gSettingsByte49, u8(53)},
        {"gCcfgCrc32", gCcfgCrc32, le16(56) | le16(66) << 16},
        {"gChipInTime", gChipInTime, u8(58)},
        {"gChipOffTime", gChipOffTime, u8(59)},
        {"gPowerStableTime", gPowerStableTime, u8(60)},
        {"gSclkCode", gSclkCode, u8(61)},
        {"gUicrOptFlags", gUicrOptFlags, u8(62)},
        {"gUicrRegOut0", gUicrRegOut0, u8(63)},
        {"gFamilyParam", gFamilyParam, le16(64)},
        {"gSnMode", gSnMode, u8(84)},
        {"gSnLength", gSnLength, u8(85)},
        {"gSnAdvance", gSnAdvance, le16(86)},
        {"gSnAddress", gSnAddress, le32(88)},
        {"gSnValue", gSnValue, le32(92)},
        {"gSnMax", gSnMax, le32(96)},
        {"gNumCtrlOn", gNumCtrlOn, u8(100)},
        {"gNumCtrlLimit", static_cast<std::uint32_t>(gNumCtrlLimit), le32(102)},
    };
    for (const auto &f : fields) EXPECT_EQ(f.Got, f.Want) << f.Name;
}

// Small saves as seeds for the project-file fuzz target; QUENBY_PROJECT_SEEDS names the folder
// to keep them in (fuzz/make-corpus.sh), else they go to the test's own folder.
TEST_F(ProjectFile, SmallSavesLoadBackAsFuzzSeeds) {
    // With the variable unset or empty, the seeds stay in appDir.
    const QByteArray env = qgetenv("QUENBY_PROJECT_SEEDS");
    const QDir dir(env.isEmpty() ? appDir.path() : QString::fromLocal8Bit(env));
    const struct {
        const char *Name;
        std::uint16_t KB;
        std::uint32_t Start;
    } seeds[] = {{"flash-0k.tqp", 0, 0}, {"flash-1k.tqp", 1, 0}, {"flash-1k-at-8000.tqp", 1, 0x8000}};
    for (const auto &s : seeds) {
        SCOPED_TRACE(s.Name);
        // Seeding from the case's own values makes each seed file identical across runs, whatever
        // ran before.
        SeedRandom(s.KB + s.Start);
        SetState(s.KB, s.Start);
        ASSERT_TRUE(SaveProjectFile(dir.filePath(s.Name), gChipFamily));
        // Each seed must also load back as a valid project.
        EXPECT_EQ(LoadProjectFile(dir.filePath(s.Name)), psOk);
    }
}

}  // namespace
}  // namespace quenby::test
