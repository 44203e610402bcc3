#pragma once
// The pages of the main window (Chip Setup with the option panel and the flash grid, the UICR
// and NVM grids with their pop-up menus), and the small constructors both halves of the main
// window's builder use.

#include <QObject>

class QAction;
class QCheckBox;
class QKeySequence;
class QLabel;
class QMenu;
class QWidget;

namespace quenby {

struct TMainVQX4Form;

// Gives `object` the control name `name` and returns it.
template <class T>
T *Named(T *object, const char *name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A menu action named `name` with the menu caption `text` (UTF-8), child of `parent`.
QAction *NewFormAction(QObject *parent, const char *name, const char *text);
// The same, added to `menu`.
QAction *AddMenuAction(QMenu &menu, const char *name, const char *text);
// A check box named `name` with the caption `text` (UTF-8).
QCheckBox *NewFormCheckBox(QWidget *parent, const char *name, const char *text);
// A label named `name` (empty for none) with the caption `text` (UTF-8).
QLabel *NewFormLabel(QWidget *parent, const char *name, const char *text);
// Makes `menu` pop up on a right click in `widget`.
void AttachPopupMenu(QWidget &widget, QMenu &menu);

// Creates ViewPageCtrl with its three pages, the grids, the option panel of the Chip Setup page
// and the grid pop-up menus; `window` parents the menus.
void BuildViewPages(QWidget &parent, QWidget &window, TMainVQX4Form &form);

}  // namespace quenby
