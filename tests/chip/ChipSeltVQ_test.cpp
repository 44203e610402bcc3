/*
 * Exercises the chip selection dialog TChipSeltForm: its popup menu built from the chip table,
 * what triggering an item does, and how ShowModal, the close box and clicks behave. The fixture
 * wires a name line edit, an applied-chip hook and a textChanged reaction, each recording what it
 * saw. This lets tests check the order of events: the values are written, then the name changes
 * while the dialog is open, and then the dialog is accepted and the hook runs. The popup runner is
 * replaced by a callback acting as the operator, so no real menu blocks.
 */
#include "chip/ChipSeltVQ.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <tuple>

#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

// Every value a chip choice may write.
auto DescriptorState() {
    // The state is captured as one tuple so a test can compare the whole descriptor before and
    // after in a single check.
    return std::make_tuple(gChipFamily, gChipSeries, gChipSubType, gFlashSizeKB, gFlashPageSize, gUicrSize,
                           gNvmSize, gNvmStart, gNetFlashSizeKB, gNetUicrSize, gNetFlashStart, gNetFlashEnd,
                           gExtraRangeStart, gExtraRangeEnd, gChipIsOtp, gChipHasNvm, gChipHasUicr,
                           gChipHasNfc, gUicrOptFlags, gUicrRegOut0);
}

class ChipSeltForm : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        nameEdit.setText(QStringLiteral("Please select chip type..."));
        form.SetChipNameEdit(&nameEdit);
        // The hook records the caption and whether the dialog was already accepted when it ran.
        form.SetChipAppliedHook([this](const TChipMenuRow &entry) {
            hooked << QString::fromUtf8(entry.Caption);
            hookSawClosed = form.result() == QDialog::Accepted;
        });
        QObject::connect(&nameEdit, &QLineEdit::textChanged, [this](const QString &text) {
            reactions << text;
            // Reading gFlashSizeKB inside the reaction shows whether the chip values were written
            // before the name changed.
            reactionSawValues = gFlashSizeKB;
            reactionSawOpen = form.result() != QDialog::Accepted;
        });
        form.SetPopupPos(300, 200);
    }

    QAction *Item(const char *name) {
        QAction *action = form.findChild<QAction *>(QString::fromUtf8(name));
        if (action == nullptr) ADD_FAILURE() << "no item " << name;
        return action;
    }

    // Shows the dialog modally; `pick` stands in for the operator at the popped-up menu. A dialog
    // still open after the deadline is closed and the test fails; a loop left waiting on a hidden
    // dialog is ended through the application.
    const TChipMenuRow *RunModal(std::function<void(QMenu &, const QPoint &)> pick) {
        // The runner receives the popup menu and the popup position in place of a real menu loop.
        form.SetPopupRunner(std::move(pick));
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &form, [this] {
            ADD_FAILURE() << "the dialog did not close";
            if (!form.isVisible()) QCoreApplication::exit(1);
            form.reject();
        });
        // The deadline is a single shot after ten seconds, so a dialog that never closes fails the
        // test instead of hanging it.
        deadline.start(10000);
        return form.ShowModal();
    }

    QLineEdit nameEdit;
    TChipSeltForm form;
    QStringList hooked;
    QStringList reactions;
    int reactionSawValues = -1;
    bool reactionSawOpen = false;
    bool hookSawClosed = false;
};

QStringList Names(const QMenu &menu) {
    QStringList names;
    for (const QAction *action : menu.actions()) names << action->objectName();
    return names;
}

// Counts the chip entries directly in each menu, and those the operator can reach.
void CountEntries(const QMenu &menu, bool reachable, QMap<QString, int> &perMenu, int &shown) {
    // Adding 0 makes every menu that is visited appear in the map, so a menu with no direct
    // entries, such as ICCxxx1, is counted as 0 instead of missing.
    perMenu[menu.objectName()] += 0;
    for (const QAction *action : menu.actions()) {
        if (action->menu() != nullptr) {
            // A submenu is reachable only if its own action is visible and its parent was
            // reachable.
            CountEntries(*action->menu(), reachable && action->isVisible(), perMenu, shown);
        } else if (!action->isSeparator()) {
            ++perMenu[menu.objectName()];
            // Hidden entries still count toward their menu, but not toward shown.
            if (reachable && action->isVisible()) ++shown;
        }
    }
}

TEST_F(ChipSeltForm, DialogCarriesItsNamesAndTexts) {
    EXPECT_EQ(form.objectName(), "ChipSeltForm");
    EXPECT_EQ(form.windowTitle(), "Chip Selection");
    EXPECT_EQ(form.size(), QSize(126, 46));
    ASSERT_NE(form.findChild<QLabel *>("Label1"), nullptr);
    EXPECT_EQ(form.Label1()->text(), QString::fromUtf8("点击选择芯片....."));
    EXPECT_EQ(form.Label1()->pos(), QPoint(8, 8));
    EXPECT_EQ(form.findChild<QMenu *>("PopupMenuXF"), form.PopupMenuXF());
}

