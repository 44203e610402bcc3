// Gauge and log-memo layout for every number of listed ports.

#include "frontend/ChannelLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace quenby {
namespace {

// One expected layout: the port count passed in, the expected tops of the gauges that should be
// visible, and the expected height of the info memo.
struct TLayoutCase {
    int Count;
    std::vector<int> Tops;  // of the visible gauges, Gauge1 first
    int MemoHeight;
};

// Counts come in pairs: an odd count shows as many gauges as the next even one (3 and 4 both show
// four, 11 and 12 both twelve), and 0 is laid out like 1. Only visible gauges have a row in Tops,
// starting with Gauge1.
const TLayoutCase kLayoutTable[] = {
    {0, {500}, 460},
    {1, {500}, 460},
    {2, {477, 500}, 437},
    {3, {432, 454, 477, 500}, 390},
    {4, {432, 454, 477, 500}, 390},
    {5, {387, 409, 432, 454, 477, 500}, 348},
    {6, {387, 409, 432, 454, 477, 500}, 348},
    {7, {342, 364, 387, 409, 432, 454, 477, 500}, 300},
    {8, {342, 364, 387, 409, 432, 454, 477, 500}, 300},
    {9, {297, 319, 342, 364, 387, 409, 432, 454, 477, 500}, 253},
    {10, {297, 319, 342, 364, 387, 409, 432, 454, 477, 500}, 253},
    {11, {252, 274, 297, 319, 342, 364, 387, 409, 432, 454, 477, 500}, 212},
    {12, {252, 274, 297, 319, 342, 364, 387, 409, 432, 454, 477, 500}, 212},
};

// Each count is traced so a failing row names its count; every gauge slot in the layout is
// checked, the visible ones by position in Tops.
TEST(ChannelLayout, EveryPortCountGetsItsGaugesAndMemoHeight) {
    for (const TLayoutCase &c : kLayoutTable) {
        SCOPED_TRACE(c.Count);
        const TChannelLayout layout = ArrangeChannelGauges(c.Count);
        for (std::size_t k = 0; k < layout.Gauges.size(); ++k) {
            const TGaugePlace &g = layout.Gauges[k];
            if (k < c.Tops.size()) {
                EXPECT_TRUE(g.Visible) << "Gauge" << k + 1;
                EXPECT_EQ(g.Top, c.Tops[k]) << "Gauge" << k + 1;
            } else {
                EXPECT_FALSE(g.Visible) << "Gauge" << k + 1;
                // A hidden gauge gets no top at all, so it keeps whatever top it already had.
                EXPECT_FALSE(g.Top.has_value()) << "Gauge" << k + 1 << " keeps its top";
            }
        }
        EXPECT_EQ(layout.InfoMemoHeight, c.MemoHeight);
    }
}

// 13 ports are clamped: all twelve gauges show, Gauge1 sits at 252 and the memo is 212 high, the
// same as the row for 12 in the table.
TEST(ChannelLayout, CountAboveTwelveIsLaidOutAsTwelve) {
    const TChannelLayout layout = ArrangeChannelGauges(13);
    EXPECT_TRUE(layout.Gauges[11].Visible);
    EXPECT_EQ(layout.Gauges[0].Top, 252);
    EXPECT_EQ(layout.InfoMemoHeight, 212);
}

}  // namespace
}  // namespace quenby
