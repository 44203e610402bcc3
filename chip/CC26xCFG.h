#pragma once
// The CC26xx/CC13xx CCFG dialog: 22 option words typed as integers and stored at the start of
// the option buffer; the CCFG view is redrawn after they are stored.

#include <array>

#include "chip/CC26xCFGData.h"
#include "chip/OptionDialog.h"

class QLineEdit;

namespace quenby {

class TCC26xCfgFrm final : public TOptionDialog {
    Q_OBJECT

public:
    explicit TCC26xCfgFrm(QWidget *parent = nullptr);

    // Creates the dialog, shows it modally and frees it; true when OK stored the words.
    static bool Execute(QWidget *parent);

    // Shows the 22 words the option buffer holds now.
    void FormShow();
    // Stores the 22 words and closes the dialog, or, when a text is not an integer, says so and
    // stays open with nothing stored.
    void BitBtnOKClick() override;

    // The edit of word `index` (0..21).
    QLineEdit *WordEdit(int index) const { return edits_.at(index); }

private:
    std::array<QLineEdit *, kCcfgWordCount> edits_{};
};

}  // namespace quenby
