// Start-up on a temporary program folder: defaults, Log folder, greeting, firmware file check,
// channel bindings, the order of the window's steps and the command line.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <ostream>
#include <vector>

#include "frontend/StartUp.h"
#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"
#include "platform/ProgramFolder.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

// A fixed clock for every run, so the greeting's trailing date can be matched exactly.
const QDateTime kNow(QDate(2025, 2, 7), QTime(14, 3, 59));

// Records what start-up asks of the window, in order.
class TRecordingView final : public IStartUpView {
public:
    // Each channel gets its own TComm up front, so ChannelComm hands out pointers that stay put
    // and that the test can compare with gChannelComm later.
    TRecordingView() {
        for (auto &c : comms) c = std::make_unique<TComm>();
    }
    void LayOutHexGrids() override { calls.push_back("grids"); }
    ILogSink &LogMemo() override {
        calls.push_back("memo");
        return memo;
    }
    void ShowStartPages() override { calls.push_back("pages"); }
    void SetEnSncCaption(const QString &caption) override {
        calls.push_back("caption");
        sncCaption = caption;
    }
    TComm *ChannelComm(int channel) override { return comms[channel].get(); }
    IGauge *ChannelGauge(int channel) override { return &gauges[channel]; }
    void ListPorts() override {
        calls.push_back("ports");
        // Sets the channel count the way a port listing would, so the test can check that start-up
        // keeps the count the listing left.
        gChannelCount = 2;
    }
    void ArrangeChannelGauges() override { calls.push_back("layout"); }
    void StartTimer2() override { calls.push_back("timer2"); }

    std::vector<std::string> calls;
    TMemoryLog memo;
    QString sncCaption;
    std::array<std::unique_ptr<TComm>, kChannelCountMax> comms;
    // Gauges are held by value; their addresses are what start-up must copy into gChannelGauge.
    std::array<TGaugeModel, kChannelCountMax> gauges;
};

class StartUpTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ResetDataModel();  // start-up itself must set what the window needs
    }
    // Every run gets the fixture's temporary folder, with a trailing slash, as its program folder,
    // plus the given arguments and kNow.
    void Run(const QStringList &args = {}) { RunStartUp(view, {AppDir(), args, kNow}); }
    QString AppDir() const { return appDir.path() + u'/'; }
    // With the firmware file present, start-up writes no missing-file line, so the greeting is the
    // log's only line. The file's content is never checked.
    void PutFirmwareFile() {
        QFile f(AppDir() + kFirmwareFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QB2xFmWr");
    }

    TRecordingView view;
    TScriptedPrompts prompts;
};

TEST_F(StartUpTest, RunsTheWindowStepsInOrderAndLeavesTheStartState) {
    PutFirmwareFile();
    // Left over from earlier use of the model; start-up puts each back.
    gFileLoaded = gChipSelected = gOptWriteUicr = 1;
    // Each global below is given a value other than the one start-up must give, so every
    // expectation after Run shows a real write rather than a leftover default.
    gLockWord = 0;
    gFlashEnd = 0x3FFFF;
    gWriteAreaFlags = 0x0A;
    gOnlineCounter = 9;
    gFoundCount = 3;
    gChipFamily = '$';
    gUicrViewDirty = gOptNvmData = gChipHasNfc = gNetUicrHasData = gChipIsOtp = gOptWriteProtected = 1;
    gChipSeries = 0x30;
    gChipSubType = 0x10;
    gSclkCode = gControlFlags = gOpFlags = gPowerFlags = 2;
    gDataCrc32Lo = gDataCrc32Hi = gAuxCrc = gAuxAcc = 0x1234;
    gNetFlashSizeKB = gNetUicrSize = 4;
    gFlashStart = gNetFlashStart = gNetFlashEnd = gExtraRangeStart = gExtraRangeEnd = 0x1000;
    // The buffers are cleared at their far ends; finding 0xFF there after Run shows each buffer
    // was filled to its last byte.
    gImageBuf[0x1FFFFF] = 0;
    gConfigBuf[8191] = 0;
    Run();

    // The window's steps must come in exactly this order; for example, the caption is set only
    // after the start pages are shown, and the timer is started last.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"grids", "memo", "pages", "caption", "ports", "layout",
                                                     "timer2"}));
    EXPECT_EQ(gAppDir, AppDir());
    EXPECT_EQ(gLogMemo, &view.memo);
    EXPECT_EQ(view.sncCaption, "Use BarCode Prog. Mode");
    EXPECT_EQ(gFileLoaded + gChipSelected + gOptWriteUicr + gWriteAreaFlags, 0);
    EXPECT_EQ(gFlashEnd, 0u);
    for (const std::uint32_t v :
         {std::uint32_t{gUicrViewDirty}, std::uint32_t{gOptNvmData}, std::uint32_t{gChipHasNfc},
          std::uint32_t{gNetUicrHasData}, std::uint32_t{gChipIsOtp}, std::uint32_t{gOptWriteProtected},
          std::uint32_t{gChipSeries}, std::uint32_t{gChipSubType}, std::uint32_t{gSclkCode},
          std::uint32_t{gControlFlags}, std::uint32_t{gOpFlags}, std::uint32_t{gPowerFlags},
          std::uint32_t{gDataCrc32Lo}, std::uint32_t{gDataCrc32Hi}, std::uint32_t{gAuxCrc}, std::uint32_t{gAuxAcc},
          std::uint32_t{gNetFlashSizeKB}, std::uint32_t{gNetUicrSize}, gFlashStart, gNetFlashStart, gNetFlashEnd,
          gExtraRangeStart, gExtraRangeEnd})
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(gOnlineCounter, 0);
    // The lock word was 0 before Run, so 0xFFFF here comes from start-up itself.
    EXPECT_EQ(gLockWord, 0xFFFF);
    EXPECT_EQ(gFlashPageSize, 1024);
    EXPECT_EQ(gPageCount, 8);
    EXPECT_EQ(gPowerStableTime, 5);
    EXPECT_EQ(gAutoDetect, 15);
    EXPECT_EQ(gFamilyParam, 2);
    // The AND is 0xFF only when each of the three values has all of its low eight bits set.
    EXPECT_EQ(gUicrPselReset0 & gUicrPselReset1 & gUicrNfcPins, 0xFF);
    EXPECT_EQ(gChipFamily, '$') << "the chip family waits for a chip choice";
    EXPECT_EQ(gImageBuf[0x1FFFFF], 0xFF);
    EXPECT_EQ(gImageBuf[kImageBufSize - 1], 0xFF);
    EXPECT_EQ(gConfigBuf[8191], 0xFF);
    EXPECT_TRUE(QDir(AppDir() + "Log").exists());
    EXPECT_EQ(gFwFileValid, 0) << "the file is not read yet";
    EXPECT_TRUE(prompts.Recorded().empty());
    EXPECT_EQ(gFoundCount, 0);
    // Every slot from 0 up to the maximum must hold the view's own comm and gauge, not copies.
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        EXPECT_EQ(gChannelComm[ch], view.comms[ch].get()) << ch;
        EXPECT_EQ(gChannelGauge[ch], &view.gauges[ch]) << ch;
    }
    // Slot 12 lies past the bound channels and must stay empty.
    EXPECT_EQ(gChannelComm[12], nullptr);
    EXPECT_EQ(gChannelGauge[12], nullptr);
    EXPECT_EQ(gChannelCount, 2);
    EXPECT_EQ(gFirstSearch, 1);
    // Exactly one line: the greeting. A second line would mean start-up logged something about the
    // firmware file or the Log folder.
    ASSERT_EQ(view.memo.Lines().size(), 1);
    EXPECT_TRUE(view.memo.Lines()[0].startsWith("> "));
    EXPECT_TRUE(view.memo.Lines()[0].endsWith("  Hello Quenby310VQ User!------ 2025/02/07"));
}

