#pragma once
// The option panel of the main window, laid out per chip. One set of boxes, menu items and tabs
// serves every chip; ShowChipOptions says, for the chosen chip, which of them to show, enable,
// tick, caption, move or preset. It touches no widget: the window applies the result. Each layout
// gives only what its chip needs; the window lays it over the panel's start state, so that no
// control keeps what the chip chosen before gave it.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quenby {

// The controls a layout may change, by the control's name.
enum class TPanelControl : std::uint8_t {
    ChkBoxLockBug,
    ChkBoxLockPag,
    ChkBoxEnWtUICR,
    CheckBoxNVM,
    CheckBoxHWD,
    ChkBoxBLDrv,
    ChkBoxMxDSN,
    ChkBoxSNxOTP,
    ChkBoxErsRST,
    ChkBoxDisHWP,  // "Disable H/W Protection"
    RadioGpVolt,   // Index: 0 "3.3V", 1 "1.8V", 2 "5.0V"
    LabelSCKSEL,
    ComBoxSpdCLK,
    LabelNUPP,
    ComBoxNUPP,
    Btn52xCFG,
    SpdBtnErase,
    TabSheetUICR,  // Visible: the tab is shown; Caption: the tab text
    TabSheetNVM,
    WriteChipUICR1,
    WriteChipProt1,
    WriteChipNVMData1,
    ReadChipNVMData1,
    LoadUICRData1,
    SaveUICRData1,
    LoadNVMData1,
    SaveNVMData1,
    LoadUCIRUserDatafromFile1,
    SaveUICRUserDatatoFile1,
};
inline constexpr std::size_t kPanelControlCount = 29;

// The control's objectName in the main window.
const char *PanelControlName(TPanelControl control);

// What a layout sets on one control; empty fields are left as they are.
struct TControlState {
    std::optional<bool> Visible;
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<QString> Caption;
    std::optional<int> Index;  // radio group or combo box item
    std::optional<int> Left;
    std::optional<int> Top;

    TControlState &Show(bool shown = true);
    TControlState &Hide() { return Show(false); }
    TControlState &Enable(bool enabled = true);
    TControlState &Check(bool checked = true);
    TControlState &Uncheck() { return Check(false); }
    TControlState &Text(const char *caption);
    TControlState &Item(int index);
    TControlState &MoveTo(int top);
    TControlState &MoveTo(int left, int top);
};

// The whole panel as one layout leaves it.
struct TOptionPanelState {
    std::array<TControlState, kPanelControlCount> Controls{};

    TControlState &operator[](TPanelControl c) { return Controls[static_cast<std::size_t>(c)]; }
    const TControlState &operator[](TPanelControl c) const { return Controls[static_cast<std::size_t>(c)]; }
};

// The chip facts the layouts go by.
struct TPanelChip {
    std::uint8_t Family = 0;
    std::uint8_t Series = 0;
    std::uint8_t SubType = 0;
    bool IsOtp = false;
    bool HasNvm = false;
    bool HasUicr = false;
};

// The chip descriptor of the data model as the layouts see it.
TPanelChip CurrentPanelChip();

// The layout for `chip`: dispatches on family and series to one of the layouts below.
TOptionPanelState ShowChipOptions(const TPanelChip &chip);
// The whole panel for `chip`: its layout, and `start` for every field the layout leaves empty.
// Nothing while no chip is chosen.
TOptionPanelState ShowChipOptions(const TPanelChip &chip, const TOptionPanelState &start);

// The start state a layout is laid over, from `built`, the panel's controls as the window built
// them: the UICR and NVM tabs off, as start-up leaves them, and the boxes the chip reaction hides
// before every layout hidden (hardware protection, boot-load driver, the two S/N area boxes). Two
// things stay out of it: the enabled state of "SN is IN VNR Memory", which follows the S/N box,
// and the captions of the UICR grid's pop-up menu, which keep their CCFG wording from a CC26xx or
// CC23xx part until a family-'$' part puts the UICR wording back.
TOptionPanelState StartPanel(TOptionPanelState built);

// Family '$': UICR, NVM and protection boxes by series.
TOptionPanelState ShowOptionsUicr(const TPanelChip &chip);
// Family '#', series below 0x60: lock bits (debug lock preset).
TOptionPanelState ShowOptionsLockBits(const TPanelChip &chip);
// Family '#', series 0x60: CCFG page with the boot-loader lock.
TOptionPanelState ShowOptionsCcfg(const TPanelChip &chip);
// Family '#', series 0x64: as series 0x60.
TOptionPanelState ShowOptionsCc23xx(const TPanelChip &chip);
// Family '#', series 0x70: boot-loader lock without the CCFG tab.
TOptionPanelState ShowOptionsBootLock(const TPanelChip &chip);
// Family '#', series 0x80: no options.
TOptionPanelState ShowOptionsPlain(const TPanelChip &chip);
// Family '#', any other series (MXD): NVR or OTP area.
TOptionPanelState ShowOptionsNvr(const TPanelChip &chip);

}  // namespace quenby
