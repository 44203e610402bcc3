#pragma once
// What the CC26xx/CC13xx CCFG dialog shows and stores: 22 option words at the start of the
// option buffer, edited as integer texts.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "chip/ConfigWords.h"

namespace quenby {

inline constexpr int kCcfgWordCount = 22;
using TCcfgWordTexts = std::array<QString, kCcfgWordCount>;

// The 22 words as the edits show them: "0x" and eight upper-case hexadecimal digits.
TCcfgWordTexts ReadCcfgWordTexts(const TConfigBuf &buf);
// A typed integer as a 32-bit word: optional sign, then decimal (within the signed 32-bit range)
// or hexadecimal after "0x", "0X" or "$" (within 32 bits); leading blanks are skipped. Nothing
// for any other text.
std::optional<std::uint32_t> ParseIntegerText(const QString &text);
// Checks all texts first: stores the 22 words (word i at offset 4 x i) and returns -1 when every
// text is an integer, else stores nothing and returns the index of the first invalid text.
int StoreCcfgWordTexts(const TCcfgWordTexts &texts, TConfigBuf &buf);
// "'<text>' is not a valid integer value".
QString InvalidIntegerMessage(const QString &text);

}  // namespace quenby
