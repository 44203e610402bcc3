#pragma once
// Random filler for packets, blocks and project files: bytes 0..254 (never 0xFF) and the
// project-block parameter 0..65534. Tests seed it to get repeatable bytes.

#include <cstdint>

namespace quenby {

// A uniform byte in 0..254.
std::uint8_t RandomByte();
// A uniform value in 0..65534.
std::uint16_t RandomParam();
// Restarts the generator from `seed`.
void SeedRandom(std::uint32_t seed);

}  // namespace quenby
