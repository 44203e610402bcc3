// The mouse wheel over the main window and its dialogs, delivered as the platform delivers it: to
// the widget under the pointer, which hands it on to its parents when it does not take it. A spin
// box or combo box the operator did not focus keeps its value and does not take the focus; the
// option panel scrolls instead, also with the pointer resting on its controls; and what the next
// command sends to a box is what it sent before the wheel turned.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chip/Cfg5283x.h"
#include "chip/Cfg5340xRT.h"
#include "chip/CfgRF500X.h"
#include "frontend/BarScnPrgRT.h"
#include "frontend/ConfigSN.h"
#include "link/DefinVQX4.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr int kNotch = 120;  // one notch of a wheel, in eighths of a degree
constexpr int kMostNotches = 200;

// One notch at `pos` of `window` (up for +1, down for -1), as a real wheel arrives there.
void WheelNotch(QWidget &window, QPoint pos, int direction) {
    QWidget *under = window.childAt(pos);
    if (under == nullptr) under = &window;
    QWheelEvent wheel(under->mapFrom(&window, QPointF(pos)), window.mapToGlobal(QPointF(pos)), QPoint(),
                      QPoint(0, direction * kNotch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(under, &wheel);
}

// The spin boxes and combo boxes of `root` an operator can reach with the pointer.
std::vector<QWidget *> WheelControls(QWidget &root) {
    std::vector<QWidget *> controls;
    for (QWidget *w : root.findChildren<QWidget *>()) {
        const bool stepped = qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w);
        if (stepped && w->isVisible() && w->isEnabled()) controls.push_back(w);
    }
    return controls;
}

// What the control shows: a combo box its item, a spin box its text.
std::string ValueOf(const QWidget *control) {
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return (QString::number(combo->currentIndex()) + u':' + combo->currentText()).toStdString();
    return qobject_cast<const QAbstractSpinBox *>(control)->text().toStdString();
}

std::vector<std::string> ValuesOf(const std::vector<QWidget *> &controls) {
    std::vector<std::string> values;
    for (const QWidget *c : controls) values.push_back(ValueOf(c));
    return values;
}

// Shows `window` active on the screen, so that a control can hold the keyboard focus.
void ShowActive(QWidget &window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The scroll area `control` lies in, or null.
QScrollArea *ScrollAreaOf(QWidget *control) {
    for (QWidget *w = control->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) return area;
    }
    return nullptr;
}

// Where the pointer rests on `control`, brought into view first.
QPoint PointerOn(QWidget &window, QWidget *control) {
    if (QScrollArea *area = ScrollAreaOf(control)) area->ensureWidgetVisible(control);
    return control->mapTo(&window, control->rect().center());
}

void ExpectValues(const std::vector<QWidget *> &controls, const std::vector<std::string> &values) {
    const std::vector<std::string> now = ValuesOf(controls);
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(now[i], values[i]) << controls[i]->objectName().toStdString();
}

// Turns the wheel over each control, three notches down and one up: no value may change and no
// control may take the focus.
void TurnOverEach(QWidget &window, const std::vector<QWidget *> &controls) {
    const std::vector<std::string> before = ValuesOf(controls);
    for (QWidget *control : controls) {
        const QPoint at = PointerOn(window, control);
        for (int direction : {-1, -1, -1, 1}) WheelNotch(window, at, direction);
        EXPECT_FALSE(control->hasFocus()) << control->objectName().toStdString() << " took the focus";
    }
    ExpectValues(controls, before);
}

struct TLineCase {
    const char *Chip;
    bool ReadbackProtection;  // "Readback Protection." ticked: the NUPP item goes into the lock word
    std::uint8_t SclkCode;    // settings byte 57
    int LockWord;             // settings bytes 20-21, or -1 where the chip leaves it to other tests
};

const TLineCase kLineCases[] = {
    {"NRF24LE1-F16xx (Flash)", true, 0, 0xFF00},
    {"CC2530F256", false, 0, -1},
};

class WheelOnTheLine : public ChipWindowRig {
protected:
    void SetUp() override {
        ChipWindowRig::SetUp();
        ReadyChannels(1);
    }
    // Blank Check on the box; the settings block it received (bytes 4, 6 and 7 are random).
    TBytes BlankCheckSettings() {
        Box(0).ClearReceived();
        window->Form().ChipBlankCheck1->trigger();
        EXPECT_TRUE(WaitIdle());
        for (const boxsim::TPacket &p : Box(0).Received()) {
            if (p.Settings().empty()) continue;
            TBytes settings(p.Settings().begin(), p.Settings().end());
            settings[4] = settings[6] = settings[7] = 0;
            return settings;
        }
        ADD_FAILURE() << "the box got no settings block";
        return TBytes(64);
    }
    // The pointer rests at `at` over the panel: the wheel turns down past the end of the panel's
    // scroll range and back up past its start.
    void SweepPanel(QPoint at, QScrollBar &bar) {
        for (int direction : {-1, 1}) {
            const int end = direction < 0 ? bar.maximum() : bar.minimum();
            int notches = 0;
            while (bar.value() != end && notches++ < kMostNotches) WheelNotch(*window, at, direction);
            EXPECT_EQ(bar.value(), end) << "the panel did not scroll to its end";
            for (int i = 0; i < 3; ++i) WheelNotch(*window, at, direction);
        }
    }
};

TEST_F(WheelOnTheLine, WheelOverTheOptionPanelScrollsItAndTheBoxGetsTheSameSettings) {
    for (const TLineCase &c : kLineCases) {
        SCOPED_TRACE(c.Chip);
        Choose(c.Chip);
        const TMainVQX4Form &f = window->Form();
        if (c.ReadbackProtection) {
            f.ChkBoxLockBug->setChecked(true);
            ASSERT_TRUE(f.ComBoxNUPP->isVisibleTo(window.get()));
        }
        ShowActive(*window);
        // Lowest: the panel is taller than its page and scrolls.
        window->resize(window->width(), 1);
        QApplication::sendPostedEvents();
        QScrollArea *scroll = ScrollAreaOf(f.SpinEditPwr);
        ASSERT_NE(scroll, nullptr);
        QScrollBar &bar = *scroll->verticalScrollBar();
        ASSERT_GT(bar.maximum(), 0) << "the option panel fits its page";

        const TBytes before = BlankCheckSettings();
        EXPECT_EQ(before[56], 5);
        EXPECT_EQ(before[57], c.SclkCode);
        if (c.LockWord >= 0) {
            EXPECT_EQ(before[20] | before[21] << 8, c.LockWord);
        }

        const std::vector<QWidget *> controls = WheelControls(*window);
        const std::vector<std::string> values = ValuesOf(controls);
        for (QWidget *control : controls) {
            SCOPED_TRACE(control->objectName().toStdString());
            if (scroll->isAncestorOf(control)) SweepPanel(PointerOn(*window, control), bar);
        }
        ExpectValues(controls, values);
        TurnOverEach(*window, controls);

        const TBytes after = BlankCheckSettings();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "settings byte " << i;
        window->hide();
    }
}

class WheelFixture : public ChipWindowFixture {};

// A click or Tab gives the control the focus; then the wheel steps it, and the panel stays.
TEST_F(WheelFixture, FocusedControlTakesTheWheel) {
    Choose("CC2530F256");
    const TMainVQX4Form &f = window->Form();
    ShowActive(*window);
    window->resize(window->width(), 1);
    QApplication::sendPostedEvents();
    struct Case {
        QWidget *control;
        std::function<void()> focus;
        std::string stepped;  // after one notch down
    };
    const Case cases[] = {
        {f.SpinEditPwr, [&] { QTest::mouseClick(f.SpinEditPwr, Qt::LeftButton); },
         std::to_string(f.SpinEditPwr->value() - f.SpinEditPwr->singleStep())},
        {f.ComBoxSpdCLK, [&] { f.ComBoxSpdCLK->setFocus(Qt::TabFocusReason); },
         "1:" + f.ComBoxSpdCLK->itemText(1).toStdString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        QScrollArea *scroll = ScrollAreaOf(c.control);
        ASSERT_NE(scroll, nullptr);
        const QPoint at = PointerOn(*window, c.control);
        const int scrolled = scroll->verticalScrollBar()->value();
        c.focus();
        ASSERT_TRUE(c.control->hasFocus());
        WheelNotch(*window, at, -1);
        EXPECT_EQ(ValueOf(c.control), c.stepped);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    }
}

// The guard holds back the wheel alone: every spin box and combo box, focused or not, still draws.
TEST_F(WheelFixture, UnfocusedControlsStillDraw) {
    Choose("CC2530F256");
    ShowActive(*window);
    const std::vector<QWidget *> controls = WheelControls(*window);
    ASSERT_FALSE(controls.empty());
    for (QWidget *control : controls) {
        const QImage image = control->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 2) << control->objectName().toStdString() << " drew nothing";
    }
}

// The dialogs opened over the main window hold to the same rule.
TEST_F(WheelFixture, DialogControlsIgnoreTheWheelUnlessFocused) {
    gChipFamily = '$';
    gChipSeries = 0x10;
    const std::function<std::unique_ptr<QWidget>()> dialogs[] = {
        [&] { return std::make_unique<TConfigSNForm>(window.get()); },
        [&] { return std::make_unique<TBarSnPrgFrmX>(window.get()); },
        [&] { return std::make_unique<TCfg52xUICRForm>(window.get()); },
        [&] { return std::make_unique<TCfg53xUICRForm>(window.get()); },
        [&] { return std::make_unique<TCfgRF500xForm>(window.get()); },
    };
    int seen = 0;
    for (const auto &make : dialogs) {
        std::unique_ptr<QWidget> dialog = make();
        SCOPED_TRACE(dialog->metaObject()->className());
        ShowActive(*dialog);
        const std::vector<QWidget *> controls = WheelControls(*dialog);
        seen += static_cast<int>(controls.size());
        TurnOverEach(*dialog, controls);
        dialog->hide();
    }
    EXPECT_GE(seen, 5) << "the dialogs hold spin boxes and combo boxes";
}

}  // namespace
}  // namespace quenby::test
