// The option panel per chip: what each layout sets (and leaves alone) for catalogue parts of every
// family and series, and the panel in the main window across a run of chip choices.

#include "frontend/ChipOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <utility>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

using C = TPanelControl;

// One control's state as "shown disabled checked 'caption' item 1 at 8,106"; only the fields a
// layout sets appear, and "-" stands for a control it leaves alone.
std::string Describe(const TControlState &s) {
    // Builds the description word by word in a fixed order (visibility, enabled, checked, caption,
    // item, position), so an expected string must list its words in that same order. For example,
    // Visible=false and Top=100 give "hidden top 100".
    std::string out;
    // The separator goes in only once a word is already present, so the result never starts with a
    // blank.
    auto add = [&out](const std::string &word) { out += (out.empty() ? "" : " ") + word; };
    if (s.Visible) add(*s.Visible ? "shown" : "hidden");
    if (s.Enabled) add(*s.Enabled ? "enabled" : "disabled");
    if (s.Checked) add(*s.Checked ? "checked" : "unchecked");
    if (s.Caption) add("'" + s.Caption->toStdString() + "'");
    if (s.Index) add("item " + std::to_string(*s.Index));
    // A left edge prints the pair "at L,T", for example Left 8 and Top 106 give "at 8,106". A left
    // edge with no top prints -1 for the top.
    if (s.Left) add("at " + std::to_string(*s.Left) + "," + std::to_string(s.Top.value_or(-1)));
    // A top with no left edge prints alone as "top N"; when a left edge is set, the top already
    // appeared in the pair above.
    if (!s.Left && s.Top) add("top " + std::to_string(*s.Top));
    // "-" is only returned when none of the optional fields is set, that is, when the layout did
    // not touch the control at all.
    return out.empty() ? "-" : out;
}

// Applies the catalogue row's parameter directly, without going through the chip dialog
// (ChipWindowFixture's Choose clicks the dialog instead). An unknown caption fails the test and
// returns from this helper before anything is applied.
void ChooseChip(const char *caption) {
    const TChipMenuRow *row = FindChipEntry(QString::fromUtf8(caption));
    ASSERT_NE(row, nullptr) << caption;
    ApplyChipEntry(row->Param);
}

// Only the listed controls are compared; a control missing from Expected is not checked for that
// chip.
struct TLayoutCase {
    const char *Chip;
    std::vector<std::pair<C, const char *>> Expected;
};

