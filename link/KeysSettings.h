#pragma once
// Values shared with the programmer-box firmware that this program does not define itself. They
// are read from the [Keys] section of an optional QuenbyKeys.ini in the program folder; a missing
// file, key or unusable value reads as 0. Values are never logged.

#include <cstdint>

namespace quenby {

// The optional settings file in the program folder (gAppDir).
inline constexpr char kKeysFileName[] = "QuenbyKeys.ini";
// The section that holds every key.
inline constexpr char kKeysSection[] = "Keys";
// 16-bit mask of the project block on the wire: its low byte masks the even block bytes, its
// high byte the odd ones. Written as decimal or with a "0x" or "$" prefix as hexadecimal.
inline constexpr char kKeyProjectBlockWireMask[] = "ProjectBlockWireMask";

// The value of `name` in [Keys] of gAppDir + QuenbyKeys.ini, or 0 when the file or the key is
// missing, or the value is not a whole number in 0..maxValue (decimal, or "0x"/"$" hexadecimal).
std::uint32_t ReadKeyValue(const char *name, std::uint32_t maxValue);

// The project block's wire mask (ProjectBlockWireMask), 0 without a setting.
std::uint16_t ProjectBlockWireMask();

}  // namespace quenby
