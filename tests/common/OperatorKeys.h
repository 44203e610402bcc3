#pragma once
// Keys as the operator sends them: the control takes the focus, and every key goes to the focused
// widget of its window, as the application delivers it.

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QWidget>
#include <initializer_list>

namespace quenby::test {

// Focuses `control` of `window` and returns the widget that now has the window's focus.
inline QWidget *FocusControl(QWidget &window, QWidget *control) {
    control->setFocus();
    QWidget *focused = window.focusWidget();
    EXPECT_TRUE(focused == control || control->isAncestorOf(focused)) << "the control did not take the focus";
    return focused;
}

// Presses `keys` in `control`.
inline void PressKeys(QWidget &window, QWidget *control, std::initializer_list<Qt::Key> keys) {
    QWidget *focused = FocusControl(window, control);
    for (Qt::Key key : keys) QTest::keyClick(focused, key);
}

// Types `text` over what `control` shows: select all, then the characters.
inline void TypeOver(QWidget &window, QWidget *control, const QString &text) {
    QWidget *focused = FocusControl(window, control);
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, text);
}

}  // namespace quenby::test