// Built once on the first call and then reused. The cases run in this order inside one test, each
// chip applied after the one before it.
const std::vector<TLayoutCase> &LayoutCases() {
    static const std::vector<TLayoutCase> cases = {
        {"CC2530F256",  // lock bits
         {{C::ChkBoxLockBug, "shown checked 'Lock Debug Command.'"},
          {C::ChkBoxLockPag, "hidden disabled unchecked 'Lock All Page.'"},
          {C::ChkBoxEnWtUICR, "hidden top 100"},
          {C::CheckBoxNVM, "hidden unchecked"},
          {C::ChkBoxBLDrv, "hidden unchecked"},
          {C::ChkBoxMxDSN, "hidden"},
          {C::ChkBoxSNxOTP, "-"},
          {C::ChkBoxDisHWP, "-"},
          {C::ChkBoxErsRST, "hidden"},
          {C::RadioGpVolt, "shown enabled item 0"},
          {C::LabelSCKSEL, "shown"},
          {C::ComBoxSpdCLK, "shown item 0"},
          {C::ComBoxNUPP, "hidden"},
          {C::CheckBoxHWD, "hidden"},
          {C::Btn52xCFG, "hidden"},
          {C::SpdBtnErase, "enabled"},
          {C::TabSheetUICR, "hidden"},
          {C::TabSheetNVM, "hidden"},
          {C::WriteChipUICR1, "hidden"},
          {C::LoadNVMData1, "hidden"},
          {C::WriteChipProt1, "hidden"},
          {C::LoadUICRData1, "hidden"},
          {C::LoadUCIRUserDatafromFile1, "-"}}},
        {"CC1110F8",  // lock bits, lowest series
         {{C::ChkBoxLockBug, "shown checked 'Lock Debug Command.'"}, {C::TabSheetUICR, "hidden"}}},
        {"CC2642Rxxx",  // CCFG
         {{C::ChkBoxLockBug, "shown unchecked 'Lock Boot Loader'"},
          {C::ChkBoxLockPag, "hidden disabled unchecked"},
          {C::ChkBoxEnWtUICR, "hidden top 100"},
          {C::CheckBoxNVM, "hidden unchecked"},
          {C::RadioGpVolt, "hidden enabled item 0"},
          {C::ComBoxSpdCLK, "hidden item 0"},
          {C::Btn52xCFG, "hidden 'Config CCFG'"},
          {C::SpdBtnErase, "enabled"},
          {C::TabSheetUICR, "shown 'CCFG'"},
          {C::TabSheetNVM, "hidden"},
          {C::WriteChipUICR1, "hidden"},
          {C::LoadUCIRUserDatafromFile1, "'Load CCFG Data form File'"},
          {C::SaveUICRUserDatatoFile1, "'Save CCFG Data to File'"}}},
        {"CC2340R52E0RGER",  // CC23xx: as CCFG
         {{C::ChkBoxLockBug, "shown unchecked 'Lock Boot Loader'"},
          {C::TabSheetUICR, "shown 'CCFG'"},
          {C::LoadUCIRUserDatafromFile1, "'Load CCFG Data form File'"}}},
        {"CC8520xxx",  // boot lock
         {{C::ChkBoxLockBug, "shown unchecked 'Lock Boot Loader'"},
          {C::ChkBoxLockPag, "hidden disabled unchecked"},
          {C::RadioGpVolt, "shown enabled item 0"},
          {C::ComBoxSpdCLK, "shown item 1"},
          {C::Btn52xCFG, "hidden 'Config CCFG'"},
          {C::TabSheetUICR, "hidden 'CCFG'"},
          {C::TabSheetNVM, "hidden"},
          {C::LoadUCIRUserDatafromFile1, "-"}}},
        {"PAR2801xx",  // plain
         {{C::ChkBoxLockBug, "hidden"},
          {C::ChkBoxLockPag, "hidden"},
          {C::ChkBoxEnWtUICR, "hidden unchecked"},
          {C::CheckBoxNVM, "-"},
          {C::ChkBoxBLDrv, "hidden"},
          {C::ChkBoxSNxOTP, "-"},
          {C::RadioGpVolt, "shown enabled item 0"},
          {C::ComBoxSpdCLK, "-"},
          {C::ComBoxNUPP, "-"},
          {C::Btn52xCFG, "hidden"},
          {C::SpdBtnErase, "enabled"},
          {C::TabSheetUICR, "hidden"},
          {C::TabSheetNVM, "-"},
          {C::WriteChipUICR1, "hidden"},
          {C::SaveNVMData1, "hidden"}}},
        {"MXD6210xx",  // NVR, sub-type 0
         {{C::ChkBoxLockBug, "hidden unchecked"},
          {C::ChkBoxLockPag, "hidden"},
          {C::ChkBoxEnWtUICR, "hidden unchecked"},
          {C::CheckBoxNVM, "shown 'Erase/Write NVR Data'"},
          {C::ChkBoxBLDrv, "shown disabled checked"},
          {C::ChkBoxSNxOTP, "hidden"},
          {C::RadioGpVolt, "shown enabled item 0"},
          {C::ComBoxSpdCLK, "hidden item 0"},
          {C::ComBoxNUPP, "hidden"},
          {C::LabelNUPP, "hidden"},
          {C::CheckBoxHWD, "hidden"},
          {C::ChkBoxErsRST, "hidden"},
          {C::TabSheetUICR, "shown 'NVR Data'"},
          {C::TabSheetNVM, "-"},
          {C::WriteChipUICR1, "shown 'Write Chip NVR data'"},
          {C::LoadNVMData1, "shown"},
          {C::SaveNVMData1, "shown"},
          {C::WriteChipProt1, "hidden"},
          {C::SaveUICRData1, "hidden"}}},
        {"MXD2657xx",  // NVR, sub-type 32: OTP area
         {{C::ChkBoxLockBug, "shown unchecked 'Protect all code.'"},
          {C::CheckBoxNVM, "hidden 'Erase/Write NVR Data'"},
          {C::ChkBoxSNxOTP, "shown"},
          {C::TabSheetUICR, "shown 'OTP Data'"}}},
        {"NRF51822xxAAxx",
         {{C::LoadUCIRUserDatafromFile1, "'Load UCIR/User Data from File'"},
          {C::SaveUICRUserDatatoFile1, "'Save UICR/User Data to File'"},
          {C::Btn52xCFG, "hidden 'Config UICR' top 62"},
          {C::ChkBoxSNxOTP, "hidden"},
          {C::ChkBoxLockBug, "shown unchecked 'Protect all code.'"},
          {C::ChkBoxLockPag, "shown disabled unchecked 'Protect code region 0'"},
          {C::ChkBoxEnWtUICR, "shown checked 'Write UICR Data  ' top 106"},
          {C::CheckBoxNVM, "hidden unchecked 'Write NVM Data'"},
          {C::ChkBoxMxDSN, "hidden"},
          {C::ChkBoxBLDrv, "shown checked top 72"},
          {C::ChkBoxDisHWP, "shown"},
          {C::ChkBoxErsRST, "shown"},
          {C::RadioGpVolt, "shown enabled item 0"},
          {C::LabelSCKSEL, "hidden"},
          {C::ComBoxSpdCLK, "hidden item 0"},
          {C::CheckBoxHWD, "hidden"},
          {C::ComBoxNUPP, "hidden"},
          {C::LabelNUPP, "hidden"},
          {C::SpdBtnErase, "enabled"},
          {C::TabSheetUICR, "shown 'UICR'"},
          {C::TabSheetNVM, "hidden 'NVM Data'"},
          {C::WriteChipUICR1, "'Write Chip UICR data'"},
          {C::WriteChipProt1, "hidden"},
          {C::WriteChipNVMData1, "hidden"},
          {C::ReadChipNVMData1, "hidden"},
          {C::LoadNVMData1, "hidden"},
          {C::LoadUICRData1, "shown"},
          {C::SaveUICRData1, "shown"}}},
        {"NRF52832-QFAA",
         {{C::ChkBoxBLDrv, "hidden checked top 64"},
          {C::ChkBoxEnWtUICR, "shown checked 'Write UICR Data   ' top 106"},
          {C::Btn52xCFG, "shown 'Config UICR' top 62"},
          {C::ChkBoxLockBug, "shown unchecked 'Protect all code.'"},
          {C::ChkBoxLockPag, "hidden unchecked 'Protect code region 0'"},
          {C::RadioGpVolt, "shown enabled item 0"},
          {C::TabSheetUICR, "shown 'UICR'"},
          {C::TabSheetNVM, "hidden 'NVM Data'"}}},
        {"NRF5340QKAA",
         {{C::ChkBoxLockBug, "shown unchecked 'Protect App Core.'"},
          {C::ChkBoxLockPag, "shown enabled unchecked 'Protect Network Core'"},
          {C::ChkBoxBLDrv, "hidden checked top 64"},
          {C::Btn52xCFG, "shown 'Config UICR' top 62"},
          {C::ChkBoxEnWtUICR, "shown checked 'Write UICR Data   ' top 106"},
          {C::TabSheetUICR, "shown 'UICR'"}}},
        {"NRF24LE1-F16xx (Flash)",  // series 0x20, sub-type 0, NVM and UICR
         {{C::ChkBoxEnWtUICR, "shown unchecked 'Write UICR Data   ' top 104"},
          {C::RadioGpVolt, "shown disabled item 0"},
          {C::TabSheetUICR, "shown 'User Data'"},
          {C::Btn52xCFG, "hidden top 62"},
          {C::ChkBoxLockBug, "shown unchecked 'Readback Protection.'"},
          {C::ChkBoxLockPag, "hidden unchecked"},
          {C::ChkBoxBLDrv, "hidden unchecked"},
          {C::CheckBoxHWD, "shown"},
          {C::ComBoxNUPP, "shown"},
          {C::LabelNUPP, "shown"},
          {C::CheckBoxNVM, "shown unchecked 'Write NVM Data'"},
          {C::ChkBoxSNxOTP, "shown"},
          {C::TabSheetNVM, "shown 'NVM Data'"},
          {C::WriteChipUICR1, "shown 'Write Chip UICR data'"},
          {C::WriteChipProt1, "shown"},
          {C::LoadNVMData1, "shown"},
          {C::WriteChipNVMData1, "shown"},
          {C::ReadChipNVMData1, "shown"},
          {C::SpdBtnErase, "enabled"},
          {C::ChkBoxDisHWP, "shown"},
          {C::ChkBoxErsRST, "shown"}}},
        {"NRF24LU1P-F16xx(Flash)",  // series 0x20, sub-type 8, UICR only
         {{C::CheckBoxHWD, "hidden unchecked"},
          {C::ComBoxNUPP, "hidden"},
          {C::CheckBoxNVM, "hidden unchecked 'Write NVM Data'"},
          {C::TabSheetNVM, "hidden 'NVM Data'"},
          {C::LoadNVMData1, "hidden"},
          {C::ChkBoxSNxOTP, "hidden"},
          {C::WriteChipUICR1, "shown 'Write Chip UICR data'"}}},
        {"NRF24LE1-Oxxxx (OTP)",  // series 0x30, sub-type 2
         {{C::SpdBtnErase, "disabled"},
          {C::CheckBoxHWD, "hidden unchecked"},
          {C::TabSheetNVM, "shown 'NVM Data'"},
          {C::CheckBoxNVM, "shown unchecked 'Write NVM Data'"}}},
        {"NRF24LU1P-OTP",  // series 0x30, sub-type 8
         {{C::SpdBtnErase, "disabled"},
          {C::TabSheetNVM, "shown 'Data OTP'"},
          {C::CheckBoxNVM, "shown unchecked 'Write Data OTP'"}}},
        {"NRF31562xx_OTP",  // series 0x30, sub-type 16, no UICR
         {{C::TabSheetNVM, "shown 'Top 1KB'"},
          {C::CheckBoxNVM, "shown unchecked 'Write Top 1KB' at 8,106"},
          {C::ChkBoxErsRST, "shown"},
          {C::ChkBoxDisHWP, "shown"},
          {C::ChkBoxEnWtUICR, "hidden unchecked 'Write UICR Data   ' top 104"},
          {C::TabSheetUICR, "hidden 'User Data'"},
          {C::WriteChipUICR1, "hidden 'Write Chip UICR data'"}}},
        {"nRF31512X-OTP",  // series 0x30, sub-type 32
         {{C::TabSheetNVM, "shown 'Top 1KB'"}, {C::ChkBoxErsRST, "hidden"}, {C::ChkBoxDisHWP, "hidden"}}},
        {"nRF5001",  // series 0x34
         {{C::Btn52xCFG, "shown 'Config UICR' top 80"},
          {C::ChkBoxLockBug, "hidden unchecked 'Readback Protection.'"},
          {C::ChkBoxErsRST, "hidden"},
          {C::ChkBoxDisHWP, "hidden"},
          {C::RadioGpVolt, "shown disabled item 0"},
          {C::SpdBtnErase, "disabled"},
          {C::TabSheetUICR, "shown 'User Data'"},
          {C::TabSheetNVM, "hidden 'NVM Data'"},
          {C::WriteChipProt1, "shown"}}},
    };
    return cases;
}

