/*
 * Builds the nRF5340 UICR dialog with a fixed layout: a regulator-output list, an HFXO start-up
 * counter and four option boxes. FormShow fills them from gConfigBuf through ReadNrf5340UicrChoice
 * and then calls ForgetEdits, so only changes made afterwards are reported. On OK, Edits gives one
 * flag per control and ControlsChoice gives every value. StoreNrf5340UicrChoice then writes only
 * the flagged fields into gConfigBuf.
 */
#include "chip/Cfg5340xRT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "link/DefinVQX4.h"

namespace quenby {
namespace {

constexpr int kFormWidth = 420;
constexpr int kFormHeight = 250;
constexpr int kButtonTop = 206;

}  // namespace

TCfg53xUICRForm::TCfg53xUICRForm(QWidget *parent) : TOptionDialog(parent, "Cfg53xUICRForm") {
    setWindowTitle(QStringLiteral("Config NRF5340x UICR Settings."));
    NewOptionLabel(this, "LabelRegO", "VREGH regulator output voltage.: ", {8, 12, 200, 20});
    comBoxRego_ = NewOptionComboBox(this, "ComBoxREGO", RegulatorOutputItems(), 7, {208, 8, 200, 22});
    NewOptionLabel(this, nullptr, "HFXO startup counter:  ", {8, 42, 200, 20});
    // The range 0..255 matches the single byte the counter is stored in; 255 is shown until
    // FormShow reads the buffer.
    spinEditHfx_ = NewOptionSpinEdit(this, "SpinEditHFX", 0, 255, 255, {208, 38, 80, 22});
    chkBoxEnSapp_ = NewOptionCheckBox(this, "ChkBoxEnSAPP", "Enable Secure access port protection - AppCore",
                                      {8, 74, 400, 20});
    chkBoxEnEsp_ = NewOptionCheckBox(this, "ChkBoxEnESP", "Enable Erase protection", {8, 98, 400, 20});
    chkBoxEnNfc_ = NewOptionCheckBox(this, "ChkBoxEnNFC", "Disabled GPIO Operation as NFC antenna pins.",
                                     {8, 122, 400, 20});
    checkBoxEpnt_ =
        NewOptionCheckBox(this, "CheckBoxEPNT", "Enable Protection - Network Core", {8, 146, 400, 20});
    setFixedSize(kFormWidth, kFormHeight);
    PlaceButtons(kFormWidth, kButtonTop);
    // Each control is watched alone, because each maps to its own field in TNrf5340UicrEdits.
    WatchEdits({comBoxRego_, spinEditHfx_, chkBoxEnSapp_, chkBoxEnEsp_, chkBoxEnNfc_, checkBoxEpnt_});
}

bool TCfg53xUICRForm::Execute(QWidget *parent) { return ExecuteOptionDialog<TCfg53xUICRForm>(parent); }

void TCfg53xUICRForm::FormShow() {
    ShowChoice(ReadNrf5340UicrChoice(gConfigBuf));
    // Called after ShowChoice so that the values just shown are not taken as operator edits.
    ForgetEdits();
    setWindowTitle(QStringLiteral("Config %1 Setting").arg(gChipName));
}

void TCfg53xUICRForm::BitBtnOKClick() {
    StoreNrf5340UicrChoice(Edits(), ControlsChoice(), gConfigBuf);
    accept();
}

TNrf5340UicrEdits TCfg53xUICRForm::Edits() const {
    TNrf5340UicrEdits e;
    e.RegOut = Edited({comBoxRego_});
    e.HfxCount = Edited({spinEditHfx_});
    e.SecureApProtect = Edited({chkBoxEnSapp_});
    e.EraseProtect = Edited({chkBoxEnEsp_});
    e.NfcAsGpio = Edited({chkBoxEnNfc_});
    e.NetCoreProtect = Edited({checkBoxEpnt_});
    return e;
}

void TCfg53xUICRForm::ShowChoice(const TNrf5340UicrChoice &choice) {
    comBoxRego_->setCurrentIndex(choice.RegOutItem);
    spinEditHfx_->setValue(choice.HfxCount);
    chkBoxEnSapp_->setChecked(choice.SecureApProtect);
    chkBoxEnEsp_->setChecked(choice.EraseProtect);
    chkBoxEnNfc_->setChecked(choice.NfcAsGpio);
    checkBoxEpnt_->setChecked(choice.NetCoreProtect);
}

TNrf5340UicrChoice TCfg53xUICRForm::ControlsChoice() const {
    // The brace order must follow the field order of TNrf5340UicrChoice: regulator, counter,
    // secure access port, erase, NFC, network core.
    return {comBoxRego_->currentIndex(), spinEditHfx_->value(),     chkBoxEnSapp_->isChecked(),
            chkBoxEnEsp_->isChecked(),   chkBoxEnNfc_->isChecked(), checkBoxEpnt_->isChecked()};
}

}  // namespace quenby
