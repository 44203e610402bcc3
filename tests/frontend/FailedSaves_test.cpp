// Every file the program writes, on a disk that fills up during the save (a file-size limit
// stands in for it): the save is reported as failed, nothing is logged or shown as saved, the file
// it would replace keeps every byte, and no empty or cut-short file is left.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <ostream>
#include <string>

#include "frontend/RunLog.h"
#include "link/DefinVQX4.h"
#include "link/HdlRxInfoPkt.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

const QDateTime kMoment(QDate(2025, 2, 7), QTime(14, 3, 59));
// Smaller than every file below, and than Qt's 16 KB write buffer, so a save can fail as late as
// its final flush.
constexpr rlim_t kDiskRoom = 600;

class FailedSaveTest;

struct TWriterCase {
    const char *Name;
    // The file the save would replace, relative to the program folder; empty: none there.
    const char *Target;
    // Brings the window to where the save has something to write, and queues the file name.
    std::function<void(FailedSaveTest &)> Arrange;
    std::function<void(FailedSaveTest &)> Save;
    // The failure as the operator meets it: in a box, or in the log memo.
    const char *Failure;
    bool FailureInMemo;
};
void PrintTo(const TWriterCase &c, std::ostream *os) { *os << c.Name; }

class FailedSaveTest : public ChipWindowFixture, public ::testing::WithParamInterface<TWriterCase> {
public:
    using ChipWindowFixture::Choose;
    QString Path(const QString &name) const { return appDir.filePath(name); }
    const TMainVQX4Form &Form() const { return window->Form(); }
    void FillMemo() {
        for (int i = 0; i < 40; ++i) log.AddLine(QStringLiteral("> 14:03:%1 C1: Operation Success!").arg(i));
    }
    TScriptedPrompts prompts;
};

QByteArray OldBytes() {
    QByteArray bytes(3200, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    return bytes;
}

QStringList FilesUnder(const QString &dir) {
    QStringList files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files << name + QStringLiteral(" (%1 bytes)").arg(QFileInfo(dir + u'/' + name).size());
    return files;
}

// Every file in `dir` and its folders, with its size, one a line.
std::string Folder(const QString &dir) {
    QStringList all = FilesUnder(dir);
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &f : FilesUnder(dir + u'/' + sub)) all << sub + u'/' + f;
    return all.join(u'\n').toStdString();
}

TEST_P(FailedSaveTest, IsReportedAndKeepsTheOldFile) {
    const TWriterCase &c = GetParam();
    ASSERT_TRUE(QDir(appDir.path()).mkpath("Log"));
    const QByteArray old = OldBytes();
    if (*c.Target) {
        QFile f(Path(c.Target));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    c.Arrange(*this);
    const std::string before = Folder(appDir.path());
    const qsizetype memoBefore = log.Lines().size();
    {
        const TFileSizeLimit limit(kDiskRoom);
        c.Save(*this);
    }
    if (*c.Target) {
        QFile f(Path(c.Target));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == old) << "the old file keeps every byte";
    }
    EXPECT_EQ(Folder(appDir.path()), before) << "no new, empty or temporary file";
    const QStringList memo = log.Lines().mid(memoBefore);
    const QStringList shown = prompts.Texts();
    EXPECT_EQ((c.FailureInMemo ? memo : shown).filter(QString::fromUtf8(c.Failure)).size(), 1)
        << "shown: " << shown.join(" | ").toStdString() << "\nlogged: " << memo.join(" | ").toStdString();
    for (const QString &text : shown + memo) {
        EXPECT_FALSE(text.contains("Created") || text.contains("saved to") || text.contains("has saved"))
            << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FailedSaveTest,
    ::testing::Values(
        // A 16,002-byte project over an older one.
        TWriterCase{"Project", "line.TQP",
                    [](FailedSaveTest &t) {
                        t.Choose("CC2510F8");
                        t.prompts.QueueFileName(t.Path("line.TQP"));
                    },
                    [](FailedSaveTest &t) { t.Form().SavetoTorvelProject1->trigger(); },
                    "Write Project File error!", false},
        // A log saved in the same second under the same name.
        TWriterCase{"RunLog", "Log/VQ_2025_02_07_14_03_59.log", [](FailedSaveTest &t) { t.FillMemo(); },
                    [](FailedSaveTest &) { SaveRunLog(gAppDir, kMoment); }, "Write Log File error!", false},
        TWriterCase{"AutomaticLog", "",
                    [](FailedSaveTest &t) {
                        t.FillMemo();
                        gResultsSinceLogSave = 499;
                    },
                    [](FailedSaveTest &) { SaveTotalsAndAutoLog(); }, "Write Log File error!", true},
        TWriterCase{"LogWindow", "kept.log",
                    [](FailedSaveTest &t) {
                        t.FillMemo();
                        t.prompts.QueueFileName(t.Path("kept.log"));
                    },
                    [](FailedSaveTest &t) { t.Form().SaveinformationtoFile1->trigger(); },
                    "Cannot save the log to", false},
        TWriterCase{"OptionArea", "uicr.bin",
                    [](FailedSaveTest &t) {
                        t.Choose("CC2510F8");
                        t.prompts.QueueFileName(t.Path("uicr.bin"));
                    },
                    [](FailedSaveTest &t) { t.Form().SaveUICRData1->trigger(); }, "Cannot save file", false},
        TWriterCase{"NvmArea", "nvm.bin",
                    [](FailedSaveTest &t) {
                        t.Choose("NRF24LE1-Oxxxx (OTP)");
                        t.prompts.QueueFileName(t.Path("nvm.bin"));
                    },
                    [](FailedSaveTest &t) { t.Form().SaveNVMData1->trigger(); }, "Cannot save file", false},
        TWriterCase{"Image", "image.bin",
                    [](FailedSaveTest &t) {
                        t.Choose("CC2510F8");
                        gFileLoaded = 1;
                        t.prompts.QueueFileName(t.Path("image.bin"));
                    },
                    [](FailedSaveTest &t) { t.Form().SaveFile1->trigger(); }, "Cannot save file", false}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
