// The program as an operator starts it: a program folder with its port list, boxes on the listed
// ports, the program searching them on its own, and a SIGTERM (what a log-off sends) closing it
// with its run log saved.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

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
    void StartBoxes(int count) {
        boxes.setProgram(QStringLiteral(BOXSIM_SERVE_PATH));
        boxes.setArguments({"--count", QString::number(count), "--dir", devDir_});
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

}  // namespace
}  // namespace quenby::test
