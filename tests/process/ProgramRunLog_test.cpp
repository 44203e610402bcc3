// The run log on a station's bad day: a program folder where it cannot be saved, a disk that
// fills up, and two programs in one folder shut down together.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <ostream>

#include "tests/common/TestProject.h"
#include "tests/process/ProgramProcessFixture.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

constexpr char kWriteLogFileError[] = "Write Log File error!";
constexpr int kBoxes = 2;

class ProgramRunLog : public ProgramProcessFixture {
protected:
    void SetUp() override { Prepare(QStringLiteral(QUENBY_PROGRAM_PATH), QStringLiteral("Quenby310VQ")); }
    QStringList LogFolder() const { return QDir(InFolder("Log")).entryList(QDir::Files | QDir::Hidden); }
};

struct TUnsavedCase {
    const char *Name;
    bool LogIsAFile;   // a file named Log where the folder belongs
    rlim_t FileLimit;  // 0: none; else no file of the program may grow past it (a full disk)
};
void PrintTo(const TUnsavedCase &c, std::ostream *os) { *os << c.Name; }

class ProgramUnsavedRunLog : public ProgramRunLog, public ::testing::WithParamInterface<TUnsavedCase> {};

// A station with nobody at the screen: the run log's failure waits for nobody, it goes to
// standard error, and the program still ends at once with status 0, leaving no log cut short.
TEST_P(ProgramUnsavedRunLog, SigtermAfterTheDownloadEndsTheProgram) {
    const TUnsavedCase &c = GetParam();
    if (c.LogIsAFile) {
        QFile blocker(InFolder("Log"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    if (c.FileLimit != 0) {
        program.setChildProcessModifier([limit = c.FileLimit] {
            rlimit r{};
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &r);
            std::signal(SIGXFSZ, SIG_IGN);
        });
    }
    const QString project = InFolder("line.TQP");
    const QByteArray image = WriteTestProject(project);
    ASSERT_FALSE(image.isEmpty());
    WritePortList(kBoxes);
    StartBoxes(kBoxes);
    StartProgram({project});
    const int lastBlock = image.size() / 1024 - 4;
    for (int n = 1; n <= kBoxes; ++n) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 rx 0x55 %2").arg(n).arg(lastBlock), 60s))
            << boxOut_.toStdString();
    }

    const int status = Terminate(10s);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(errors.count(kWriteLogFileError), 1) << errors.toStdString();
    if (c.LogIsAFile) {
        QFile blocker(InFolder("Log"));
        ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
        EXPECT_EQ(blocker.readAll(), "not a folder");
    } else {
        EXPECT_TRUE(LogFolder().isEmpty()) << LogFolder().join(", ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, ProgramUnsavedRunLog,
                         ::testing::Values(TUnsavedCase{"LogIsAFile", true, 0},
                                           TUnsavedCase{"DiskFull", false, 200}),
                         [](const auto &info) { return std::string(info.param.Name); });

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
