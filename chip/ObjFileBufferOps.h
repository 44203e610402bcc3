#pragma once
// Small helpers over the data buffers used by the loaders and the data views: fill by rows of
// 16 bytes, 32-bit byte sum and 16-bit check over an inclusive range. Every range is clamped to
// the buffer it is applied to.

#include <cstdint>
#include <span>

namespace quenby {

// A last index that takes a range to the end of whatever buffer it is applied to.
inline constexpr std::uint32_t kWholeBuffer = 0xFFFFFFFF;

// Writes `value` into rows 0..lastRow of 16 bytes (bytes 0 .. 16 * lastRow + 15), cut to the
// buffer; (0x20000, 0xFF) clears the whole image buffer.
void FillBufferRows(std::span<std::uint8_t> buf, std::uint32_t lastRow, std::uint8_t value);

// Sum of buf[first..last] modulo 2^32, the end clamped to the buffer; 0 for an empty range.
std::uint32_t SumBufferBytes(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last);

// The 16-bit frame check over buf[first..last], the end clamped to the buffer; 0 when empty.
std::uint16_t CalcCheck16(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last);

}  // namespace quenby
