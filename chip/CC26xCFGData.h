#pragma once
// What the CC26xx/CC13xx CCFG dialog shows and stores: 22 option words at the start of the
// option buffer, edited as integer texts.

#include <QString>
#include <array>
#include <cstdint>

#include "chip/ConfigWords.h"
#include "link/EditNumbers.h"

namespace quenby {

inline constexpr int kCcfgWordCount = 22;
using TCcfgWordTexts = std::array<QString, kCcfgWordCount>;

// The 22 words as the edits show them: "0x" and eight upper-case hexadecimal digits.
TCcfgWordTexts ReadCcfgWordTexts(const TConfigBuf &buf);
// Checks all texts first (ParseEditInteger): stores the 22 words (word i at offset 4 x i) and
// returns -1 when every text is an integer, else stores nothing and returns the index of the
// first invalid text.
int StoreCcfgWordTexts(const TCcfgWordTexts &texts, TConfigBuf &buf);

}  // namespace quenby
