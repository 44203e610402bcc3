#pragma once
// A titled group of radio buttons chosen by item index, stacked one per row.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace quenby {

class TRadioGroupBox final : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroupBox(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    // The checked item, or -1 when none is checked.
    int ItemIndex() const;
    // Checks item `index`; an index outside the items checks none.
    void SetItemIndex(int index);
    QRadioButton *Item(int index) const;

private:
    QButtonGroup *group_ = nullptr;
};

}  // namespace quenby
