// Whole-file saves: a failure at any step keeps the old file byte for byte and leaves no
// temporary file; a save that keeps existing files takes the next numbered name, also when
// several processes save under one name at the same moment.

#include "platform/FileSave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "tests/common/FileBytes.h"
#include "tests/common/FileSizeLimit.h"

namespace quenby::platform {
namespace {

using test::TFileSizeLimit;

using test::ReadAll;
using test::WriteAll;

// Each byte is seed + 7·i, wrapping modulo 256, so neighbouring bytes always differ and one seed's
// output differs from another's at every position; for example, seed 'o' gives 'o' at index 0 and
// 'o' + 7 at index 1.
QByteArray Pattern(int size, char seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// Each test gets a fresh temporary folder; Files lists plain, hidden and system entries in sorted
// order, so a leftover temporary file shows up even when its name starts with a dot.
class FileSave : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString &name) const { return dir.filePath(name); }
    QStringList Files() const {
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        files.sort();
        return files;
    }
    QTemporaryDir dir;
};

// NewSize is chosen against the 1000-byte size limit the test sets, and Errno is the value
// expected in SaveResult::sysErrno.
struct TFailCase {
    const char *Name;
    int NewSize;
    // Sets the failure up and returns the path to save to; the old file is "old.bin".
    std::function<QString(const QString &folder)> Arrange;
    int Errno;
};
// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TFailCase &c, std::ostream *os) { *os << c.Name; }

class FileSaveFails : public FileSave, public ::testing::WithParamInterface<TFailCase> {};

// The size limit stands in for a full disk: a small file fails only when it is flushed, a large
// one already while it is written.
TEST_P(FileSaveFails, KeepsTheOldFileAndLeavesNothingElse) {
    const TFailCase &c = GetParam();
    const QByteArray old = Pattern(3200, 'o');
    WriteAll(Path("old.bin"), old);
    const QString target = c.Arrange(dir.path());
    // Both modes run against the same target; because a failed save must leave only old.bin, the
    // second pass starts from the same state as the first.
    for (SaveMode mode : {SaveMode::Replace, SaveMode::KeepExisting}) {
        SaveResult r;
        {
            // The braces end the limit right after the save, so the reads and listings that follow
            // run without it.
            const TFileSizeLimit limit(1000);
            r = SaveFileBytes(target, Pattern(c.NewSize, 'n'), mode);
        }
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.sysErrno, c.Errno) << r.ErrorText().toStdString();
        EXPECT_FALSE(r.ErrorText().isEmpty());
        EXPECT_TRUE(ReadAll(Path("old.bin")) == old) << "the old file is kept byte for byte";
        EXPECT_EQ(Files(), QStringList{"old.bin"}) << "no temporary or numbered file is left";
    }
}

// Each case's Name is used as the test name; in FolderGone, the save goes into a subfolder that
// does not exist, and old.bin next to it must stay untouched.
INSTANTIATE_TEST_SUITE_P(
    Causes, FileSaveFails,
    ::testing::Values(
        TFailCase{"SmallFileOnAFullDisk", 3000, [](const QString &d) { return d + "/old.bin"; }, EFBIG},
        TFailCase{"LargeFileOnAFullDisk", 40000, [](const QString &d) { return d + "/old.bin"; }, EFBIG},
        TFailCase{"FolderGone", 10, [](const QString &d) { return d + "/gone/old.bin"; }, ENOENT}),
    [](const auto &info) { return std::string(info.param.Name); });

// A save through a symbolic link writes into the file it points to; the link stays a link and the
// file keeps its 0640 mode.
TEST_F(FileSave, ReplaceKeepsThePermissionsAndALinkOfTheOldFile) {
    WriteAll(Path("old.bin"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("old.bin")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(Path("old.bin"), Path("link.bin")));

    const SaveResult r = SaveFileBytes(Path("link.bin"), "new contents", SaveMode::Replace);

    EXPECT_TRUE(r.Ok()) << r.ErrorText().toStdString();
    EXPECT_EQ(ReadAll(Path("old.bin")), "new contents");
    EXPECT_TRUE(QFileInfo(Path("link.bin")).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("old.bin")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Files(), QStringList({"link.bin", "old.bin"}));
}

// A new file is readable as any file the user creates (the umask decides), whatever the file
// whose name it could not take.
TEST_F(FileSave, ANewFileGetsTheUsersUsualPermissions) {
    WriteAll(Path("VQ.log"), "another log");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("VQ.log")).constData(), 0600), 0);
    // The umask is changed only around the two saves and put back before any ASSERT can end the
    // test early; with 022, a new file gets 0666 & ~022 = 0644, not the 0600 of the VQ.log it
    // could not replace.
    const mode_t savedMask = ::umask(022);
    const SaveResult fresh = SaveFileBytes(Path("new.bin"), "new", SaveMode::Replace);
    const SaveResult numbered = SaveFileBytes(Path("VQ.log"), "log", SaveMode::KeepExisting);
    ::umask(savedMask);
    for (const SaveResult &r : {fresh, numbered}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(r.savedPath).constData(), &st), 0) << r.savedPath.toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0644u) << r.savedPath.toStdString();
    }
}

