// The program as an operator starts it: a program folder with its port list, boxes on the listed
// ports, the program searching them on its own, and a SIGTERM (what a log-off sends) closing it
// with its run log saved.
#include <gtest/gtest.h>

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
    // The identification replies are handled on the program's UI thread after they were sent;
    // a second link check is never sent, so wait for the log instead of the boxes.
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    const QString log = RunLog();
    EXPECT_EQ(log.count("Found Device"), 3) << log.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(log.contains(QStringLiteral("C%1: ").arg(n))) << log.toStdString();
}

}  // namespace
}  // namespace quenby::test
