// The main window on a screen, for both programs, with one and twelve listed ports and a chip of
// every option layout: as first shown it fits 1280x960, it can be made 1280x720 with every
// control still reachable, no caption, item or edit text is cut, and the hex views' columns hold
// their widest text (and all fit side by side at the default size).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <cstdio>

#include "chip/ChipCatalogue.h"
#include "frontend/HexGridGeometry.h"
#include "frontend/HexTableModel.h"
#include "frontend/MainVQX4Form.h"
#include "tests/edition80/Front80_Fixture.h"

namespace quenby::test {
namespace {

// One chip of every option layout, and of every wording the Nordic layout has.
constexpr const char *kLayoutChips[] = {
    "NRF51822xxAAxx",
    "NRF52832-QFAA",
    "NRF5340QKAA",
    "NRF24LE1-F16xx (Flash)",
    "NRF24LE1-Oxxxx (OTP)",
    "NRF24LU1P-OTP",
    "NRF31562xx_OTP",
    "nRF31512X-OTP",
    "nRF5001",
    "CC2530F256",
    "CC2640R2Fxxx",
    "CC2340R52E0RGER",
    "CC8520xxx",
    "PAR2801xx",
    "MXD2657xx",
    "MXD2660xx",
    "MXD6210xx",
};

constexpr QSize kLargestFirstShown(1280, 960);
constexpr QSize kSmallScreen(1280, 720);

QString Visible(const QString &caption) {
    QString text = caption;
    return text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// The room a control gives its text, as its style lays it out.
QRect TextRoom(QWidget &w) {
    QStyle &style = *w.style();
    if (auto *box = qobject_cast<QCheckBox *>(&w)) {
        QStyleOptionButton o;
        o.initFrom(box);
        return style.subElementRect(QStyle::SE_CheckBoxContents, &o, box);
    }
    if (auto *radio = qobject_cast<QRadioButton *>(&w)) {
        QStyleOptionButton o;
        o.initFrom(radio);
        return style.subElementRect(QStyle::SE_RadioButtonContents, &o, radio);
    }
    if (auto *button = qobject_cast<QPushButton *>(&w)) {
        QStyleOptionButton o;
        o.initFrom(button);
        return style.subElementRect(QStyle::SE_PushButtonContents, &o, button);
    }
    if (auto *combo = qobject_cast<QComboBox *>(&w)) {
        QStyleOptionComboBox o;
        o.initFrom(combo);
        o.editable = combo->isEditable();
        return style.subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, combo);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(&w)) {
        QStyleOptionFrame o;
        o.initFrom(edit);
        o.lineWidth = edit->hasFrame() ? style.pixelMetric(QStyle::PM_DefaultFrameWidth, &o, edit) : 0;
        const QMargins m = edit->textMargins();
        return style.subElementRect(QStyle::SE_LineEditContents, &o, edit)
            .marginsRemoved(m)
            .adjusted(2, 0, -2, 0);
    }
    if (auto *label = qobject_cast<QLabel *>(&w)) {
        const int indent = label->indent() < 0 ? 0 : label->indent();
        return label->contentsRect().adjusted(label->margin() + indent, label->margin(), -label->margin(),
                                              -label->margin());
    }
    return w.contentsRect();
}

// The texts `w` shows: a combo box every item it can drop down.
QStringList TextsOf(QWidget &w) {
    if (auto *button = qobject_cast<QAbstractButton *>(&w)) return {Visible(button->text())};
    if (auto *combo = qobject_cast<QComboBox *>(&w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(&w)) return {edit->text()};
    if (auto *label = qobject_cast<QLabel *>(&w)) return {label->text()};
    return {};
}

class WindowLayout : public Front80Fixture, public testing::WithParamInterface<TEditionKind> {
protected:
    void StartWith(int ports) {
        Build(GetParam());
        WriteFirmwareStandIn();
        QStringList names;
        for (int i = 1; i <= ports; ++i) names << QStringLiteral("COM%1").arg(i);
        ListPorts(names);
        // As first shown on a screen with room to spare.
        window->resize(DefaultMainWindowSize(*window, QRect()));
        firstShown = window->size();
        window->show();
        window->FormShow();
    }
    void Choose(const char *caption) {
        const TChipMenuRow *row = FindChipEntry(QString::fromUtf8(caption));
        ASSERT_NE(row, nullptr) << caption;
        chipForm->ChipItemClick(static_cast<int>(row - ChipMenuRows().data()));
    }
    void Settle() {
        window->layout()->activate();
        QCoreApplication::processEvents();
    }
    const TMainVQX4Form &F() const { return window->Form(); }

    // Every visible text control shows its whole text.
    void ExpectNoTextCut() {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window.get())) continue;
            if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w) &&
                !qobject_cast<QLineEdit *>(w) && !qobject_cast<QLabel *>(w))
                continue;
            const QRect room = TextRoom(*w);
            for (const QString &text : TextsOf(*w)) {
                if (text.contains(u'\n')) continue;
                EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room.width())
                    << w->metaObject()->className() << " " << w->objectName().toStdString() << " \""
                    << text.toStdString() << "\"";
            }
        }
    }

    // A control lies inside the window, or inside a scroll area that does.
    void ExpectEveryControlReachable() {
        const QRect windowRect = window->rect();
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || !w->isVisibleTo(window.get())) continue;
            QWidget *shown = w;
            for (QWidget *p = w->parentWidget(); p && p != window.get(); p = p->parentWidget()) {
                if (qobject_cast<QScrollArea *>(p)) shown = p;
            }
            const QRect at(shown->mapTo(window.get(), QPoint(0, 0)), shown->size());
            EXPECT_TRUE(windowRect.contains(at)) << w->objectName().toStdString() << " at " << at.x() << ","
                                                 << at.y() << " " << at.width() << "x" << at.height();
        }
    }

    // Each column holds its widest text inside the cell's margins; at the default size the view
    // shows all eighteen side by side.
    void ExpectHexColumnsHoldTheirText(bool allInView) {
        for (QTableView *view : {F().HexViewer, F().UICR_View, F().NVMView}) {
            SCOPED_TRACE(view->objectName().toStdString());
            const QFontMetrics m(view->font());
            const int margins =
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            // Measured as whole texts, as the cell elides them.
            int label = 0, byte = 0, text = 0;
            for (QChar c : QStringLiteral("0123456789ABCDEF")) {
                label = std::max(label, m.horizontalAdvance(QStringLiteral("0x") + QString(8, c)));
                byte = std::max(byte, m.horizontalAdvance(QString(2, c)));
            }
            for (char16_t c = 0x20; c < 0x7F; ++c)
                text = std::max(text, m.horizontalAdvance(QString(16, QChar(c))));
            const int grid = view->showGrid() ? 1 : 0;
            EXPECT_GE(view->columnWidth(0), label + margins + grid);
            for (int c = 1; c < kHexColumnCount - 1; ++c) {
                const QString header = view->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GE(view->columnWidth(c), byte + margins + grid) << "byte column " << c;
                EXPECT_GE(view->columnWidth(c), m.horizontalAdvance(header) + margins) << "header " << c;
            }
            EXPECT_GE(view->columnWidth(kHexColumnCount - 1), text + margins + grid);
            EXPECT_NE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            if (!allInView) continue;
            F().ViewPageCtrl->setTabVisible(F().ViewPageCtrl->indexOf(view->parentWidget()), true);
            F().ViewPageCtrl->setCurrentWidget(view->parentWidget());
            Settle();
            int columns = 0;
            for (int c = 0; c < kHexColumnCount; ++c) columns += view->columnWidth(c);
            const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
            EXPECT_LE(columns,
                      view->viewport()->width() + (view->verticalScrollBar()->isVisible() ? 0 : -bar));
        }
        F().ViewPageCtrl->setCurrentWidget(F().TabSheetChip);
    }

    // At the default size nothing needs scrolling sideways: the option panel and the hex views
    // show their full width.
    void ExpectNoSidewaysScrolling() {
        for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
            if (!area->isVisibleTo(window.get())) continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << area->metaObject()->className() << " " << area->objectName().toStdString();
        }
    }

    // The sizes the closing note of a layout change quotes.
    void PrintFigures(int ports) {
        const QSize smallest = window->minimumSizeHint();
        std::printf("[ figures  ] %s, %d ports: first shown %dx%d, smallest %dx%d\n",
                    GetParam() == TEditionKind::V80 ? "8.0" : "8.2", ports, firstShown.width(),
                    firstShown.height(), smallest.width(), smallest.height());
    }

    void CheckEveryChipAt(QSize size, bool defaultSize) {
        for (const char *chip : kLayoutChips) {
            SCOPED_TRACE(chip);
            Choose(chip);
            window->resize(size);
            Settle();
            ASSERT_EQ(window->size(), size);
            ExpectNoTextCut();
            ExpectEveryControlReachable();
            ExpectHexColumnsHoldTheirText(defaultSize);
            if (defaultSize) ExpectNoSidewaysScrolling();
            smallestOfAnyChip = smallestOfAnyChip.expandedTo(window->minimumSizeHint());
        }
    }

    // The smallest size the most demanding chip layout leaves the window.
    void PrintSmallestOfAnyChip() {
        std::printf("[ figures  ] %s: smallest size any chip layout allows %dx%d\n",
                    GetParam() == TEditionKind::V80 ? "8.0" : "8.2", smallestOfAnyChip.width(),
                    smallestOfAnyChip.height());
    }

    QSize firstShown;
    QSize smallestOfAnyChip;
};

