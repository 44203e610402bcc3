#pragma once
// The option buffer as the option dialogs see it: little-endian 32-bit words at fixed offsets,
// and the three word values the protection options use.

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"

namespace quenby {

using TConfigBuf = std::array<std::uint8_t, kConfigBufSize>;

inline constexpr std::uint32_t kWordOpen = 0x50FA50FA;  // stored FA 50 FA 50
inline constexpr std::uint32_t kWordCleared = 0x00000000;
inline constexpr std::uint32_t kWordErased = 0xFFFFFFFF;

// The word at `offset`; std::out_of_range when its four bytes are not all inside.
inline std::uint32_t ConfigWord(const TConfigBuf &buf, std::size_t offset) {
    (void)buf.at(offset + 3);
    return GetLe32(&buf[offset]);
}
// Stores `value` as the word at `offset`; std::out_of_range when it does not fit.
inline void SetConfigWord(TConfigBuf &buf, std::size_t offset, std::uint32_t value) {
    (void)buf.at(offset + 3);
    PutLe32(&buf[offset], value);
}

}  // namespace quenby
