#include "link/KeysSettings.h"

#include <QFileInfo>
#include <QSettings>

#include "link/DefinVQX4.h"

namespace quenby {
namespace {

// Decimal, or hexadecimal after "0x" or "$" (the program's usual way of typing numbers).
bool ParseKeyNumber(QString text, quint64 &value) {
    text = text.trimmed();
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    } else if (text.startsWith(u'$')) {
        text.remove(0, 1);
        base = 16;
    }
    if (text.isEmpty()) return false;
    bool ok = false;
    value = text.toULongLong(&ok, base);
    return ok;
}

}  // namespace

std::uint32_t ReadKeyValue(const char *name, std::uint32_t maxValue) {
    const QString path = gAppDir + QLatin1String(kKeysFileName);
    if (!QFileInfo(path).isFile()) return 0;
    QSettings settings(path, QSettings::IniFormat);
    const QVariant raw = settings.value(QLatin1String(kKeysSection) + u'/' + QLatin1String(name));
    quint64 value = 0;
    if (!raw.isValid() || !ParseKeyNumber(raw.toString(), value) || value > maxValue) return 0;
    return static_cast<std::uint32_t>(value);
}

std::uint16_t ProjectBlockWireMask() {
    return static_cast<std::uint16_t>(ReadKeyValue(kKeyProjectBlockWireMask, 0xFFFF));
}

}  // namespace quenby