TEST_P(WindowLayout, FitsTheScreenWithTwelvePorts) {
    StartWith(12);
    EXPECT_LE(firstShown.width(), kLargestFirstShown.width());
    EXPECT_LE(firstShown.height(), kLargestFirstShown.height());
    EXPECT_TRUE(F().StatusBar1->isVisibleTo(window.get()));
    const QSize smallest = window->minimumSizeHint();
    EXPECT_LE(smallest.width(), kSmallScreen.width());
    EXPECT_LE(smallest.height(), kSmallScreen.height());
    PrintFigures(12);
    CheckEveryChipAt(firstShown, true);
    CheckEveryChipAt(kSmallScreen, false);
    PrintSmallestOfAnyChip();
}

TEST_P(WindowLayout, FitsTheScreenWithOnePort) {
    StartWith(1);
    EXPECT_LE(firstShown.width(), kLargestFirstShown.width());
    EXPECT_LE(firstShown.height(), kLargestFirstShown.height());
    EXPECT_FALSE(F().Gauge2->isVisibleTo(window.get()));
    PrintFigures(1);
    CheckEveryChipAt(firstShown, true);
    CheckEveryChipAt(kSmallScreen, false);
}

// Each window shows exactly its own caption: the application adds no display name.
TEST_P(WindowLayout, CaptionIsTheTitleAlone) {
    Build(GetParam());
    EXPECT_EQ(window->windowTitle(), QString::fromLatin1(kApplicationTitle));
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowLayout, testing::Values(TEditionKind::Current, TEditionKind::V80),
                         [](const testing::TestParamInfo<TEditionKind> &info) { return EditionName(info); });

}  // namespace
}  // namespace quenby::test
