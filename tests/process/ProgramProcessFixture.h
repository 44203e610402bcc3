#pragma once
// A program as an operator starts it: a temporary program folder holding a copy of the built
// program, its port list and a device folder in which boxsim_serve links COM1..COMn; SIGTERM
// closes it and its run log is read back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>

#include "tests/common/EventLoopWait.h"

namespace quenby::test {

class ProgramProcessFixture : public ::testing::Test {
protected:
    // Copies the program built at `builtPath` into the program folder as `name`.
    void Prepare(const QString &builtPath, const QString &name) {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.filePath(name);
        ASSERT_TRUE(QFile::copy(builtPath, program_));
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

    // Lists COM1..COM`count`.
    void WritePortList(int count) {
        QStringList ports;
        for (int i = 1; i <= count; ++i) ports << QStringLiteral("COM%1").arg(i);
        WritePortList(ports);
    }
    // Lists `ports` on channels 1, 2, ... in their order.
    void WritePortList(const QStringList &ports) {
        QFile ini(dir_.filePath("ConfigQbg.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QByteArray text =
            "; ports of this bench\r\n[Connection]\r\nTOTDEV=" + QByteArray::number(ports.size()) + "\r\n";
        for (int i = 0; i < ports.size(); ++i)
            text += "DEV" + QByteArray::number(i + 1) + "=" + ports[i].toLatin1() + "\r\n";
        ini.write(text);
    }
    // Starts boxsim_serve with `count` boxes and the `more` arguments, and waits until it is ready.
    void StartBoxes(int count, const QStringList &more = {}) {
        boxes.setProgram(QStringLiteral(BOXSIM_SERVE_PATH));
        boxes.setArguments(QStringList{"--count", QString::number(count), "--dir", devDir_} + more);
        boxes.start();
        ASSERT_TRUE(boxes.waitForStarted(5000));
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("ready %1").arg(count), std::chrono::seconds(5)))
            << boxOut_.toStdString();
    }
    void StartProgram(const QStringList &args = {}) { StartProgram(program, args); }
    // Starts the program in the folder as `process`; one folder may run several.
    void StartProgram(QProcess &process, const QStringList &args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUENBY_DEV_DIR", devDir_);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProgram(program_);
        process.setArguments(args);
        process.setWorkingDirectory(dir_.path());
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000));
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
    // Sends SIGTERM and returns the exit code (-1 when it did not end normally within `limit`).
    int Terminate(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return Terminate(program, limit);
    }
    int Terminate(QProcess &process, std::chrono::milliseconds limit) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        return ExitCode(process, limit);
    }
    // The exit code once `process` has ended (-1 when it did not end normally within `limit`).
    static int ExitCode(QProcess &process, std::chrono::milliseconds limit) {
        if (!WaitUntil([&] { return process.state() == QProcess::NotRunning; }, limit)) return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The names of the run logs in the program's Log folder.
    QStringList RunLogNames() const {
        return QDir(dir_.filePath("Log")).entryList({"VQ_*.log"}, QDir::Files | QDir::Hidden);
    }
    // The text of the run log `name`.
    QString RunLogText(const QString &name) const {
        QFile f(dir_.filePath("Log/" + name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The text of the only run log in the program's Log folder.
    QString RunLog() {
        const QStringList logs = RunLogNames();
        if (logs.size() != 1) return QStringLiteral("<%1 run logs>").arg(logs.size());
        return RunLogText(logs.front());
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

}  // namespace quenby::test
