#pragma once
// Checked access to the fixed buffers of the data model. A write that does not fit is refused
// as a whole, never cut short into a neighbouring buffer.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// True when [offset, offset + count) lies inside a buffer of `size` bytes (no overflow).
constexpr bool RangeFits(std::size_t size, std::size_t offset, std::size_t count) {
    return offset <= size && count <= size - offset;
}

// Copies `src` to dst[offset..]; false (and nothing written) when it does not fit.
bool CopyToBuffer(std::span<std::uint8_t> dst, std::size_t offset, std::span<const std::uint8_t> src);
// Sets dst[offset .. offset+count-1] to `value`; false (and nothing written) when it does not fit.
bool FillBuffer(std::span<std::uint8_t> dst, std::size_t offset, std::size_t count, std::uint8_t value);
// The bytes buf[offset .. offset+count-1], or an empty span when they are not all inside.
std::span<const std::uint8_t> BufferSlice(std::span<const std::uint8_t> buf, std::size_t offset,
                                          std::size_t count);

// An inclusive range [First, Last] clamped to a buffer; Empty when nothing of it is inside.
struct TClampedRange {
    std::size_t First = 0;
    std::size_t Last = 0;
    bool Empty = true;
};
// Clamps the inclusive range [first, last] to a buffer of `size` bytes: the end is cut to the
// buffer's last byte; a start past the end, or last < first, gives an empty range.
TClampedRange ClampRange(std::size_t size, std::uint32_t first, std::uint32_t last);

// Little-endian field helpers for packet and file layouts.
inline void PutLe16(std::uint8_t *p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLe32(std::uint8_t *p, std::uint32_t v) {
    PutLe16(p, static_cast<std::uint16_t>(v));
    PutLe16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint16_t GetLe16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetLe32(const std::uint8_t *p) {
    return GetLe16(p) | (static_cast<std::uint32_t>(GetLe16(p + 2)) << 16);
}

}  // namespace quenby
