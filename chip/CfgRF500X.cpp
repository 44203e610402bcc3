/*
 * Lays out the nRF5001 UICR option dialog and moves its values between the controls and the shared
 * option buffer gConfigBuf. The constructor registers every control with WatchEdits. FormShow
 * fills the controls from ReadRf500xChoice. OK hands two things to StoreRf500xChoice: the edit
 * flags from Edits() and the full control state from ControlsChoice(). StoreRf500xChoice writes
 * only the edited fields, and then the dialog closes. ShowChoice and ControlsChoice mirror each
 * other over the same set of controls.
 */
#include "chip/CfgRF500X.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include "link/DefinVQX4.h"

namespace quenby {
namespace {

// The form has a fixed size. kButtonTop is where PlaceButtons puts the button row, below the last
// protect box, which ends at 150 + 22*3 + 20 = 236.
constexpr int kFormWidth = 344;
constexpr int kFormHeight = 300;
constexpr int kColumnWidth = 160;
constexpr int kButtonTop = 256;

// These tables are indexed by reset register, 0 or 1; entry i names and labels the controls of
// group i.
constexpr const char *kGroupNames[2] = {"GroupBoxRSP0", "GroupBoxRSP1"};
constexpr const char *kGroupCaptions[2] = {"PSELRESET(0)", "PSELRESET(1)"};
constexpr const char *kPinComboNames[2] = {"ComBoxPRS0", "ComBoxPRS1"};
constexpr const char *kPinPrefixes[2] = {"P0.", "P1."};
constexpr const char *kUsePortNames[2] = {"CheckBoxPR0", "CheckBoxPR1"};
constexpr const char *kUsePortCaptions[2] = {"Use Port 0", "Use Port 1"};
constexpr const char *kConnectedNames[2] = {"ChkBoxRSTCNT0", "ChkBoxRSTCNT1"};

// Builds the object name of a protect box from its column j and row k: j=1, k=2 gives
// "ChkBoxPROT12", and the caption below gives "APPROTECT1.2 Enabled".
QByteArray ProtectName(int j, int k) { return QStringLiteral("ChkBoxPROT%1%2").arg(j).arg(k).toUtf8(); }
QByteArray ProtectCaption(int j, int k) {
    return QStringLiteral("APPROTECT%1.%2 Enabled").arg(j).arg(k).toUtf8();
}

}  // namespace

// Builds one PSELRESET group box at the given left edge, y=40, 160 wide and 100 high. It holds the
// pin list with its first item selected, the port box and the connection box, and returns the
// three controls for later reads and writes.
TCfgRF500xForm::TResetPinControls TCfgRF500xForm::NewResetPinGroup(int index, int left) {
    QGroupBox *group =
        NewOptionGroupBox(this, kGroupNames[index], kGroupCaptions[index], {left, 40, kColumnWidth, 100});
    TResetPinControls c;
    c.Pin =
        NewOptionComboBox(group, kPinComboNames[index], PinItems(kPinPrefixes[index]), 0, {10, 22, 120, 22});
    c.UsePort = NewOptionCheckBox(group, kUsePortNames[index], kUsePortCaptions[index], {10, 50, 140, 20});
    c.Connected = NewOptionCheckBox(group, kConnectedNames[index], "RST Connection.", {10, 72, 140, 20});
    return c;
}

TCfgRF500xForm::TCfgRF500xForm(QWidget *parent) : TOptionDialog(parent, "CfgRF500xForm") {
    setWindowTitle(QStringLiteral("Config NRF5001 UICR Settings."));
    NewOptionLabel(this, nullptr, "HFXOCNT:   ", {8, 12, 80, 20});
    spinEditHfx_ = NewOptionSpinEdit(this, "SpinEditHFX", 0, 254, 4, {88, 8, 70, 22});
    NewOptionLabel(this, nullptr, "TINSTANCE:   ", {176, 12, 90, 20});
    // The range 0..15 fits the four bits that StoreRf500xChoice packs the trace instance into.
    spinEditTins_ = NewOptionSpinEdit(this, "SpinEditTINS", 0, 15, 15, {266, 8, 70, 22});
    reset_[0] = NewResetPinGroup(0, 8);
    // The second group starts one column plus an 8-pixel gap to the right: 8 + 160 + 8 = 176, the
    // same x as the TINSTANCE label.
    reset_[1] = NewResetPinGroup(1, 8 + kColumnWidth + 8);
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) {
            // Column j sits at x = 8 + 168*j (8 or 176), and row k at y = 150 + 22*k (150 to 216),
            // below the reset groups, which end at y=140.
            protect_[j][k] =
                NewOptionCheckBox(this, ProtectName(j, k).constData(), ProtectCaption(j, k).constData(),
                                  {8 + j * (kColumnWidth + 8), 150 + 22 * k, kColumnWidth, 20});
        }
    }
    setFixedSize(kFormWidth, kFormHeight);
    PlaceButtons(kFormWidth, kButtonTop);
    WatchEdits({spinEditHfx_, spinEditTins_});
    for (const TResetPinControls &pin : reset_) WatchEdits({pin.Pin, pin.UsePort, pin.Connected});
    for (const auto &row : protect_) {
        for (QCheckBox *box : row) WatchEdits({box});
    }
}

