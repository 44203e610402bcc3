// The main window on the screens of a station, for both programs, with one and twelve listed
// ports and a chip of every option layout, at the platform's font and at an 11-point one. Framed
// by a window manager it first shows inside the screen's room for windows: on 1920x1080 at the
// size its layout asks for, with the whole option panel, eight log lines, the twelve gauges and
// every hex column in view; on 1366x768 and 1280x720 maximised with every control reachable. At
// its smallest size every control is still reachable, and no caption, item, edit text, group
// title, tab caption or status text is cut anywhere.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "frontend/ElidedLabel.h"
#include "frontend/HexGridGeometry.h"
#include "frontend/HexTableModel.h"
#include "frontend/MainVQX4Form.h"
#include "frontend/OptionPanel.h"
#include "frontend/WindowPlacement.h"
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

// The screens of a station: the room for windows each leaves.
struct TScreen {
    const char *Name;
    QRect Available;
};
constexpr TScreen kFullHd{"1920x1080", QRect(0, 0, 1920, 1080)};
constexpr TScreen kSmallScreens[] = {{"1366x768", QRect(0, 0, 1366, 768)},
                                     {"1280x720", QRect(0, 0, 1280, 720)}};
// Between the two, where the option panel's arrangement changes with the width.
constexpr TScreen kMidScreens[] = {{"1600x900", QRect(0, 0, 1600, 900)},
                                   {"1536x864", QRect(0, 0, 1536, 864)},
                                   {"1440x900", QRect(0, 0, 1440, 900)}};

// Frames window managers draw: a thin one (title bar 20, borders 1, bottom 5) and one with a tall
// title bar.
constexpr QMargins kThinFrame(1, 20, 1, 5);
constexpr QMargins kTallFrame(4, 37, 4, 4);
constexpr QMargins kFrames[] = {kThinFrame, kTallFrame};

constexpr int kWantedMemoLines = 8;

// The font size, in pixels, the window's layout is drawn up for: a 9-point font at 96 dpi.
constexpr int kDesignFontPixels = 12;

// The fonts the window is held to: the platform's, and those of a desktop set to 11 points, whose
// application font and fixed-pitch font both are 11 points. The desktop's fonts are given as a
// 96-dpi screen draws them (15 px), whatever dpi the tests run at: the platform's font is the one
// that follows it.
struct TFontCase {
    const char *Name;
    int PointSize;  // 0: the platform's
};
int PixelsAt96Dpi(int points) { return (points * 96 + 36) / 72; }
constexpr TFontCase kFonts[] = {{"DefaultFont", 0}, {"Font11pt", 11}};

// How much of a hex view must show side by side.
enum class THexColumnsInView { Any, AddressAndBytes, All };

// The arrangement each chip layout gave the option panel, and whether the panel scrolled.
struct TArrangement {
    const char *Chip;
    bool Wide;
    bool Scrolls;
};

// The longest texts the status panels show: the check values, a loaded file from a station's
// release folder and the counter.
constexpr const char *kStatusTexts[] = {
    "AccSum: 0xFFFF", "CRCSum: 0xFFFF",
    "/home/operator/Images/release-2026-12-01/ProductA_main_firmware_v1.2.3.bin", "OnLine Counter: 99999"};

// Where a window placed as `first` stands once a window manager framed it with `frame`: the
// program puts its own area where the frame allowance would leave it, and the manager draws its
// frame around that; maximised, the frame fills the room.
struct TFramed {
    QRect Frame;
    QSize Client;
};
TFramed Framed(const TFirstShowing &first, const QRect &available, const QMargins &frame) {
    if (first.Maximised) return {available, available.marginsRemoved(frame).size()};
    const QPoint client = first.FrameTopLeft + QPoint(kFrameAllowance.left(), kFrameAllowance.top());
    return {QRect(client, first.Client).marginsAdded(frame), first.Client};
}

