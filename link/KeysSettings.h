#pragma once
// Values shared with the programmer-box firmware that this program does not define itself. They
// are read from the [Keys] section of an optional QuenbyKeys.ini in the program folder; a missing
// file, key or unusable value reads as 0. Values are never logged.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenby {

// The optional settings file in the program folder (gAppDir).
inline constexpr char kKeysFileName[] = "QuenbyKeys.ini";
// The section that holds every key.
inline constexpr char kKeysSection[] = "Keys";
// 16-bit mask of the project block on the wire: its low byte masks the even block bytes, its
// high byte the odd ones. Written as decimal or with a "0x" or "$" prefix as hexadecimal.
inline constexpr char kKeyProjectBlockWireMask[] = "ProjectBlockWireMask";

// One-byte mask of the firmware file's magic text.
inline constexpr char kKeyFirmwareMagicMask[] = "FirmwareMagicMask";
// One-byte mask of the firmware file's description text.
inline constexpr char kKeyFirmwareDescMask[] = "FirmwareDescMask";
// The firmware block key table: kFirmwareKeyTableLen bytes written as 2 hex digits each.
inline constexpr char kKeyFirmwareKeyTable[] = "FirmwareKeyTable";
inline constexpr std::size_t kFirmwareKeyTableLen = 256;

using TFirmwareKeyTable = std::array<std::uint8_t, kFirmwareKeyTableLen>;

// The value of `name` in [Keys] of gAppDir + QuenbyKeys.ini, or 0 when the file or the key is
// missing, or the value is not a whole number in 0..maxValue (decimal, or "0x"/"$" hexadecimal).
std::uint32_t ReadKeyValue(const char *name, std::uint32_t maxValue);

// The project block's wire mask (ProjectBlockWireMask), 0 without a setting.
std::uint16_t ProjectBlockWireMask();

// The firmware file's magic mask (FirmwareMagicMask), 0 without a setting.
std::uint8_t FirmwareMagicMask();
// The firmware file's description mask (FirmwareDescMask), 0 without a setting.
std::uint8_t FirmwareDescMask();
// The firmware block key table (FirmwareKeyTable); all zero without a setting or when the value
// is not exactly 512 hex digits.
TFirmwareKeyTable FirmwareKeyTable();

}  // namespace quenby