// Checks the computed panel state only; no window or widgets are created.
class ChipOptionsTest : public ModelFixture {};

// Each listed control is compared by its description, and a failure names both the chip and the
// control.
TEST_F(ChipOptionsTest, EachLayoutSetsWhatTheChipNeedsAndLeavesTheRest) {
    for (const TLayoutCase &c : LayoutCases()) {
        ChooseChip(c.Chip);
        // Called with no starting state, so every field that shows up in a description is one the
        // chip's layout sets.
        const TOptionPanelState state = ShowChipOptions(CurrentPanelChip());
        for (const auto &[control, expected] : c.Expected) {
            EXPECT_EQ(Describe(state[control]), expected) << c.Chip << " / " << PanelControlName(control);
        }
    }
}

// With no chip chosen yet, the result holds nothing, whether or not a start state is passed. The
// start state has every control shown and captioned "start", so a "-" for each control proves the
// result carries none of the start state over.
TEST_F(ChipOptionsTest, NoChipYetLeavesThePanelAlone) {
    TOptionPanelState start;
    for (TControlState &s : start.Controls) s.Show().Text("start");
    for (const TOptionPanelState &state :
         {ShowChipOptions(CurrentPanelChip()), ShowChipOptions(CurrentPanelChip(), start)}) {
        for (const TControlState &s : state.Controls) EXPECT_EQ(Describe(s), "-");
    }
}

