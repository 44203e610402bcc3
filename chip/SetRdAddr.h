#pragma once
// "Specify Read Address": the dialog that asks for the chip address range Read Special Address
// reads back. It stores the start (a multiple of 16) in gReadAddrStart and the length (16 to
// 4096) in gReadAddrLen; nothing else writes them. A new dialog is made for each use.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/EditNumbers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quenby {

// Smallest and largest read length, and the arrow-key step of the length box.
inline constexpr int kReadLenMin = 16;
inline constexpr int kReadLenMax = 4096;
inline constexpr int kReadLenStep = 16;

// The read length a length text stands for: its integer value limited to 16..4096; a text that
// is no integer counts as 16.
std::uint16_t ReadLengthOfText(const QString &text);

class TSetAddressForm final : public QDialog {
    Q_OBJECT

public:
    explicit TSetAddressForm(QWidget *parent = nullptr);

    // Creates the dialog, runs `onShow` on it (the program's own captions), loads the stored
    // range, shows it modally through the option-dialog runner and frees it; the dialog's result.
    static int Execute(QWidget *parent, const std::function<void(QDialog &dialog)> &onShow = {});

    QLabel *Label1() const { return label1_; }
    QLabel *Label2() const { return label2_; }
    QLineEdit *EditAddr() const { return editAddr_; }
    QSpinBox *SpinEditRD() const { return spinEditRD_; }
    QPushButton *BitBtnOK() const { return bitBtnOK_; }

    // Loads gReadAddrStart ("0x" and eight lower-case digits) and gReadAddrLen into the controls.
    void FormShow();
    // Stores the typed start (low 4 bits cleared) and length and closes the dialog as accepted.
    // A start that is no integer shows the conversion error and stores nothing; the dialog still
    // closes.
    void BitBtnOKClick();

private:
    QLabel *label1_ = nullptr;
    QLabel *label2_ = nullptr;
    QLineEdit *editAddr_ = nullptr;
    QSpinBox *spinEditRD_ = nullptr;
    QPushButton *bitBtnOK_ = nullptr;
};

}  // namespace quenby