TEST_F(ChipSeltForm, MenuFollowsTheChipTree) {
    const QMenu &top = *form.PopupMenuXF();
    EXPECT_EQ(Names(top), QStringList({"NRFxxxx1", "ICCxxx1", "MaxScendBLE1", "PAR2801xx1"}));
    QStringList captions;
    for (const QAction *action : top.actions()) captions << action->text();
    EXPECT_EQ(captions, QStringList({"Nordic NRF Series", "TI CCxx Series", "MaxScend  BLE", "PAR2801xx"}));

    EXPECT_EQ(
        Names(*form.findChild<QMenu *>("NRFxxxx1")),
        QStringList({"NRF518xxx1", "NRF514xxSeries1", "NRF528xxSeries1", "NRF24xxSeries1", "NRF53xxSeries1",
                     "N3", "NRF31562xx1", "nRF50011", "nRF31512X1", "N4", "MDBT50512K1", "MDBT50P512K1", "N6",
                     "MDBT50Q1MV21", "MDBT50QP1MV21", "MDBT50QU1MV21"}));
    EXPECT_EQ(Names(*form.findChild<QMenu *>("ICCxxx1")),
              QStringList({"CC111xxx1", "CC243xxx1", "CC251xxx1", "CC253xx1", "CC254xx1", "CC26xxx1",
                           "CC2538xxx", "CC1310xxx1", "CC85xxx1", "CC2340xx1"}));
    EXPECT_EQ(Names(*form.findChild<QMenu *>("CC26xxx1")),
              QStringList({"CC2640F128RGZ1", "CC2640F128RHB1", "CC2640F128RSM1", "CC2640R2Fxxx1", "N9",
                           "CC2642Rxxx1", "CC2652Rxx1", "CC2652Pxxx1", "CC2652PxxxRD1"}));
    for (const char *separator : {"N1", "N2", "N3", "N4", "N5", "N6", "N9"}) {
        QAction *action = Item(separator);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isSeparator()) << separator;
    }
    // The hidden NRF53 submenu hides its two entries, and together with the two hidden items these
    // make the catalogue's four hidden entries.
    EXPECT_FALSE(Item("NRF53xxSeries1")->isVisible());
    EXPECT_FALSE(Item("CC2652PxxxRD1")->isVisible());
    EXPECT_FALSE(Item("PAR2801xx1")->isVisible());
}

TEST_F(ChipSeltForm, MenuShowsTheVisibleEntriesInTheirSubmenus) {
    QMap<QString, int> perMenu;
    int shown = 0;
    CountEntries(*form.PopupMenuXF(), true, perMenu, shown);
    // 108 entries are reachable, matching the catalogue. The single direct entry of PopupMenuXF is
    // PAR2801xx, which is counted in its menu although hidden.
    EXPECT_EQ(shown, 108);
    const QMap<QString, int> expected{
        {"PopupMenuXF", 1},      {"NRFxxxx1", 8},       {"NRF518xxx1", 5},     {"NRF514xxSeries1", 3},
        {"NRF528xxSeries1", 19}, {"NRF24xxSeries1", 5}, {"NRF53xxSeries1", 2}, {"ICCxxx1", 0},
        {"CC111xxx1", 3},        {"CC243xxx1", 6},      {"CC251xxx1", 6},      {"CC253xx1", 9},
        {"CC254xx1", 7},         {"CC26xxx1", 8},       {"CC2538xxx", 5},      {"CC1310xxx1", 13},
        {"CC85xxx1", 4},         {"CC2340xx1", 3},      {"MaxScendBLE1", 5},
    };
    EXPECT_EQ(perMenu, expected);
}

TEST_F(ChipSeltForm, ItemsCarryTheirCaptionsVerbatim) {
    // Object names differ from the captions (NRF53820xDVersion1 carries NRF52820-xxAA-D Version),
    // but each item's text is its caption unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"NRF53820xDVersion1", "NRF52820-xxAA-D Version"},
        {"NRF53820xxABDVersion1", "NRF52820-xxAB-D Version"},
        {"NRF52833xxxV151", "NRF52833xxx-P"},
        {"NRF52832CEAB1", "NRF52832-CxAB"},
        {"NRF24LU1PF321", "NRF24LU1P-F32xx(Flasah)"},
        {"NRF24LE1xx1", "NRF24LE1-F16xx (Flash)"},
        {"CC13121", "CC1312Rxxx"},
        {"CC2652Rxx1", "CC2652Rxxx"},
        {"MXD26601", "MXD2660xx"},
        {"CC253xx1", "CC253xxx"},
    };
    for (const auto &[item, caption] : cases) {
        QAction *action = Item(item);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(caption)) << item;
    }
}

TEST_F(ChipSeltForm, EveryShownItemChoosesItsOwnEntry) {
    for (const TChipMenuRow &row : ChipMenuRows()) {
        if (row.Kind != TChipRowKind::Entry) continue;
        SCOPED_TRACE(row.Caption);
        QAction *action = Item(row.Item);
        ASSERT_NE(action, nullptr);
        if (!action->isVisible()) continue;
        // Resetting the flash size and the dialog result first proves that this trigger, not an
        // earlier one, wrote them.
        gFlashSizeKB = 0;
        form.setResult(0);
        action->trigger();
        EXPECT_EQ(form.ChosenEntry(), &row);
        EXPECT_EQ(gFlashSizeKB, row.Param.FlashKB);
        EXPECT_EQ(nameEdit.text(), QString::fromUtf8(row.Caption));
    }
}

