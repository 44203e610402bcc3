// The run log saved at shut-down: its name for a given moment, the line threshold, and a
// failed save that is reported without losing the old file.

#include "frontend/RunLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

// The fixed close moment used by every save here. Each field is zero-padded into the file name, so
// this moment gives VQ_2025_02_07_14_03_59.
const QDateTime kClose(QDate(2025, 2, 7), QTime(14, 3, 59));

class RunLogTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Each save needs a Log folder under gAppDir. UnwritableFolderShowsTheErrorOnce later
        // removes it with rmdir, which works only because the folder is still empty at that point.
        ASSERT_TRUE(QDir(gAppDir).mkpath("Log"));
    }
    void FillMemo(int lines) {
        for (int i = 1; i <= lines; ++i) log.AddLine(QString("line %1").arg(i));
    }
    // The name that a save at kClose takes when no log of that second exists yet, with no "_n"
    // suffix.
    QString FilePath() const { return gAppDir + "Log/VQ_2025_02_07_14_03_59.log"; }
    // Records every prompt shown during a test. An empty record means that a save reported no
    // error.
    TScriptedPrompts prompts;
};

TEST_F(RunLogTest, NameIsTheLogFolderAndTheMomentWithUnderscores) {
    // The folder may be given with or without a trailing slash, and both give the same single
    // separator before Log.
    EXPECT_EQ(RunLogFileName("/opt/q/", kClose), "/opt/q/Log/VQ_2025_02_07_14_03_59.log");
    EXPECT_EQ(RunLogFileName("/opt/q", kClose), "/opt/q/Log/VQ_2025_02_07_14_03_59.log");
    // Month, hour, minute and second are padded to two digits (12_31_09_05_00). The '-' and ':' in
    // the folder part are kept as they are.
    EXPECT_EQ(RunLogFileName("/o-p:t/", QDateTime(QDate(2024, 12, 31), QTime(9, 5, 0))),
              "/o-p:t/Log/VQ_2024_12_31_09_05_00.log")
        << "only the name part is rewritten";
}

TEST_F(RunLogTest, SixLinesWriteNothingSevenWriteEveryLine) {
    FillMemo(6);
    // Six lines are below the threshold, so the save is skipped and creates no file at all.
    EXPECT_EQ(SaveRunLog(gAppDir, kClose), TRunLogSave::Skipped);
    EXPECT_FALSE(QFile::exists(FilePath()));

    // The seventh line is non-ASCII, which checks that the file is written and read back as UTF-8.
    log.AddLine(QString::fromUtf8("联机计数：7"));
    EXPECT_EQ(SaveRunLog(gAppDir, kClose), TRunLogSave::Saved);
    QFile f(FilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every line ends in "\n", the last one included.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString::fromUtf8("line 1\nline 2\nline 3\nline 4\nline 5\nline 6\n联机计数：7\n"));
    EXPECT_TRUE(prompts.Recorded().empty());
    // Exactly one file in Log means the save left nothing beside the log itself.
    EXPECT_EQ(QDir(gAppDir + "Log").entryList(QDir::Files).size(), 1) << "no temporary file left";
}

// Two programs of one folder closed in the same second each keep their log: a taken name is
// never replaced, the next free "_2", "_3", ... before the extension is used.
TEST_F(RunLogTest, ALogOfTheSameSecondIsKeptBesideTheOthers) {
    // The memo is never cleared between the rounds, so each saved file holds every line added so
    // far.
    FillMemo(7);
    QFile third(gAppDir + "Log/VQ_2025_02_07_14_03_59_3.log");
    ASSERT_TRUE(third.open(QIODevice::WriteOnly));
    third.write("third program");
    third.close();
    const std::string first("line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\n");
    for (int round = 0; round < 3; ++round) {
        log.AddLine(QString("round %1").arg(round));
        // Round 0 takes the plain name. Round 1 finds it taken and uses _2. Round 2 finds _2 and
        // the other program's _3 both taken, so it uses _4.
        EXPECT_EQ(SaveRunLog(gAppDir, kClose), TRunLogSave::Saved);
    }
    const auto text = [](const QString &name) {
        QFile f(gAppDir + "Log/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    };
    EXPECT_EQ(text("VQ_2025_02_07_14_03_59.log"), first + "round 0\n");
    EXPECT_EQ(text("VQ_2025_02_07_14_03_59_2.log"), first + "round 0\nround 1\n");
    EXPECT_EQ(text("VQ_2025_02_07_14_03_59_3.log"), "third program");
    EXPECT_EQ(text("VQ_2025_02_07_14_03_59_4.log"), first + "round 0\nround 1\nround 2\n");
    EXPECT_EQ(QDir(gAppDir + "Log").entryList(QDir::Files).size(), 4);
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(RunLogTest, UnwritableFolderShowsTheErrorOnce) {
    // Removing the folder lets a plain file take its name. Creating the Log folder then fails,
    // which makes the save fail.
    ASSERT_TRUE(QDir(gAppDir).rmdir("Log"));
    QFile blocker(gAppDir + "Log");  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FillMemo(7);
    EXPECT_EQ(SaveRunLog(gAppDir, kClose), TRunLogSave::Failed);
    // Exactly one prompt is shown, and the save result is Failed.
    EXPECT_EQ(prompts.Texts(), QStringList{"Write Log File error!"});
}

TEST_F(RunLogTest, NoMemoBoundSavesNothing) {
    // With no memo bound there is nothing to save, so the save is skipped silently and shows no
    // prompt.
    gLogMemo = nullptr;
    EXPECT_EQ(SaveRunLog(gAppDir, kClose), TRunLogSave::Skipped);
    EXPECT_TRUE(prompts.Recorded().empty());
}

}  // namespace
}  // namespace quenby::test