class ChipOptionsWindowTest : public ChipWindowFixture {
protected:
    // Looks the page up by its index in ViewPageCtrl. A page that is not in the tab widget gives
    // index -1, for which Qt returns an empty text.
    QString TabText(QWidget *page) const {
        const QTabWidget *tabs = window->Form().ViewPageCtrl;
        return tabs->tabText(tabs->indexOf(page));
    }
    // Checks whether the tab itself is visible, not the page widget. For index -1, Qt reports the
    // tab as not visible.
    bool TabShown(QWidget *page) const {
        const QTabWidget *tabs = window->Form().ViewPageCtrl;
        return tabs->isTabVisible(tabs->indexOf(page));
    }
};

// Each enum value from 0 to kPanelControlCount-1 must have a name that matches a child object of
// the window, so every panel state entry can be matched to a widget by its object name.
TEST_F(ChipOptionsWindowTest, EveryPanelControlIsAControlOfTheWindow) {
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        const char *name = PanelControlName(static_cast<TPanelControl>(i));
        EXPECT_NE(window->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    }
}

// One window runs through the chips in sequence, so each layout is checked on widgets that the
// previous chip already changed. The expected values match the LayoutCases entries for each chip.
TEST_F(ChipOptionsWindowTest, ChoosingAChipLaysOutThePanel) {
    const TMainVQX4Form &f = window->Form();
    Choose("nRF5001");
    EXPECT_EQ(f.MCUNameEdit->text(), "nRF5001");
    EXPECT_FALSE(f.Btn52xCFG->isHidden());
    EXPECT_EQ(f.Btn52xCFG->y(), 80);
    EXPECT_TRUE(f.ChkBoxLockBug->isHidden());
    EXPECT_FALSE(f.SpdBtnErase->isEnabled()) << "a one-time programmable part cannot be erased";
    EXPECT_FALSE(f.RadioGpVolt->isEnabled());
    EXPECT_EQ(TabText(f.TabSheetUICR), "User Data");
    EXPECT_TRUE(TabShown(f.TabSheetUICR));

    // nRF5001 had disabled erase and shown the UICR tab. The CC2530F256 layout has to undo both.
    Choose("CC2530F256");
    EXPECT_TRUE(f.SpdBtnErase->isEnabled());
    EXPECT_TRUE(f.ChkBoxLockBug->isChecked());
    EXPECT_EQ(f.ChkBoxLockBug->text(), "Lock Debug Command.");
    EXPECT_TRUE(f.ChkBoxLockPag->isHidden());
    EXPECT_FALSE(TabShown(f.TabSheetUICR));
    EXPECT_FALSE(f.ComBoxSpdCLK->isHidden());

    // Item 1 is the clock entry CC8520xxx sets. The y of 100 matches the "top 100" of the
    // CC2530F256 layout that ran just before.
    Choose("CC8520xxx");
    EXPECT_EQ(f.ComBoxSpdCLK->currentIndex(), 1);
    EXPECT_EQ(f.ChkBoxEnWtUICR->y(), 100);

    // This caption has two trailing blanks, while the other Nordic layouts in the table use three.
    // The text is compared exactly. Checked id 0 of the voltage group is the "item 0" from the
    // table.
    Choose("NRF51822xxAAxx");
    EXPECT_EQ(f.ChkBoxEnWtUICR->text(), "Write UICR Data  ");
    EXPECT_TRUE(f.ChkBoxEnWtUICR->isChecked());
    EXPECT_EQ(f.ChkBoxEnWtUICR->y(), 106);
    EXPECT_TRUE(f.RadioGpVolt->isEnabled());
    EXPECT_EQ(f.RadioGpVoltGroup->checkedId(), 0);
}

