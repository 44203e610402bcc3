#pragma once
// Integers typed into edit boxes. Every edit box converts its text the same way: leading blanks,
// an optional sign, then hexadecimal after "$", "x", "X", "0x" or "0X" (digits in either case)
// or decimal; nothing may follow the digits. The boxes differ only in the range they take.

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace quenby {

// The value of the hexadecimal digit `c` (0-9, A-F, a-f); -1 for any other character.
int HexDigitValue(QChar c);

// A typed integer as a 32-bit word: hexadecimal takes any 32-bit value, decimal
// -2147483648..2147483647, and a minus gives the two's complement. Nothing for any other text.
std::optional<std::uint32_t> ParseEditInteger(const QString &text);

// A typed unsigned 32-bit number: 0..4294967295 in either notation; a minus only before zero.
// Nothing for any other text.
std::optional<std::uint32_t> ParseEditUnsigned(const QString &text);

// "'<text>' is not a valid integer value", the message a refused text shows.
QString InvalidIntegerMessage(const QString &text);

}  // namespace quenby
