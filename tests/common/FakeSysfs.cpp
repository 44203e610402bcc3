/*
 * Builds a small fake sysfs tree in a temporary folder. Each tty is a folder under devices that is
 * linked from class/tty; a real tty also gets a device subfolder and, when a driver is named, a
 * driver link into bus/drivers. ok_ turns false at the first failed step and stays false.
 */
#include "tests/common/FakeSysfs.h"

#include <QDir>
#include <QFile>

namespace quenby::test {

// ok_ starts false if the temporary folder is invalid or class/tty cannot be made.
TFakeSysfs::TFakeSysfs() : ok_(dir_.isValid() && QDir(dir_.path()).mkpath(QStringLiteral("class/tty"))) {}

bool TFakeSysfs::AddTtyFolder(const QString &name) {
    const QDir root(dir_.path());
    const QString device = QStringLiteral("devices/") + name;
    return root.mkpath(device) &&
           QFile::link(root.filePath(device), root.filePath(QStringLiteral("class/tty/") + name));
}

void TFakeSysfs::AddTty(const QString &name, const QString &driver) {
    const QDir root(dir_.path());
    const QString device = QStringLiteral("devices/") + name + QStringLiteral("/device");
    // Because of short-circuiting, once ok_ is false no further folders or links are made.
    ok_ = ok_ && AddTtyFolder(name) && root.mkpath(device);
    // An empty driver name leaves the device with no driver link.
    if (driver.isEmpty()) return;
    const QString driverFolder = QStringLiteral("bus/drivers/") + driver;
    ok_ = ok_ && root.mkpath(driverFolder) &&
          QFile::link(root.filePath(driverFolder), root.filePath(device + QStringLiteral("/driver")));
}

void TFakeSysfs::AddVirtualTty(const QString &name) { ok_ = ok_ && AddTtyFolder(name); }

}  // namespace quenby::test