// The NVM page's tab shows, named after the area, only for parts that have one.
TEST_F(ChipOptionsWindowTest, NvmTabFollowsTheChip) {
    const TMainVQX4Form &f = window->Form();
    // A nullptr caption means the tab must be hidden. Hidden cases alternate with shown ones, so
    // each hide follows a chip that showed the tab.
    const std::pair<const char *, const char *> cases[] = {
        {"NRF24LE1-F16xx (Flash)", "NVM Data"}, {"CC2530F256", nullptr},
        {"NRF31562xx_OTP", "Top 1KB"},          {"NRF52832-QFAA", nullptr},
        {"NRF24LU1P-OTP", "Data OTP"},          {"MXD6210xx", nullptr},
    };
    for (const auto &[chip, caption] : cases) {
        Choose(chip);
        // The caption is compared only when the tab is expected to be shown.
        EXPECT_EQ(TabShown(f.TabSheetNVM), caption != nullptr) << chip;
        if (caption) {
            EXPECT_EQ(TabText(f.TabSheetNVM), caption) << chip;
        }
    }
}

// Both earlier chips leave ChkBoxLockPag disabled: NRF51822xxAAxx as "shown disabled" and
// CC2530F256 as "hidden disabled". NRF5340QKAA must enable it again explicitly, because a layout
// leaves alone any field it does not set. The ASSERT checks that this precondition holds on each
// pass.
TEST_F(ChipOptionsWindowTest, NetworkCoreBoxStaysUsableAfterALayoutThatDisabledIt) {
    const TMainVQX4Form &f = window->Form();
    for (const char *before : {"NRF51822xxAAxx", "CC2530F256"}) {
        Choose(before);
        ASSERT_FALSE(f.ChkBoxLockPag->isEnabled()) << before;
        Choose("NRF5340QKAA");
        EXPECT_EQ(f.ChkBoxLockPag->text(), "Protect Network Core");
        EXPECT_FALSE(f.ChkBoxLockPag->isHidden());
        EXPECT_TRUE(f.ChkBoxLockPag->isEnabled()) << "after " << before;
    }
}

