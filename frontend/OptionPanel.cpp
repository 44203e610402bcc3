#include "frontend/OptionPanel.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>

#include "frontend/HexGridGeometry.h"

namespace quenby {

namespace {

// Between groups.
constexpr int kSpacing = 6;
// Pages keep a narrow margin: the tab's frame already sets them off. The option panel's scroll
// bar sets it off from the grid as well.
constexpr int kPageMargin = 4;
constexpr int kGridGap = kPageMargin;

QSize Wanted(const QWidget *w) { return w->sizeHint().expandedTo(w->minimumSizeHint()); }

}  // namespace

TOptionPanel::TOptionPanel(QWidget *parent) : QWidget(parent) {}

void TOptionPanel::Hold(QWidget *protection, QWidget *interface, QWidget *run, QWidget *serial) {
    protection_ = protection;
    interface_ = interface;
    run_ = run;
    serial_ = serial;
    for (QWidget *group : {protection_, interface_, run_, serial_}) group->setParent(this);
    updateGeometry();
    Place();
}

QSize TOptionPanel::SizeFor(bool wide) const {
    if (!protection_) return {};
    const QSize p = Wanted(protection_), i = Wanted(interface_), r = Wanted(run_), s = Wanted(serial_);
    if (wide) {
        const int left = std::max(p.width(), i.width() + kSpacing + r.width());
        return {left + kSpacing + s.width(),
                std::max(p.height() + kSpacing + std::max(i.height(), r.height()), s.height())};
    }
    const int left = std::max(i.width(), r.width());
    return {std::max(p.width(), left + kSpacing + s.width()),
            p.height() + kSpacing + std::max(i.height() + kSpacing + r.height(), s.height())};
}

void TOptionPanel::SetWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    updateGeometry();
    Place();
}

bool TOptionPanel::event(QEvent *event) {
    // A group asks for a new size (a caption or a control shown or hidden by a chip layout).
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        Place();
    }
    return QWidget::event(event);
}

void TOptionPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Place();
}

void TOptionPanel::Place() {
    if (!protection_) return;
    const QSize p = Wanted(protection_), i = Wanted(interface_), r = Wanted(run_), s = Wanted(serial_);
    protection_->setGeometry(0, 0, p.width(), p.height());
    const int top = p.height() + kSpacing;
    if (wide_) {
        // The interface and run options side by side under the protection group, at one height;
        // the serial numbers beside them all.
        const int high = std::max(i.height(), r.height());
        interface_->setGeometry(0, top, i.width(), high);
        run_->setGeometry(i.width() + kSpacing, top, r.width(), high);
        const int left = std::max(p.width(), i.width() + kSpacing + r.width());
        serial_->setGeometry(left + kSpacing, 0, s.width(), s.height());
        return;
    }
    const int left = std::max(i.width(), r.width());
    interface_->setGeometry(0, top, left, i.height());
    run_->setGeometry(0, top + i.height() + kSpacing, left, r.height());
    serial_->setGeometry(left + kSpacing, top, s.width(), s.height());
}

TOptionScroll::TOptionScroll(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
}

void TOptionScroll::Hold(TOptionPanel *panel) {
    panel_ = panel;
    // Resizable first: a fixed-size widget would be laid out once here for nothing.
    setWidgetResizable(true);
    setWidget(panel);
    panel->installEventFilter(this);
}

QSize TOptionScroll::WholeSizeFor(bool wide) const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize panel = panel_->SizeFor(wide);
    return {panel.width() + bar + 2 * frameWidth(), panel.height() + 2 * frameWidth()};
}

QSize TOptionScroll::minimumSizeHint() const {
    return {WholeSizeFor(panel_->Wide()).width(), QScrollArea::minimumSizeHint().height()};
}

bool TOptionScroll::eventFilter(QObject *watched, QEvent *event) {
    // The panel's size changed: the scroll's width follows it, and so does the scroll range.
    if (watched == panel_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        QEvent request(QEvent::LayoutRequest);
        QScrollArea::event(&request);
    }
    return QScrollArea::eventFilter(watched, event);
}

TChipSetupPage::TChipSetupPage(QWidget *parent) : QWidget(parent) {}

void TChipSetupPage::Hold(TOptionScroll *options, THexView *grid) {
    options_ = options;
    grid_ = grid;
    options_->setParent(this);
    grid_->setParent(this);
    updateGeometry();
    Place();
}

QSize TChipSetupPage::sizeHint() const {
    if (!options_) return QWidget::sizeHint();
    const QSize options = options_->WholeSizeFor(true), grid = grid_->sizeHint();
    return {2 * kPageMargin + options.width() + kGridGap + grid.width(),
            2 * kPageMargin + std::max(options.height(), grid.height())};
}

QSize TChipSetupPage::minimumSizeHint() const {
    if (!options_) return QWidget::minimumSizeHint();
    const QSize grid = grid_->minimumSizeHint();
    return {2 * kPageMargin + options_->WholeSizeFor(false).width() + kGridGap + grid.width(),
            2 * kPageMargin + std::max(options_->QScrollArea::minimumSizeHint().height(), grid.height())};
}

bool TChipSetupPage::event(QEvent *event) {
    // The panel or the grid asks for another size.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        Place();
    }
    return QWidget::event(event);
}

void TChipSetupPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Place();
}

void TChipSetupPage::Place() {
    if (!options_) return;
    const QRect room = rect().marginsRemoved({kPageMargin, kPageMargin, kPageMargin, kPageMargin});
    // The wide panel wherever the grid beside it keeps its address and byte columns in view; only
    // the text column may go out of view for it.
    const bool wide =
        room.width() >= options_->WholeSizeFor(true).width() + kGridGap + grid_->WidthShowingBytes();
    options_->Panel().SetWide(wide);
    const int optionsWidth = options_->WholeSizeFor(wide).width();
    options_->setGeometry(room.left(), room.top(), optionsWidth, room.height());
    const int gridLeft = room.left() + optionsWidth + kGridGap;
    grid_->setGeometry(gridLeft, room.top(), std::max(0, room.right() + 1 - gridLeft), room.height());
}

}  // namespace quenby