// The part of `w` its ancestors up to `top` leave in view.
QRect InView(QWidget &w, QWidget &top) {
    QRect r(w.mapTo(&top, QPoint(0, 0)), w.size());
    for (QWidget *p = w.parentWidget(); p && p != &top; p = p->parentWidget())
        r &= QRect(p->mapTo(&top, QPoint(0, 0)), p->size());
    return r & top.rect();
}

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
    if (auto *group = qobject_cast<QGroupBox *>(&w)) {
        QStyleOptionGroupBox o;
        o.initFrom(group);
        o.text = group->title();
        o.lineWidth = 1;
        o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        o.textAlignment = group->alignment();
        // The label is as wide as its text; what the box does not hold is cut.
        return style.subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, group) & group->rect();
    }
    if (auto *label = qobject_cast<QLabel *>(&w)) {
        const int indent = label->indent() < 0 ? 0 : label->indent();
        return label->contentsRect().adjusted(label->margin() + indent, label->margin(), -label->margin(),
                                              -label->margin());
    }
    return w.contentsRect();
}

// The texts `w` shows: a combo box every item it can drop down, the loaded file's panel the name
// as it fits.
QStringList TextsOf(QWidget &w) {
    if (auto *elided = dynamic_cast<TElidedLabel *>(&w)) return {elided->ShownText()};
    if (auto *button = qobject_cast<QAbstractButton *>(&w)) return {Visible(button->text())};
    if (auto *combo = qobject_cast<QComboBox *>(&w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(&w)) return {edit->text()};
    if (auto *label = qobject_cast<QLabel *>(&w)) return {label->text()};
    if (auto *group = qobject_cast<QGroupBox *>(&w)) return {Visible(group->title())};
    return {};
}

using TLayoutCase = std::tuple<TEditionKind, TFontCase>;

class WindowLayout : public Front80Fixture, public testing::WithParamInterface<TLayoutCase> {
protected:
    void SetUp() override {
        Front80Fixture::SetUp();
        platformFont = QApplication::font();
        if (const int points = std::get<TFontCase>(GetParam()).PointSize) {
            QFont font = platformFont;
            font.setPixelSize(PixelsAt96Dpi(points));
            QApplication::setFont(font);
            QFont fixed = HexGridFont();
            fixed.setPixelSize(PixelsAt96Dpi(points));
            SetHexGridFont(fixed);
        }
    }
    void TearDown() override {
        Front80Fixture::TearDown();
        QApplication::setFont(platformFont);
        SetHexGridFont(std::nullopt);
    }
    const char *Program() const {
        return std::get<TEditionKind>(GetParam()) == TEditionKind::V80 ? "8.0" : "8.2";
    }

    // Starts the program with `ports` listed as it first shows on 1920x1080.
    void StartWith(int ports) {
        Build(std::get<TEditionKind>(GetParam()));
        WriteFirmwareStandIn();
        QStringList names;
        for (int i = 1; i <= ports; ++i) names << QStringLiteral("COM%1").arg(i);
        ListPorts(names);
        window->ShowFirstTime(kFullHd.Available, kFrameAllowance);
        window->FormShow();
        Settle();
        // The grids are drawn in the desktop's fixed-pitch font, of the desktop's size.
        if (std::get<TFontCase>(GetParam()).PointSize) {
            EXPECT_EQ(QFontInfo(F().HexViewer->font()).pixelSize(),
                      QFontInfo(QApplication::font()).pixelSize());
        }
        firstShown = window->size();
        wantedAtFirst = WantedMainWindowSize(*window);
        for (int i = 0; i < 4; ++i) F().StatusPanels[i]->setText(QString::fromLatin1(kStatusTexts[i]));
        Settle();
    }
    void Choose(const char *caption) {
        const TChipMenuRow *row = FindChipEntry(QString::fromUtf8(caption));
        ASSERT_NE(row, nullptr) << caption;
        chipForm->ChipItemClick(static_cast<int>(row - ChipMenuRows().data()));
    }
    // Chooses `chip` in a window of `size`; false where the window does not take that size.
    bool ChooseAt(const char *chip, QSize size) {
        Choose(chip);
        window->resize(size);
        Settle();
        EXPECT_EQ(window->size(), size);
        return window->size() == size;
    }
    // Runs the event loop until the window's layout no longer changes.
    void Settle() {
        QSize smallest;
        for (int round = 0; round < 20; ++round) {
            window->layout()->activate();
            QCoreApplication::processEvents();
            if (round > 0 && window->minimumSizeHint() == smallest) return;
            smallest = window->minimumSizeHint();
        }
        ADD_FAILURE() << "the layout does not settle";
    }
    // The smallest size the window allows, once its layout has settled.
    QSize Smallest() {
        Settle();
        return window->minimumSizeHint();
    }
    const TMainVQX4Form &F() const { return window->Form(); }

    // Every visible text control shows its whole text: captions, items, edits, labels, group
    // titles and tab captions.
    void ExpectNoTextCut() {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window.get())) continue;
            if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                ExpectTabCaptionsWhole(*tabs);
                continue;
            }
            if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w) &&
                !qobject_cast<QLineEdit *>(w) && !qobject_cast<QLabel *>(w) && !qobject_cast<QGroupBox *>(w))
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
    // Each visible tab is as wide as its caption asks and lies in the bar.
    void ExpectTabCaptionsWhole(QTabBar &tabs) {
        const int space = tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
        for (int i = 0; i < tabs.count(); ++i) {
            if (!tabs.isTabVisible(i)) continue;
            const QString caption = Visible(tabs.tabText(i));
            EXPECT_GE(tabs.tabRect(i).width(), tabs.fontMetrics().horizontalAdvance(caption) + space)
                << "tab \"" << caption.toStdString() << "\"";
            EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(i))) << "tab \"" << caption.toStdString() << "\"";
        }
    }

    // A control lies inside the window, or inside a scroll area that does (it can be scrolled
    // into view).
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

    // Every named control shows whole as it stands, without scrolling anything.
    void ExpectEveryControlInView() {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || !w->isVisibleTo(window.get())) continue;
            ExpectInView(*w);
        }
    }
    void ExpectInView(QWidget &w) {
        const QRect whole(w.mapTo(window.get(), QPoint(0, 0)), w.size());
        const QRect seen = InView(w, *window);
        EXPECT_EQ(seen, whole) << w.objectName().toStdString() << " " << whole.width() << "x"
                               << whole.height() << " at " << whole.x() << "," << whole.y() << " shows "
                               << seen.width() << "x" << seen.height();
    }
    // The option panel needs no scrolling at all.
    void ExpectWholeOptionPanel() {
        auto *scroll = F().ChkBoxLockBug->parentWidget()->parentWidget()->parentWidget()->parentWidget();
        auto *area = qobject_cast<QScrollArea *>(scroll);
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the option panel scrolls";
        EXPECT_LE(area->widget()->height(), area->viewport()->height());
    }
    // The log shows `lines` lines above the gauges.
    void ExpectMemoLines(int lines) {
        const QPlainTextEdit &memo = *F().InfoMemo;
        EXPECT_GE(memo.viewport()->height() - 2 * static_cast<int>(memo.document()->documentMargin()),
                  lines * memo.fontMetrics().lineSpacing())
            << "memo " << memo.viewport()->height() << " px";
    }
    // The status bar shows each panel's text whole.
    void ExpectStatusTextsInView() {
        for (QLabel *panel : F().StatusPanels) ExpectInView(*panel);
    }

    // Each column holds its widest text inside the cell's margins; the view shows side by side
    // the columns asked for.
    void ExpectHexColumnsHoldTheirText(THexColumnsInView inView) {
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
            if (inView == THexColumnsInView::Any) continue;
            const bool wasVisible =
                F().ViewPageCtrl->isTabVisible(F().ViewPageCtrl->indexOf(view->parentWidget()));
            F().ViewPageCtrl->setTabVisible(F().ViewPageCtrl->indexOf(view->parentWidget()), true);
            F().ViewPageCtrl->setCurrentWidget(view->parentWidget());
            Settle();
            const int shown = inView == THexColumnsInView::All ? kHexColumnCount : kHexColumnCount - 1;
            EXPECT_LE(ColumnsWidth(*view, shown), RoomForColumns(*view));
            F().ViewPageCtrl->setTabVisible(F().ViewPageCtrl->indexOf(view->parentWidget()), wasVisible);
        }
        F().ViewPageCtrl->setCurrentWidget(F().TabSheetChip);
        Settle();
    }

    // The first `count` columns of `view` side by side.
    static int ColumnsWidth(const QTableView &view, int count) {
        int width = 0;
        for (int c = 0; c < count; ++c) width += view.columnWidth(c);
        return width;
    }
    // The width `view` shows columns in, beside a vertical scroll bar whether it shows one now or
    // not: a full flash view has one.
    static int RoomForColumns(const QTableView &view) {
        const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
        return view.viewport()->width() - (view.verticalScrollBar()->isVisible() ? 0 : bar);
    }

    // The scroll area that holds the option panel.
    TOptionScroll *OptionScroll() const {
        return dynamic_cast<TOptionScroll *>(
            F().ChkBoxLockBug->parentWidget()->parentWidget()->parentWidget()->parentWidget());
    }
    // The option panel stands wide wherever the flash grid beside it still shows its address and
    // byte columns; narrow only where the wide panel would push some of them out of view.
    TArrangement ExpectArrangementByRule(const char *chip) {
        TOptionScroll *scroll = OptionScroll();
        if (!scroll) {
            ADD_FAILURE() << "no option panel";
            return {chip, false, false};
        }
        const TOptionPanel *panel = &scroll->Panel();
        const QTableView &grid = *F().HexViewer;
        const int bytes = ColumnsWidth(grid, kHexColumnCount - 1);
        if (panel->Wide()) {
            EXPECT_GE(RoomForColumns(grid), bytes) << "the wide panel pushes byte columns out of view";
        } else {
            const int wider = scroll->WholeSizeFor(true).width() - scroll->width();
            EXPECT_LT(RoomForColumns(grid) - wider, bytes)
                << "narrow panel where the wide one leaves every byte column in view";
        }
        return {chip, panel->Wide(), scroll->verticalScrollBar()->isVisible()};
    }
    // The check boxes of the run options show whole.
    void ExpectRunOptionsInView() {
        for (QWidget *box : std::initializer_list<QWidget *>{
                 F().ChkBoxDelay, F().ChkBoxNotBlk, F().ChkBoxShutPow, F().ChkBoxStrChip, F().CheckBoxCtrl})
            ExpectInView(*box);
    }
    // One line for a screen: each chip layout under the arrangement it used.
    void PrintArrangements(const char *where, const std::vector<TArrangement> &arrangements) {
        std::string line;
        for (const bool wide : {true, false}) {
            for (const bool scrolls : {false, true}) {
                std::string chips;
                for (const TArrangement &a : arrangements) {
                    if (a.Wide == wide && a.Scrolls == scrolls)
                        chips += (chips.empty() ? "" : ", ") + std::string(a.Chip);
                }
                if (chips.empty()) continue;
                line += std::string(line.empty() ? "" : "; ") + (wide ? "wide" : "narrow") +
                        (scrolls ? ", panel scrolls: " : ", panel whole: ") + chips;
            }
        }
        std::printf("[ figures  ] %s %s %s: %s\n", Program(), std::get<TFontCase>(GetParam()).Name, where,
                    line.c_str());
    }

    // At the first size nothing needs scrolling sideways: the option panel and the hex views
    // show their full width.
    void ExpectNoSidewaysScrolling() {
        for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
            if (!area->isVisibleTo(window.get())) continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << area->metaObject()->className() << " " << area->objectName().toStdString();
        }
    }

    // On 1920x1080, as first shown: every chip layout shows whole, with the log, the gauges and
    // the hex columns.
    void CheckEveryChipAsFirstShown() {
        const QSize size = window->size();
        std::vector<TArrangement> arrangements;
        for (const char *chip : kLayoutChips) {
            SCOPED_TRACE(chip);
            Choose(chip);
            Settle();
            ASSERT_EQ(window->size(), size);
            ExpectNoTextCut();
            ExpectEveryControlInView();
            ExpectWholeOptionPanel();
            ExpectMemoLines(kWantedMemoLines);
            ExpectHexColumnsHoldTheirText(THexColumnsInView::All);
            ExpectNoSidewaysScrolling();
            ExpectWholeFileName();
            arrangements.push_back(ExpectArrangementByRule(chip));
        }
        PrintArrangements("on 1920x1080 as first shown", arrangements);
    }
    // The loaded file's panel shows the whole name.
    void ExpectWholeFileName() {
        auto *panel = dynamic_cast<TElidedLabel *>(F().StatusPanels[kLoadedFilePanel]);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->ShownText().toStdString(), panel->text().toStdString());
    }
    // At `size`, on the screen `where`: every chip layout keeps its texts whole and every control
    // reachable, the option panel arranged by the rule and the hex columns asked for in view.
    void CheckEveryChipAt(QSize size, THexColumnsInView inView, const char *where) {
        std::vector<TArrangement> arrangements;
        for (const char *chip : kLayoutChips) {
            SCOPED_TRACE(chip);
            if (!ChooseAt(chip, size)) return;
            ExpectNoTextCut();
            ExpectEveryControlReachable();
            ExpectStatusTextsInView();
            ExpectHexColumnsHoldTheirText(inView);
            arrangements.push_back(ExpectArrangementByRule(chip));
        }
        PrintArrangements(where, arrangements);
    }
    // At the smallest size each chip layout allows: the same, with the status texts in view.
    QSize CheckEveryChipAtItsSmallest() {
        QSize smallestOfAny;
        for (const char *chip : kLayoutChips) {
            SCOPED_TRACE(chip);
            Choose(chip);
            const QSize smallest = Smallest();
            window->resize(smallest);
            Settle();
            EXPECT_EQ(window->size(), smallest);
            ExpectNoTextCut();
            ExpectEveryControlReachable();
            ExpectStatusTextsInView();
            smallestOfAny = smallestOfAny.expandedTo(smallest);
        }
        return smallestOfAny;
    }

    // The first showing on `screen`: the framed window inside the room for windows, whatever frame
    // the manager draws, and the whole window (its status bar included) on the screen.
    QSize ExpectFirstShowingFits(const TScreen &screen) {
        const TFirstShowing first =
            FirstShowing(WantedMainWindowSize(*window), screen.Available, kFrameAllowance);
        const QSize smallest = Smallest();
        QSize tightest = first.Client;
        for (const QMargins &frame : kFrames) {
            const TFramed framed = Framed(first, screen.Available, frame);
            EXPECT_TRUE(screen.Available.contains(framed.Frame))
                << screen.Name << ": framed " << framed.Frame.width() << "x" << framed.Frame.height()
                << " at " << framed.Frame.x() << "," << framed.Frame.y();
            EXPECT_GE(framed.Client.width(), smallest.width()) << screen.Name;
            EXPECT_GE(framed.Client.height(), smallest.height()) << screen.Name;
            tightest = tightest.boundedTo(framed.Client);
        }
        const TFramed thin = Framed(first, screen.Available, kThinFrame);
        std::printf("[ figures  ] %s %s: on %s first shown %s, framed %dx%d, window %dx%d\n", Program(),
                    std::get<TFontCase>(GetParam()).Name, screen.Name,
                    first.Maximised ? "maximised" : "normal", thin.Frame.width(), thin.Frame.height(),
                    thin.Client.width(), thin.Client.height());
        return tightest;
    }
    // Where the window stands as first shown in the normal state on `room`: framed by any manager
    // (or by the whole allowance), it lies inside the room, its status bar included.
    void ExpectPlacedInside(const QRect &room) {
        ASSERT_EQ(window->windowState(), Qt::WindowNoState);
        for (const QMargins &frame : {kThinFrame, kTallFrame, kFrameAllowance}) {
            const QRect framed = window->geometry().marginsAdded(frame);
            EXPECT_TRUE(room.contains(framed)) << "framed " << framed.width() << "x" << framed.height()
                                               << " at " << framed.x() << "," << framed.y();
        }
    }
    void PrintSmallest(int ports, QSize smallest) {
        const QSize framed = smallest.grownBy(kThinFrame);
        std::printf("[ figures  ] %s %s, %d port(s): smallest window %dx%d, framed %dx%d\n", Program(),
                    std::get<TFontCase>(GetParam()).Name, ports, smallest.width(), smallest.height(),
                    framed.width(), framed.height());
    }

    // The application font and the hex grid's fixed font, as drawn, are no larger than `pixels`.
    bool FontsAtMost(int pixels) const {
        return QFontInfo(QApplication::font()).pixelSize() <= pixels &&
               QFontInfo(F().HexViewer->font()).pixelSize() <= pixels;
    }

    QFont platformFont;
    QSize firstShown;
    QSize wantedAtFirst;
};

