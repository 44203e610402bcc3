#pragma once
// The nRF52 UICR dialog: reset pins, NFC pins, debug control, external supply and regulator
// output, kept in the option settings until the main window composes the UICR words from them.

#include "chip/Cfg5283xData.h"
#include "chip/OptionDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace quenby {

class TRadioGroupBox;

class TCfg52xUICRForm final : public TOptionDialog {
    Q_OBJECT

public:
    explicit TCfg52xUICRForm(QWidget *parent = nullptr);

    // Creates the dialog, shows it modally and frees it; true when OK stored the values.
    static bool Execute(QWidget *parent);

    // Reads the option bytes into the controls and lays the dialog out for the chip's sub-type.
    void FormShow();
    // Stores the values whose controls the operator edited and closes the dialog.
    void BitBtnOKClick() override;

private:
    struct TResetPinControls {
        QGroupBox *Group = nullptr;
        QComboBox *Pin = nullptr;
        QCheckBox *Connected = nullptr;
        QCheckBox *UsePort = nullptr;
    };

    TResetPinControls NewResetPinGroup(int index, int left);
    void ShowChoice(const TNrf52UicrChoice &choice);
    TNrf52UicrChoice ControlsChoice() const;
    void ApplyLayout(const TNrf52UicrLayout &layout);
    TNrf52UicrEdits Edits() const;

    TResetPinControls reset_[2];
    TRadioGroupBox *radioGrpNfc_ = nullptr;
    QGroupBox *groupBoxBdctr_ = nullptr;
    QCheckBox *chkBoxItm_ = nullptr;
    QCheckBox *chkBoxFpb_ = nullptr;
    TRadioGroupBox *radioGroupExts_ = nullptr;
    QLabel *labelRegO_ = nullptr;
    QComboBox *comBoxRego_ = nullptr;
};

}  // namespace quenby
