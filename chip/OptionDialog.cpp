/*
 * Gives the option dialogs a shared base in which the constructor creates OK and Cancel: OK calls
 * the subclass's BitBtnOKClick and Cancel rejects directly. PlaceButtons sets their final geometry
 * once the subclass knows its size. WatchEdits links the change signals of the listed controls to
 * a set of edited widgets, which Edited queries and ForgetEdits clears, so a dialog can tell which
 * values the operator changed after the stored ones were shown. RunOptionDialog shows dialogs
 * through a replaceable global runner, and the New* factories create named child widgets at fixed
 * places.
 */
#include "chip/OptionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "chip/RadioGroupBox.h"

namespace quenby {
namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 24;
// Gives the items 0..31 of PinItems.
constexpr int kResetPinCount = 32;

// An empty runner means RunOptionDialog falls back to exec().
TOptionDialogRunner gRunner;

// A null name leaves the object name unset. The same pointer comes back with its own type, so the
// factories can return it directly.
template <class W>
W *Placed(W *widget, const char *name, const QRect &at) {
    if (name != nullptr) widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(at);
    return widget;
}

}  // namespace

TOptionDialog::TOptionDialog(QWidget *parent, const char *objectName) : QDialog(parent) {
    setObjectName(QString::fromUtf8(objectName));
    // Created with an empty rectangle, so the buttons stay invisible in size until PlaceButtons
    // runs.
    okButton_ = Placed(new QPushButton(QStringLiteral("OK"), this), "BitBtnOK", {});
    cancelButton_ = Placed(new QPushButton(QStringLiteral("Cancel"), this), "BitBtnCE", {});
    // Being the default button, OK is the one that Enter triggers.
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &TOptionDialog::BitBtnOKClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptionDialog::PlaceButtons(int width, int top) {
    // Example: width 300 gives left (300 - 180 - 24) / 2 = 48, and Cancel starts at 48 + 90 + 24 =
    // 162.
    const int left = (width - 2 * kButtonWidth - kButtonGap) / 2;
    okButton_->setGeometry(left, top, kButtonWidth, kButtonHeight);
    cancelButton_->setGeometry(left + kButtonWidth + kButtonGap, top, kButtonWidth, kButtonHeight);
}

void TOptionDialog::WatchEdits(std::initializer_list<QWidget *> controls) {
    for (QWidget *control : controls) {
        // Each control gets its own lambda holding its pointer, so the set records which control
        // changed. Widgets of any other type are passed over with no connection.
        auto note = [this, control] { NoteEdit(control); };
        if (auto *spin = qobject_cast<QSpinBox *>(control)) {
            connect(spin, &QSpinBox::valueChanged, this, note);
        } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
            connect(box, &QCheckBox::toggled, this, note);
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            connect(combo, &QComboBox::currentIndexChanged, this, note);
            // currentIndexChanged does not fire when the same item is chosen again, but activated
            // does. When both fire for one pick, the set holds the control only once.
            connect(combo, &QComboBox::activated, this, note);
        } else if (auto *group = qobject_cast<TRadioGroupBox *>(control)) {
            // The loop stops at the first index with no button, which relies on the group's ids
            // running 0..n-1 as TRadioGroupBox assigns them.
            for (int i = 0; QRadioButton *item = group->Item(i); ++i) {
                connect(item, &QRadioButton::toggled, this, note);
            }
        }
    }
}

bool TOptionDialog::Edited(std::initializer_list<const QWidget *> controls) const {
    for (const QWidget *control : controls) {
        if (edited_.contains(control)) return true;
    }
    return false;
}

int RunOptionDialog(QDialog &dialog) { return gRunner ? gRunner(dialog) : dialog.exec(); }

// Passing nullptr leaves the function empty, which restores exec().
void SetOptionDialogRunner(TOptionDialogRunner runner) { gRunner = std::move(runner); }

QLabel *NewOptionLabel(QWidget *parent, const char *name, const char *caption, const QRect &at) {
    return Placed(new QLabel(QString::fromUtf8(caption), parent), name, at);
}

QCheckBox *NewOptionCheckBox(QWidget *parent, const char *name, const char *caption, const QRect &at) {
    return Placed(new QCheckBox(QString::fromUtf8(caption), parent), name, at);
}

QGroupBox *NewOptionGroupBox(QWidget *parent, const char *name, const char *caption, const QRect &at) {
    return Placed(new QGroupBox(QString::fromUtf8(caption), parent), name, at);
}

QComboBox *NewOptionComboBox(QWidget *parent, const char *name, const QStringList &items, int item,
                             const QRect &at) {
    auto *combo = Placed(new QComboBox(parent), name, at);
    // The items are added before the index is set, so `item` refers to them.
    combo->addItems(items);
    combo->setCurrentIndex(item);
    return combo;
}

QSpinBox *NewOptionSpinEdit(QWidget *parent, const char *name, int minimum, int maximum, int value,
                            const QRect &at) {
    auto *spin = Placed(new QSpinBox(parent), name, at);
    // The range is set first, because a value outside QSpinBox's default range of 0..99 would
    // otherwise be clamped.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QLineEdit *NewOptionEdit(QWidget *parent, const char *name, const QString &text, const QRect &at) {
    return Placed(new QLineEdit(text, parent), name, at);
}

QStringList PinItems(const char *prefix) {
    QStringList items;
    for (int pin = 0; pin < kResetPinCount; ++pin) items << QString::fromUtf8(prefix) + QString::number(pin);
    return items;
}

QStringList RegulatorOutputItems() {
    // Item n is code n in binary; for example, index 5 is "101 : 3.3V".
    return {QStringLiteral("000 : 1.8V"),     QStringLiteral("001 : 2.1V"),
            QStringLiteral("010 : 2.4V"),     QStringLiteral("011 : 2.7V"),
            QStringLiteral("100 : 3.0V"),     QStringLiteral("101 : 3.3V"),
            QStringLiteral("110 : Reserved"), QStringLiteral("111 : Default voltage: 1.8 V")};
}

}  // namespace quenby
