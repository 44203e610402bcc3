#include "frontend/WidgetHooks.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace quenby {

namespace {
constexpr int kRepaintMs = 40;

// Paints a gauge's bar flat: a frame, the background and the filled part in the highlight
// colour. A style's bar (gradients, stripes drawn line by line) costs the UI thread far more,
// and the replies waiting on it feel every paint.
class TFlatBarPainter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint) return false;
        Paint(*static_cast<QProgressBar *>(watched));
        return true;
    }

private:
    static void Paint(QProgressBar &bar) {
        QPainter painter(&bar);
        const QPalette &palette = bar.palette();
        const QRect inner = bar.rect().adjusted(1, 1, -1, -1);
        painter.fillRect(bar.rect(), palette.color(QPalette::Mid));
        painter.fillRect(inner, palette.color(QPalette::Base));
        const qint64 span = static_cast<qint64>(bar.maximum()) - bar.minimum();
        const qint64 done = static_cast<qint64>(bar.value()) - bar.minimum();
        if (span <= 0 || done <= 0) return;
        const auto width = static_cast<int>(inner.width() * std::min(done, span) / span);
        painter.fillRect(QRect(inner.left(), inner.top(), width, inner.height()),
                         palette.color(QPalette::Highlight));
    }
};
}  // namespace

TGaugeMirror::TGaugeMirror() {
    timer_.setSingleShot(true);
    timer_.setInterval(kRepaintMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void TGaugeMirror::Mark(TProgressGauge &gauge) {
    if (std::find(marked_.begin(), marked_.end(), &gauge) == marked_.end()) marked_.push_back(&gauge);
    if (!timer_.isActive()) timer_.start();
}

void TGaugeMirror::Forget(TProgressGauge &gauge) { std::erase(marked_, &gauge); }

void TGaugeMirror::Tick() {
    timer_.stop();
    const std::vector<TProgressGauge *> marked = std::exchange(marked_, {});
    for (TProgressGauge *gauge : marked) gauge->Mirror();
}

TProgressGauge::TProgressGauge(QProgressBar *bar, TGaugeMirror &mirror) : bar_(bar), mirror_(mirror) {
    bar_->setMinimum(0);
    bar_->setTextVisible(false);
    bar_->installEventFilter(new TFlatBarPainter(bar_));
    Mirror();
    SetForeColor(colour_);
}

TProgressGauge::~TProgressGauge() { mirror_.Forget(*this); }

void TProgressGauge::SetProgress(int value) {
    progress_ = value > max_ ? max_ : value;
    mirror_.Mark(*this);
}

void TProgressGauge::SetMaxValue(int value) {
    max_ = value;
    if (progress_ > max_) progress_ = max_;
    mirror_.Mark(*this);
}

void TProgressGauge::SetForeColor(std::uint32_t colour) {
    colour_ = colour;
    // The engine gives colours with red in the low byte and blue in the high byte.
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    QPalette palette = bar_->palette();
    palette.setColor(QPalette::Highlight, c);
    bar_->setPalette(palette);
}

void TProgressGauge::Mirror() {
    // The bar refuses values outside its range, so the range goes first and the position is
    // kept inside it; a negative position shows as empty.
    // A bar repaints itself at once on a visible change, which would hold the UI thread (and the
    // replies waiting on it) for a paint per bar; with updates off the new value waits for the
    // next ordinary paint pass, which covers every bar that changed.
    bar_->setUpdatesEnabled(false);
    bar_->setMaximum(max_ > 0 ? max_ : 0);
    bar_->setValue(progress_ < 0 ? 0 : progress_);
    bar_->setUpdatesEnabled(true);
}

void TMemoLog::AddLine(const QString &line) { memo_->appendPlainText(line); }

QStringList TMemoLog::Lines() const {
    const QString text = memo_->toPlainText();
    // An empty memo still holds one empty block; it counts as no lines.
    if (text.isEmpty() && memo_->document()->blockCount() <= 1) return {};
    return text.split(u'\n');
}

void TMemoLog::Clear() { memo_->clear(); }

void TComboBoxCOM::Clear() { combo_->clear(); }

void TComboBoxCOM::AddItem(const QString &name) { combo_->addItem(name); }

int TComboBoxCOM::Count() const { return combo_->count(); }

QString TComboBoxCOM::Item(int index) const { return combo_->itemText(index); }

void TComboBoxCOM::SetText(const QString &text) {
    // A combo box without an edit shows only its items, so the text stands in as the placeholder.
    if (QLineEdit *edit = combo_->lineEdit()) {
        edit->setText(text);
    } else {
        combo_->setPlaceholderText(text);
        combo_->setCurrentIndex(-1);
    }
}

void TComboBoxCOM::SelectItem(int index) { combo_->setCurrentIndex(index); }

void TAppBeep::Beep() { QApplication::beep(); }

}  // namespace quenby
