#pragma once
// The system's serial-port list on Linux, read from sysfs: each tty with a device behind it is
// listed under a device name made from its driver, the way the port discovery expects it
// ("\Device\VCP0" for ftdi_sio adapters, "\Device\Silabser0" for cp210x ones). The sysfs root
// is a setting, so tests read a fake tree.

#include <QString>
#include <vector>

namespace quenby::platform {

// One serial port as the system lists it.
struct SerialPortEntry {
    QString deviceName;  // "\Device\" + the driver's family name + its number within that family
    QString portName;    // the tty's kernel name ("ttyUSB0"), resolved in the device folder
    bool operator==(const SerialPortEntry &) const = default;
};

// The sysfs root SystemSerialPorts() reads: "/sys" unless SetSysfsRoot() chose another.
QString SysfsRoot();
// Makes SystemSerialPorts() read `root` instead of "/sys"; an empty root restores "/sys".
void SetSysfsRoot(const QString &root);

// The family name a driver is listed under: "VCP" for ftdi_sio, "Silabser" for cp210x, else the
// driver's own name.
QString DriverFamilyName(const QString &driver);

// Every tty under <root>/class/tty whose device has a driver, in natural order of the tty names
// (ttyUSB2 before ttyUSB10); ttys without a device (virtual consoles, ptys) are left out. Each
// family numbers its ports from 0 in that order. Empty when the folder cannot be read.
std::vector<SerialPortEntry> ListSerialPorts(const QString &root);
// ListSerialPorts(SysfsRoot()).
std::vector<SerialPortEntry> SystemSerialPorts();

}  // namespace quenby::platform
