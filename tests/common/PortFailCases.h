#pragma once
// The port lists in which the second port does not open, shared by the tests of every command
// that opens the listed ports one after another (Find Device, the off-line monitor).

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

namespace quenby::test {

struct TPortFailCase {
    const char *Name;
    QStringList Ports;  // boxes answer on COM1 and COM3
    QString Reason;     // why the second port does not open
};

inline void PrintTo(const TPortFailCase &c, std::ostream *os) { *os << c.Name; }

// The second port is missing, or the first port is listed again and is already open.
inline auto PortFailCases() {
    return ::testing::Values(
        TPortFailCase{"MissingPort", {"COM1", "COM2", "COM3"}, "Error opening serial port:COM2"},
        TPortFailCase{"PortListedTwice", {"COM1", "COM1", "COM3"}, "Error opening serial port:COM1"});
}

// Names each instance after its case.
inline std::string PortFailCaseName(const ::testing::TestParamInfo<TPortFailCase> &info) {
    return info.param.Name;
}

}  // namespace quenby::test
