#include "frontend/GaugeStack.h"

#include <QPlainTextEdit>
#include <QProgressBar>

namespace quenby {

namespace {

// The log keeps three lines at least, whatever the number of gauges.
constexpr int kMinimumMemoLines = 3;
// As first shown the log keeps this many lines above twelve gauges.
constexpr int kWantedMemoLines = 8;
// Wide enough for a log line's time stamp and the start of its text.
constexpr int kMinimumWidthChars = 40;

}  // namespace

TGaugeStack::TGaugeStack(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TGaugeStack::Adopt(QPlainTextEdit *memo, const std::array<QProgressBar *, kGaugeCount> &gauges) {
    memo_ = memo;
    gauges_ = gauges;
    memo_->setParent(this);
    for (QProgressBar *gauge : gauges_) gauge->setParent(this);
    // As designed until the window lays it out.
    resize(sizeHint().width(), kGaugeStackDesignHeight);
    Place();
}

void TGaugeStack::Arrange(const TChannelLayout &layout) {
    layout_ = layout;
    for (int i = 0; i < kGaugeCount; ++i) gauges_[i]->setVisible(layout.Gauges[i].Visible);
    updateGeometry();
    Place();
}

QSize TGaugeStack::sizeHint() const {
    // The same for any number of ports, so the window first shows alike.
    return {fontMetrics().averageCharWidth() * kMinimumWidthChars,
            StackHeightForMemo(ArrangeChannelGauges(kGaugeCount), MemoHeightFor(kWantedMemoLines))};
}

QSize TGaugeStack::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * kMinimumWidthChars,
            StackHeightForMemo(layout_, MemoHeightFor(kMinimumMemoLines))};
}

int TGaugeStack::MemoHeightFor(int lines) const {
    if (!memo_) return 0;
    const int frame =
        memo_->frameWidth() * 2 + memo_->contentsMargins().top() + memo_->contentsMargins().bottom();
    return memo_->fontMetrics().lineSpacing() * lines + frame + 8;
}

void TGaugeStack::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Place();
}

void TGaugeStack::Place() {
    if (!memo_) return;
    const TChannelLayout placed = PlaceInStack(layout_, height());
    memo_->setGeometry(0, 0, width(), placed.InfoMemoHeight);
    for (int i = 0; i < kGaugeCount; ++i) {
        // A hidden gauge keeps its top, as the design leaves it.
        const int top = placed.Gauges[i].Top.value_or(gauges_[i]->y());
        gauges_[i]->setGeometry(0, top, width(), kGaugeHeight);
    }
}

}  // namespace quenby
