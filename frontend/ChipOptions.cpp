#include "frontend/ChipOptions.h"

#include <initializer_list>

#include "chip/ChipCatalogue.h"
#include "link/DefinVQX4.h"

namespace quenby {
namespace {

using C = TPanelControl;

constexpr std::array<const char *, kPanelControlCount> kControlNames = {
    "ChkBoxLockBug",
    "ChkBoxLockPag",
    "ChkBoxEnWtUICR",
    "CheckBoxNVM",
    "CheckBoxHWD",
    "ChkBoxBLDrv",
    "ChkBoxMxDSN",
    "ChkBoxSNxOTP",
    "ChkBoxErsRST",
    "ChkBoxDisHWP",
    "RadioGpVolt",
    "LabelSCKSEL",
    "ComBoxSpdCLK",
    "LabelNUPP",
    "ComBoxNUPP",
    "Btn52xCFG",
    "SpdBtnErase",
    "TabSheetUICR",
    "TabSheetNVM",
    "WriteChipUICR1",
    "WriteChipProt1",
    "WriteChipNVMData1",
    "ReadChipNVMData1",
    "LoadUICRData1",
    "SaveUICRData1",
    "LoadNVMData1",
    "SaveNVMData1",
    "LoadUCIRUserDatafromFile1",
    "SaveUICRUserDatatoFile1",
};
static_assert(static_cast<std::size_t>(C::SaveUICRUserDatatoFile1) + 1 == kPanelControlCount);

constexpr std::uint8_t kSubTypeOtpArea = 32;  // MXD parts from this sub-type keep their S/N in OTP

void SetVisible(TOptionPanelState &s, std::initializer_list<C> controls, bool visible) {
    for (C c : controls) s[c].Show(visible);
}

// The clock label and combo always go together.
void ShowClock(TOptionPanelState &s, bool visible, int item) {
    s[C::LabelSCKSEL].Show(visible);
    s[C::ComBoxSpdCLK].Show(visible).Item(item);
}

// What every family-'#' layout does: no S/N-in-VNR box, no option dialog button, no erase option
// (nothing here reads it), Erase usable, 3.3 V with the voltage choosable (an earlier '$' part may
// have disabled it), and none of the option-area commands of the menus.
TOptionPanelState CcLayoutBase() {
    TOptionPanelState s;
    SetVisible(s, {C::ChkBoxMxDSN, C::ChkBoxErsRST}, false);
    s[C::Btn52xCFG].Hide();
    s[C::SpdBtnErase].Enable();
    s[C::RadioGpVolt].Item(0).Enable();
    SetVisible(s,
               {C::WriteChipUICR1, C::WriteChipProt1, C::WriteChipNVMData1, C::ReadChipNVMData1,
                C::LoadUICRData1, C::SaveUICRData1, C::LoadNVMData1, C::SaveNVMData1},
               false);
    return s;
}

// The lock-bit, CCFG and boot-lock layouts differ only in the first box, the voltage, the clock
// and the tabs.
TOptionPanelState LockLayoutBase() {
    TOptionPanelState s = CcLayoutBase();
    s[C::ChkBoxLockPag].Uncheck().Hide().Enable(false);
    s[C::ChkBoxEnWtUICR].MoveTo(100).Hide();
    s[C::CheckBoxNVM].Uncheck().Hide();
    s[C::ChkBoxBLDrv].Uncheck().Hide();
    SetVisible(s, {C::ComBoxNUPP, C::LabelNUPP, C::CheckBoxHWD, C::TabSheetNVM}, false);
    return s;
}

// nRF51, nRF52 and nRF5340: the UICR tab, "Write UICR Data" ticked, no NVM and no NUPP.
void UicrCoreSeries(TOptionPanelState &s, int bootDriverTop, const char *writeUicrCaption) {
    s[C::ChkBoxBLDrv].MoveTo(bootDriverTop).Check();
    s[C::ChkBoxEnWtUICR].MoveTo(106).Show().Check().Text(writeUicrCaption);
    s[C::RadioGpVolt].Show();
    s[C::TabSheetUICR].Show().Text("UICR");
    s[C::Btn52xCFG].Text("Config UICR");
    s[C::ChkBoxLockBug].Text("Protect all code.");
    s[C::ChkBoxLockPag].Text("Protect code region 0");
    SetVisible(s, {C::CheckBoxHWD, C::ComBoxNUPP, C::LabelNUPP, C::CheckBoxNVM, C::TabSheetNVM}, false);
}

// nRF24 parts, the one-time programmable parts and nRF5001: user data, NVM and NUPP by chip.
void UicrSmallSeries(TOptionPanelState &s, const TPanelChip &chip) {
    const bool rf5001 = chip.Series == csNrf5001;
    s[C::ChkBoxEnWtUICR].MoveTo(104).Show(chip.HasUicr).Uncheck().Text("Write UICR Data   ");
    s[C::RadioGpVolt].Show().Enable(false);
    s[C::TabSheetUICR].Text("User Data").Show(chip.HasUicr);
    if (rf5001) {
        // It opens the nRF5001 UICR dialog, whatever a TI part called it.
        s[C::Btn52xCFG].MoveTo(80).Show().Text("Config UICR");
    } else {
        s[C::Btn52xCFG].Hide();
    }
    s[C::ChkBoxLockBug].Text("Readback Protection.").Show(!rf5001);
    s[C::ChkBoxLockPag].Hide();
    SetVisible(s, {C::CheckBoxHWD, C::ComBoxNUPP, C::LabelNUPP}, chip.SubType == 0);
    if (chip.SubType > 0 || chip.IsOtp) s[C::CheckBoxHWD].Uncheck();
    SetVisible(s, {C::CheckBoxNVM, C::TabSheetNVM}, chip.HasNvm);
    s[C::WriteChipUICR1].Show(chip.HasUicr);
    SetVisible(s, {C::LoadNVMData1, C::SaveNVMData1, C::WriteChipNVMData1, C::ReadChipNVMData1}, chip.HasNvm);
    s[C::WriteChipProt1].Show();
    if (rf5001) SetVisible(s, {C::ChkBoxErsRST, C::ChkBoxDisHWP}, false);
}

// What every family-'$' layout starts from.
void UicrCommon(TOptionPanelState &s, const TPanelChip &chip) {
    s[C::LoadUCIRUserDatafromFile1].Text("Load UCIR/User Data from File");
    s[C::SaveUICRUserDatatoFile1].Text("Save UICR/User Data to File");
    s[C::Btn52xCFG].MoveTo(62);
    s[C::ChkBoxSNxOTP].Show(chip.HasNvm);
    s[C::WriteChipUICR1].Text("Write Chip UICR data");
    s[C::ChkBoxMxDSN].Hide();
    s[C::ChkBoxBLDrv].Uncheck().Hide();
    SetVisible(
        s, {C::WriteChipNVMData1, C::ReadChipNVMData1, C::WriteChipProt1, C::LoadNVMData1, C::SaveNVMData1},
        false);
    SetVisible(s, {C::LoadUICRData1, C::SaveUICRData1}, true);
    s[C::SpdBtnErase].Enable(!chip.IsOtp);
    ShowClock(s, false, 0);
    s[C::CheckBoxNVM].Uncheck();
    s[C::ChkBoxLockPag].Uncheck();
    s[C::ChkBoxLockBug].Uncheck().Show();
    // The erase option goes with the hardware protection: the parts that drop one drop both.
    SetVisible(s, {C::ChkBoxDisHWP, C::ChkBoxErsRST}, true);
    s[C::RadioGpVolt].Item(0).Enable();
}

// The NVM tab and box name the area the chip really has.
void UicrNvmWording(TOptionPanelState &s, const TPanelChip &chip) {
    const bool otpSeries = chip.Series == csNrfOtp;
    if (otpSeries && chip.SubType == 8) {
        s[C::TabSheetNVM].Text("Data OTP");
        s[C::CheckBoxNVM].Text("Write Data OTP");
    } else if (otpSeries && chip.SubType >= 16) {
        s[C::TabSheetNVM].Text("Top 1KB");
        s[C::CheckBoxNVM].Text("Write Top 1KB").MoveTo(8, 106);
        SetVisible(s, {C::ChkBoxErsRST, C::ChkBoxDisHWP}, chip.SubType == 16);
    } else {
        s[C::TabSheetNVM].Text("NVM Data");
        s[C::CheckBoxNVM].Text("Write NVM Data");
    }
}

// Fills every field `layout` leaves empty from `start`.
void LayOver(TControlState &layout, const TControlState &start) {
    if (!layout.Visible) layout.Visible = start.Visible;
    if (!layout.Enabled) layout.Enabled = start.Enabled;
    if (!layout.Checked) layout.Checked = start.Checked;
    if (!layout.Caption) layout.Caption = start.Caption;
    if (!layout.Index) layout.Index = start.Index;
    if (!layout.Left) layout.Left = start.Left;
    if (!layout.Top) layout.Top = start.Top;
}

}  // namespace

const char *PanelControlName(TPanelControl control) {
    return kControlNames[static_cast<std::size_t>(control)];
}

TControlState &TControlState::Show(bool shown) {
    Visible = shown;
    return *this;
}

TControlState &TControlState::Enable(bool enabled) {
    Enabled = enabled;
    return *this;
}

TControlState &TControlState::Check(bool checked) {
    Checked = checked;
    return *this;
}

TControlState &TControlState::Text(const char *caption) {
    Caption = QString::fromLatin1(caption);
    return *this;
}

TControlState &TControlState::Item(int index) {
    Index = index;
    return *this;
}

TControlState &TControlState::MoveTo(int top) {
    Top = top;
    return *this;
}

TControlState &TControlState::MoveTo(int left, int top) {
    Left = left;
    return MoveTo(top);
}

TPanelChip CurrentPanelChip() {
    return {gChipFamily, gChipSeries, gChipSubType, gChipIsOtp != 0, gChipHasNvm != 0, gChipHasUicr != 0};
}

// A descriptor of neither family (no chip chosen yet) leaves the panel as it is.
TOptionPanelState ShowChipOptions(const TPanelChip &chip) {
    if (chip.Family == cfNrf) return ShowOptionsUicr(chip);
    if (chip.Family != cfCc) return {};
    if (chip.Series < csCc26xx) return ShowOptionsLockBits(chip);
    switch (chip.Series) {
        case csCc26xx:
            return ShowOptionsCcfg(chip);
        case csCc23xx:
            return ShowOptionsCc23xx(chip);
        case csCc85xx:
            return ShowOptionsBootLock(chip);
        case csPar2801:
            return ShowOptionsPlain(chip);
        default:
            return ShowOptionsNvr(chip);
    }
}

TOptionPanelState ShowChipOptions(const TPanelChip &chip, const TOptionPanelState &start) {
    TOptionPanelState s = ShowChipOptions(chip);
    if (chip.Family != cfNrf && chip.Family != cfCc) return s;
    for (std::size_t i = 0; i < kPanelControlCount; ++i) LayOver(s.Controls[i], start.Controls[i]);
    return s;
}

TOptionPanelState StartPanel(TOptionPanelState built) {
    built[C::TabSheetUICR].Hide();
    built[C::TabSheetNVM].Hide();
    // The chip reaction hides these before every layout; the layout shows what the chip has.
    SetVisible(built, {C::ChkBoxDisHWP, C::ChkBoxBLDrv, C::ChkBoxMxDSN, C::ChkBoxSNxOTP}, false);
    built[C::ChkBoxMxDSN].Enabled.reset();
    built[C::LoadUCIRUserDatafromFile1].Caption.reset();
    built[C::SaveUICRUserDatatoFile1].Caption.reset();
    return built;
}

TOptionPanelState ShowOptionsUicr(const TPanelChip &chip) {
    TOptionPanelState s;
    UicrCommon(s, chip);
    switch (chip.Series) {
        case csNrf51:
            UicrCoreSeries(s, 72, "Write UICR Data  ");
            s[C::ChkBoxBLDrv].Show();
            s[C::Btn52xCFG].Hide();
            s[C::ChkBoxLockPag].Show().Enable(false);
            break;
        case csNrf52:
            UicrCoreSeries(s, 64, "Write UICR Data   ");
            s[C::ChkBoxBLDrv].Hide();
            s[C::Btn52xCFG].Show();
            s[C::ChkBoxLockPag].Hide();
            break;
        case csNrf53:
            UicrCoreSeries(s, 64, "Write UICR Data   ");
            s[C::ChkBoxBLDrv].Hide();
            s[C::Btn52xCFG].Show();
            s[C::ChkBoxLockBug].Text("Protect App Core.");
            // The nRF51 and lock-bit layouts disable this box; the network core must stay lockable.
            s[C::ChkBoxLockPag].Text("Protect Network Core").Show().Enable();
            break;
        case csNrf24:
        case csNrfOtp:
        case csNrf5001:
            UicrSmallSeries(s, chip);
            break;
        default:
            break;
    }
    UicrNvmWording(s, chip);
    return s;
}

TOptionPanelState ShowOptionsLockBits(const TPanelChip &) {
    TOptionPanelState s = LockLayoutBase();
    s[C::ChkBoxLockBug].Text("Lock Debug Command.").Check().Show();
    s[C::ChkBoxLockPag].Text("Lock All Page.");
    s[C::RadioGpVolt].Show();
    ShowClock(s, true, 0);
    s[C::TabSheetUICR].Hide();
    return s;
}

TOptionPanelState ShowOptionsCcfg(const TPanelChip &) {
    TOptionPanelState s = LockLayoutBase();
    s[C::ChkBoxLockBug].Uncheck().Text("Lock Boot Loader").Show();
    s[C::RadioGpVolt].Hide();
    ShowClock(s, false, 0);
    s[C::Btn52xCFG].Text("Config CCFG");
    s[C::TabSheetUICR].Show().Text("CCFG");
    s[C::LoadUCIRUserDatafromFile1].Text("Load CCFG Data form File");
    s[C::SaveUICRUserDatatoFile1].Text("Save CCFG Data to File");
    return s;
}

TOptionPanelState ShowOptionsCc23xx(const TPanelChip &chip) { return ShowOptionsCcfg(chip); }

TOptionPanelState ShowOptionsBootLock(const TPanelChip &) {
    TOptionPanelState s = LockLayoutBase();
    s[C::ChkBoxLockBug].Uncheck().Text("Lock Boot Loader").Show();
    s[C::RadioGpVolt].Show();
    ShowClock(s, true, 1);
    s[C::Btn52xCFG].Text("Config CCFG");
    s[C::TabSheetUICR].Text("CCFG").Hide();
    return s;
}

TOptionPanelState ShowOptionsPlain(const TPanelChip &) {
    TOptionPanelState s = CcLayoutBase();
    SetVisible(s, {C::ChkBoxLockBug, C::ChkBoxLockPag, C::ChkBoxBLDrv, C::TabSheetUICR}, false);
    s[C::ChkBoxEnWtUICR].Uncheck().Hide();
    s[C::RadioGpVolt].Show();
    return s;
}

TOptionPanelState ShowOptionsNvr(const TPanelChip &chip) {
    TOptionPanelState s = CcLayoutBase();
    const bool otpArea = chip.SubType >= kSubTypeOtpArea;
    s[C::ChkBoxLockBug].Uncheck().Show(otpArea);
    // The box shows with the form's own caption, not the one an earlier chip gave it.
    if (otpArea) s[C::ChkBoxLockBug].Text("Protect all code.");
    s[C::ChkBoxLockPag].Hide();
    s[C::ChkBoxEnWtUICR].Uncheck().Hide();
    s[C::CheckBoxNVM].Text("Erase/Write NVR Data").Show(!otpArea);
    s[C::ChkBoxBLDrv].Check().Show().Enable(false);
    s[C::ChkBoxSNxOTP].Show(otpArea);
    // The debug and NUPP choices belong to nRF24-type parts; nothing reads them for an MXD part.
    SetVisible(s, {C::CheckBoxHWD, C::LabelNUPP, C::ComBoxNUPP}, false);
    s[C::RadioGpVolt].Show();
    ShowClock(s, false, 0);
    s[C::TabSheetUICR].Show().Text(otpArea ? "OTP Data" : "NVR Data");
    s[C::WriteChipUICR1].Show().Text("Write Chip NVR data");
    SetVisible(s, {C::LoadNVMData1, C::SaveNVMData1}, true);
    return s;
}

}  // namespace quenby
