#pragma once
// The first step of each operator command on one channel: the receive count emptied, the step
// set, the Auto flag set or cleared, the start logged, the channel armed and the first packet
// sent. Each starter takes only a channel whose box is present and idle, so a command never
// touches a channel it does not start. UI thread only.

namespace quenby {

// True when `channel` is 0..11 and its box is present and not busy.
bool ChannelPresentIdle(int channel);

// Each starter returns true when it started the channel; false when the channel is out of range,
// absent or busy (nothing changed), or when the chip's flash would reach past the image buffer
// (a channel line is logged, nothing else changed).
// Download: step 0, project block first; the Auto flag is left as it is.
bool StartChannelDownload(int channel);
// Auto Program's first step: programming for one-time-programmable parts, erase for '#' series
// 0x70, blank check for every other chip; the Auto flag set.
bool StartChannelAuto(int channel);
// Blank check (0x93 / 5).
bool StartChannelBlankCheck(int channel);
// Erase (0x93 / 3).
bool StartChannelErase(int channel);
// Main flash programming from block 0 (0x95).
bool StartChannelProgram(int channel);
// Verification (0x93 / 0x55).
bool StartChannelVerify(int channel);
// Read Chip ID (0x93 / 0x35).
bool StartChannelReadChipId(int channel);
// Read Chip Info Memory (0x93 / 0x33).
bool StartChannelReadChipInfo(int channel);
// Write UICR data: the UICR write for '$' parts, the MXDxx NVR write for the others.
bool StartChannelWriteUicr(int channel);
// Write Protection: the protected-data write.
bool StartChannelWriteProtection(int channel);
// Write NVM data: the NVM write.
bool StartChannelWriteNvm(int channel);

// Runs `starter` on every present idle channel below `channelCount` (at most 12). Returns how
// many present idle channels there were, started or refused.
int StartPresentIdleChannels(bool (*starter)(int channel), int channelCount);

}  // namespace quenby
