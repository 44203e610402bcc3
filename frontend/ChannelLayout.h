#pragma once
// Where the twelve channel gauges and the log memo sit for a given number of listed ports: the
// visible gauges are bottom-aligned above the status bar and the memo ends just above them. The
// design places them in a stack of fixed height; a taller or shorter stack keeps the gauges at
// the bottom with their design spacing and gives the memo what is left.

#include <array>
#include <optional>

namespace quenby {

inline constexpr int kGaugeCount = 12;
// Design geometry of Gauge1..Gauge12 and InfoMemo.
inline constexpr int kGaugeHeight = 20;
inline constexpr std::array<int, kGaugeCount> kGaugeDesignTops{252, 274, 297, 319, 342, 364,
                                                               387, 409, 432, 454, 477, 500};
inline constexpr int kInfoMemoTop = 36;
inline constexpr int kInfoMemoDesignHeight = 213;
// The stack from the memo's top to the last gauge's bottom, as designed.
inline constexpr int kGaugeStackDesignHeight = kGaugeDesignTops.back() + kGaugeHeight - kInfoMemoTop;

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

// `layout` in a stack `height` high whose top is the memo's top: the gauge tops counted from the
// stack's top, bottom-aligned, and the memo's height grown or shrunk by what the stack differs
// from the design (never below 0).
TChannelLayout PlaceInStack(const TChannelLayout &layout, int height);
// The lowest stack that still leaves the memo `memoHeight` for `layout`.
int StackHeightForMemo(const TChannelLayout &layout, int memoHeight);

}  // namespace quenby
