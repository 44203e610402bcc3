// The program as an operator starts it: a program folder with its port list, boxes on the listed
// ports, the program searching them on its own, and a SIGTERM (what a log-off sends) closing it
// with its run log saved.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

#include "chip/ChipCatalogue.h"
#include "chip/HdlPrjRdWtRT.h"
#include "link/DefinVQX4.h"
#include "tests/common/EventLoopWait.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

// A temporary program folder holding a copy of the program, its port list and a device folder
// in which boxsim_serve links COM1..COMn.
class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.filePath("Quenby310VQ");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUENBY_PROGRAM_PATH), program_));
        ASSERT_TRUE(QDir(dir_.path()).mkdir("dev"));
        devDir_ = dir_.filePath("dev");
        // A firmware file beside the program spares the start-up its missing-file message.
        QFile fw(dir_.filePath("QuenbyVQX.QFR"));
        ASSERT_TRUE(fw.open(QIODevice::WriteOnly));
        fw.write(QByteArray(4096, '\xFF'));
    }
    void TearDown() override {
        for (QProcess *p : {&program, &boxes}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void WritePortList(int count) {
        QFile ini(dir_.filePath("ConfigQbg.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QByteArray text = "; ports of this bench\r\n[Connection]\r\nTOTDEV=" + QByteArray::number(count) + "\r\n";
        for (int i = 1; i <= count; ++i) text += "DEV" + QByteArray::number(i) + "=COM" + QByteArray::number(i) + "\r\n";
        ini.write(text);
    }
    void StartBoxes(int count, const QStringList &more = {}) {
        boxes.setProgram(QStringLiteral(BOXSIM_SERVE_PATH));
        boxes.setArguments(QStringList{"--count", QString::number(count), "--dir", devDir_} + more);
        boxes.start();
        ASSERT_TRUE(boxes.waitForStarted(5000));
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("ready %1").arg(count), 5s)) << boxOut_.toStdString();
    }
    void StartProgram(const QStringList &args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUENBY_DEV_DIR", devDir_);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setProgram(program_);
        program.setArguments(args);
        program.setWorkingDirectory(dir_.path());
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
    }
    // Runs the event loop until the boxes' output holds `text` (a line's start) or time is up.
    bool WaitForBoxes(const QString &text, std::chrono::milliseconds limit) {
        return WaitUntil(
            [&] {
                boxOut_ += QString::fromUtf8(boxes.readAllStandardOutput());
                return boxOut_.contains(QRegularExpression("(^|\\n)" + QRegularExpression::escape(text)));
            },
            limit);
    }
    // Sends SIGTERM and returns the exit code (-1 when it did not end normally in time).
    int Terminate() {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        if (!WaitUntil([&] { return program.state() == QProcess::NotRunning; }, 20s)) return -1;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    // The text of the only run log in the program's Log folder.
    QString RunLog() {
        const QStringList logs = QDir(dir_.filePath("Log")).entryList({"VQ_*.log"}, QDir::Files);
        if (logs.size() != 1) return QStringLiteral("<%1 run logs>").arg(logs.size());
        QFile f(dir_.filePath("Log/" + logs.front()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Stops the boxes (their summary and dumps follow) and collects the rest of their output.
    bool StopBoxes() {
        boxes.terminate();
        if (!boxes.waitForFinished(10000)) return false;
        boxOut_ += QString::fromUtf8(boxes.readAllStandardOutput());
        return boxes.exitCode() == 0;
    }
    QString InFolder(const QString &name) const { return dir_.filePath(name); }

    QProcess program, boxes;
    QString boxOut_;

private:
    QTemporaryDir dir_;
    QString program_, devDir_;
};

TEST_F(ProgramProcess, SearchesTheListedBoxesAndSavesItsRunLogOnSigterm) {
    WritePortList(3);
    StartBoxes(3);
    StartProgram();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 rx 0x100 ").arg(n), 20s)) << boxOut_.toStdString();
    }
    // The identification replies are handled on the program's UI thread after they were sent;
    // a second link check is never sent, so wait for the log instead of the boxes.
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    const QString log = RunLog();
    EXPECT_EQ(log.count("Found Device"), 3) << log.toStdString();
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(log.contains(QStringLiteral("C%1: ").arg(n))) << log.toStdString();
}

constexpr char kProjectChip[] = "NRF51822xxABxx";  // 128 KB

// A project for kProjectChip with a patterned image, written by the program's own writer; returns
// the image it holds.
QByteArray WriteProject(const QString &path) {
    ResetDataModel();
    const TChipMenuRow *entry = FindChipEntry(QString::fromLatin1(kProjectChip));
    if (!entry) return {};
    ApplyChipEntry(entry->Param);
    gChipName = QString::fromLatin1(kProjectChip);
    gChipFlashSizeKB = gFlashSizeKB;
    gFlashEnd = gFlashSizeKB * 1024u - 1;
    QByteArray image(gFlashSizeKB * 1024, '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + (i >> 10));
    std::copy(image.begin(), image.end(), gImageBuf.begin());
    const bool saved = SaveProjectFile(path, gChipFamily);
    ResetDataModel();
    return saved ? image : QByteArray();
}

constexpr int kLineBoxes = 4;

TEST_F(ProgramProcess, DownloadsTheCommandLineProjectToEveryBox) {
    const QString project = InFolder("line.TQP");
    const QByteArray image = WriteProject(project);
    ASSERT_FALSE(image.isEmpty());
    ASSERT_TRUE(QDir(InFolder({})).mkdir("dump"));
    WritePortList(kLineBoxes);
    StartBoxes(kLineBoxes, {"--dump", InFolder("dump")});
    StartProgram({project});
    const int lastBlock = image.size() / 1024 - 4;  // image blocks carry 4 KB, numbered by KB
    for (int n = 1; n <= kLineBoxes; ++n) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 rx 0x55 %2").arg(n).arg(lastBlock), 60s))
            << boxOut_.toStdString();
    }
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(StopBoxes());
    for (int n = 1; n <= kLineBoxes; ++n) {
        const QRegularExpression summary(QStringLiteral("summary COM%1 \\S+ \\S+ downloads=1\n").arg(n));
        EXPECT_TRUE(boxOut_.contains(summary)) << boxOut_.toStdString();
        QFile stored(InFolder(QStringLiteral("dump/COM%1.img").arg(n)));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stored.read(image.size()) == image) << "COM" << n;
    }
    EXPECT_TRUE(RunLog().contains("Project File Open Success!"));
}

TEST_F(ProgramProcess, StartsNoDownloadForACorruptedCommandLineProject) {
    const QString project = InFolder("line.TQP");
    ASSERT_FALSE(WriteProject(project).isEmpty());
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(5000));  // inside the image section
    ASSERT_EQ(file.write("\x5A"), 1);
    file.close();
    WritePortList(kLineBoxes);
    StartBoxes(kLineBoxes);
    StartProgram({project});
    for (int n = 1; n <= kLineBoxes; ++n) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 rx 0x100 ").arg(n), 20s)) << boxOut_.toStdString();
    }
    // A download would begin a tick after the last answer; give it ample time to show up.
    EXPECT_FALSE(WaitUntil(
        [&] {
            boxOut_ += QString::fromUtf8(boxes.readAllStandardOutput());
            return boxOut_.contains(" rx 0x53 ");
        },
        3s));
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(StopBoxes());
    EXPECT_EQ(boxOut_.count("downloads=0"), kLineBoxes) << boxOut_.toStdString();
    EXPECT_TRUE(RunLog().contains("Project File Data Has Been Corrupted!")) << RunLog().toStdString();
}

}  // namespace
}  // namespace quenby::test
