#pragma once
// "Config S/N Constant": the dialog that writes a fixed ASCII or hexadecimal byte string at an
// address of the image, the UICR buffer or the OTP area. It is created at start-up and reused, so
// the data text, the type choice and the OTP box keep their values between showings. The
// serial-number routines are reachable on it under their own names; they forward to SerialNumbers.

#include <QDialog>
#include <cstdint>
#include <functional>

#include "frontend/SerialNumbers.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quenby {

class TConfigSNForm final : public QDialog {
    Q_OBJECT

public:
    // Runs the dialog modally and returns its result; tests replace it to drive the dialog.
    using TModalRunner = std::function<int(TConfigSNForm &form)>;

    explicit TConfigSNForm(QWidget *parent = nullptr);

    // The views the writers redraw; nullptr redraws nothing.
    void SetViews(ISnViews *views) { views_ = views; }
    // Replaces how the dialog is run; nullptr restores exec().
    void SetModalRunner(TModalRunner runner) { runner_ = std::move(runner); }
    // Shows the dialog modally; QDialog::Accepted after a constant was written.
    int ShowModal();

    QLabel *Label6() const { return label6_; }
    QLineEdit *AddrEditSN() const { return addrEditSN_; }
    QLabel *Label1() const { return label1_; }
    QLineEdit *EditDataSN() const { return editDataSN_; }
    QGroupBox *RadioGrpDT() const { return radioGrpDT_; }
    // Items of RadioGrpDT: id 0 ASCII, id 1 hexadecimal.
    QButtonGroup *RadioGrpDTGroup() const { return radioGrpDTGroup_; }
    QCheckBox *CheckBoxO() const { return checkBoxO_; }
    QPushButton *BitBtnOK() const { return bitBtnOK_; }
    QPushButton *BitBtnCancel() const { return bitBtnCancel_; }

    // Start address by chip family; the OTP box only for MXD parts with sub-type 0x20 or more.
    void FormShow();
    // Writes the constant and closes; an empty or unusable text keeps the dialog open.
    void BitBtnOKClick();

    TSnApplyResult ApplySNSettings(const TSnControls &controls, std::uint8_t boxesFound) {
        return quenby::ApplySNSettings(controls, boxesFound);
    }
    bool PlaceOnlineSN(const TSnControls &controls) { return quenby::PlaceOnlineSN(controls, Views()); }
    bool StoreSnConstAsciiNordic(std::uint32_t address, const QString &text) {
        return quenby::StoreSnConstAsciiNordic(address, text, Views());
    }
    bool StoreSnConstHexNordic(std::uint32_t address, const QString &text) {
        return quenby::StoreSnConstHexNordic(address, text, Views());
    }
    bool StoreSnConstAsciiMxd(std::uint32_t address, const QString &text) {
        return quenby::StoreSnConstAsciiMxd(address, text, Views());
    }
    bool StoreSnConstHexMxd(std::uint32_t address, const QString &text) {
        return quenby::StoreSnConstHexMxd(address, text, Views());
    }
    bool StoreSnConstAscii(std::uint32_t address, const QString &text) {
        return quenby::StoreSnConstAscii(address, text, Views());
    }
    bool StoreSnConstHex(std::uint32_t address, const QString &text) {
        return quenby::StoreSnConstHex(address, text, Views());
    }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ISnViews &Views();

    QLabel *label6_ = nullptr;
    QLineEdit *addrEditSN_ = nullptr;
    QLabel *label1_ = nullptr;
    QLineEdit *editDataSN_ = nullptr;
    QGroupBox *radioGrpDT_ = nullptr;
    QButtonGroup *radioGrpDTGroup_ = nullptr;
    QCheckBox *checkBoxO_ = nullptr;
    QPushButton *bitBtnOK_ = nullptr;
    QPushButton *bitBtnCancel_ = nullptr;
    ISnViews *views_ = nullptr;
    TModalRunner runner_;
};

}  // namespace quenby
