#pragma once
// The three 32-bit CRC forms the chip families check their data with: MSB-first MPEG-2 for the
// CC26xx/CC13xx image, the reflected form with final XOR for CC23xx, and the reflected form
// without final XOR for the MXD image header. Plain functions, no state.

#include <cstdint>
#include <span>

namespace quenby {

// The reflected polynomial used by the two LSB-first forms.
inline constexpr std::uint32_t kCrc32ReflectedPoly = 0xEDB88320;
// The MSB-first polynomial of the MPEG-2 form.
inline constexpr std::uint32_t kCrc32Mpeg2Poly = 0x04C11DB7;

// `value` passed through 8 LSB-first steps (shift right; XOR the reflected polynomial when the
// bit shifted out was 1): entry `value` of the reflected CRC-32 table.
constexpr std::uint32_t Crc32ByteStep(std::uint8_t value) {
    std::uint32_t v = value;
    for (int i = 0; i < 8; ++i) v = (v & 1) ? (v >> 1) ^ kCrc32ReflectedPoly : v >> 1;
    return v;
}

// CRC-32/MPEG-2 of buf[first..last] (inclusive; the end is clamped to the buffer's last byte);
// 0xFFFFFFFF when the range is empty.
std::uint32_t CalcCrc32Mpeg2(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last);

// The reflected CRC-32 with final XOR of buf[first..last] (inclusive, end clamped as above),
// computed bit by bit; 0 when the range is empty.
std::uint32_t CalcCrc32(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last);

// The reflected CRC-32 without final XOR of the first `len` bytes of buf (cut to the buffer's
// size); 0xFFFFFFFF when there are none.
std::uint32_t CalcCrc32NoXor(std::span<const std::uint8_t> buf, std::uint16_t len);

}  // namespace quenby
