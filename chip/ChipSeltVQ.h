#pragma once
// The chip dialog: a small modal window that pops up the cascading chip menu built from the chip
// table. Choosing an entry fills the chip descriptor, names the chip in the main window's chip
// box and closes the dialog; closing it without a choice changes nothing.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "chip/ChipCatalogue.h"

class QLabel;
class QLineEdit;
class QMenu;

namespace quenby {

// Screen point at which the chip menu pops up; the main window sets it before each showing.
inline std::int32_t gChipPopupX = 0;
inline std::int32_t gChipPopupY = 0;

class TChipSeltForm final : public QDialog {
    Q_OBJECT

public:
    // Pops `menu` up at the screen point `at` and returns when it has closed.
    using TPopupRunner = std::function<void(QMenu &menu, const QPoint &at)>;
    // Runs after an entry has been applied and named and the dialog has been closed.
    using TChipAppliedHook = std::function<void(const TChipMenuRow &entry)>;

    explicit TChipSeltForm(QWidget *parent = nullptr);

    // Stores the point at which the chip menu will pop up.
    void SetPopupPos(int x, int y);
    // The main window's read-only chip-name box; the chosen entry's caption goes into it.
    void SetChipNameEdit(QLineEdit *edit);
    // Replaces how the menu is popped up (tests pick an item instead); nullptr restores the default.
    void SetPopupRunner(TPopupRunner runner);
    // Installs the code that follows a choice; nullptr removes it.
    void SetChipAppliedHook(TChipAppliedHook hook);
    // Installs the code that runs first on every FormShow (run-time captions); nullptr removes it.
    void SetShowHook(std::function<void(QDialog &dialog)> hook);
    // Shows the dialog modally; returns the entry chosen, or nullptr when it was closed without one.
    const TChipMenuRow *ShowModal();
    // The entry chosen in the current or last showing, or nullptr.
    const TChipMenuRow *ChosenEntry() const { return chosen_; }

    QMenu *PopupMenuXF() const { return popupMenu_; }
    QLabel *Label1() const { return label1_; }

    // Places the dialog and pops the chip menu up; the dialog's show handler.
    void FormShow();
    // Places the dialog and pops the chip menu up again.
    void Label1Click();
    void FormClick();
    // The click handler of every chip entry; `row` indexes ChipMenuRows(). Other rows are ignored.
    void ChipItemClick(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildChipMenu();
    void FitLabel();
    void PlaceDialog();
    void PopChipMenu();

    QLabel *label1_ = nullptr;
    QMenu *popupMenu_ = nullptr;
    QPointer<QLineEdit> chipNameEdit_;
    TPopupRunner popupRunner_;
    TChipAppliedHook appliedHook_;
    std::function<void(QDialog &dialog)> showHook_;
    const TChipMenuRow *chosen_ = nullptr;
};

}  // namespace quenby
