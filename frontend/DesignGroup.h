#pragma once
// A group box whose controls stand at design places that the chip layouts change (a box moved
// to where a hidden one stood). The group maps design units to pixels with one scale per axis,
// grown until every control's text fits the room its design place gives it.

#include <QGroupBox>
#include <QRect>
#include <optional>
#include <vector>

namespace quenby {

class TDesignGroup final : public QGroupBox {
public:
    // A group of `designSize` design units.
    TDesignGroup(QSize designSize, QWidget *parent);

    // Places `widget`, a child of the group, at its design rectangle.
    template <class T>
    T *Place(T *widget, int left, int top, int width, int height) {
        AddSlot(widget, QRect(left, top, width, height));
        return widget;
    }
    // Moves `widget` to the design place (left, top); an empty coordinate keeps the current one.
    void MoveTo(QWidget &widget, std::optional<int> left, std::optional<int> top);
    // The design place (left, top) of `widget`, or nothing when the group does not place it.
    std::optional<QPoint> DesignPlace(const QWidget &widget) const;
    // Grows the scale where a control's text no longer fits (a new caption) and places again.
    void Fit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    struct TSlot {
        QWidget *Widget;
        QRect Design;
    };
    void AddSlot(QWidget *widget, QRect design);
    void PlaceAll();
    TSlot *SlotOf(QWidget &widget);

    QSize designSize_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    std::vector<TSlot> slots_;
};

// The design group `widget` stands in, or nullptr.
TDesignGroup *DesignGroupOf(const QWidget &widget);

}  // namespace quenby
