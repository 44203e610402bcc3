#pragma once
// The project block: the whole job description a box keeps for stand-alone production, sent
// first in every download and stored (its first 1024 bytes) in project files.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenby {

inline constexpr std::size_t kProjectBlockSize = 1536;
// The part of the block that project files store.
inline constexpr std::size_t kProjectBlockStoredSize = 1024;

using TProjectBlock = std::array<std::uint8_t, kProjectBlockSize>;

// Builds the block from the data model in a buffer of its own. Every call draws new random bytes;
// bytes that no field writes are 0.
TProjectBlock BuildProjectBlock();

// XORs every little-endian word of `block` with (param XOR mask); applying it twice restores it.
void MaskProjectBlock(TProjectBlock &block, std::uint16_t param, std::uint16_t mask);

// Sends the project block on `channel` (0..11) as command `cmd` with parameter `param` (a random
// value 0..65534): header, block masked with param and the wire mask setting, frame check. The
// packet is left in the channel's packet buffer. Returns the serial component's send result
// (false for a channel outside 0..11 or without a component).
bool SendProjectBlock(std::uint8_t cmd, std::uint16_t param, int channel);

}  // namespace quenby
