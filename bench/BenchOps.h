#pragma once
// Operations the benchmarks start on a channel through the commands' own channel starters, so
// that a benchmark needs no window; and the check that they have all ended.

#include <algorithm>
#include <cstdint>

#include "link/ChannelCommands.h"
#include "link/DefinVQX4.h"

namespace quenby::bench {

// What the Download command does for one present, idle channel: the project block, then the image.
inline void StartDownload(int ch) {
    gRxAccumLen[ch] = 0;
    StartChannelDownload(ch);
}

// What Auto Program does for one present, idle channel; its first step follows the chip.
inline void StartAuto(int ch) {
    gRxAccumLen[ch] = 0;
    StartChannelAuto(ch);
}

// True when no channel is busy.
inline bool AllIdle() {
    return std::none_of(gChannelBusy.begin(), gChannelBusy.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace quenby::bench
