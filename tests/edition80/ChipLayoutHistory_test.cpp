// The option panel, the chip-configuration button, the page tabs and the menus show the same for a
// chip whatever chip was chosen before, in both programs: every option layout is chosen once in a
// freshly started window, then after every other layout in one long run of choices, and each time
// every control must read as it did fresh. Only the CCFG captions of the UICR grid's pop-up menu
// outlast a choice, on purpose, until a Nordic part is chosen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "frontend/ChipOptions.h"
#include "frontend/DesignGroup.h"
#include "frontend/MainVQX4Form.h"
#include "tests/edition80/Front80_Fixture.h"

namespace quenby::test {
namespace {

// Control key -> "shown enabled at x,y checked 'caption' item n".
using TSnapshot = std::map<std::string, std::string>;

std::string Quoted(const QString &text) { return " '" + text.toStdString() + "'"; }

std::string WidgetState(const QWidget &w) {
    std::string out = w.isHidden() ? "hidden" : "shown";
    out += w.isEnabled() ? " enabled" : " disabled";
    // The protection group places its controls itself, some where a chip's layout moves them.
    if (dynamic_cast<const TDesignGroup *>(w.parentWidget()))
        out += " at " + std::to_string(w.x()) + "," + std::to_string(w.y());
    if (auto *button = qobject_cast<const QAbstractButton *>(&w)) {
        if (button->isCheckable()) out += button->isChecked() ? " checked" : " unchecked";
        out += Quoted(button->text());
    } else if (auto *label = qobject_cast<const QLabel *>(&w)) {
        out += Quoted(label->text());
    } else if (auto *group = qobject_cast<const QGroupBox *>(&w)) {
        out += Quoted(group->title());
    } else if (auto *combo = qobject_cast<const QComboBox *>(&w)) {
        out += " item " + std::to_string(combo->currentIndex());
    }
    return out;
}

std::string ActionState(const QAction &a) {
    std::string out = a.isVisible() ? "shown" : "hidden";
    out += a.isEnabled() ? " enabled" : " disabled";
    if (a.isCheckable()) out += a.isChecked() ? " checked" : " unchecked";
    // These two keep the CCFG captions on purpose after a CC26xx or CC23xx part.
    const bool ccfgCaption = a.objectName() == QLatin1String("LoadUCIRUserDatafromFile1") ||
                             a.objectName() == QLatin1String("SaveUICRUserDatatoFile1");
    if (!ccfgCaption) out += Quoted(a.text());
    return out;
}

// Unnamed controls are told apart by their place in the window's list of children, which is the
// same in every window built.
std::string Key(const QObject &o, int index) {
    const std::string name = o.objectName().toStdString();
    return name.empty() ? std::string(o.metaObject()->className()) + "#" + std::to_string(index) : name;
}

TSnapshot Snapshot(const TProgrammerVQx &window) {
    TSnapshot s;
    // The panel holds the protection group, which holds the first protection box.
    const QWidget *panel = window.Form().ChkBoxLockBug->parentWidget()->parentWidget();
    const QList<QWidget *> controls = panel->findChildren<QWidget *>();
    for (int i = 0; i < controls.size(); ++i) s[Key(*controls[i], i)] = WidgetState(*controls[i]);
    const QTabWidget &tabs = *window.Form().ViewPageCtrl;
    for (int i = 0; i < tabs.count(); ++i) {
        s["tab " + Key(*tabs.widget(i), i)] = std::string(tabs.isTabVisible(i) ? "shown" : "hidden") +
                                              (tabs.isTabEnabled(i) ? " enabled" : " disabled") +
                                              Quoted(tabs.tabText(i));
    }
    const QList<QAction *> actions = window.findChildren<QAction *>();
    for (int i = 0; i < actions.size(); ++i) s["menu " + Key(*actions[i], i)] = ActionState(*actions[i]);
    return s;
}

bool Shown(const std::string &state) { return state.starts_with("shown"); }

// One line per control that reads otherwise than in `fresh`.
std::vector<std::string> Differences(const TSnapshot &fresh, const TSnapshot &now) {
    std::vector<std::string> out;
    for (const auto &[key, state] : fresh) {
        const auto it = now.find(key);
        const std::string seen = it == now.end() ? "(missing)" : it->second;
        if (seen != state) out.push_back(key + ": fresh \"" + state + "\", now \"" + seen + "\"");
    }
    return out;
}

// An order of choices in which every layout follows every other layout once: a round trip
// through all ordered pairs of distinct layouts.
std::vector<int> EveryPairOnce(int count) {
    std::vector<int> next(count, 0);
    auto nextOf = [&](int from) {
        if (next[from] == from) ++next[from];
        return next[from] < count ? next[from]++ : -1;
    };
    std::vector<int> stack{0}, path;
    while (!stack.empty()) {
        const int to = nextOf(stack.back());
        if (to < 0) {
            path.push_back(stack.back());
            stack.pop_back();
        } else {
            stack.push_back(to);
        }
    }
    return {path.rbegin(), path.rend()};
}

class ChipLayoutHistory : public Front80Fixture, public testing::WithParamInterface<TEditionKind> {
protected:
    // A window as the program starts it, with the model at its start values.
    void FreshStart() {
        configSNForm.reset();
        chipForm.reset();
        window.reset();
        ModelFixture::SetUp();
        Build(GetParam());
        WriteFirmwareStandIn();
        ListPorts({});
        window->FormShow();
    }
    // Each layout as a freshly started window shows it.
    std::vector<TSnapshot> FreshSnapshots(const std::vector<int> &rows) {
        std::vector<TSnapshot> fresh;
        for (int row : rows) {
            FreshStart();
            Pick(row);
            fresh.push_back(Snapshot(*window));
        }
        return fresh;
    }
    // The chip menu's items the operator can pick in this program, by catalogue row.
    std::map<int, QAction *> ChipItems() const {
        std::map<int, QAction *> items;
        for (QAction *a : chipForm->findChildren<QAction *>()) {
            if (a->data().isValid() && a->isVisible()) items[a->data().toInt()] = a;
        }
        return items;
    }
    // The first item of every distinct layout, in menu order: items whose chips agree in family,
    // series, sub-type and the OTP, NVM and UICR flags get the same layout.
    std::vector<int> OneRowPerLayout() {
        std::vector<int> rows;
        std::vector<std::tuple<int, int, int, bool, bool, bool>> seen;
        for (const auto &[row, action] : ChipItems()) {
            ApplyChipEntry(ChipMenuRows()[row].Param);
            const TPanelChip c = CurrentPanelChip();
            const auto key = std::make_tuple(c.Family, c.Series, c.SubType, c.IsOtp, c.HasNvm, c.HasUicr);
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            rows.push_back(row);
        }
        return rows;
    }
    void Pick(int row) { ChipItems().at(row)->trigger(); }
    std::string Caption(int row) const { return ChipMenuRows()[row].Caption; }
};

TEST_P(ChipLayoutHistory, EveryLayoutReadsAsFreshAfterEveryOther) {
    FreshStart();
    const std::vector<int> rows = OneRowPerLayout();
    ASSERT_GE(rows.size(), 17u);
    const std::vector<TSnapshot> fresh = FreshSnapshots(rows);

    FreshStart();
    const std::vector<int> order = EveryPairOnce(static_cast<int>(rows.size()));
    ASSERT_EQ(order.size(), rows.size() * (rows.size() - 1) + 1);
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Pick(rows[order[i]]);
        if (i == 0) continue;
        for (const std::string &d : Differences(fresh[order[i]], Snapshot(*window)))
            faults.push_back(Caption(rows[order[i]]) + " after " + Caption(rows[order[i - 1]]) + ": " + d);
    }
    std::string report;
    for (const std::string &f : faults) report += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " differences in " << order.size() << " choices of "
                                << rows.size() << " layouts:" << report;
}

// "No PowerDown after Erase" goes with the hardware-protection box on Nordic parts; no TI or MXD
// part reads either.
TEST_P(ChipLayoutHistory, PowerDownAndHardwareProtectionBoxesOnlyWhereTheChipReadsThem) {
    FreshStart();
    const std::vector<int> rows = OneRowPerLayout();
    const std::vector<TSnapshot> fresh = FreshSnapshots(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(Caption(rows[i]));
        const bool powerDown = Shown(fresh[i].at("ChkBoxErsRST"));
        const bool hardware = Shown(fresh[i].at("ChkBoxDisHWP"));
        if (ChipMenuRows()[rows[i]].Param.Family == cfNrf) {
            EXPECT_EQ(powerDown, hardware);
        } else {
            EXPECT_FALSE(powerDown);
            EXPECT_FALSE(hardware);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ChipLayoutHistory,
                         testing::Values(TEditionKind::Current, TEditionKind::V80), EditionName);

}  // namespace
}  // namespace quenby::test
