/*
 * One process-wide Mersenne Twister, seeded from std::random_device on its first use, feeds both
 * draws. SeedRandom restarts it, so the draws after it repeat.
 */
#include "link/RandomSource.h"

#include <random>

namespace quenby {
namespace {

std::mt19937 &Generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

}  // namespace

std::uint8_t RandomByte() {
    return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 254)(Generator()));
}

std::uint16_t RandomParam() {
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(0, 65534)(Generator()));
}

void SeedRandom(std::uint32_t seed) { Generator().seed(seed); }

}  // namespace quenby
