#pragma once
// Operations the benchmarks start on a channel, as the engine starts them, so that a benchmark
// needs no window command; and the check that they have all ended.

#include <algorithm>
#include <cstdint>

#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"

namespace quenby::bench {

// What the Download command does for one channel: the project block, then the image.
inline void StartDownload(int ch) {
    gRxAccumLen[ch] = 0;
    gChannelStep[ch] = stDownload;
    BeginChannelOp(static_cast<std::uint16_t>(gFlashSizeKB + 2), ch);
    SendNextDownloadPacket(ch);
}

// What Auto Program does for one channel of a chip whose sequence starts with the blank check.
inline void StartAuto(int ch) {
    gRxAccumLen[ch] = 0;
    gChannelAuto[ch] = 1;
    gChannelStep[ch] = stBlankCheck;
    BeginChannelOp(1000, ch);
    SendCmdWithSettings(cmdOperation, opBlankCheck, ch);
}

// True when no channel is busy.
inline bool AllIdle() {
    return std::none_of(gChannelBusy.begin(), gChannelBusy.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace quenby::bench
