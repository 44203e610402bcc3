#include "frontend/WidgetHooks.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>

namespace quenby {

namespace {
constexpr int kRepaintMs = 40;
}  // namespace

TProgressGauge::TProgressGauge(QProgressBar *bar) : bar_(bar) {
    mirrorTimer_.setSingleShot(true);
    mirrorTimer_.setInterval(kRepaintMs);
    QObject::connect(&mirrorTimer_, &QTimer::timeout, [this] { Mirror(); });
    bar_->setMinimum(0);
    bar_->setTextVisible(false);
    Mirror();
    SetForeColor(colour_);
}

void TProgressGauge::SetProgress(int value) {
    progress_ = value > max_ ? max_ : value;
    MirrorSoon();
}

void TProgressGauge::SetMaxValue(int value) {
    max_ = value;
    if (progress_ > max_) progress_ = max_;
    MirrorSoon();
}

void TProgressGauge::MirrorSoon() {
    if (!mirrorTimer_.isActive()) mirrorTimer_.start();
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
    bar_->setMaximum(max_ > 0 ? max_ : 0);
    bar_->setValue(progress_ < 0 ? 0 : progress_);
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
