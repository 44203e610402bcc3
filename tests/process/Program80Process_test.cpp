// The 8.0 program as an operator starts it: it searches the listed boxes as soon as it is up,
// port after port, and a SIGTERM closes it with its run log saved.
#include <gtest/gtest.h>

#include "tests/process/ProgramProcessFixture.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

class Program80Process : public ProgramProcessFixture {
protected:
    void SetUp() override {
#ifdef QUENBY80_PROGRAM_PATH
        Prepare(QStringLiteral(QUENBY80_PROGRAM_PATH), QStringLiteral("Quenby310VQ80"));
#else
        GTEST_SKIP() << "Quenby310VQ80 is not built";
#endif
    }
};

TEST_F(Program80Process, SearchesTheListedBoxesAtOnceAndSavesItsRunLogOnSigterm) {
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
    // Each port is queried before the next one is opened.
    const qsizetype first = boxOut_.indexOf("COM1 rx 0x100 ");
    const qsizetype second = boxOut_.indexOf("COM2 rx 0x100 ");
    const qsizetype third = boxOut_.indexOf("COM3 rx 0x100 ");
    EXPECT_TRUE(first < second && second < third) << boxOut_.toStdString();
    ASSERT_EQ(Terminate(), 0) << program.readAllStandardError().toStdString();
    const QString log = RunLog();
    // The 8.0 program sets the box's own text apart from its model with "/ ".
    EXPECT_EQ(log.count(QRegularExpression("C\\d: Found Device : Quenby310VQ [^\n]* / ")), 3)
        << log.toStdString();
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(log.contains(QStringLiteral("Checking Device %1 In COM%1............").arg(n)))
            << log.toStdString();
    }
}

}  // namespace
}  // namespace quenby::test
