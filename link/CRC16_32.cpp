/*
 * Computes three CRC-32 variants over byte spans using tables built at compile time: an MSB-first
 * MPEG-2 table, and a reflected table whose entries equal Crc32ByteStep of the index. The two
 * range-based functions clamp their inclusive range through ClampRange, while the length-based one
 * cuts its length to the span's size.
 */
#include "link/CRC16_32.h"

#include <array>
#include <cstddef>

#include "link/BufferAccess.h"

namespace quenby {
namespace {

constexpr std::uint32_t kCrc32Start = 0xFFFFFFFF;

constexpr std::array<std::uint32_t, 256> MakeMpeg2Table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t v = i << 24;
        for (int b = 0; b < 8; ++b) v = (v & 0x80000000u) ? (v << 1) ^ kCrc32Mpeg2Poly : v << 1;
        t[i] = v;
    }
    return t;
}

// The LSB-first table is exactly the byte step applied to every index.
constexpr std::array<std::uint32_t, 256> MakeReflectedTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) t[i] = Crc32ByteStep(static_cast<std::uint8_t>(i));
    return t;
}

constexpr auto kMpeg2Table = MakeMpeg2Table();
constexpr auto kReflectedTable = MakeReflectedTable();
// Index 1 starts at bit 24 and reaches the top bit only on the eighth shift, so its entry must be
// exactly the polynomial; this checks the table builder at compile time.
static_assert(kMpeg2Table[1] == kCrc32Mpeg2Poly);

}  // namespace

std::uint32_t CalcCrc32Mpeg2(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last) {
    const TClampedRange r = ClampRange(buf.size(), first, last);
    std::uint32_t crc = kCrc32Start;
    if (r.Empty) return crc;
    for (std::size_t i = r.First; i <= r.Last; ++i) crc = (crc << 8) ^ kMpeg2Table[(crc >> 24) ^ buf[i]];
    return crc;
}

std::uint32_t CalcCrc32(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last) {
    const TClampedRange r = ClampRange(buf.size(), first, last);
    // Unlike the MPEG-2 form, an empty range yields 0 here rather than the start value, because
    // the early return comes before the start value is set.
    if (r.Empty) return 0;
    std::uint32_t crc = kCrc32Start;
    for (std::size_t i = r.First; i <= r.Last; ++i)
        crc = Crc32ByteStep(static_cast<std::uint8_t>(crc ^ buf[i])) ^ (crc >> 8);
    return crc ^ 0xFFFFFFFF;
}

std::uint32_t CalcCrc32NoXor(std::span<const std::uint8_t> buf, std::uint16_t len) {
    std::uint32_t crc = kCrc32Start;
    const std::size_t n = len < buf.size() ? len : buf.size();
    // The table lookup gives the same per-byte step CalcCrc32 computes directly, so for the same
    // bytes the two differ only by the final XOR and the empty-range result.
    for (std::size_t i = 0; i < n; ++i) crc = kReflectedTable[(crc ^ buf[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace quenby
