// The program as an operator starts it: a program folder with its port list, boxes on the listed
// ports, the program searching them on its own, and a SIGTERM (what a log-off sends) closing it
// with its run log saved.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>

#include "tests/common/TestProject.h"
#include "tests/process/ProgramProcessFixture.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

class ProgramProcess : public ProgramProcessFixture {
protected:
    void SetUp() override { Prepare(QStringLiteral(QUENBY_PROGRAM_PATH), QStringLiteral("Quenby310VQ")); }
};

TEST_F(ProgramProcess, SearchesTheListedBoxesAndSavesItsRunLogOnSigterm) {
    WritePortList(3);
    StartBoxes(3);
    StartProgram();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 rx 0x100 ").arg(n), 20s)) << boxOut_.toStdString();
    }
    // Closing before the program has read a box's answer would lose that box from the log.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 answered 1").arg(n), 20s)) << boxOut_.toStdString();
    }
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    const QString log = RunLog();
    EXPECT_EQ(log.count("Found Device"), 3) << log.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(log.contains(QStringLiteral("C%1: ").arg(n))) << log.toStdString();
}

constexpr int kLineBoxes = 4;

TEST_F(ProgramProcess, DownloadsTheCommandLineProjectToEveryBox) {
    const QString project = InFolder("line.TQP");
    const QByteArray image = WriteTestProject(project);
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
    ASSERT_FALSE(WriteTestProject(project).isEmpty());
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Inside the image section. The saved bytes are masked with a random key, so any fixed value
    // could be the one already there: flip the byte instead.
    ASSERT_TRUE(file.seek(5000));
    char byte = 0;
    ASSERT_EQ(file.read(&byte, 1), 1);
    byte = static_cast<char>(byte ^ 0xFF);
    ASSERT_TRUE(file.seek(5000));
    ASSERT_EQ(file.write(&byte, 1), 1);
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

// A station: boxes on COM1 and COM3, a port between them that does not exist, and nobody at the
// screen to close the message that names it.
const QStringList kStationPorts{"COM1", "COMX", "COM3"};
constexpr int kStationBoxes[] = {1, 3};
constexpr char kMissingPortLine[] = "C2: Error opening serial port:COMX";

class ProgramStation : public ProgramProcess, public ::testing::WithParamInterface<bool> {};

// With or without the programmer firmware file beside the program (only an upgrade needs it).
TEST_P(ProgramStation, DownloadsToTheBoxesThatAnsweredWithNobodyAtTheScreen) {
    if (!GetParam()) {
        ASSERT_TRUE(QFile::remove(InFolder("QuenbyVQX.QFR")));
    }
    const QString project = InFolder("line.TQP");
    const QByteArray image = WriteTestProject(project);
    ASSERT_FALSE(image.isEmpty());
    ASSERT_TRUE(QDir(InFolder({})).mkdir("dump"));
    WritePortList(kStationPorts);
    StartBoxes(3, {"--dump", InFolder("dump")});
    StartProgram({project});
    const int lastBlock = image.size() / 1024 - 4;
    for (int n : kStationBoxes) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 rx 0x55 %2").arg(n).arg(lastBlock), 60s))
            << boxOut_.toStdString();
    }
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(StopBoxes());
    for (int n : kStationBoxes) {
        const QRegularExpression summary(QStringLiteral("summary COM%1 \\S+ \\S+ downloads=1\n").arg(n));
        EXPECT_TRUE(boxOut_.contains(summary)) << boxOut_.toStdString();
        QFile stored(InFolder(QStringLiteral("dump/COM%1.img").arg(n)));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stored.read(image.size()) == image) << "COM" << n;
    }
    EXPECT_TRUE(boxOut_.contains("summary COM2 packets=0 ")) << "COM2 is not listed";
    const QString log = RunLog();
    EXPECT_EQ(log.count(kMissingPortLine), 1) << log.toStdString();
    EXPECT_EQ(log.count("Project File Open Success!"), 1) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FirmwareFile, ProgramStation, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Present" : "Missing"); });

struct TSigtermCase {
    const char *Name;
    bool WithProject;
};
void PrintTo(const TSigtermCase &c, std::ostream *os) { *os << c.Name; }

class ProgramSigterm : public ProgramProcess, public ::testing::WithParamInterface<TSigtermCase> {};

// SIGTERM once both boxes have answered. Started by an operator (no project) the message naming
// the port that did not open is still open then; started as a station the download has begun.
// Either way the program ends at once, with status 0 and one run log.
TEST_P(ProgramSigterm, EndsTheStartWithItsRunLogSavedOnce) {
    QStringList args;
    if (GetParam().WithProject) {
        args << InFolder("line.TQP");
        ASSERT_FALSE(WriteTestProject(args.front()).isEmpty());
    }
    WritePortList(kStationPorts);
    StartBoxes(3);
    StartProgram(args);
    for (int n : kStationBoxes) {
        ASSERT_TRUE(WaitForBoxes(QStringLiteral("COM%1 answered 1").arg(n), 20s)) << boxOut_.toStdString();
    }
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    const QString log = RunLog();
    EXPECT_EQ(log.count("Found Device"), 2) << log.toStdString();
    EXPECT_EQ(log.count(kMissingPortLine), 1) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramSigterm,
                         ::testing::Values(TSigtermCase{"ByAnOperator", false},
                                           TSigtermCase{"AsAStation", true}),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
