#pragma once
// Where the twelve channel gauges and the log memo sit for a given number of listed ports: the
// visible gauges are bottom-aligned above the status bar and the memo ends just above them.

#include <array>
#include <optional>

namespace quenby {

inline constexpr int kGaugeCount = 12;
// Design geometry of Gauge1..Gauge12 and InfoMemo.
inline constexpr int kGaugeLeft = 360;
inline constexpr int kGaugeWidth = 611;
inline constexpr int kGaugeHeight = 20;
inline constexpr std::array<int, kGaugeCount> kGaugeDesignTops{252, 274, 297, 319, 342, 364,
                                                               387, 409, 432, 454, 477, 500};
inline constexpr int kInfoMemoTop = 36;
inline constexpr int kInfoMemoDesignHeight = 213;

struct TGaugePlace {
    bool Visible = false;
    // The new top of a visible gauge; a hidden gauge keeps whatever top it had (empty).
    std::optional<int> Top;
};

struct TChannelLayout {
    std::array<TGaugePlace, kGaugeCount> Gauges;  // Gauge1..Gauge12
    int InfoMemoHeight = kInfoMemoDesignHeight;
};

// The layout for `channelCount` listed ports: Gauge1 always shows, an odd count shows one gauge
// more than there are channels, and a count above twelve is laid out as twelve.
TChannelLayout ArrangeChannelGauges(int channelCount);

}  // namespace quenby
