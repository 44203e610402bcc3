#include "link/KeysSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cctype>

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

// The raw text of `name` in [Keys], or a null string when the file or the key is missing.
QString ReadKeyText(const char *name) {
    const QString path = gAppDir + QLatin1String(kKeysFileName);
    if (!QFileInfo(path).isFile()) return {};
    QSettings settings(path, QSettings::IniFormat);
    const QVariant raw = settings.value(QLatin1String(kKeysSection) + u'/' + QLatin1String(name));
    return raw.isValid() ? raw.toString() : QString();
}

}  // namespace

std::uint32_t ReadKeyValue(const char *name, std::uint32_t maxValue) {
    const QString text = ReadKeyText(name);
    quint64 value = 0;
    if (text.isNull() || !ParseKeyNumber(text, value) || value > maxValue) return 0;
    return static_cast<std::uint32_t>(value);
}

std::uint16_t ProjectBlockWireMask() {
    return static_cast<std::uint16_t>(ReadKeyValue(kKeyProjectBlockWireMask, 0xFFFF));
}

std::uint8_t FirmwareMagicMask() {
    return static_cast<std::uint8_t>(ReadKeyValue(kKeyFirmwareMagicMask, 0xFF));
}

std::uint8_t FirmwareDescMask() {
    return static_cast<std::uint8_t>(ReadKeyValue(kKeyFirmwareDescMask, 0xFF));
}

TFirmwareKeyTable FirmwareKeyTable() {
    TFirmwareKeyTable table{};
    const QByteArray text = ReadKeyText(kKeyFirmwareKeyTable).trimmed().toLatin1();
    // A table cut short or with a stray character would send wrong keys to every box: all or
    // nothing.
    if (text.size() != static_cast<qsizetype>(2 * table.size())) return table;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return table;
    }
    const QByteArray bytes = QByteArray::fromHex(text);
    std::copy(bytes.begin(), bytes.end(), table.begin());
    return table;
}

}  // namespace quenby
