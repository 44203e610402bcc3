#pragma once
// The log memo with the twelve channel gauges below it, in one widget that places them itself:
// the visible gauges stand at the bottom with their design spacing and the memo fills the rest,
// so a taller window gives the room to the log, a wider one to the log and the gauges.

#include <QWidget>
#include <array>

#include "frontend/ChannelLayout.h"

class QPlainTextEdit;
class QProgressBar;

namespace quenby {

class TGaugeStack final : public QWidget {
public:
    explicit TGaugeStack(QWidget *parent = nullptr);

    // Takes `memo` and `gauges` (Gauge1 first) as children; they start as designed for twelve.
    void Adopt(QPlainTextEdit *memo, const std::array<QProgressBar *, kGaugeCount> &gauges);
    // Shows the gauges `layout` makes visible and places everything for the current height.
    void Arrange(const TChannelLayout &layout);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();
    // The memo's height that shows `lines` lines of the log.
    int MemoHeightFor(int lines) const;

    QPlainTextEdit *memo_ = nullptr;
    std::array<QProgressBar *, kGaugeCount> gauges_{};
    TChannelLayout layout_ = ArrangeChannelGauges(kGaugeCount);
};

}  // namespace quenby
