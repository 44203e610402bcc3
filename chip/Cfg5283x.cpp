/*
 * Builds the nRF52 UICR dialog from two reset-pin groups side by side, an NFC radio group, a
 * DEBUGCTRL box, an EXTSUPPLY radio group and a regulator-output list, and moves their values
 * between the global UICR option bytes and the screen. FormShow reads the bytes into the controls,
 * lays the form out for gChipSubType and the NFC flag, and then calls ForgetEdits, so the values
 * it sets are not reported as edits. On OK, Edits tells which option bytes were touched and
 * ControlsChoice gives every control's value. StoreNrf52UicrChoice then writes only the touched
 * bytes.
 */
#include "chip/Cfg5283x.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "chip/RadioGroupBox.h"
#include "link/DefinVQX4.h"

namespace quenby {
namespace {

// The two 150 px groups sit at left 8 and left 172, ending at 322 inside the 330 px form.
constexpr int kFormWidth = 330;
constexpr int kGroupWidth = 150;

constexpr const char *kResetGroupNames[2] = {"GroupBox1", "GroupBox2"};
constexpr const char *kResetGroupCaptions[2] = {"PSELRESET(0)", "PSELRESET(1)"};
constexpr const char *kPinComboNames[2] = {"ComBoxPRS0", "ComBoxPRS1"};
constexpr const char *kConnectedNames[2] = {"ChkBoxPRSC0", "ChkBoxPRSC1"};
constexpr const char *kUsePortNames[2] = {"ChkBoxPR0", "ChkBoxPR1"};

}  // namespace

// Both port boxes read "Use Port 1" on this dialog.
TCfg52xUICRForm::TResetPinControls TCfg52xUICRForm::NewResetPinGroup(int index, int left) {
    // The pin list, connection box and port box are created inside the group box, so their
    // rectangles are relative to it.
    TResetPinControls c;
    c.Group = NewOptionGroupBox(this, kResetGroupNames[index], kResetGroupCaptions[index],
                                {left, 8, kGroupWidth, 100});
    c.Pin = NewOptionComboBox(c.Group, kPinComboNames[index], PinItems("Px."), 31, {10, 22, 120, 22});
    c.Connected = NewOptionCheckBox(c.Group, kConnectedNames[index], "RST Connection.", {10, 50, 130, 20});
    c.UsePort = NewOptionCheckBox(c.Group, kUsePortNames[index], "Use Port 1", {10, 72, 130, 20});
    return c;
}

TCfg52xUICRForm::TCfg52xUICRForm(QWidget *parent) : TOptionDialog(parent, "Cfg52xUICRForm") {
    reset_[0] = NewResetPinGroup(0, 8);
    reset_[1] = NewResetPinGroup(1, 8 + kGroupWidth + 14);
    radioGrpNfc_ = new TRadioGroupBox(
        QStringLiteral("NFC Antenna Setup"),
        {QStringLiteral("0 : Operation as GPIO Pins."), QStringLiteral("1 : Operation as NFC antenna Pins")},
        this);
    radioGrpNfc_->setObjectName(QStringLiteral("RadioGrpNFC"));
    radioGrpNfc_->setGeometry(8, 112, 314, 56);
    // Item 1 stays selected only until FormShow overwrites it from gUicrNfcPins.
    radioGrpNfc_->SetItemIndex(1);
    groupBoxBdctr_ = NewOptionGroupBox(this, "GroupBoxBDCTR", "DEBUGCTRL", {8, 172, 314, 56});
    chkBoxItm_ = NewOptionCheckBox(groupBoxBdctr_, "ChkBoxITM", "Disable CPU ITM and ETM functionality",
                                   {10, 16, 290, 18});
    chkBoxFpb_ = NewOptionCheckBox(groupBoxBdctr_, "ChkBoxFPB", "Disable CPU FPB unit.", {10, 34, 290, 18});
    radioGroupExts_ = new TRadioGroupBox(
        QStringLiteral("EXTSUPPLY"),
        {QStringLiteral("0 : Disable Draw from VDD."), QStringLiteral("1 : Enable Draw from VDD.")}, this);
    radioGroupExts_->setObjectName(QStringLiteral("RadioGroupEXTS"));
    radioGroupExts_->setGeometry(8, 232, 314, 56);
    radioGroupExts_->SetItemIndex(1);
    labelRegO_ = NewOptionLabel(this, "LabelRegO", "REGOUT0 : ", {8, 294, 80, 22});
    comBoxRego_ = NewOptionComboBox(this, "ComBoxREGO", RegulatorOutputItems(), 7, {90, 294, 200, 22});
    // Starts with the sub-type 32 layout with NFC. That shows the port boxes, the regulator list
    // and the NFC group, and hides DEBUGCTRL (which needs 40) and EXTSUPPLY (which needs 48). The
    // form is 403 px high with the buttons at 328.
    ApplyLayout(Nrf52UicrLayoutFor(32, true));
    // Each reset group is watched as one set, matching the per-byte grouping that Edits reads
    // back.
    for (const TResetPinControls &pin : reset_) WatchEdits({pin.Pin, pin.Connected, pin.UsePort});
    WatchEdits({radioGrpNfc_, chkBoxItm_, chkBoxFpb_, radioGroupExts_, comBoxRego_});
}

bool TCfg52xUICRForm::Execute(QWidget *parent) { return ExecuteOptionDialog<TCfg52xUICRForm>(parent); }

void TCfg52xUICRForm::FormShow() {
    setWindowTitle(QStringLiteral("Config %1 Setting").arg(gChipName));
    ShowChoice(ReadNrf52UicrChoice());
    // The layout is applied after ShowChoice; hidden controls still hold the values read, and
    // ControlsChoice still reads them on OK.
    ApplyLayout(Nrf52UicrLayoutFor(gChipSubType, gChipHasNfc != 0));
    ForgetEdits();
}

void TCfg52xUICRForm::BitBtnOKClick() {
    StoreNrf52UicrChoice(Edits(), ControlsChoice());
    accept();
}

TNrf52UicrEdits TCfg52xUICRForm::Edits() const {
    TNrf52UicrEdits e;
    // A reset byte counts as edited when any one of its three controls changed, and then all three
    // are stored together.
    for (int i = 0; i < 2; ++i) e.Reset[i] = Edited({reset_[i].Pin, reset_[i].Connected, reset_[i].UsePort});
    e.Nfc = Edited({radioGrpNfc_});
    // ITM, FPB and EXTSUPPLY share gUicrOptFlags, so editing any one of them rewrites all three
    // bits.
    e.OptFlags = Edited({chkBoxItm_, chkBoxFpb_, radioGroupExts_});
    e.RegOut = Edited({comBoxRego_});
    return e;
}

void TCfg52xUICRForm::ShowChoice(const TNrf52UicrChoice &choice) {
    for (int i = 0; i < 2; ++i) {
        reset_[i].Pin->setCurrentIndex(choice.Reset[i].PinItem);
        reset_[i].Connected->setChecked(choice.Reset[i].Connected);
        reset_[i].UsePort->setChecked(choice.Reset[i].UsePort);
    }
    radioGrpNfc_->SetItemIndex(choice.NfcItem);
    chkBoxItm_->setChecked(choice.DisableItm);
    chkBoxFpb_->setChecked(choice.DisableFpb);
    radioGroupExts_->SetItemIndex(choice.ExtSupplyItem);
    comBoxRego_->setCurrentIndex(choice.RegOutItem);
}

TNrf52UicrChoice TCfg52xUICRForm::ControlsChoice() const {
    TNrf52UicrChoice c;
    for (int i = 0; i < 2; ++i) {
        c.Reset[i] = {reset_[i].Pin->currentIndex(), reset_[i].Connected->isChecked(),
                      reset_[i].UsePort->isChecked()};
    }
    c.NfcItem = radioGrpNfc_->ItemIndex();
    c.DisableItm = chkBoxItm_->isChecked();
    c.DisableFpb = chkBoxFpb_->isChecked();
    c.ExtSupplyItem = radioGroupExts_->ItemIndex();
    c.RegOutItem = comBoxRego_->currentIndex();
    return c;
}

void TCfg52xUICRForm::ApplyLayout(const TNrf52UicrLayout &layout) {
    reset_[0].UsePort->setVisible(layout.ShowPorts);
    reset_[1].UsePort->setVisible(layout.ShowPorts);
    labelRegO_->setVisible(layout.ShowRegOut);
    comBoxRego_->setVisible(layout.ShowRegOut);
    groupBoxBdctr_->setVisible(layout.ShowDebugCtrl);
    radioGroupExts_->setVisible(layout.ShowExtSupply);
    radioGrpNfc_->setVisible(layout.ShowNfc);
    setFixedSize(kFormWidth, layout.FormHeight);
    PlaceButtons(kFormWidth, layout.ButtonTop);
}

}  // namespace quenby
