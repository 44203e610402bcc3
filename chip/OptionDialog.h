#pragma once
// The frame every option-area dialog shares: the OK and Cancel buttons, the modal runner that
// tests replace so no test waits on exec(), and small factories for the named controls.

#include <QDialog>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quenby {

class TOptionDialog : public QDialog {
    Q_OBJECT

public:
    // Stores the dialog's values and closes it as accepted; a dialog may refuse and stay open.
    virtual void BitBtnOKClick() = 0;

protected:
    TOptionDialog(QWidget *parent, const char *objectName);
    // Moves OK and Cancel to `top`, side by side in the middle of a dialog `width` wide.
    void PlaceButtons(int width, int top);

    // Notes every change made to `controls` (spin edits, check boxes, combo boxes, radio groups),
    // an item chosen again in a combo box included.
    void WatchEdits(std::initializer_list<QWidget *> controls);
    // True when one of `controls` was edited since the last ForgetEdits().
    bool Edited(std::initializer_list<const QWidget *> controls) const;
    // Called once the dialog shows the stored values: nothing counts as edited yet.
    void ForgetEdits() { edited_.clear(); }

private:
    void NoteEdit(const QWidget *control) { edited_.insert(control); }

    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QSet<const QWidget *> edited_;
};

// Shows `dialog` modally and returns its result code (QDialog::Accepted or Rejected).
using TOptionDialogRunner = std::function<int(QDialog &dialog)>;
int RunOptionDialog(QDialog &dialog);
// Replaces how option dialogs are shown (tests act on the dialog and return); nullptr restores exec().
void SetOptionDialogRunner(TOptionDialogRunner runner);

// Creates a dialog of type F, lets it read its values, shows it modally and returns whether OK
// stored them.
template <class F>
bool ExecuteOptionDialog(QWidget *parent) {
    F form(parent);
    form.FormShow();
    return RunOptionDialog(form) == QDialog::Accepted;
}

// Factories for named controls at a fixed place; captions are UTF-8.
QLabel *NewOptionLabel(QWidget *parent, const char *name, const char *caption, const QRect &at);
QCheckBox *NewOptionCheckBox(QWidget *parent, const char *name, const char *caption, const QRect &at);
QGroupBox *NewOptionGroupBox(QWidget *parent, const char *name, const char *caption, const QRect &at);
QComboBox *NewOptionComboBox(QWidget *parent, const char *name, const QStringList &items, int item,
                             const QRect &at);
QSpinBox *NewOptionSpinEdit(QWidget *parent, const char *name, int minimum, int maximum, int value,
                            const QRect &at);
QLineEdit *NewOptionEdit(QWidget *parent, const char *name, const QString &text, const QRect &at);
// The items "<prefix>0" .. "<prefix>31" of the reset-pin lists.
QStringList PinItems(const char *prefix);
// The eight regulator output voltages, item n standing for the code n.
QStringList RegulatorOutputItems();

}  // namespace quenby