// The S/N box decides whether the S/N boxes can be used; a chip choice leaves that to it.
TEST_F(ChipOptionsWindowTest, ChipChoiceLeavesTheSnBoxesAsTheSnFunctionSetThem) {
    // Ticking CheckBoxSN enables ChkBoxMxDSN, which the ASSERT confirms before any chip is chosen.
    // The layouts after that may hide or show the S/N boxes but must leave their enabled state as
    // the S/N function set it.
    const TMainVQX4Form &f = window->Form();
    f.CheckBoxSN->setChecked(true);
    ASSERT_TRUE(f.ChkBoxMxDSN->isEnabled());
    for (const char *chip : {"MXD2657xx", "NRF24LE1-F16xx (Flash)", "CC2530F256"}) {
        Choose(chip);
        EXPECT_TRUE(f.ChkBoxMxDSN->isEnabled()) << chip;
        EXPECT_TRUE(f.ChkBoxPCSN->isEnabled()) << chip;
    }
}

// The CCFG captions are compared exactly as the layout sets them.
TEST_F(ChipOptionsWindowTest, CcfgMenuCaptionsLastUntilANordicPart) {
    const TMainVQX4Form &f = window->Form();
    Choose("CC2642Rxxx");
    EXPECT_EQ(f.LoadUCIRUserDatafromFile1->text(), "Load CCFG Data form File");
    EXPECT_EQ(f.SaveUICRUserDatatoFile1->text(), "Save CCFG Data to File");
    // These four chips' layouts do not set the two menu captions, so the CCFG text set by
    // CC2642Rxxx must remain. The table shows "-" for CC2530F256 and CC8520xxx.
    for (const char *other : {"CC2530F256", "MXD2657xx", "CC8520xxx", "PAR2801xx"}) {
        Choose(other);
        EXPECT_EQ(f.LoadUCIRUserDatafromFile1->text(), "Load CCFG Data form File") << other;
        EXPECT_EQ(f.SaveUICRUserDatatoFile1->text(), "Save CCFG Data to File") << other;
    }
    // A Nordic layout sets both captions, so the CCFG text disappears here.
    Choose("NRF52832-QFAA");
    EXPECT_EQ(f.LoadUCIRUserDatafromFile1->text(), "Load UCIR/User Data from File");
    EXPECT_EQ(f.SaveUICRUserDatatoFile1->text(), "Save UICR/User Data to File");
}

