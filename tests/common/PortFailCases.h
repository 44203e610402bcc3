#pragma once
// The port lists in which the second port does not open, shared by the tests of every command
// that opens the listed ports one after another (Find Device, the off-line monitor).

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>

#include "tests/boxsim/BoxSim.h"
#include "tests/common/HeldLine.h"

namespace quenby::test {

struct TPortFailCase {
    const char *Name;
    QStringList Ports;     // boxes answer on COM1 and COM3
    QString Reason;        // why the second port does not open
    bool HeldBox = false;  // a box answers on the second port too, but another program holds it
};

inline void PrintTo(const TPortFailCase &c, std::ostream *os) { *os << c.Name; }

// The second port is missing, or the first port is listed again and is already open, or a
// terminal program holds the second port in exclusive mode (which root could open all the same).
inline auto PortFailCases() {
    return ::testing::Values(
        TPortFailCase{"MissingPort", {"COM1", "COM2", "COM3"}, "Error opening serial port:COM2"},
        TPortFailCase{"PortListedTwice", {"COM1", "COM1", "COM3"}, "Error opening serial port:COM1"},
        TPortFailCase{
            "PortHeldByAnotherProgram", {"COM1", "COM2", "COM3"}, "Error opening serial port:COM2", true});
}

// Names each instance after its case.
inline std::string PortFailCaseName(const ::testing::TestParamInfo<TPortFailCase> &info) {
    return info.param.Name;
}

// The box on the second port of a HeldBox case and the program holding that port; both empty
// for the other cases.
struct THeldBox {
    boxsim::TBoxSim *Box = nullptr;
    std::unique_ptr<THeldLine> Holder;

    // Places them with `addBox` (the fixture's box on a port name).
    template <class AddBox>
    static THeldBox For(const TPortFailCase &c, AddBox addBox) {
        THeldBox held;
        if (!c.HeldBox) return held;
        held.Box = &addBox(c.Ports[1]);
        held.Holder = std::make_unique<THeldLine>(QString::fromStdString(held.Box->SlavePath()));
        EXPECT_TRUE(held.Holder->Ok());
        return held;
    }
    // Nothing reached the held box and its holder keeps the port.
    void ExpectUntouched() const {
        if (!Box) return;
        EXPECT_EQ(Box->ReceivedCount(), 0u);
        EXPECT_TRUE(Holder->StillExclusive());
    }
};

}  // namespace quenby::test
