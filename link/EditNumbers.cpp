/*
 * Turns edit-box text into 32-bit words. ScanTypedInteger skips leading spaces, then reads an
 * optional sign and a hexadecimal prefix. ParseDigits then requires every remaining character to
 * be a digit, so any trailing text is refused. The two public parsers apply their own ranges to
 * the resulting magnitude.
 */
#include "link/EditNumbers.h"

#include <QStringView>

namespace quenby {
namespace {

constexpr std::uint64_t kWordMax = 0xFFFFFFFF;
constexpr std::uint64_t kIntMax = 0x7FFFFFFF;

// A text read as sign, notation and magnitude (at most 32 bits).
struct TTypedInteger {
    bool Negative = false;
    bool Hex = false;
    std::uint64_t Magnitude = 0;
};

// Bare digits of `base` (leading zeros allowed) whose value fits 32 bits.
std::optional<std::uint64_t> ParseDigits(QStringView digits, int base) {
    // Text with no digits, such as "", "-" or "0x", is refused here.
    if (digits.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        // The check runs after each digit and the value is held in 64 bits, so it cannot wrap
        // before the check. For example, "4294967296" fails on its last digit.
        if (value > kWordMax) return std::nullopt;
    }
    return value;
}

std::optional<TTypedInteger> ScanTypedInteger(const QString &text) {
    QStringView rest(text);
    while (!rest.isEmpty() && rest.front() == u' ') rest = rest.mid(1);
    TTypedInteger typed;
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        typed.Negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    qsizetype prefix = 0;
    if (rest.startsWith(u'$') || rest.startsWith(u'x', Qt::CaseInsensitive)) {
        prefix = 1;
    } else if (rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        prefix = 2;
    }
    typed.Hex = prefix != 0;
    const auto magnitude = ParseDigits(rest.mid(prefix), typed.Hex ? 16 : 10);
    if (!magnitude) return std::nullopt;
    typed.Magnitude = *magnitude;
    return typed;
}

}  // namespace

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

std::optional<std::uint32_t> ParseEditInteger(const QString &text) {
    const auto typed = ScanTypedInteger(text);
    if (!typed) return std::nullopt;
    // Decimal input may reach 2147483647, or 2147483648 after a minus. Hexadecimal input is not
    // limited here, so "-$1" is accepted.
    if (!typed->Hex && typed->Magnitude > kIntMax + (typed->Negative ? 1 : 0)) return std::nullopt;
    const auto word = static_cast<std::uint32_t>(typed->Magnitude);
    // Negation wraps modulo 2^32: "-1" gives 0xFFFFFFFF and "-2147483648" gives 0x80000000.
    return typed->Negative ? 0u - word : word;
}

std::optional<std::uint32_t> ParseEditUnsigned(const QString &text) {
    const auto typed = ScanTypedInteger(text);
    // "-0" passes and gives 0, while "-5" is refused.
    if (!typed || (typed->Negative && typed->Magnitude != 0)) return std::nullopt;
    return static_cast<std::uint32_t>(typed->Magnitude);
}

QString InvalidIntegerMessage(const QString &text) {
    return QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");
}

}  // namespace quenby
