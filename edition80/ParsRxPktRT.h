#pragma once
// The receive path of the 8.0 program. Chunks are gathered and cut into frames as in the current
// program (HandleChannelRxData, CutRxFrame); each raw frame then goes, undecoded and whatever its
// type, to identification while the channel has no box, and to the reply handler afterwards.

#include <cstdint>

namespace quenby::edition80 {

// Reply time-out every received chunk re-arms, in 10 ms ticks.
inline constexpr std::uint16_t kRxRearmTicks80 = 1000;
// Logged when a frame on a channel without a box does not decode.
inline constexpr char kNoDeviceText[] = "No device was found!";

// Hands the raw frame of `frameLen` bytes in the channel's frame buffer to identification or,
// once the channel has a box, to the reply handler.
void HandleRxFrame(std::uint16_t frameLen, int channel);
// Decodes the raw frame and identifies the box from it; a frame that does not decode logs
// kNoDeviceText, a packet that is no identification reply is ignored.
void HandleIdentReply(std::uint16_t frameLen, int channel);
// Decodes the raw frame of a channel with a box and handles it: a status packet goes to the
// status handler, any other packet to the step's reply handler. A frame that does not decode is
// dropped silently.
void HandleReplyPacket(std::uint16_t frameLen, int channel);

}  // namespace quenby::edition80
