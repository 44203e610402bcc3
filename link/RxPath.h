#pragma once
// The receive path of every channel: received chunks are gathered per channel, whole SLIP frames
// are cut out and decoded into the channel's packet buffer, and each packet goes to the status,
// data-info or reply handler, or, while the channel has no box yet, to the box identification.

#include <QString>
#include <cstdint>

namespace quenby {

// The model text every box's identification reply begins with.
inline constexpr char kBoxModelName[] = "Quenby310VQ";
// Where the model text starts in an identification reply.
inline constexpr std::uint8_t kIdentTextOffset = 24;
// The ten bytes shown after the model text.
inline constexpr int kIdentExtraOffset = 14;
inline constexpr int kIdentExtraLen = 10;
// Reply time-out set by identification, and by every received chunk in the current program, in
// 10 ms ticks.
inline constexpr std::uint16_t kRxRearmTicks = 500;
// Logged once when a channel's bytes cannot be held any longer and are dropped.
inline constexpr char kRxOverflowText[] = "Receive buffer overflow, received data dropped!";
// CompareFirmwareVersion's result for a box whose firmware is older than the loaded file.
inline constexpr std::uint8_t kBoxFirmwareOlder = 3;

// What one cut gives.
enum class TRxCut {
    NeedMore,  // no whole frame is left; `pos` is at an unfinished frame's opening flag, or the end
    Frame,     // a whole frame was copied to the channel's frame buffer
    Overflow,  // the frame is longer than the frame buffer; the cut stopped inside it
};

// Takes `count` received bytes of `channel` (0..11): re-arms the reply time-out, appends them to
// the channel's receive buffer and has the edition handle every whole frame in order. An
// unfinished frame stays for the next chunk from its opening flag on (bytes outside frames are not
// kept); a frame too long for the frame or packet buffer is dropped with one log line. A handler
// that empties the buffer (a new operation begins) ends the cutting: the rest of the chunk goes.
void HandleChannelRxData(const std::uint8_t *buffer, std::uint16_t count, int channel);

// Decodes the raw frame of `frameLen` bytes in the channel's frame buffer into its packet buffer;
// true with the packet's length in `outLen` when a packet of at least 8 bytes is ready. A packet
// too long for the packet buffer is refused with the overflow line; other bad frames silently.
bool DecodeRxFrame(std::uint16_t frameLen, int channel, std::uint16_t &outLen);

// Decodes the raw frame and hands the packet on by its type: status packets and data-info packets
// to their handlers, the rest to the reply handler or, without a box yet, to identification.
void DecodeAndDispatch(std::uint16_t frameLen, int channel);

// Cuts the next frame (0xC0 ... 0xC0, a doubled opening 0xC0 counted once) from the channel's
// receive buffer, starting at `pos`, into the channel's frame buffer. On Frame, `pos` points
// behind the closing 0xC0 and `frameLen` is the frame's length with both flags; on NeedMore it
// points at the opening 0xC0 of the unfinished frame, or at the end of the held bytes.
TRxCut CutRxFrame(std::uint16_t &pos, std::uint16_t &frameLen, int channel);

// Identifies the box from the `len`-byte packet in the channel's packet buffer: a reply with the
// model text registers the box (present, idle, counted, logged); anything else is ignored.
void HandleIdentReply(std::uint16_t len, int channel);

// kBoxFirmwareOlder when the version in `boxText` (from its first " V" on) sorts below the loaded
// firmware file's version, compared by character codes; else 0 (also for a text without " V").
std::uint8_t CompareFirmwareVersion(const QString &boxText);

}  // namespace quenby
