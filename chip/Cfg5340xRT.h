#pragma once
// The nRF5340 UICR dialog: regulator output, crystal start-up counter and the protection and NFC
// options of both cores, edited directly in the option buffer.

#include "chip/Cfg5340xRTData.h"
#include "chip/OptionDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace quenby {

class TCfg53xUICRForm final : public TOptionDialog {
    Q_OBJECT

public:
    explicit TCfg53xUICRForm(QWidget *parent = nullptr);

    // Creates the dialog, shows it modally and frees it; true when OK stored the values.
    static bool Execute(QWidget *parent);

    // Reads the option buffer into the controls and names the chip in the caption.
    void FormShow();
    // Stores the fields whose controls the operator edited and closes the dialog.
    void BitBtnOKClick() override;

private:
    void ShowChoice(const TNrf5340UicrChoice &choice);
    TNrf5340UicrChoice ControlsChoice() const;
    TNrf5340UicrEdits Edits() const;

    QComboBox *comBoxRego_ = nullptr;
    QSpinBox *spinEditHfx_ = nullptr;
    QCheckBox *chkBoxEnSapp_ = nullptr;
    QCheckBox *chkBoxEnEsp_ = nullptr;
    QCheckBox *chkBoxEnNfc_ = nullptr;
    QCheckBox *checkBoxEpnt_ = nullptr;
};

}  // namespace quenby
