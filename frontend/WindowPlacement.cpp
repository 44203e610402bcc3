/*
 * Chooses the main window's first size and place from its layout hints and the screen: centred at
 * the wanted size where the framed window fits the room, otherwise maximised.
 */
#include "frontend/WindowPlacement.h"

#include <QWidget>
#include <algorithm>

namespace quenby {

QSize WantedMainWindowSize(const QWidget &window) {
    const QSize asked = window.sizeHint().expandedTo(window.minimumSizeHint());
    return {std::max(asked.width(), kLeastFirstWidth), asked.height()};
}

TFirstShowing FirstShowing(QSize wanted, const QRect &available, const QMargins &frame) {
    TFirstShowing first;
    // With no known room only the size is set, and the frame's top-left stays at (0,0).
    if (available.isEmpty()) {
        first.Client = wanted;
        return first;
    }
    const QSize room = available.marginsRemoved(frame).size();
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
        first.Client = wanted;
        const QSize framed = wanted.grownBy(frame);
        // For example, wanted 1280x800 framed by kFrameAllowance is 1296x848, so in a 1920x1040
        // room at (0,0) the corner lands at (312, 96).
        first.FrameTopLeft = available.topLeft() + QPoint((available.width() - framed.width()) / 2,
                                                          (available.height() - framed.height()) / 2);
        return first;
    }
    first.Client = wanted.boundedTo(room);
    first.FrameTopLeft = available.topLeft();
    first.Maximised = true;
    return first;
}

}  // namespace quenby
