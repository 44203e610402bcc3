/*
 * Rewrites each %x conversion to %X when upper-case hex is asked for, then formats with
 * QString::vasprintf; OutsideText clips long texts without splitting a surrogate pair; the date
 * and time helpers build stamp texts.
 */
#include "link/TextFormat.h"

#include <cstdarg>
#include <string>

namespace quenby {
namespace {

// Turns each %...x conversion into %...X; "%%" is left alone.
std::string UpperHexPattern(const char *pattern) {
    std::string out(pattern);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '%') continue;
        if (i + 1 < out.size() && out[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Skips flags, width, precision and length modifiers, so "%0.4x" reaches the 'x' at index
        // 4 and becomes "%0.4X"; any other conversion letter is left as it is.
        while (j < out.size() && std::string_view("0123456789.-+ #lhz").find(out[j]) != std::string_view::npos)
            ++j;
        if (j < out.size() && out[j] == 'x') out[j] = 'X';
        i = j;
    }
    return out;
}

}  // namespace

namespace format_detail {

QString Format(bool upperHex, const char *pattern, ...) {
    const std::string used = upperHex ? UpperHexPattern(pattern) : std::string(pattern);
    va_list args;
    va_start(args, pattern);
    QString s = QString::vasprintf(used.c_str(), args);
    va_end(args);
    return s;
}

}  // namespace format_detail

QString OutsideText(const QString &text) {
    if (text.size() <= kOutsideTextShown) return text;
    qsizetype shown = kOutsideTextShown;
    if (text.at(shown - 1).isHighSurrogate()) --shown;
    return text.first(shown) + QStringLiteral("...");
}

QString DateText(const QDateTime &when) { return when.toString(QStringLiteral("yyyy/MM/dd")); }

QString TimeText(const QDateTime &when) { return when.toString(QStringLiteral("HH:mm:ss")); }

QString StampedFileName(const QString &prefix, const QString &separator, const QDateTime &when) {
    QString name = prefix + DateText(when) + separator + TimeText(when);
    // From index 6 on only: the first six characters stay as given, while the date's slashes and
    // the time's colons become '_'.
    for (qsizetype i = 6; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'-' || c == u'/' || c == u':') name[i] = u'_';
    }
    return name;
}

}  // namespace quenby
