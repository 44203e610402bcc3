#pragma once
// Message formatting as the operator sees it: printf-style patterns whose hexadecimal digits come
// out upper case, and the date and time texts used in log lines and file names.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <type_traits>

namespace quenby {

namespace format_detail {
QString Format(bool upperHex, const char *pattern, ...);

// QString arguments travel as UTF-8 for %s; everything else must be a number or a C string.
template <class T>
auto Hold(const T &v) {
    if constexpr (std::is_same_v<T, QString>) {
        return v.toUtf8();
    } else {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<std::decay_t<T>, const char *> ||
                          std::is_same_v<std::decay_t<T>, char *>,
                      "FormatText takes numbers, C strings and QString only");
        return v;
    }
}
template <class T>
auto Raw(const T &v) {
    if constexpr (std::is_same_v<T, QByteArray>) {
        return v.constData();
    } else if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(int)) {
        return static_cast<int>(v);
    } else {
        return v;
    }
}
template <class... H>
QString Call(bool upperHex, const char *pattern, const H &...held) {
    return Format(upperHex, pattern, Raw(held)...);
}
}  // namespace format_detail

// printf-style formatting with every %x conversion printed in upper case ("%0.4x" -> "00AB").
// Patterns are written as the operator's texts give them, e.g. "%0.4x" for four digits.
template <class... A>
QString FormatText(const char *pattern, const A &...args) {
    return format_detail::Call(true, pattern, format_detail::Hold(args)...);
}
// printf-style formatting kept exactly as given (lower-case hexadecimal where %x is used).
template <class... A>
QString FormatTextLower(const char *pattern, const A &...args) {
    return format_detail::Call(false, pattern, format_detail::Hold(args)...);
}

// How many characters of a text from outside (a port list line, a file name, a box's text) a log
// line shows; a longer one would keep the window busy laying it out.
inline constexpr qsizetype kOutsideTextShown = 1024;
// `text` as a log line or message shows it: whole up to kOutsideTextShown characters, else its
// first kOutsideTextShown characters (one fewer where a character pair would be cut) and "...".
QString OutsideText(const QString &text);

// "yyyy/MM/dd" of the given moment.
QString DateText(const QDateTime &when);
// "HH:mm:ss" of the given moment.
QString TimeText(const QDateTime &when);
// A file name stem made of `prefix`, date, `separator` and time, with every '-', '/' and ':'
// from the 7th character on replaced by '_' (e.g. "\VQx_" -> "\VQx_2025_02_07_14_03_59").
QString StampedFileName(const QString &prefix, const QString &separator, const QDateTime &when);

}  // namespace quenby
