#include "platform/SysfsPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace quenby::platform {
namespace {

struct DriverFamily {
    const char *driver;
    const char *family;
};

// The two adapter families a programmer box is sold with keep the names their ports had on the
// system the port filter was written for.
constexpr DriverFamily kDriverFamilies[] = {
    {"ftdi_sio", "VCP"},
    {"cp210x", "Silabser"},
};

QString &RootSetting() {
    static QString root;
    return root;
}

// Splits "ttyUSB10" into "ttyUSB" and 10; a name without trailing digits has number -1.
std::pair<QString, long long> NameAndNumber(const QString &name) {
    qsizetype cut = name.size();
    while (cut > 0 && name.at(cut - 1).isDigit()) --cut;
    if (cut == name.size()) return {name, -1};
    bool ok = false;
    const long long number = name.mid(cut).toLongLong(&ok);
    return {name.left(cut), ok ? number : -1};
}

bool NaturalLess(const QString &a, const QString &b) {
    const auto [stemA, numberA] = NameAndNumber(a);
    const auto [stemB, numberB] = NameAndNumber(b);
    if (stemA != stemB) return stemA < stemB;
    if (numberA != numberB) return numberA < numberB;
    return a < b;
}

// The driver bound to a tty's device, from the name its driver link points at; empty for a tty
// without a device or a device without a driver.
QString DriverOf(const QString &ttyFolder) {
    const QFileInfo driver(ttyFolder + QStringLiteral("/device/driver"));
    const QString target = driver.canonicalFilePath();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

}  // namespace

QString SysfsRoot() { return RootSetting().isEmpty() ? QStringLiteral("/sys") : RootSetting(); }

void SetSysfsRoot(const QString &root) { RootSetting() = root; }

QString DriverFamilyName(const QString &driver) {
    for (const DriverFamily &entry : kDriverFamilies) {
        if (driver == QLatin1String(entry.driver)) return QString::fromLatin1(entry.family);
    }
    return driver;
}

std::vector<SerialPortEntry> ListSerialPorts(const QString &root) {
    const QDir ttys(root + QStringLiteral("/class/tty"));
    QStringList names = ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<SerialPortEntry> ports;
    QHash<QString, int> nextNumber;
    for (const QString &name : names) {
        const QString driver = DriverOf(ttys.filePath(name));
        if (driver.isEmpty()) continue;
        const QString family = DriverFamilyName(driver);
        const int number = nextNumber.value(family, 0);
        nextNumber.insert(family, number + 1);
        ports.push_back({QStringLiteral("\\Device\\") + family + QString::number(number), name});
    }
    return ports;
}

std::vector<SerialPortEntry> SystemSerialPorts() { return ListSerialPorts(SysfsRoot()); }

}  // namespace quenby::platform
