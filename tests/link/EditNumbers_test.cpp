// Integers typed into edit boxes: the one conversion every box uses, with the word range of the
// option and read-address boxes and the unsigned range of the serial-number boxes.

#include "link/EditNumbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace quenby::test {
namespace {

// One typed text and what each parser returns for it. nullopt means the text is refused.
struct TNumberCase {
    const char *text;
    std::optional<std::uint32_t> word;           // ParseEditInteger
    std::optional<std::uint32_t> unsignedValue;  // ParseEditUnsigned
};

TEST(EditNumbers, OneConversionTwoRanges) {
    // Leading spaces and one sign are allowed, but tabs, trailing spaces and a second sign are
    // not. Hex takes a 0x, x, X, 0X or $ prefix. ParseEditInteger takes signed decimal up to
    // 2147483647 and returns negatives as two's complement (-$10 gives 0xFFFFFFF0), while hex
    // still reaches 0xFFFFFFFF. ParseEditUnsigned takes up to 4294967295 and refuses any negative
    // except -0.
    const TNumberCase cases[] = {
        {"5", 5u, 5u},
        {" 5", 5u, 5u},
        {"+5", 5u, 5u},
        {"  +0x1f", 0x1Fu, 0x1Fu},
        {"$Ab", 0xABu, 0xABu},
        {"x10", 0x10u, 0x10u},
        {"X10", 0x10u, 0x10u},
        {"0X10", 0x10u, 0x10u},
        {"2147483647", 0x7FFFFFFFu, 0x7FFFFFFFu},
        {"2147483648", std::nullopt, 0x80000000u},
        {"4294967295", std::nullopt, 0xFFFFFFFFu},
        {"4294967296", std::nullopt, std::nullopt},
        {"0xFFFFFFFF", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"0x100000000", std::nullopt, std::nullopt},
        {"-1", 0xFFFFFFFFu, std::nullopt},
        {"-0", 0u, 0u},
        {"-2147483648", 0x80000000u, std::nullopt},
        {"-$10", 0xFFFFFFF0u, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"\t5", std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},
        {"0x-5", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"$1G", std::nullopt, std::nullopt},
        {"0x1:", std::nullopt, std::nullopt},
        {"0x1@", std::nullopt, std::nullopt},
        {"0x1`", std::nullopt, std::nullopt},
    };
    for (const TNumberCase &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(ParseEditInteger(QString::fromLatin1(c.text)), c.word);
        EXPECT_EQ(ParseEditUnsigned(QString::fromLatin1(c.text)), c.unsignedValue);
    }
}

TEST(EditNumbers, HexDigitValuesAndTheMessage) {
    const QString digits = QStringLiteral("0123456789ABCDEFabcdef");
    // 0..9 and A..F map to their own index 0..15. The lower-case a..f sit at 16..21, and i - 6
    // maps them to 10..15.
    for (qsizetype i = 0; i < digits.size(); ++i) EXPECT_EQ(HexDigitValue(digits[i]), i < 16 ? i : i - 6);
    // The characters just beside each digit range in ASCII, a space, 'x' and two digits from
    // outside ASCII are all refused.
    for (const QChar c : QStringLiteral("/:@G`g x\u0660\uFF11"))
        EXPECT_EQ(HexDigitValue(c), -1) << int{c.unicode()};
    // The message quotes the text as typed, leading space included.
    EXPECT_EQ(InvalidIntegerMessage(QStringLiteral(" 1x")),
              QStringLiteral("' 1x' is not a valid integer value"));
}

}  // namespace
}  // namespace quenby::test
