/*
 * Tests the serial port list built from a sysfs tree. ListSerialPorts reads the root it is given,
 * while SystemSerialPorts reads the root set by SetSysfsRoot, which SetSysfsRoot(QString())
 * returns to /sys. Each entry pairs a device name with its tty name.
 */
#include "platform/SysfsPorts.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/common/FakeSysfs.h"

namespace quenby::platform {

// gtest finds this overload by argument-dependent lookup, so failed comparisons print both names
// instead of raw bytes.
void PrintTo(const SerialPortEntry &e, std::ostream *os) {
    *os << '{' << e.deviceName.toStdString() << ", " << e.portName.toStdString() << '}';
}

namespace {

using test::TFakeSysfs;
using Ports = std::vector<SerialPortEntry>;

// Box adapters keep their family names, other drivers are listed under their own; ttys without a
// device or without a driver are left out; each family counts its ports in natural name order.
TEST(SysfsPorts, ListsDrivenTtysByFamilyInNaturalOrder) {
    TFakeSysfs sysfs;
    sysfs.AddTty(QStringLiteral("ttyUSB10"), QStringLiteral("ftdi_sio"));
    sysfs.AddTty(QStringLiteral("ttyUSB2"), QStringLiteral("ftdi_sio"));
    sysfs.AddTty(QStringLiteral("ttyUSB0"), QStringLiteral("cp210x"));
    sysfs.AddTty(QStringLiteral("ttyUSB1"), QStringLiteral("cp210x"));
    sysfs.AddTty(QStringLiteral("ttyACM0"), QStringLiteral("cdc_acm"));
    sysfs.AddTty(QStringLiteral("ttyS0"), QString());
    sysfs.AddVirtualTty(QStringLiteral("tty0"));
    sysfs.AddVirtualTty(QStringLiteral("ptmx"));
    ASSERT_TRUE(sysfs.Ok());

    // Each family numbers its own ports from 0 in natural order, so ttyUSB2 becomes VCP0 and
    // ttyUSB10 becomes VCP1.
    EXPECT_EQ(ListSerialPorts(sysfs.Root()), (Ports{
                                                 {"\\Device\\cdc_acm0", "ttyACM0"},
                                                 {"\\Device\\Silabser0", "ttyUSB0"},
                                                 {"\\Device\\Silabser1", "ttyUSB1"},
                                                 {"\\Device\\VCP0", "ttyUSB2"},
                                                 {"\\Device\\VCP1", "ttyUSB10"},
                                             }));
}

TEST(SysfsPorts, SystemListFollowsTheRootSetting) {
    TFakeSysfs sysfs;
    sysfs.AddTty(QStringLiteral("ttyUSB0"), QStringLiteral("ftdi_sio"));
    ASSERT_TRUE(sysfs.Ok());
    EXPECT_EQ(SysfsRoot(), QStringLiteral("/sys"));

    SetSysfsRoot(sysfs.Root());
    EXPECT_EQ(SystemSerialPorts(), (Ports{{"\\Device\\VCP0", "ttyUSB0"}}));
    // A root that does not exist yields an empty list rather than an error.
    SetSysfsRoot(sysfs.Root() + QStringLiteral("/missing"));
    EXPECT_EQ(SystemSerialPorts(), Ports{});
    SetSysfsRoot(QString());
    EXPECT_EQ(SysfsRoot(), QStringLiteral("/sys"));
}

}  // namespace
}  // namespace quenby::platform
