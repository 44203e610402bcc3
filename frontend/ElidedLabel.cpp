/*
 * A label that paints its text itself, elided in the middle to fit its contents rectangle less the
 * margin, and whose size hints keep its least width.
 */
#include "frontend/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace quenby {

TElidedLabel::TElidedLabel(int leastWidth, QWidget *parent) : QLabel(parent), leastWidth_(leastWidth) {
    setMinimumWidth(leastWidth);
}

QString TElidedLabel::ShownText() const {
    // Measured anew at every paint, so a resized panel shows as much as it now holds.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRect().width());
}

QSize TElidedLabel::sizeHint() const { return {leastWidth_, QLabel::sizeHint().height()}; }

QSize TElidedLabel::minimumSizeHint() const { return {leastWidth_, QLabel::minimumSizeHint().height()}; }

void TElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // QLabel's own painting is replaced, so the frame is drawn here first.
    drawFrame(&painter);
    style()->drawItemText(&painter, TextRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

QRect TElidedLabel::TextRect() const {
    const int m = margin();
    // The same rectangle is used to elide and to paint, so the shown text fits where it is drawn.
    return contentsRect().adjusted(m, m, -m, -m);
}

}  // namespace quenby
