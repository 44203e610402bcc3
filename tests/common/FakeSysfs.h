#pragma once
// A fake sysfs tree in a temporary folder, shaped like the real one where the serial-port list
// looks: class/tty/<name> links to devices/<name>, whose device/driver links to a folder named
// after the driver.

#include <QString>
#include <QTemporaryDir>

namespace quenby::test {

class TFakeSysfs final {
public:
    TFakeSysfs();
    // True when the tree's folder exists and every tty was added.
    bool Ok() const { return ok_; }
    // The root to hand to the port list in place of "/sys".
    QString Root() const { return dir_.path(); }
    // A tty whose device is driven by `driver`; an empty driver leaves the device without one.
    void AddTty(const QString &name, const QString &driver);
    // A tty without a device (a virtual console or a pseudo-terminal).
    void AddVirtualTty(const QString &name);

private:
    bool AddTtyFolder(const QString &name);
    QTemporaryDir dir_;
    bool ok_;
};

}  // namespace quenby::test
