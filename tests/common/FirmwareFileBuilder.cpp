/*
 * Assembles a firmware file in a zeroed vector: masked magic, plain version, five key-XORed header
 * words, masked description, a key area that also keys the payload scramble, a fixed tail and a
 * 32-bit byte sum. FirmwareSumOffset sizes the vector, so it and BuildFirmwareFile must agree on
 * the layout. The other functions make recipes, pattern images and the matching keys file.
 */
#include "tests/common/FirmwareFileBuilder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace quenby::test {
namespace {

// It goes through std::string, so only its eight characters are masked, without the terminating
// NUL.
constexpr char kMagic[] = "QB2xFmWr";
constexpr std::size_t kVersionAt = 10, kVersionLen = 22;
constexpr std::size_t kWordsAt = 32, kDescAt = 42, kDescLen = 64;
constexpr std::size_t kKeyAreaAt = 106, kKeyAreaLen = 3240;
constexpr std::size_t kKeyCycle = 4096;

// Little-endian: 0x5AC3 at `at` is stored as C3, then 5A.
void PutWord(std::vector<std::uint8_t> &f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Non-zero bytes XORed with the mask; zero bytes stay zero.
void PutMasked(std::vector<std::uint8_t> &f, std::size_t at, const std::string &text, std::size_t width,
               std::uint8_t mask) {
    // Text longer than `width` is cut; shorter text leaves the rest of the field as the vector's
    // zeros.
    for (std::size_t i = 0; i < width && i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        f[at + i] = c == 0 ? 0 : static_cast<std::uint8_t>(c ^ mask);
    }
}

// A given area is cut or zero-padded to exactly 3240 bytes. The default pattern wraps modulo 256:
// index 256 gives 1792 + 1 + 1 = 1794, stored as 2.
std::vector<std::uint8_t> KeyArea(const TFirmwareFileRecipe &recipe) {
    std::vector<std::uint8_t> area = recipe.keyArea;
    if (area.empty()) {
        area.resize(kKeyAreaLen);
        for (std::size_t i = 0; i < area.size(); ++i)
            area[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 1);
    }
    area.resize(kKeyAreaLen, 0);
    return area;
}

void PutPayload(std::vector<std::uint8_t> &f, const TFirmwareFileRecipe &recipe, std::size_t padded) {
    // Zeroed past the 3240 area bytes, so groups at cycle offsets 3240 and up are XORed with zero.
    std::vector<std::uint8_t> keys(kKeyCycle + 1, 0);
    const std::vector<std::uint8_t> area = KeyArea(recipe);
    std::copy(area.begin(), area.end(), keys.begin());
    std::copy(area.begin(), area.end(), f.begin() + kKeyAreaAt);
    for (std::size_t at = 0; at < padded; ++at) {
        // Each 4-byte group uses the key pair at its offset within the 4096 cycle. For example, at
        // 4097 gives group 0 and is odd, so it uses keys[1]; at 6 gives keys[4].
        const std::size_t group = at / 4 * 4 % kKeyCycle;
        const std::uint8_t k = (at % 2 == 0) ? keys[group] : keys[group + 1];
        const std::uint8_t plain = at < recipe.image.size() ? recipe.image[at] : 0;
        f[kFwFilePayloadOffset + at] = static_cast<std::uint8_t>(plain ^ k);
    }
}

}  // namespace

// The payload is padded to a multiple of 16: payloadLen 1000 gives 3346 + 1008 + 838 = 5192.
std::size_t FirmwareSumOffset(std::size_t payloadLen) {
    return kFwFilePayloadOffset + (payloadLen + 15) / 16 * 16 + kFwFileTailLen;
}

std::vector<std::uint8_t> FirmwarePattern(std::size_t len) {
    std::vector<std::uint8_t> image(len);
    for (std::size_t i = 0; i < len; ++i) image[i] = static_cast<std::uint8_t>(i * 13 + i / 1024 * 5 + 3);
    return image;
}

std::vector<std::uint8_t> BuildFirmwareFile(const TFirmwareFileRecipe &recipe) {
    const std::size_t len = recipe.image.size();
    const std::size_t padded = (len + 15) / 16 * 16;
    const std::size_t sumAt = FirmwareSumOffset(len);
    std::vector<std::uint8_t> f(sumAt + 4, 0);
    PutMasked(f, 0, kMagic, 8, recipe.magicMask);
    f[8] = 0x11;  // not used and not summed
    f[9] = 0x22;
    PutMasked(f, kVersionAt, recipe.version, kVersionLen, 0);
    const std::uint16_t k = recipe.key;
    const std::uint16_t words[5] = {
        k, static_cast<std::uint16_t>(recipe.endAddr ^ k), static_cast<std::uint16_t>(0x1111 ^ k),
        static_cast<std::uint16_t>(0x2222 ^ k), static_cast<std::uint16_t>(len ^ k)};
    for (std::size_t i = 0; i < 5; ++i) PutWord(f, kWordsAt + 2 * i, words[i]);
    PutMasked(f, kDescAt, recipe.description, kDescLen, recipe.descMask);
    PutPayload(f, recipe, padded);
    for (std::size_t i = 0; i < kFwFileTailLen; ++i)
        f[kFwFilePayloadOffset + padded + i] = static_cast<std::uint8_t>(0xE0 + i);
    // Wraps modulo 2^32 and is stored little-endian right after every byte it covers.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < sumAt; ++i) {
        if (i != 8 && i != 9) sum += f[i];
    }
    for (std::size_t i = 0; i < 4; ++i) f[sumAt + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    return f;
}

TFirmwareFileRecipe KeyedFirmwareRecipe(const TFirmwareKeys &keys, std::size_t imageLen,
                                        std::uint16_t endAddr) {
    // The key word, version, description and key area keep the recipe's defaults.
    TFirmwareFileRecipe recipe;
    recipe.image = FirmwarePattern(imageLen);
    recipe.endAddr = endAddr;
    recipe.magicMask = keys.magicMask;
    recipe.descMask = keys.descMask;
    return recipe;
}

TFirmwareKeys TestFirmwareKeys() {
    TFirmwareKeys keys;
    // 37 is odd, so i*37+11 modulo 256 gives each of the 256 byte values once.
    keys.table.resize(256);
    for (std::size_t i = 0; i < keys.table.size(); ++i)
        keys.table[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return keys;
}

bool WriteFirmwareKeysFile(const std::string &path, const TFirmwareKeys &keys) {
    // A failed open leaves the stream bad, so the flush check below returns false as well.
    std::ofstream out(path, std::ios::trunc);
    std::string hex;
    char digits[3];
    for (std::uint8_t b : keys.table) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        hex += digits;
    }
    // The magic mask is written in decimal, the description mask in hex after 0x, and the table as
    // 512 uppercase hex digits.
    out << "[Keys]\nFirmwareMagicMask=" << unsigned{keys.magicMask} << "\nFirmwareDescMask=0x" << std::hex
        << unsigned{keys.descMask} << "\nFirmwareKeyTable=" << hex << "\n";
    return static_cast<bool>(out.flush());
}

}  // namespace quenby::test
