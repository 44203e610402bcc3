#pragma once
// The frame layer shared by every exchange with a programmer box: the 16-bit frame check, the
// negated byte sum, SLIP framing in both directions, the status of a decoded reply and the name
// check of an identification reply. All routines are bounded by the spans they are given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// SLIP framing bytes.
inline constexpr std::uint8_t kSlipEnd = 0xC0;
inline constexpr std::uint8_t kSlipEsc = 0xDB;
inline constexpr std::uint8_t kSlipEscEnd = 0xDC;  // 0xDB 0xDC stands for a body byte 0xC0
inline constexpr std::uint8_t kSlipEscEsc = 0xDD;  // 0xDB 0xDD stands for a body byte 0xDB
// Bytes sent after every host frame.
inline constexpr std::uint8_t kSlipTrailerByte = 0xFF;
inline constexpr std::size_t kSlipTrailerLen = 5;

// The check word after the bytes it covers (low byte first).
inline constexpr std::size_t kCheckWordLen = 2;

// Frame-layer results.
inline constexpr std::uint8_t kSlipReady = 0;        // a packet of at least 8 bytes was decoded
inline constexpr std::uint8_t kSlipRejected = 0x20;  // short packet, bad escape, no end, overflow
inline constexpr std::uint8_t kReplyChecksumError = 0x23;
inline constexpr int kNameNotIdentReply = 15;

// Smallest decoded packet SlipDecode accepts.
inline constexpr std::size_t kMinDecodedPacket = 8;
// Bytes of a reply before its check word below which CheckReplyFrame gives 0x23.
inline constexpr std::size_t kMinReplyBody = 9;

// The identification reply's name buffer: text up to its first 0, at most 255 characters.
using TNameBuf = std::array<char, 256>;

// The 16-bit frame check of buf[first..last] (inclusive); 0 when first or last is above
// 0xFFFFFF or the range is empty; the end is clamped to the buffer's last byte.
std::uint16_t CalcFrameCrc16(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last);

// 0x10000 minus the 16-bit byte sum of buf[first..last] (0x10000 when the sum is 0 or the range
// is empty; 0 when first or last is above 0xFFFFFF); the end is clamped to the buffer.
std::uint32_t CalcSum16Neg(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last);

// SLIP-encodes src into dst with the five trailer bytes; the count written, or 0 (nothing
// written) when src is empty or the encoding would not fit dst or a 16-bit count.
std::uint16_t SlipEncode(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst);

// Why a frame was decoded or refused.
enum class TSlipStatus {
    Ready,      // a packet of at least 8 bytes is in out
    Short,      // fewer than 8 bytes (outLen still set)
    BadEscape,  // 0xDB followed by anything but 0xDC or 0xDD (outLen = 0)
    TooLong,    // the packet would not fit out (outLen = 0)
    NoEnd,      // no closing flag yet (nothing consumed)
};

// SlipDecode with the reason for a refusal; the same decoding, outLen and consumption.
TSlipStatus SlipDecodeFrame(std::span<std::uint8_t> frame, std::span<std::uint8_t> out, std::uint16_t &outLen,
                            std::uint16_t &frameLen);

// Decodes the first frame among frame[0..frameLen) into out. Result 0 when a packet of at least
// 8 bytes is ready (outLen = its length), else 0x20: fewer than 8 bytes (outLen still set), a bad
// escape or more bytes than out holds (outLen = 0), or no closing flag (nothing consumed).
// The consumed bytes are removed from the front of frame and frameLen is reduced to the rest.
std::uint8_t SlipDecode(std::span<std::uint8_t> frame, std::span<std::uint8_t> out, std::uint16_t &outLen,
                        std::uint16_t &frameLen);

// Status of a decoded reply of len bytes: 0x23 for a wrong check word or fewer than 9 bytes
// before it; 0 when the data length word is above 2; else the status byte at 8.
std::uint8_t CheckReplyFrame(std::span<const std::uint8_t> packet, std::uint16_t len);

// Name check of the identification reply (the decoded bytes): 0 when the model text at
// reply[offset] begins with the text in name, which then holds the whole model text; 15 when
// the reply is no identification reply or shorter than its text; another non-zero value else.
int CheckNameReply(std::span<const std::uint8_t> reply, TNameBuf &name, std::uint8_t offset);

// Appends the check word to the len-byte packet in the channel's packet buffer, SLIP-encodes it
// into the channel's SLIP buffer and hands that to the channel's serial component; false when
// the channel, the length or the component is not usable or the send is refused.
bool SendChannelFrame(std::uint16_t len, int channel);

}  // namespace quenby
