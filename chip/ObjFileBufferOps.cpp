/*
 * Each helper first clamps its inclusive range to the buffer with ClampRange. On an empty result
 * it does nothing or returns 0, so callers may pass kWholeBuffer or an end beyond the buffer.
 */
#include "chip/ObjFileBufferOps.h"

#include <algorithm>

#include "link/BufferAccess.h"
#include "link/FrameLayer.h"

namespace quenby {

void FillBufferRows(std::span<std::uint8_t> buf, std::uint32_t lastRow, std::uint8_t value) {
    // The last byte is computed in 64 bits because lastRow 0xFFFFFFFF would overflow 32 bits.
    // lastRow 0x20000 gives byte 0x20000F.
    const std::uint64_t lastByte = std::uint64_t{lastRow} * 16 + 15;
    const TClampedRange r =
        ClampRange(buf.size(), 0, static_cast<std::uint32_t>(std::min<std::uint64_t>(lastByte, 0xFFFFFFFF)));
    if (!r.Empty) FillBuffer(buf, 0, r.Last + 1, value);
}

std::uint32_t SumBufferBytes(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last) {
    const TClampedRange r = ClampRange(buf.size(), first, last);
    std::uint32_t sum = 0;
    if (r.Empty) return sum;
    for (std::size_t i = r.First; i <= r.Last; ++i) sum += buf[i];
    return sum;
}

std::uint16_t CalcCheck16(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last) {
    const TClampedRange r = ClampRange(buf.size(), first, last);
    if (r.Empty) return 0;
    return CalcFrameCrc16(buf, static_cast<std::uint32_t>(r.First), static_cast<std::uint32_t>(r.Last));
}

}  // namespace quenby