// A free name is used as it is; after that, numbering starts at _2: VQ_1.log is taken, so the next
// save goes to VQ_1_2.log, then _3 is taken by hand and the one after lands on VQ_1_4.log.
TEST_F(FileSave, KeepExistingTakesTheNextFreeNumber) {
    const SaveResult first = SaveFileBytes(Path("VQ_1.log"), "first", SaveMode::KeepExisting);
    EXPECT_EQ(first.savedPath, Path("VQ_1.log"));
    WriteAll(Path("VQ_1_3.log"), "third, saved by hand");
    for (const char *expected : {"VQ_1_2.log", "VQ_1_4.log"}) {
        const SaveResult r = SaveFileBytes(Path("VQ_1.log"), expected, SaveMode::KeepExisting);
        EXPECT_TRUE(r.Ok()) << r.ErrorText().toStdString();
        EXPECT_EQ(r.savedPath, Path(expected));
        EXPECT_EQ(ReadAll(Path(expected)), expected);
    }
    EXPECT_EQ(ReadAll(Path("VQ_1.log")), "first");
    EXPECT_EQ(ReadAll(Path("VQ_1_3.log")), "third, saved by hand");
    EXPECT_EQ(Files(), QStringList({"VQ_1.log", "VQ_1_2.log", "VQ_1_3.log", "VQ_1_4.log"}));
}

// A dangling link still counts as a taken name, and the save does not follow it to create
// "nowhere".
TEST_F(FileSave, KeepExistingCountsALinkAsATakenName) {
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("run.log")));
    const SaveResult r = SaveFileBytes(Path("run.log"), "log", SaveMode::KeepExisting);
    EXPECT_EQ(r.savedPath, Path("run_2.log"));
    EXPECT_FALSE(QFile::exists(Path("nowhere")));
}

// Processes that save under one name at the same moment each keep a file of their own.
TEST_F(FileSave, ProcessesSavingTogetherEachKeepTheirFile) {
    constexpr int kProcesses = 8;
    // Every child blocks reading the gate until the parent closes the last write end; the reads
    // then all return end-of-file together, so the saves start at the same moment.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            // _exit ends the child without running the test framework's exit handlers, reporting
            // only whether its save succeeded.
            const SaveResult r =
                SaveFileBytes(Path("VQ.log"), "process " + QByteArray::number(i), SaveMode::KeepExisting);
            ::_exit(r.Ok() ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // all start at once
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Distinct contents, one per process, show that no save overwrote another.
    QSet<QByteArray> contents;
    for (const QString &name : Files()) contents.insert(ReadAll(Path(name)));
    EXPECT_EQ(Files().size(), kProcesses);
    EXPECT_EQ(contents.size(), kProcesses) << "every process's log is there whole";
    // Eight processes fill VQ.log and then VQ_2.log through VQ_8.log, so the highest number equals
    // the process count.
    EXPECT_TRUE(QFile::exists(Path("VQ.log")));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("VQ_%1.log").arg(kProcesses))));
}

// The number goes before the last dot of the file name only: a dot in a folder name is ignored, a
// name that starts with a dot counts as having no extension, and only the last of two extensions
// is kept after the number.
TEST(NumberedFileName, GoesBeforeTheExtensionOfTheFileName) {
    const struct {
        const char *Path;
        int N;
        const char *Expected;
    } cases[] = {
        {"/opt/q/Log/VQ_2025_02_07_14_03_59.log", 2, "/opt/q/Log/VQ_2025_02_07_14_03_59_2.log"},
        {"/opt/q/VQx_1.log", 13, "/opt/q/VQx_1_13.log"},
        {"/opt/q.d/run", 3, "/opt/q.d/run_3"},
        {"/opt/q/.log", 2, "/opt/q/.log_2"},
        {"Log/x.log", 2, "Log/x_2.log"},
        {"image.tar.gz", 2, "image.tar_2.gz"},
    };
    for (const auto &c : cases) EXPECT_EQ(NumberedFileName(c.Path, c.N), c.Expected) << c.Path;
}

}  // namespace
}  // namespace quenby::platform
