/*
 * Converts the option words to edit texts and back, with word i at byte offset 4 x i.
 */
#include "chip/CC26xCFGData.h"

#include "link/TextFormat.h"

namespace quenby {

TCcfgWordTexts ReadCcfgWordTexts(const TConfigBuf &buf) {
    TCcfgWordTexts texts;
    for (int i = 0; i < kCcfgWordCount; ++i) texts[i] = FormatText("0x%0.8x", ConfigWord(buf, 4 * i));
    return texts;
}

int StoreCcfgWordTexts(const TCcfgWordTexts &texts, TConfigBuf &buf) {
    // Parsed words wait here until every text has passed, so a failure at index i leaves words
    // 0..i-1 unstored as well.
    std::array<std::uint32_t, kCcfgWordCount> words{};
    for (int i = 0; i < kCcfgWordCount; ++i) {
        const auto word = ParseEditInteger(texts[i]);
        if (!word) return i;
        words[i] = *word;
    }
    for (int i = 0; i < kCcfgWordCount; ++i) SetConfigWord(buf, 4 * i, words[i]);
    return -1;
}

}  // namespace quenby
