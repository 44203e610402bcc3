#pragma once
// Builds programmer firmware files ("QuenbyVQX.QFR") for tests, simulator scenarios and fuzz
// seeds. Written from the file layout alone, with no code of link/, so that a mistake in the
// loader cannot hide behind the same mistake here. Plain C++ (no Qt), so a seed maker can build
// it on its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenby::test {

// What goes into a firmware file.
struct TFirmwareFileRecipe {
    // The plain image (two bytes per firmware address unit); its size is the payload length.
    std::vector<std::uint8_t> image;
    std::string version = "V2.1";  // at most 22 characters
    std::uint16_t endAddr = 8192 + 3 * 1024;
    std::uint8_t magicMask = 0;  // FirmwareMagicMask of the keys file the loader reads
    std::uint8_t descMask = 0;   // FirmwareDescMask
    std::uint16_t key = 0x5AC3;  // the header key word K
    std::string description = "Quenby310VQ box firmware";
    // The file's key area (3240 bytes); empty: a pattern with every byte value.
    std::vector<std::uint8_t> keyArea;
};

// Byte offsets of the file layout the tests tamper with.
inline constexpr std::size_t kFwFilePayloadOffset = 3346;
inline constexpr std::size_t kFwFileTailLen = 838;

// The [Keys] values a test program and its boxes share: both masks and the block key table,
// all non-zero and different from their neighbours, so a swapped key shows.
struct TFirmwareKeys {
    std::uint8_t magicMask = 0x5A;
    std::uint8_t descMask = 0xA7;
    std::vector<std::uint8_t> table;  // 256 bytes
};
TFirmwareKeys TestFirmwareKeys();
// Writes `keys` as FirmwareMagicMask, FirmwareDescMask and FirmwareKeyTable into the [Keys]
// section of the file at `path` (a QuenbyKeys.ini). False when it cannot be written.
bool WriteFirmwareKeysFile(const std::string &path, const TFirmwareKeys &keys);

// A recipe of `imageLen` pattern bytes (FirmwarePattern) up to `endAddr`, masked as `keys` say.
TFirmwareFileRecipe KeyedFirmwareRecipe(const TFirmwareKeys &keys, std::size_t imageLen,
                                        std::uint16_t endAddr);

// A whole valid file: header, key area, scrambled payload, tail and byte sum.
std::vector<std::uint8_t> BuildFirmwareFile(const TFirmwareFileRecipe &recipe);
// Offset of the 32-bit byte sum in a file of payload length `payloadLen`.
std::size_t FirmwareSumOffset(std::size_t payloadLen);
// An image of `len` bytes with every byte value, different in every 1 KB.
std::vector<std::uint8_t> FirmwarePattern(std::size_t len);

}  // namespace quenby::test
