// The main window's serial-number controls: what each S/N box enables, and the S/N settings and
// on-line number taken from the controls before a command.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "frontend/ConfigSN.h"
#include "frontend/FrontEdition.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"

namespace quenby {

// Serial numbers
namespace {

// Forwards each view request to the window it refers to without owning it. The window owns this
// object through `snViews_`.
class TWindowSnViews final : public ISnViews {
public:
    explicit TWindowSnViews(TProgrammerVQx &window) : window_(window) {}
    void RefreshDataViews() override { window_.RefreshDataViews(); }
    void ShowFlashChecksums(std::uint32_t start, std::uint32_t end) override {
        window_.ShowFlashChecksums(start, end);
    }
    void ShowUICRGrid() override { window_.ShowUICRGrid(); }
    void ShowNVRGrid() override { window_.ShowNVRGrid(); }
    void RefreshFlashGridRows(std::uint32_t address) override { window_.RefreshFlashGridRows(address); }

private:
    TProgrammerVQx &window_;
};

// The `gSnMode` value while `CheckBoxSN` is on; off writes 0.
constexpr std::uint8_t kSnModeOnSwitch = 0x0F;

}  // namespace

// The handlers follow every change of their box, made by the operator or by code (a project
// load), so the enabled states and the S/N text always match the boxes.
void TProgrammerVQx::ConnectSerialNumberControls() {
    // Must exist before `SetConfigSNForm` passes it on and before `PlaceOnlineSN` dereferences it.
    snViews_ = std::make_unique<TWindowSnViews>(*this);
    // `toggled` fires only on a real state change, whether made by a click or by `setChecked`.
    connect(form_.CheckBoxSN, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxSNClick);
    connect(form_.ChkBoxSNDP, &QCheckBox::toggled, this, &TProgrammerVQx::ChkBoxSNDPClick);
    connect(form_.ChkBoxStrSN, &QCheckBox::toggled, this, &TProgrammerVQx::ChkBoxStrSNClick);
    connect(form_.CheckBoxCtrl, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxCtrlClick);
    connect(form_.ChkBoxNotBlk, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxCtrlClick);
    connect(form_.ButtonSNCFG, &QPushButton::clicked, this, &TProgrammerVQx::ButtonSNCFGClick);
}

void TProgrammerVQx::CheckBoxSNClick() {
    const bool on = form_.CheckBoxSN->isChecked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{form_.AddrEdit, form_.SNEdit, form_.GainEdit, form_.ChkBoxPCSN,
                                          form_.ChkBoxStrSN, form_.ChkBoxMxDSN}) {
        control->setEnabled(on);
    }
    // Turning S/N off also clears on-line S/N, so no disabled box stays checked.
    if (!on) form_.ChkBoxPCSN->setChecked(false);
    gSnMode = on ? kSnModeOnSwitch : 0;
}

void TProgrammerVQx::ChkBoxSNDPClick() {
    // Only text that parses is reformatted between decimal and the other display; unparsable text
    // is left as typed.
    if (const auto value = SnTextToUInt(form_.SNEdit->text())) {
        form_.SNEdit->setText(SnEditText(*value, form_.ChkBoxSNDP->isChecked()));
    }
}

void TProgrammerVQx::ChkBoxStrSNClick() {
    const bool text = form_.ChkBoxStrSN->isChecked();
    // Text serials force decimal display and lock the box. Checking it fires `ChkBoxSNDPClick`,
    // which reformats `SNEdit`.
    if (text) form_.ChkBoxSNDP->setChecked(true);
    form_.ChkBoxSNDP->setEnabled(!text);
}

void TProgrammerVQx::CheckBoxCtrlClick() { form_.SpinEditNum->setEnabled(form_.CheckBoxCtrl->isChecked()); }

void TProgrammerVQx::ButtonSNCFGClick() {
    // Does nothing until `SetConfigSNForm` has supplied a form.
    if (configSNForm_) configSNForm_->ShowModal();
}

bool TProgrammerVQx::ApplySNSettings() {
    const TSnApplyResult result = quenby::ApplySNSettings(SnControls(), FrontEdition().BoxesFound());
    // Only ever checks the box, never clears it. `ControlPanelState` then reports `CheckBoxNVM` as
    // on.
    if (result.CheckNvmBox) form_.CheckBoxNVM->setChecked(true);
    return result.Ok;
}

bool TProgrammerVQx::PlaceOnlineSN() { return quenby::PlaceOnlineSN(SnControls(), *snViews_); }

void TProgrammerVQx::StepOnlineSerialNumber() {
    // The edit changes only when a next number comes back.
    if (const auto text = quenby::StepOnlineSerialNumber(SnControls())) form_.SNEdit->setText(*text);
}

void TProgrammerVQx::SetConfigSNForm(TConfigSNForm *form) {
    configSNForm_ = form;
    // A null form clears the pointer and hands no views on.
    if (form) form->SetViews(snViews_.get());
}

}  // namespace quenby
