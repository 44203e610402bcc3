// The run log on a station's bad day: two programs in one folder shut down together.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/process/ProgramProcessFixture.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

class ProgramRunLog : public ProgramProcessFixture {
protected:
    void SetUp() override { Prepare(QStringLiteral(QUENBY_PROGRAM_PATH), QStringLiteral("Quenby310VQ")); }
};

// Two programs in one folder, each with its own boxes (the port list changed between their
// starts), shut down as a station is: together, so both save their run logs in the same second.
TEST_F(ProgramRunLog, TwoProgramsShutDownTogetherKeepTwoLogs) {
    StartBoxes(6);
    QProcess second;
    const auto start = [&](QProcess &process, const QStringList &ports) {
        WritePortList(ports);
        StartProgram(process, {});
        for (const QString &port : ports) {
            ASSERT_TRUE(WaitForBoxes(port + " answered 1", 20s)) << boxOut_.toStdString();
        }
    };
    ASSERT_NO_FATAL_FAILURE(start(program, {"COM1", "COM2", "COM3"}));
    ASSERT_NO_FATAL_FAILURE(start(second, {"COM4", "COM5", "COM6"}));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    EXPECT_EQ(ExitCode(program, 20s), 0);
    EXPECT_EQ(ExitCode(second, 20s), 0);

    const QStringList logs = RunLogNames();
    ASSERT_EQ(logs.size(), 2) << logs.join(", ").toStdString();
    for (const QString &name : logs) {
        EXPECT_EQ(RunLogText(name).count("Found Device"), 3) << name.toStdString();
    }
}

}  // namespace
}  // namespace quenby::test