// Both MXD sub-types keep the "Write Chip NVR data" menu caption. The sub-type decides the tab
// caption, which of CheckBoxNVM and ChkBoxSNxOTP is shown, and whether ChkBoxBLDrv is enabled.
TEST_F(ChipOptionsWindowTest, MxdPartsSwitchBetweenNvrAndOtp) {
    const TMainVQX4Form &f = window->Form();
    Choose("MXD2657xx");
    EXPECT_EQ(TabText(f.TabSheetUICR), "OTP Data");
    EXPECT_FALSE(f.ChkBoxSNxOTP->isHidden());
    EXPECT_TRUE(f.CheckBoxNVM->isHidden());
    EXPECT_TRUE(f.WriteChipUICR1->isVisible());
    EXPECT_EQ(f.WriteChipUICR1->text(), "Write Chip NVR data");
    Choose("MXD6210xx");
    EXPECT_EQ(TabText(f.TabSheetUICR), "NVR Data");
    EXPECT_FALSE(f.CheckBoxNVM->isHidden());
    EXPECT_EQ(f.CheckBoxNVM->text(), "Erase/Write NVR Data");
    EXPECT_TRUE(f.ChkBoxSNxOTP->isHidden());
    EXPECT_FALSE(f.ChkBoxBLDrv->isEnabled());
}

// Applying the options with protection ticked for NRF51822xxAAxx also ticks the UICR write box and
// sets the matching global state. gLockWord 0x00FF lands in config bytes 4 and 5 low byte first,
// as 0xFF then 0x00.
TEST_F(ChipOptionsWindowTest, Nrf51ProtectionBoxTicksTheUicrWriteForTheSameCommand) {
    const TMainVQX4Form &f = window->Form();
    Choose("NRF51822xxAAxx");
    // Unticking first means that only ApplyOptionsToConfig can have ticked the box again, not the
    // layout's own "checked".
    f.ChkBoxEnWtUICR->setChecked(false);
    f.ChkBoxLockBug->setChecked(true);
    window->ApplyOptionsToConfig();
    EXPECT_TRUE(f.ChkBoxEnWtUICR->isChecked());
    EXPECT_EQ(gOptWriteUicr, 1);
    EXPECT_EQ(gWriteAreaFlags & 0x02, 0x02);
    EXPECT_EQ(gLockWord, 0x00FF);
    EXPECT_EQ(gConfigBuf[4], 0xFF);
    EXPECT_EQ(gConfigBuf[5], 0x00);
}

// ReadOptionsFromConfig sets the protection box from config byte 0x208: 0x00 ticks it and 0xFF
// clears it. Running the read twice proves that it both ticks and unticks.
TEST_F(ChipOptionsWindowTest, LoadedNrf52UicrTicksTheProtectionBox) {
    const TMainVQX4Form &f = window->Form();
    Choose("NRF52832-QFAA");
    ASSERT_FALSE(f.ChkBoxLockBug->isChecked());
    gConfigBuf[0x208] = 0x00;
    window->ReadOptionsFromConfig();
    EXPECT_TRUE(f.ChkBoxLockBug->isChecked());
    gConfigBuf[0x208] = 0xFF;
    window->ReadOptionsFromConfig();
    EXPECT_FALSE(f.ChkBoxLockBug->isChecked());
}

}  // namespace
}  // namespace quenby::test
