/*
 * Turns each control's design rectangle into pixel geometry with one scale per axis. AddSlot
 * records a slot and Fit grows the scales until every control's text fits, and PlaceAll then sets
 * each widget's geometry. sizeHint scales the group's design size by the same factors. MoveTo
 * changes only a slot's design place and fits again. The scales only ever grow, so a control that
 * later asks for less keeps the larger scale.
 */
#include "frontend/DesignGroup.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace quenby {

TDesignGroup::TDesignGroup(QSize designSize, QWidget *parent) : QGroupBox(parent), designSize_(designSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TDesignGroup::AddSlot(QWidget *widget, QRect design) {
    slots_.push_back({widget, design});
    // Fit resizes only when a scale changed, so the fixed size is set here in every case.
    Fit();
    setFixedSize(sizeHint());
}

TDesignGroup::TSlot *TDesignGroup::SlotOf(QWidget &widget) {
    for (TSlot &slot : slots_) {
        if (slot.Widget == &widget) return &slot;
    }
    return nullptr;
}

void TDesignGroup::MoveTo(QWidget &widget, std::optional<int> left, std::optional<int> top) {
    TSlot *slot = SlotOf(widget);
    // A widget the group does not place is left as it is.
    if (!slot) return;
    slot->Design.moveTo(left.value_or(slot->Design.left()), top.value_or(slot->Design.top()));
    Fit();
}

std::optional<QPoint> TDesignGroup::DesignPlace(const QWidget &widget) const {
    for (const TSlot &slot : slots_) {
        if (slot.Widget == &widget) return slot.Design.topLeft();
    }
    return std::nullopt;
}

void TDesignGroup::Fit() {
    const double wasX = scaleX_, wasY = scaleY_;
    for (const TSlot &slot : slots_) {
        // Whole text sideways; upright, a line of text with a little room (buttons ask for more
        // than they need).
        const int textHeight = slot.Widget->fontMetrics().height() + 4;
        scaleX_ =
            std::max(scaleX_, static_cast<double>(slot.Widget->sizeHint().width()) / slot.Design.width());
        // A font 13 pixels high gives textHeight 17; in a design height of 13 that asks for 17/13,
        // about 1.31.
        scaleY_ = std::max(scaleY_, static_cast<double>(textHeight) / slot.Design.height());
    }
    PlaceAll();
    if (scaleX_ != wasX || scaleY_ != wasY) setFixedSize(sizeHint());
}

void TDesignGroup::PlaceAll() {
    const auto x = [this](int v) { return static_cast<int>(std::lround(v * scaleX_)); };
    const auto y = [this](int v) { return static_cast<int>(std::lround(v * scaleY_)); };
    for (const TSlot &slot : slots_) {
        const QRect &d = slot.Design;
        // The width and height are differences of rounded edges, so slots that share an edge meet
        // exactly. At scale 1.5, design left 1 and width 2 give x(1) = 2 and x(3) = 5, so the
        // width is 3 pixels.
        slot.Widget->setGeometry(x(d.left()), y(d.top()), x(d.right() + 1) - x(d.left()),
                                 y(d.bottom() + 1) - y(d.top()));
    }
}

QSize TDesignGroup::sizeHint() const {
    // Rounded up so the scaled group never cuts off a control's last pixel.
    return {static_cast<int>(std::ceil(designSize_.width() * scaleX_)),
            static_cast<int>(std::ceil(designSize_.height() * scaleY_))};
}

TDesignGroup *DesignGroupOf(const QWidget &widget) {
    // Null when the widget has no parent or its parent is not a design group.
    return dynamic_cast<TDesignGroup *>(widget.parentWidget());
}

}  // namespace quenby
