#include "chip/CC26xCFGData.h"

#include <limits>

#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr std::uint64_t kWordMax = 0xFFFFFFFF;

int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Bare digits of `base` (leading zeros allowed) whose value fits 32 bits.
std::optional<std::uint64_t> ParseDigits(QStringView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : digits) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > kWordMax) return std::nullopt;
    }
    return value;
}

}  // namespace

TCcfgWordTexts ReadCcfgWordTexts(const TConfigBuf &buf) {
    TCcfgWordTexts texts;
    for (int i = 0; i < kCcfgWordCount; ++i) texts[i] = FormatText("0x%0.8x", ConfigWord(buf, 4 * i));
    return texts;
}

std::optional<std::uint32_t> ParseIntegerText(const QString &text) {
    QStringView rest(text);
    while (!rest.isEmpty() && rest.front() == u' ') rest = rest.mid(1);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    std::optional<std::uint64_t> magnitude;
    if (rest.startsWith(u'$')) {
        magnitude = ParseDigits(rest.mid(1), 16);
    } else if (rest.startsWith(u"0x", Qt::CaseInsensitive)) {
        magnitude = ParseDigits(rest.mid(2), 16);
    } else {
        magnitude = ParseDigits(rest, 10);
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 31 : std::numeric_limits<std::int32_t>::max();
        if (magnitude && *magnitude > limit) return std::nullopt;
    }
    if (!magnitude) return std::nullopt;
    const auto word = static_cast<std::uint32_t>(*magnitude);
    return negative ? 0u - word : word;
}

int StoreCcfgWordTexts(const TCcfgWordTexts &texts, TConfigBuf &buf) {
    std::array<std::uint32_t, kCcfgWordCount> words{};
    for (int i = 0; i < kCcfgWordCount; ++i) {
        const auto word = ParseIntegerText(texts[i]);
        if (!word) return i;
        words[i] = *word;
    }
    for (int i = 0; i < kCcfgWordCount; ++i) SetConfigWord(buf, 4 * i, words[i]);
    return -1;
}

QString InvalidIntegerMessage(const QString &text) {
    return QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value");
}

}  // namespace quenby