TEST_F(StartUpTest, MissingFirmwareFileGivesOneLogLineAndOneMessageThenGoesOn) {
    // Set beforehand, so the 0 expected below shows that start-up clears the flag when the file is
    // missing.
    gFwFileValid = 1;
    Run();
    // The same text, naming the full path in the program folder, must reach both the log and the
    // prompt.
    const QString expected = QString::fromUtf8("文件\"") + AppDir() + "QuenbyVQX.QFR" +
                             QString::fromUtf8("\"没有找到，请确认！");
    ASSERT_EQ(view.memo.Lines().size(), 2);
    EXPECT_TRUE(view.memo.Lines()[1].endsWith(" " + expected));
    ASSERT_EQ(prompts.Recorded().size(), 1u);
    EXPECT_EQ(prompts.Recorded()[0].Text, expected);
    EXPECT_EQ(prompts.Recorded()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(gFwFileValid, 0);
    // The missing file stops nothing: start-up still reaches its last step.
    EXPECT_EQ(view.calls.back(), "timer2");
}

TEST_F(StartUpTest, LogFolderThatCannotBeMadeIsSilentAtStart) {
    PutFirmwareFile();
    // A plain file named Log takes the folder's name, so the Log folder cannot be created.
    QFile blocker(AppDir() + "Log");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Run();
    EXPECT_TRUE(prompts.Recorded().empty());
    // Only the greeting: the failure neither logs nor prompts.
    EXPECT_EQ(view.memo.Lines().size(), 1);
}

struct TArgsCase {
    const char *Name;
    QStringList Args;
    std::uint8_t Mode;
    QString Project;
};
// Gives the case's name in gtest output instead of a dump of its bytes.
void PrintTo(const TArgsCase &c, std::ostream *os) { *os << c.Name; }

class StartUpArgs : public StartUpTest, public ::testing::WithParamInterface<TArgsCase> {};

TEST_P(StartUpArgs, FirstArgumentNamesTheProject) {
    PutFirmwareFile();
    // Stale values beforehand, so the "None" case shows that start-up resets both to 0 and empty.
    gCmdLineMode = 7;
    gCmdLineProject = "stale";
    Run(GetParam().Args);
    EXPECT_EQ(gCmdLineMode, GetParam().Mode);
    EXPECT_EQ(gCmdLineProject, GetParam().Project);
}

// "Two" shows that only the first argument counts; later ones are ignored.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, StartUpArgs,
    ::testing::Values(TArgsCase{"None", {}, 0, {}}, TArgsCase{"One", {"/p/a.TQP"}, 1, "/p/a.TQP"},
                      TArgsCase{"Two", {"/p/a.TQP", "/p/b.TQP"}, 1, "/p/a.TQP"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(StartUpProgramFolder, IsTheFolderOfArgumentZeroWithATrailingSeparator) {
    // The folder part is kept with its trailing slash.
    EXPECT_EQ(ProgramFolderOf("/opt/quenby/Quenby310VQ"), "/opt/quenby/");
    // A bare name with no folder part falls back to the executable's own folder.
    EXPECT_EQ(ProgramFolderOf("Quenby310VQ"), platform::ExecutableFolder());
    // A relative "./" path resolves against the current directory, again ending in a slash.
    EXPECT_EQ(ProgramFolderOf("./Quenby310VQ"), QDir::currentPath() + "/");
}

}  // namespace
}  // namespace quenby::test
