// The log memo's pop-up menu: clearing, copying the whole text to the clipboard, and saving one
// line per memo line, where a cancelled dialog writes nothing and a failed save keeps the old file.

#include "frontend/LogWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <ostream>

#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/FileBytes.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

const QStringList kLines{"> 14:03:59 C1: Operation Success!", "", QString::fromUtf8("联机计数：7")};
const QByteArray kOldContent = "old log\n";

class LogWindowTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        for (const QString &line : kLines) log.AddLine(line);
    }
    QStringList Files() const { return QDir(gAppDir).entryList(QDir::Files); }
    TScriptedPrompts prompts;
};

TEST_F(LogWindowTest, ClearEmptiesTheMemo) {
    ClearLogWindow();
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(LogWindowTest, CopyPutsTheWholeTextOnTheClipboard) {
    QGuiApplication::clipboard()->setText("before");
    CopyLogWindow();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kLines.join(u'\n'));
    EXPECT_EQ(log.Lines(), kLines) << "copying leaves the memo as it was";
}

struct TSaveCase {
    const char *Name;
    const char *Chosen;   // the name the dialog returns, in the program folder
    const char *Written;  // the file that must hold the memo
};

void PrintTo(const TSaveCase &c, std::ostream *os) { *os << c.Name; }

class LogWindowSaveTest : public LogWindowTest, public ::testing::WithParamInterface<TSaveCase> {};

// One line per memo line, in UTF-8; an existing file of that name is replaced, and no temporary
// file is left beside it.
TEST_P(LogWindowSaveTest, WritesEveryLineUnderTheChosenName) {
    const TSaveCase &c = GetParam();
    WriteAll(gAppDir + c.Written, kOldContent);
    prompts.QueueFileName(gAppDir + c.Chosen);

    EXPECT_EQ(SaveLogWindow(), TLogWindowSave::Saved);

    EXPECT_EQ(QString::fromUtf8(ReadAll(gAppDir + c.Written)), kLines.join(u'\n') + u'\n');
    EXPECT_EQ(Files(), QStringList{c.Written});
    EXPECT_TRUE(prompts.Recorded().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, LogWindowSaveTest,
                         ::testing::Values(TSaveCase{"NoExtensionGetsLog", "run", "run.log"},
                                           TSaveCase{"ExtensionKept", "run.txt", "run.txt"},
                                           TSaveCase{"UpperCaseLogKept", "RUN.LOG", "RUN.LOG"}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(LogWindowTest, CancelWritesNothing) {
    prompts.QueueFileName(QString());
    EXPECT_EQ(SaveLogWindow(), TLogWindowSave::Cancelled);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(prompts.Recorded().empty());
}

// A name that leaves no room for the temporary file beside it: the save fails before anything
// is replaced, and the operator is told.
TEST_F(LogWindowTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    const QString name = gAppDir + QString(250, u'L') + ".log";
    WriteAll(name, kOldContent);
    prompts.QueueFileName(name);

    EXPECT_EQ(SaveLogWindow(), TLogWindowSave::Failed);

    EXPECT_EQ(ReadAll(name), kOldContent);
    EXPECT_EQ(Files().size(), 1);
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Cannot save the log to \"" + name + "\"; the file there is unchanged."});
}

TEST_F(LogWindowTest, MissingFolderSaysSo) {
    const QString name = gAppDir + "no/such/folder/run.log";
    prompts.QueueFileName(name);

    EXPECT_EQ(SaveLogWindow(), TLogWindowSave::Failed);

    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Cannot save the log to \"" + name + "\"; the file there is unchanged."});
}

// The box quotes at most the first 1,024 characters of the name, then "...".
TEST_F(LogWindowTest, ALongNameIsQuotedClipped) {
    const QString name = gAppDir + QString(3000, u'L') + ".log";
    prompts.QueueFileName(name);

    EXPECT_EQ(SaveLogWindow(), TLogWindowSave::Failed);

    EXPECT_EQ(prompts.Texts(), QStringList{"Cannot save the log to \"" + name.left(1024) +
                                           "...\"; the file there is unchanged."});
}

// The pop-up's items act on the window's own memo once the window has started.
TEST_F(LogWindowTest, PopupItemsActOnTheWindowsMemo) {
    WriteAll(gAppDir + "ConfigQbg.ini", "; no ports\n[Connection]\n");
    TProgrammerVQx window;
    window.SetAppDir(gAppDir);
    window.SetArguments({});
    window.FormShow();
    const TMainVQX4Form &f = window.Form();
    gLogMemo->AddLine(QString::fromUtf8("第二行"));
    const QString text = f.InfoMemo->toPlainText();
    ASSERT_FALSE(text.isEmpty());

    f.CopyInformation1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    prompts.QueueFileName(gAppDir + "memo");
    f.SaveinformationtoFile1->trigger();
    EXPECT_EQ(QString::fromUtf8(ReadAll(gAppDir + "memo.log")), text + u'\n');
    f.ClearInformation1->trigger();
    EXPECT_TRUE(f.InfoMemo->toPlainText().isEmpty());
}

}  // namespace
}  // namespace quenby::test
