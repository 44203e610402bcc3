#pragma once
// The data-write command: a box running on its own writes up to 4096 bytes at a 32-bit chip
// address. Its packet has no family byte and no settings block, unlike the other commands.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// Marker bytes 1..3 of the data-write packet ('P' 'I' 'D').
inline constexpr std::uint8_t kPidMarker[3] = {'P', 'I', 'D'};
// Packet header before the data bytes.
inline constexpr std::size_t kPidHeaderLen = 16;
// Largest number of data bytes one data-write packet carries.
inline constexpr std::uint16_t kPidMaxData = 4096;

// Builds the data-write packet (0xDA 'PID', series, sub-type, len + 8, address, len, 0, then the
// first `len` bytes of data and 0xFF up to 4096) in the channel's packet buffer and sends it;
// the result of the send. False, and nothing built or sent, for len 0, len above 4096, fewer than
// len bytes in data or a channel out of range.
bool SendPidCommand(std::span<const std::uint8_t> data, std::uint32_t address, std::uint16_t len, int channel);

}  // namespace quenby
