// The firmware file at start-up and the operator's Do FirmWare Upgrade command, against
// simulated boxes: only present idle boxes are upgraded, and without a valid file the command
// only says so.

#include "frontend/FirmwareCommand.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <memory>
#include <string>
#include <vector>

#include "frontend/MainVQX4.h"
#include "frontend/StartUp.h"
#include "link/DefinVQX4.h"
#include "link/FirmwareUpgrade.h"
#include "link/KeysSettings.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/FirmwareFileBuilder.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/link/Engine_support.h"
#include "tests/link/FirmwareRig.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The exact prompt expected when the command has no valid firmware file: it quotes gAppDir
// followed by the file name, so an assertion fails if the command builds the path another way.
QString MissingText() {
    return QString::fromUtf8("文件\"") + gAppDir + QString::fromUtf8("QuenbyVQX.QFR\"没有找到，请确认！");
}

class FirmwareCommandTest : public FirmwareRig {
protected:
    // Writes the bytes under kFirmwareFileName in the program folder, replacing any earlier file,
    // so the next CheckFirmwareFile reads what the test built. A failed open ends only this
    // helper, not the test.
    void WriteFirmwareFile(const Bytes &file) {
        QFile out(gAppDir + QString::fromLatin1(kFirmwareFileName));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char *>(file.data()), static_cast<qint64>(file.size()));
    }

    // Collects what the command would have shown the operator, read back through Texts().
    TScriptedPrompts prompts;
};

TEST_F(FirmwareCommandTest, StartUpLoadsAPresentFileSilently) {
    WriteFirmwareFile(BuildFirmwareFile(recipe));
    CheckFirmwareFile();
    EXPECT_EQ(gFwFileValid, 1);
    EXPECT_EQ(gFwEndAddr, recipe.endAddr);

    // Flipping the lowest bit of the last byte is enough to make CheckFirmwareFile clear
    // gFwFileValid. Neither the valid nor the broken file may log or prompt anything.
    Bytes broken = BuildFirmwareFile(recipe);
    broken.back() ^= 1;
    WriteFirmwareFile(broken);
    CheckFirmwareFile();
    EXPECT_EQ(gFwFileValid, 0);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(FirmwareCommandTest, WithoutValidFileOnlyShowsTheMessage) {
    ReadyChannels(1, boxConfig);
    // A nonzero receive count shows that the refused command leaves the channel's buffer
    // untouched.
    gRxAccumLen[0] = 9;
    DoFirmWareUpgrade1Click();
    EXPECT_EQ(prompts.Texts(), QStringList{MissingText()});
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(gRxAccumLen[0], 9);
    EXPECT_EQ(gChannelStep[0], stIdle);
}

TEST_F(FirmwareCommandTest, UpgradesOnlyPresentIdleBoxesAndEmptiesTheReceiveBuffersOfIdleOnes) {
    WriteFirmwareFile(BuildFirmwareFile(recipe));
    CheckFirmwareFile();
    ReadyChannels(3, boxConfig);
    // Three channels, one case each: 0 is present and idle, so it is upgraded; 1 is busy in Auto,
    // so it keeps its bytes and step; 2 is idle but absent, so its buffer is emptied and nothing
    // is sent.
    gChannelPresent[2] = 0;  // listed, but its box has gone
    MakeBusyInAuto(1);
    gRxAccumLen[0] = 5;
    gRxAccumLen[1] = 7;
    gRxAccumLen[2] = 6;
    DoFirmWareUpgrade1Click();
    // Waits up to 10 seconds for channel 0's busy flag to clear, then for box 0 to have taken its
    // four commands.
    ASSERT_TRUE(WaitUntil([] { return gChannelBusy[0] == 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(WaitBoxReceived(0, 4));

    // Three 0xB7 commands whose second fields step by 1024 from 8192, followed by the restart.
    const std::vector<boxsim::TCommand> upgrade{{0xB7, 8192}, {0xB7, 9216}, {0xB7, 10240}, kBoxRestart};
    EXPECT_EQ(Box(0).Commands(), upgrade);
    // Only the first three bytes of the box's firmware area are compared with the start of the
    // image.
    EXPECT_EQ(Box(0).Read(boxsim::TArea::Firmware, 0, 3),
              Bytes(recipe.image.begin(), recipe.image.begin() + 3));
    EXPECT_TRUE(Box(1).Commands().empty());
    EXPECT_TRUE(Box(2).Commands().empty());
    EXPECT_EQ(gRxAccumLen[1], 7) << "the busy channel's operation keeps its bytes";
    EXPECT_EQ(gRxAccumLen[2], 0);
    EXPECT_EQ(gChannelStep[1], stProgram);
    EXPECT_EQ(gChannelStep[2], stIdle);
    EXPECT_EQ(gFoundCount, 3);  // the command counts nothing
}

// No firmware file was written, so triggering the menu item shows that it reaches the command by
// producing the same not-found prompt.
TEST_F(FirmwareCommandTest, MenuItemRunsTheCommand) {
    TProgrammerVQx window;
    window.Form().DoFirmWareUpgrade1->trigger();
    EXPECT_EQ(prompts.Texts(), QStringList{MissingText()});
}

}  // namespace
}  // namespace quenby::test
