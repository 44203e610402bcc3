#pragma once
// The nRF5001 UICR dialog: edits the crystal start-up count, the trace instance, the reset pins
// and the access-port protection words directly in the option buffer.

#include <array>

#include "chip/CfgRF500XData.h"
#include "chip/OptionDialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace quenby {

class TCfgRF500xForm final : public TOptionDialog {
    Q_OBJECT

public:
    explicit TCfgRF500xForm(QWidget *parent = nullptr);

    // Creates the dialog, shows it modally and frees it; true when OK stored the values.
    static bool Execute(QWidget *parent);

    // Reads the option buffer into the controls.
    void FormShow();
    // Stores the fields whose controls the operator edited and closes the dialog.
    void BitBtnOKClick() override;

private:
    struct TResetPinControls {
        QComboBox *Pin = nullptr;
        QCheckBox *UsePort = nullptr;
        QCheckBox *Connected = nullptr;
    };

    TResetPinControls NewResetPinGroup(int index, int left);
    void ShowChoice(const TRf500xChoice &choice);
    TRf500xChoice ControlsChoice() const;
    TRf500xEdits Edits() const;

    QSpinBox *spinEditHfx_ = nullptr;
    QSpinBox *spinEditTins_ = nullptr;
    TResetPinControls reset_[2];
    std::array<std::array<QCheckBox *, 4>, 2> protect_{};
};

}  // namespace quenby
