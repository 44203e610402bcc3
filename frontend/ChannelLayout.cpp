#include "frontend/ChannelLayout.h"

#include <algorithm>

namespace quenby {
namespace {

// Memo height by the number of visible gauges (1, 2, 4, ..., 12): each ends a few pixels above
// the top gauge, by the design's own spacing.
struct TMemoRow {
    int VisibleGauges;
    int MemoHeight;
};
constexpr std::array<TMemoRow, 7> kMemoHeights{{
    {1, 460},
    {2, 437},
    {4, 390},
    {6, 348},
    {8, 300},
    {10, 253},
    {12, 212},
}};

// Gauges are shown in pairs, except that a single port shows one.
int VisibleGauges(int channelCount) {
    const int count = std::clamp(channelCount, 1, kGaugeCount);
    return count == 1 ? 1 : (count + 1) / 2 * 2;
}

}  // namespace

TChannelLayout ArrangeChannelGauges(int channelCount) {
    const int visible = VisibleGauges(channelCount);
    TChannelLayout layout;
    for (int k = 0; k < visible; ++k) {
        // Bottom-aligned: the last visible gauge takes the design place of Gauge12.
        layout.Gauges[k] = {true, kGaugeDesignTops[kGaugeCount - visible + k]};
    }
    for (const TMemoRow &row : kMemoHeights) {
        if (row.VisibleGauges == visible) layout.InfoMemoHeight = row.MemoHeight;
    }
    return layout;
}

TChannelLayout PlaceInStack(const TChannelLayout &layout, int height) {
    const int grown = height - kGaugeStackDesignHeight;
    TChannelLayout placed = layout;
    for (TGaugePlace &g : placed.Gauges) {
        if (g.Top) g.Top = *g.Top - kInfoMemoTop + grown;
    }
    placed.InfoMemoHeight = std::max(0, layout.InfoMemoHeight + grown);
    return placed;
}

int StackHeightForMemo(const TChannelLayout &layout, int memoHeight) {
    return kGaugeStackDesignHeight - layout.InfoMemoHeight + memoHeight;
}

}  // namespace quenby
