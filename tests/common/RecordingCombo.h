#pragma once
// A port combo box that only remembers its items and its shown text.

#include <QStringList>

#include "link/PortList.h"

namespace quenby::test {

class TRecordingCombo final : public IPortCombo {
public:
    void Clear() override { Items.clear(); }
    void AddItem(const QString &name) override { Items.append(name); }
    int Count() const override { return static_cast<int>(Items.size()); }
    QString Item(int index) const override { return Items.value(index); }
    void SetText(const QString &text) override { Text = text; }

    QStringList Items;
    QString Text;
};

}  // namespace quenby::test
