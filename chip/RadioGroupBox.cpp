/*
 * A QGroupBox whose radio buttons sit in a QButtonGroup with ids equal to the item indices, so
 * ItemIndex, SetItemIndex and Item all map between index and button through that group.
 */
#include "chip/RadioGroupBox.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace quenby {
namespace {

constexpr int kFirstRowTop = 18;
constexpr int kRowHeight = 18;
constexpr int kLeft = 10;

}  // namespace

TRadioGroupBox::TRadioGroupBox(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // Rows are placed by hand with no layout, so row i sits at top 18 + 18i (the third at 54),
        // and the box itself is not resized to fit.
        button->move(kLeft, kFirstRowTop + i * kRowHeight);
        button->adjustSize();
        group_->addButton(button, i);
    }
}

int TRadioGroupBox::ItemIndex() const { return group_->checkedId(); }

// An exclusive group cannot uncheck its last button directly, so it is made non-exclusive for
// the moment of clearing.
void TRadioGroupBox::SetItemIndex(int index) {
    // button() returns null for an index with no button, which leads to the clearing path below.
    if (QAbstractButton *button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    group_->setExclusive(false);
    for (QAbstractButton *button : group_->buttons()) button->setChecked(false);
    group_->setExclusive(true);
}

QRadioButton *TRadioGroupBox::Item(int index) const {
    // Null for an index outside the items, which lets callers loop over items until the first
    // null.
    return qobject_cast<QRadioButton *>(group_->button(index));
}

}  // namespace quenby