bool TCfgRF500xForm::Execute(QWidget *parent) { return ExecuteOptionDialog<TCfgRF500xForm>(parent); }

// The spin edit cuts a count above 254 to 254; only an edit stores it, so an erased count stays
// erased unless the operator sets one.
void TCfgRF500xForm::FormShow() {
    // Loading the buffer comes before ForgetEdits, so values set here do not count as operator
    // edits, and OK pressed right after showing stores nothing.
    ShowChoice(ReadRf500xChoice(gConfigBuf));
    ForgetEdits();
}

void TCfgRF500xForm::BitBtnOKClick() {
    StoreRf500xChoice(Edits(), ControlsChoice(), gConfigBuf);
    accept();
}

TRf500xEdits TCfgRF500xForm::Edits() const {
    TRf500xEdits e;
    e.HfxCount = Edited({spinEditHfx_});
    e.TInstance = Edited({spinEditTins_});
    for (int i = 0; i < 2; ++i) {
        // The pin list and the port box share one flag because both are encoded into the same
        // register byte.
        e.ResetPin[i] = Edited({reset_[i].Pin, reset_[i].UsePort});
        e.Connected[i] = Edited({reset_[i].Connected});
    }
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) e.ApProtect[j][k] = Edited({protect_[j][k]});
    }
    return e;
}

void TCfgRF500xForm::ShowChoice(const TRf500xChoice &choice) {
    spinEditHfx_->setValue(choice.HfxCount);
    spinEditTins_->setValue(choice.TInstance);
    for (int i = 0; i < 2; ++i) {
        reset_[i].Pin->setCurrentIndex(choice.Reset[i].PinItem);
        reset_[i].UsePort->setChecked(choice.Reset[i].UsePort);
        reset_[i].Connected->setChecked(choice.Reset[i].Connected);
    }
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) protect_[j][k]->setChecked(choice.ApProtect[j][k]);
    }
}

// Reads every control whether edited or not; StoreRf500xChoice picks out the edited fields.
TRf500xChoice TCfgRF500xForm::ControlsChoice() const {
    TRf500xChoice c;
    c.HfxCount = spinEditHfx_->value();
    c.TInstance = spinEditTins_->value();
    for (int i = 0; i < 2; ++i) {
        c.Reset[i] = {reset_[i].Pin->currentIndex(), reset_[i].UsePort->isChecked(),
                      reset_[i].Connected->isChecked()};
    }
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) c.ApProtect[j][k] = protect_[j][k]->isChecked();
    }
    return c;
}

}  // namespace quenby
