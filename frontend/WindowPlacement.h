#pragma once
// Where and how large the main window first shows: at the size its layout asks for at the
// desktop's font, framed by the window manager inside the screen's room for windows, or maximised
// where that size does not fit.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace quenby {

// The window manager's title bar and borders are known only once the window is up; the first
// showing leaves this much room for them (more than the common managers draw).
inline constexpr QMargins kFrameAllowance(8, 40, 8, 8);

// The narrowest first width: the hex views and the option panel side by side.
inline constexpr int kLeastFirstWidth = 1280;

// The size `window`'s layout asks for at its fonts: as high as its controls want, as wide as they
// want but at least kLeastFirstWidth.
QSize WantedMainWindowSize(const QWidget &window);

struct TFirstShowing {
    // The window's own size (without the frame) in the normal state.
    QSize Client;
    // The frame's top-left corner in the normal state.
    QPoint FrameTopLeft;
    // True: shown maximised, the window manager fits the frame to the room.
    bool Maximised = false;
};

// The first showing of a window that asks for `wanted`, on a screen whose room for windows is
// `available`, framed by `frame`: at `wanted` and centred where the framed window fits the room;
// otherwise maximised, its normal state `wanted` bounded by the room.
TFirstShowing FirstShowing(QSize wanted, const QRect &available, const QMargins &frame);

}  // namespace quenby