TEST_F(ChipSeltForm, ChoiceAppliesThenNamesThenCloses) {
    // One trigger applies the entry, renames the edit, accepts the dialog and runs the hook, in
    // that order.
    Item("NRF52833xxxV151")->trigger();
    EXPECT_EQ(gChipSubType, 196);
    EXPECT_EQ(nameEdit.text(), "NRF52833xxx-P");
    EXPECT_EQ(reactions, QStringList({"NRF52833xxx-P"}));
    EXPECT_EQ(reactionSawValues, 512) << "the chip reaction reads the values just written";
    EXPECT_TRUE(reactionSawOpen) << "the chip reaction runs before the dialog closes";
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(hooked, QStringList({"NRF52833xxx-P"}));
    EXPECT_TRUE(hookSawClosed);

    Item("NRF24LU1PF321")->trigger();
    EXPECT_EQ(nameEdit.text(), "NRF24LU1P-F32xx(Flasah)") << "the whole 23-character caption";
}

TEST_F(ChipSeltForm, SameChoiceAgainRewritesValuesWithoutRenaming) {
    Item("CC2640F128RGZ1")->trigger();
    reactions.clear();
    // The repeated choice writes the scrambled values back, but the name text stays the same.
    // QLineEdit emits textChanged only on a change, so the reaction stays silent even though the
    // hook runs again.
    gFlashSizeKB = 96;
    gChipSubType = 0;
    form.setResult(0);
    Item("CC2640F128RGZ1")->trigger();
    EXPECT_EQ(gFlashSizeKB, 124);
    EXPECT_EQ(gChipSubType, 64);
    EXPECT_TRUE(reactions.isEmpty());
    EXPECT_EQ(hooked.size(), 2);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ChipSeltForm, ModalShowingPopsTheMenuAndReturnsTheChoice) {
    QPoint poppedAt, dialogAt;
    // Triggering an item from inside the runner both chooses the entry and ends the modal loop.
    const TChipMenuRow *chosen = RunModal([&](QMenu &menu, const QPoint &at) {
        poppedAt = at;
        dialogAt = form.pos();
        EXPECT_EQ(&menu, form.PopupMenuXF());
        Item("NRF52840QIAA1")->trigger();
    });
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Caption, "NRF52840-QIAA");
    EXPECT_EQ(poppedAt, QPoint(300, 200));
    // Before the menu pops, the dialog is moved to the popup point plus (5, 10), so 300,200 gives
    // 305,210.
    EXPECT_EQ(dialogAt, QPoint(305, 210));
    EXPECT_EQ(gChipHasNfc, 1);
    EXPECT_EQ(hooked, QStringList({"NRF52840-QIAA"}));
}

TEST_F(ChipSeltForm, ClosingWithoutChoiceChangesNothing) {
    Item("NRF52840QIAA1")->trigger();
    gFlashSizeKB = 44;  // as a later fit may leave it
    hooked.clear();
    reactions.clear();
    const auto before = DescriptorState();

    int pops = 0;
    const TChipMenuRow *chosen = RunModal([&](QMenu &, const QPoint &) {
        ++pops;
        form.close();  // the close box
    });
    EXPECT_EQ(pops, 1);
    // Closing gives nullptr and leaves the descriptor, name edit, reaction and hook untouched, so
    // the earlier NRF52840 choice stays.
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(DescriptorState(), before);
    EXPECT_EQ(gChipHasNfc, 1);
    EXPECT_EQ(nameEdit.text(), "NRF52840-QIAA");
    EXPECT_TRUE(reactions.isEmpty());
    EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(ChipSeltForm, ClickOnLabelOrDialogPopsTheMenuAgain) {
    QList<QPoint> pops;
    form.SetPopupRunner([&](QMenu &, const QPoint &at) { pops << at; });
    form.SetPopupPos(40, 50);
    // A left-button release on the label pops the menu at the current popup position and moves the
    // dialog by (5, 10), so 40,50 gives 45,60.
    QMouseEvent labelClick(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Label1(), &labelClick);
    EXPECT_EQ(pops, QList<QPoint>({QPoint(40, 50)}));
    EXPECT_EQ(form.pos(), QPoint(45, 60));

    form.SetPopupPos(70, 80);
    QMouseEvent formClick(QEvent::MouseButtonRelease, QPointF(100, 40), QPointF(100, 40), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
    // A release on the dialog itself does the same. Because the runner triggers nothing, neither
    // click chooses an entry.
    QCoreApplication::sendEvent(&form, &formClick);
    EXPECT_EQ(pops, QList<QPoint>({QPoint(40, 50), QPoint(70, 80)}));
    EXPECT_EQ(form.pos(), QPoint(75, 90));
    EXPECT_EQ(form.ChosenEntry(), nullptr);
}

}  // namespace
}  // namespace quenby::test