// On 1920x1080 the window first shows at the size its layout asks for, framed inside the screen,
// with everything in view for every chip layout.
TEST_P(WindowLayout, FirstShowsWholeOnAFullHdScreen) {
    StartWith(12);
    const TFirstShowing first = FirstShowing(wantedAtFirst, kFullHd.Available, kFrameAllowance);
    EXPECT_FALSE(first.Maximised);
    EXPECT_EQ(firstShown, first.Client);
    EXPECT_GE(firstShown.width(), kLeastFirstWidth);
    ExpectPlacedInside(kFullHd.Available);
    ExpectFirstShowingFits(kFullHd);
    CheckEveryChipAsFirstShown();
}

// On the smaller screens the window first shows maximised, its frame from the corner of the room
// (the platform's screen gives the maximised size), and restored it fits the room with a frame.
TEST_P(WindowLayout, FirstShowsMaximisedOnTheSmallerScreens) {
    for (const TScreen &screen : kSmallScreens) {
        SCOPED_TRACE(screen.Name);
        Build(std::get<TEditionKind>(GetParam()));
        WriteFirmwareStandIn();
        ASSERT_EQ(screen.Available.topLeft(),
                  QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        window->ShowFirstTime(screen.Available, kFrameAllowance);
        window->FormShow();
        Settle();
        EXPECT_TRUE(window->isMaximized());
        EXPECT_EQ(window->frameGeometry().topLeft(), screen.Available.topLeft());
        const QSize restored = window->normalGeometry().size().grownBy(kFrameAllowance);
        EXPECT_LE(restored.width(), screen.Available.width());
        EXPECT_LE(restored.height(), screen.Available.height());
        configSNForm.reset();
        chipForm.reset();
        window.reset();
    }
}

// On the smaller screens the window first shows inside the room for windows, maximised where its
// size does not fit, with every control reachable.
TEST_P(WindowLayout, FirstShowsInsideSmallerScreens) {
    StartWith(12);
    std::vector<TScreen> screens(std::begin(kMidScreens), std::end(kMidScreens));
    screens.insert(screens.end(), std::begin(kSmallScreens), std::end(kSmallScreens));
    for (const TScreen &screen : screens) {
        SCOPED_TRACE(screen.Name);
        const QSize client = ExpectFirstShowingFits(screen);
        // With fonts of the size the window is drawn up for, 1366 px leave every byte column of
        // the grid in view beside the option panel; on 1280 px or with larger fonts the grid may
        // scroll sideways.
        const bool bytesInView = screen.Available.width() >= 1366 && FontsAtMost(kDesignFontPixels);
        const bool maximised =
            FirstShowing(WantedMainWindowSize(*window), screen.Available, kFrameAllowance).Maximised;
        const std::string where =
            std::string("on ") + screen.Name + (maximised ? " maximised" : " as first shown");
        CheckEveryChipAt(client, bytesInView ? THexColumnsInView::AddressAndBytes : THexColumnsInView::Any,
                         where.c_str());
    }
}

// A window a little narrower than first shown keeps the wide option panel whole beside the grid's
// address and byte columns; only the grid's text column goes out of view for it. Maximised on
// 1440x900 the wide panel keeps the run options in view.
TEST_P(WindowLayout, OptionPanelStaysWideWhileTheGridShowsItsBytes) {
    StartWith(12);
    const QSize narrowed = firstShown - QSize(9, 0);
    for (const char *chip : kLayoutChips) {
        SCOPED_TRACE(chip);
        if (!ChooseAt(chip, narrowed)) return;
        ExpectArrangementByRule(chip);
        ExpectWholeOptionPanel();
        ExpectEveryControlInView();
        ExpectHexColumnsHoldTheirText(THexColumnsInView::AddressAndBytes);
    }
    const QSize maximised = kMidScreens[2].Available.marginsRemoved(kTallFrame).size();
    for (const char *chip : kLayoutChips) {
        SCOPED_TRACE(chip);
        if (!ChooseAt(chip, maximised)) return;
        const TArrangement arrangement = ExpectArrangementByRule(chip);
        if (FontsAtMost(kDesignFontPixels)) {
            EXPECT_TRUE(arrangement.Wide) << "on 1440x900";
        }
        if (arrangement.Wide) ExpectRunOptionsInView();
    }
}

// Narrowed a pixel at a time, the panel turns narrow at the very width where the wide one would
// push a byte column out of view, not before and not after.
TEST_P(WindowLayout, OptionPanelTurnsNarrowWhereTheByteColumnsStopFitting) {
    StartWith(12);
    Choose("CC2530F256");
    int narrow = Smallest().width(), wide = firstShown.width();
    const auto wideAt = [&](int width) {
        window->resize(width, firstShown.height());
        Settle();
        return OptionScroll()->Panel().Wide();
    };
    ASSERT_NE(OptionScroll(), nullptr);
    ASSERT_FALSE(wideAt(narrow));
    ASSERT_TRUE(wideAt(wide));
    while (wide - narrow > 1) {
        const int middle = (wide + narrow) / 2;
        (wideAt(middle) ? wide : narrow) = middle;
    }
    for (const int width : {narrow, wide}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(wideAt(width), width == wide);
        ExpectArrangementByRule("CC2530F256");
    }
}

TEST_P(WindowLayout, SmallestSizeWithTwelvePorts) {
    StartWith(12);
    const QSize smallest = CheckEveryChipAtItsSmallest();
    EXPECT_LE(smallest.width(), kSmallScreens[1].Available.width() - kTallFrame.left() - kTallFrame.right());
    EXPECT_LE(smallest.height(),
              kSmallScreens[1].Available.height() - kTallFrame.top() - kTallFrame.bottom());
    PrintSmallest(12, smallest);
}

TEST_P(WindowLayout, SmallestSizeWithOnePort) {
    StartWith(1);
    EXPECT_FALSE(F().Gauge2->isVisibleTo(window.get()));
    const QSize smallest = CheckEveryChipAtItsSmallest();
    EXPECT_LE(smallest.width(), kSmallScreens[1].Available.width() - kTallFrame.left() - kTallFrame.right());
    EXPECT_LE(smallest.height(),
              kSmallScreens[1].Available.height() - kTallFrame.top() - kTallFrame.bottom());
    PrintSmallest(1, smallest);
}

// Maximised on 1280x720, where the option panel scrolls, Tab goes from control to control and
// never stops on the panel's scroll area, and a control it reaches below the fold is scrolled
// into view.
TEST_P(WindowLayout, TabVisitsTheOptionControlsAndScrollsThemIntoView) {
    StartWith(12);
    window->resize(kSmallScreens[1].Available.marginsRemoved(kTallFrame).size());
    Settle();
    window->activateWindow();
    QCoreApplication::processEvents();
    auto *scroll = qobject_cast<QScrollArea *>(
        F().ChkBoxLockBug->parentWidget()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the panel needs scrolling here";
    // From the last control before the pages to the last one of the panel.
    F().BitBtnFindCOM->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), F().BitBtnFindCOM);
    QStringList visited;
    for (int step = 0; step < 60 && QApplication::focusWidget() != F().ButtonSNCFG; ++step) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        visited << to->objectName();
        EXPECT_NE(to, scroll) << "Tab stopped on the option panel's scroll area after "
                              << visited.join(u',').toStdString();
        if (scroll->isAncestorOf(to)) ExpectInView(*to);
    }
    for (const char *name : {"ChkBoxLockBug", "SpinEditPwr", "ChkBoxNotBlk", "CheckBoxCtrl", "ButtonSNCFG"})
        EXPECT_TRUE(visited.contains(QLatin1String(name)))
            << name << " not in " << visited.join(u',').toStdString();
}

// Each window shows exactly its own caption: the application adds no display name.
TEST_P(WindowLayout, CaptionIsTheTitleAlone) {
    Build(std::get<TEditionKind>(GetParam()));
    EXPECT_EQ(window->windowTitle(), QString::fromLatin1(kApplicationTitle));
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WindowLayout,
    testing::Combine(testing::Values(TEditionKind::Current, TEditionKind::V80), testing::ValuesIn(kFonts)),
    [](const testing::TestParamInfo<TLayoutCase> &info) {
        return std::string(std::get<TEditionKind>(info.param) == TEditionKind::V80 ? "V80" : "Current") +
               "_" + std::get<TFontCase>(info.param).Name;
    });

}  // namespace
}  // namespace quenby::test
