/*
 * Bounds-checked copy, fill and slice over byte spans, each refusing the whole operation through
 * RangeFits rather than writing part of it, plus ClampRange, which trims an inclusive index range
 * to a buffer for the CRC routines.
 */
#include "link/BufferAccess.h"

#include <algorithm>

namespace quenby {

bool CopyToBuffer(std::span<std::uint8_t> dst, std::size_t offset, std::span<const std::uint8_t> src) {
    if (!RangeFits(dst.size(), offset, src.size())) return false;
    std::copy(src.begin(), src.end(), dst.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

bool FillBuffer(std::span<std::uint8_t> dst, std::size_t offset, std::size_t count, std::uint8_t value) {
    if (!RangeFits(dst.size(), offset, count)) return false;
    std::fill_n(dst.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
    return true;
}

std::span<const std::uint8_t> BufferSlice(std::span<const std::uint8_t> buf, std::size_t offset,
                                          std::size_t count) {
    if (!RangeFits(buf.size(), offset, count)) return {};
    return buf.subspan(offset, count);
}

// Example: size 10, first 3, last 20 gives First 3, Last 9; first 10, or first 3 with last 2,
// stays Empty with First and Last 0.
TClampedRange ClampRange(std::size_t size, std::uint32_t first, std::uint32_t last) {
    TClampedRange r;
    if (size == 0 || last < first || first >= size) return r;
    r.First = first;
    r.Last = std::min<std::size_t>(last, size - 1);
    r.Empty = false;
    return r;
}

}  // namespace quenby
