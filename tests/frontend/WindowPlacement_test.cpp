// The first showing of the main window on a screen: centred at the size its layout asks for where
// that fits with the window manager's frame, maximised where it does not.

#include "frontend/WindowPlacement.h"

#include <gtest/gtest.h>

namespace quenby {
namespace {

constexpr QMargins kFrame(8, 40, 8, 8);

struct TCase {
    const char *What;
    QSize Wanted;
    QRect Available;
    bool Maximised;
    QSize Client;
    QPoint FrameTopLeft;
};

TEST(WindowPlacement, FirstShowingFitsTheFramedWindowIntoTheRoom) {
    const TCase cases[] = {
        {"fits, centred", {1490, 900}, {0, 0, 1920, 1080}, false, {1490, 900}, {207, 66}},
        {"fits exactly", {1904, 1032}, {0, 0, 1920, 1080}, false, {1904, 1032}, {0, 0}},
        {"a panel above the room", {1490, 900}, {0, 32, 1920, 1048}, false, {1490, 900}, {207, 82}},
        {"one pixel too high", {1490, 1033}, {0, 0, 1920, 1080}, true, {1490, 1032}, {0, 0}},
        {"one pixel too wide", {1905, 900}, {0, 0, 1920, 1080}, true, {1904, 900}, {0, 0}},
        {"too wide only", {2100, 900}, {0, 0, 1920, 1080}, true, {1904, 900}, {0, 0}},
        {"too high only", {1300, 990}, {0, 0, 1366, 768}, true, {1300, 720}, {0, 0}},
        {"1280x720", {1490, 900}, {0, 0, 1280, 720}, true, {1264, 672}, {0, 0}},
        {"second screen", {1490, 900}, {1920, 0, 1920, 1080}, false, {1490, 900}, {2127, 66}},
        {"no screen", {1490, 900}, {}, false, {1490, 900}, {0, 0}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const TFirstShowing first = FirstShowing(c.Wanted, c.Available, kFrame);
        EXPECT_EQ(first.Maximised, c.Maximised);
        EXPECT_EQ(first.Client, c.Client);
        EXPECT_EQ(first.FrameTopLeft, c.FrameTopLeft);
        if (!c.Available.isEmpty()) {
            EXPECT_TRUE(c.Available.contains(QRect(first.FrameTopLeft, first.Client.grownBy(kFrame))));
        }
    }
}

}  // namespace
}  // namespace quenby
