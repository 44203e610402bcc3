/*
 * Builds the main window's tab control: a Chip Setup page with four option groups and a flash grid
 * beside them, plus the UICR and NVM grid pages with their right-click menus. Each control is
 * named through `Named`, parented at creation and stored in a `TMainVQX4Form` field, which is
 * where the rest of the window reads and sets it. `BuildViewPages` is the only entry point. It
 * must build the grid pages before the pop-up menus, because attaching a menu dereferences the
 * grid views. Defaults are set here: NUPP unprotected, 3.3 V, "Shut VO" checked, and the
 * auto-detect times, number count and S/N edits disabled.
 */
#include "frontend/MainVQX4FormOptions.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "frontend/DesignGroup.h"
#include "frontend/HexGridGeometry.h"
#include "frontend/MainVQX4Form.h"
#include "frontend/OptionPanel.h"

namespace quenby {

// The parent owns the action, and the caption is decoded as UTF-8 so non-ASCII text survives.
QAction *NewFormAction(QObject *parent, const char *name, const char *text) {
    return Named(new QAction(QString::fromUtf8(text), parent), name);
}

// The action's parent is the menu itself, so the menu owns and deletes it.
QAction *AddMenuAction(QMenu &menu, const char *name, const char *text) {
    QAction *action = NewFormAction(&menu, name, text);
    menu.addAction(action);
    return action;
}

QCheckBox *NewFormCheckBox(QWidget *parent, const char *name, const char *text) {
    return Named(new QCheckBox(QString::fromUtf8(text), parent), name);
}

// An empty `name` leaves the label's object name empty; the unnamed caption labels in the forms
// below rely on this.
QLabel *NewFormLabel(QWidget *parent, const char *name, const char *text) {
    return Named(new QLabel(QString::fromUtf8(text), parent), name);
}

void AttachPopupMenu(QWidget &widget, QMenu &menu) {
    // With this policy Qt emits customContextMenuRequested instead of running the widget's own
    // context-menu handling.
    widget.setContextMenuPolicy(Qt::CustomContextMenu);
    // Scroll areas report the click in viewport coordinates.
    auto *area = qobject_cast<QAbstractScrollArea *>(&widget);
    QWidget *origin = area != nullptr ? area->viewport() : &widget;
    // The menu is the connection's context object, so Qt drops the connection when the menu is
    // destroyed. That keeps the lambda's `&menu` reference from outliving it.
    QObject::connect(&widget, &QWidget::customContextMenuRequested, &menu,
                     [origin, &menu](const QPoint &pos) { menu.popup(origin->mapToGlobal(pos)); });
}

namespace {

// Pages keep a narrow margin: the tab's frame already sets them off.
constexpr int kPageMargin = 4;

QLineEdit *NewLineEdit(QWidget *parent, const char *name, const char *text, int maxLength) {
    // The text is Latin-1, unlike the UTF-8 captions, and `maxLength` caps how many characters the
    // operator can type.
    auto *edit = Named(new QLineEdit(QString::fromLatin1(text), parent), name);
    edit->setMaxLength(maxLength);
    return edit;
}

QSpinBox *NewSpinEdit(QWidget *parent, const char *name, int min, int max, int step, int value) {
    auto *spin = Named(new QSpinBox(parent), name);
    // The range is set before the value. Otherwise the default 0–99 range would clamp a start
    // value such as 510 down to 99.
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

// A spin edit with its caption in a buddy label, as one row of `form`.
QSpinBox *AddSpinRow(QFormLayout &form, const char *name, const char *caption, int min, int max, int step,
                     int value) {
    // This is the widget the layout was installed on, so the `QFormLayout` must already be set on
    // its group before a row is added.
    QWidget *parent = form.parentWidget();
    QSpinBox *spin = NewSpinEdit(parent, name, min, max, step, value);
    QLabel *label = NewFormLabel(parent, "", caption);
    // The buddy lets the label's mnemonic, and a click on it, move focus to the spin box.
    label->setBuddy(spin);
    form.addRow(label, spin);
    return spin;
}

// The grids show a model over a buffer range; the model sets the per-column widths.
THexView *NewGridView(QWidget *parent, const char *name) {
    auto *view = Named(new THexView(parent), name);
    view->setHorizontalHeader(new THexHeader(view));
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grids only display buffer contents; they cannot be edited in place.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A one-pixel minimum lets sections be as narrow as the geometry wants, instead of the style's
    // default minimum.
    view->horizontalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setMinimumSectionSize(1);
    ApplyHexGridGeometry(*view);
    // Uniform rows keep a full flash view (tens of thousands of rows) cheap to scroll.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column 0 of the model carries each row's address.
    view->verticalHeader()->hide();
    return view;
}

QWidget *NewPage(QTabWidget &tabs, const char *name, const char *caption) {
    auto *page = Named(new QWidget(&tabs), name);
    // `addTab` places the page in the tab stack; the tab caption is Latin-1.
    tabs.addTab(page, QString::fromLatin1(caption));
    return page;
}

QGroupBox *BuildProtectionGroup(QWidget &parent, TMainVQX4Form &f) {
    // The chip layouts move some of these controls between design places, so the group places
    // them itself.
    auto *group = new TDesignGroup(QSize(368, 130), &parent);
    // A fixed 368×130 design area. The left column sits at x=8 and the right at x=192, with rows
    // about 22 px apart (20, 42, 64, 86, 106).
    TDesignGroup &g = *group;
    constexpr int kLeft = 8, kRight = 192, kWide = 176, kHigh = 20;
    f.ChkBoxLockBug =
        g.Place(NewFormCheckBox(group, "ChkBoxLockBug", "Protect all code."), kLeft, 20, kWide, kHigh);
    f.ChkBoxLockPag =
        g.Place(NewFormCheckBox(group, "ChkBoxLockPag", "Protect code region 0."), kLeft, 42, kWide, kHigh);
    f.ChkBoxBLDrv =
        g.Place(NewFormCheckBox(group, "ChkBoxBLDrv", "Use Boot Load Driver."), kLeft, 64, kWide, kHigh);
    f.LabelNUPP = g.Place(NewFormLabel(group, "LabelNUPP", "NUPP: "), kLeft, 86, 40, kHigh);
    f.ComBoxNUPP = Named(new QComboBox(group), "ComBoxNUPP");
    // A field width of -2 left-aligns the index in two characters; for i=3 the item is "3
    // :Protect3-31". Item i therefore sits at index i, 0 to 31.
    for (int i = 0; i < 32; ++i) f.ComBoxNUPP->addItem(QStringLiteral("%1:Protect%2-31").arg(i, -2).arg(i));
    f.ComBoxNUPP->addItem(QStringLiteral("FF:All UnProtected"));
    // Index 32 is the "FF:All UnProtected" item, the 33rd entry, so a new window starts
    // unprotected.
    f.ComBoxNUPP->setCurrentIndex(32);
    // The combo is created outside `g.Place`, so it is placed on its own line at a size fitted to
    // the NUPP label's row.
    g.Place(f.ComBoxNUPP, 50, 84, 134, 22);
    f.ChkBoxEnWtUICR =
        g.Place(NewFormCheckBox(group, "ChkBoxEnWtUICR", "Write UICR Data"), kLeft, 106, kWide, kHigh);
    f.ChkBoxDisHWP = g.Place(NewFormCheckBox(group, "ChkBoxDisHWP", "Disable H/W Protection"), kRight, 20,
                             kWide - 8, kHigh);
    f.CheckBoxHWD =
        g.Place(NewFormCheckBox(group, "CheckBoxHWD", "Enable HW Debug"), kRight, 42, kWide - 8, kHigh);
    f.Btn52xCFG = g.Place(Named(new QPushButton(QStringLiteral("Config UICR"), group), "Btn52xCFG"), kRight,
                          62, 104, 22);
    f.ChkBoxErsRST = g.Place(NewFormCheckBox(group, "ChkBoxErsRST", "No PowerDown after Erase"), kRight, 85,
                             kWide - 8, 19);
    f.CheckBoxNVM =
        g.Place(NewFormCheckBox(group, "CheckBoxNVM", "Write NVM Data"), kRight, 104, kWide - 8, kHigh);
    return group;
}

QGroupBox *BuildVoltageGroup(QWidget &parent, TMainVQX4Form &f) {
    f.RadioGpVolt = Named(new QGroupBox(QStringLiteral("I/F Voltage"), &parent), "RadioGpVolt");
    // The button group is a child of the group box and is destroyed with it.
    f.RadioGpVoltGroup = Named(new QButtonGroup(f.RadioGpVolt), "RadioGpVoltGroup");
    auto *row = new QHBoxLayout(f.RadioGpVolt);
    int id = 0;
    for (const char *caption : {"3.3V", "1.8V", "5.0V"}) {
        auto *button = new QRadioButton(QString::fromLatin1(caption), f.RadioGpVolt);
        // The ids follow the list: 0 = 3.3V, 1 = 1.8V, 2 = 5.0V. `checkedId` and `button(id)` in
        // the readers and the project loader use these ids.
        f.RadioGpVoltGroup->addButton(button, id++);
        row->addWidget(button);
    }
    // Starting with 3.3V checked means the exclusive group reports id 0, not -1, before any choice
    // is made.
    f.RadioGpVoltGroup->button(0)->setChecked(true);
    return f.RadioGpVolt;
}

QGroupBox *BuildInterfaceGroup(QWidget &parent, TMainVQX4Form &f) {
    auto *group = new QGroupBox(&parent);
    auto *form = new QFormLayout(group);
    // A single widget passed to `addRow` spans both form columns.
    form->addRow(BuildVoltageGroup(*group, f));
    f.ComBoxSpdCLK = Named(new QComboBox(group), "ComBoxSpdCLK");
    for (const char *item :
         {"SCLK = 2MHz", "SCLK = 1MHz", "SCLK = 750KHz", "SCLK = 500KHz", "SCLK = 200KHz", "SCLK = 100KHz"}) {
        // Item index order is 2 MHz = 0 down to 100 kHz = 5. The readers and the project loader
        // exchange the current index, not the text, so this order gives each index its meaning.
        f.ComBoxSpdCLK->addItem(QString::fromLatin1(item));
    }
    f.LabelSCKSEL = NewFormLabel(group, "LabelSCKSEL", "Speed Select (CLK):   ");
    f.LabelSCKSEL->setBuddy(f.ComBoxSpdCLK);
    form->addRow(f.LabelSCKSEL, f.ComBoxSpdCLK);
    // 10–1000 ms in steps of 10, starting at 50.
    f.SpinEditPwr = AddSpinRow(*form, "SpinEditPwr", "Power On Stable Time (ms):  ", 10, 1000, 10, 50);
    f.CheckBoxAut = NewFormCheckBox(group, "CheckBoxAut", "Auto-Chip Detect");
    form->addRow(f.CheckBoxAut);
    // 300–1500 ms in steps of 30. The start value 510 is 300 + 7×30, so it lies on the step grid.
    f.SpinEditIn = AddSpinRow(*form, "SpinEditIn", "Chip In-Time(ms):  ", 300, 1500, 30, 510);
    f.SpinEditOut = AddSpinRow(*form, "SpinEditOut", "Chip Off-Time(ms):  ", 300, 2000, 30, 510);
    // The detect times count only while auto-detect is on, and it starts off.
    f.SpinEditIn->setEnabled(false);
    f.SpinEditOut->setEnabled(false);
    return group;
}

// The run options: start delay, blank check, supply and run after programming, the SNC mode and
// the number control.
QGroupBox *BuildRunGroup(QWidget &parent, TMainVQX4Form &f) {
    auto *group = new QGroupBox(&parent);
    auto *form = new QFormLayout(group);
    f.ChkBoxDelay = NewFormCheckBox(group, "ChkBoxDelay", "Delay Start");
    f.ChkBoxNotBlk = NewFormCheckBox(group, "ChkBoxNotBlk", "Chip Not Blank Error Exit.");
    f.ChkBoxShutPow = NewFormCheckBox(group, "ChkBoxShutPow", "Shut VO After Programming");
    // This is the only run option checked by default.
    f.ChkBoxShutPow->setChecked(true);
    f.ChkBoxStrChip = NewFormCheckBox(group, "ChkBoxStrChip", "Run Chip After Programming");
    // The caption is non-ASCII, which `NewFormCheckBox`'s UTF-8 decoding handles.
    f.ChkBoxEnSNC = NewFormCheckBox(group, "ChkBoxEnSNC", "使能SNC烧写模式");
    for (QWidget *box : {f.ChkBoxDelay, f.ChkBoxNotBlk, f.ChkBoxShutPow, f.ChkBoxStrChip, f.ChkBoxEnSNC}) {
        form->addRow(box);
    }
    f.CheckBoxCtrl = NewFormCheckBox(group, "CheckBoxCtrl", "Enable Number Control ");
    // The range is 0–9999999 in steps of 100. It stays disabled until `CheckBoxCtrlClick` sees
    // `CheckBoxCtrl` checked.
    f.SpinEditNum = NewSpinEdit(group, "SpinEditNum", 0, 9999999, 100, 0);
    f.SpinEditNum->setEnabled(false);
    form->addRow(f.CheckBoxCtrl);
    form->addRow(f.SpinEditNum);
    return group;
}

QGroupBox *BuildSerialGroup(QWidget &parent, TMainVQX4Form &f) {
    auto *group = new QGroupBox(&parent);
    auto *form = new QFormLayout(group);
    f.CheckBoxSN = NewFormCheckBox(group, "CheckBoxSN", "Enable S/N function");
    f.ChkBoxPCSN = NewFormCheckBox(group, "ChkBoxPCSN", "Enable On-Line S/N");
    f.ChkBoxSNDP = NewFormCheckBox(group, "ChkBoxSNDP", "S/N Decimal Display");
    f.ChkBoxStrSN = NewFormCheckBox(group, "ChkBoxStrSN", "使用数字字符序列号(6位长)");
    f.SNOrderChk = NewFormCheckBox(group, "SNOrderChk", "S/N Big Endian");
    f.ChkBoxSNxOTP = NewFormCheckBox(group, "ChkBoxSNxOTP", "SN In OTP Area");
    f.ChkBoxMxDSN = NewFormCheckBox(group, "ChkBoxMxDSN", "SN is IN VNR Memory");
    for (QWidget *box : {f.CheckBoxSN, f.ChkBoxPCSN, f.ChkBoxSNDP, f.ChkBoxStrSN, f.SNOrderChk,
                         f.ChkBoxSNxOTP, f.ChkBoxMxDSN}) {
        form->addRow(box);
    }
    // Each length limit equals its default text: 10 for "0x" plus eight digits, and 4 for "0x01".
    f.SNEdit = NewLineEdit(group, "SNEdit", "0x00000000", 10);
    f.GainEdit = NewLineEdit(group, "GainEdit", "0x01", 4);
    f.AddrEdit = NewLineEdit(group, "AddrEdit", "0x0000FFF0", 10);
    form->addRow(NewFormLabel(group, "", "S/N:"), f.SNEdit);
    form->addRow(NewFormLabel(group, "", "Step:"), f.GainEdit);
    form->addRow(NewFormLabel(group, "", "Address:"), f.AddrEdit);
    // The casts give the initializer list one element type, since the list mixes check boxes and
    // line edits.
    for (QWidget *control : {static_cast<QWidget *>(f.ChkBoxPCSN), static_cast<QWidget *>(f.ChkBoxStrSN),
                             static_cast<QWidget *>(f.ChkBoxMxDSN), static_cast<QWidget *>(f.SNEdit),
                             static_cast<QWidget *>(f.GainEdit), static_cast<QWidget *>(f.AddrEdit)}) {
        // These controls are exactly the set `CheckBoxSNClick` enables, so they wait for
        // `CheckBoxSN`, which starts unchecked.
        control->setEnabled(false);
    }
    // Both boxes are hidden but still built. `ControlPanelState` and `SnControls` read their
    // checked states regardless.
    f.ChkBoxSNxOTP->hide();
    f.ChkBoxMxDSN->hide();
    f.ButtonSNCFG = Named(new QPushButton(QString::fromUtf8("配置固定序列号数据"), group), "ButtonSNCFG");
    f.ButtonTst = Named(new QPushButton(QStringLiteral("ButtonTst"), group), "ButtonTst");
    // The test button is created, added to the form and kept hidden.
    f.ButtonTst->hide();
    form->addRow(f.ButtonSNCFG);
    form->addRow(f.ButtonTst);
    return group;
}

// The option groups in the arrangement the page's width allows; the flash grid takes the rest of
// the width.
void BuildChipSetupPage(TChipSetupPage &page, TMainVQX4Form &f) {
    auto *scroll = new TOptionScroll(&page);
    // The panel is created on the scroll area; `scroll->Hold` then makes it the scroll widget.
    auto *panel = new TOptionPanel(scroll);
    // Built in the order Tab visits them.
    QGroupBox *protection = BuildProtectionGroup(*panel, f);
    QGroupBox *interface = BuildInterfaceGroup(*panel, f);
    QGroupBox *run = BuildRunGroup(*panel, f);
    QGroupBox *serial = BuildSerialGroup(*panel, f);
    // `Hold` reparents the four groups into the panel and places them. `Place` and `SizeFor` read
    // all four once `protection` is set, so none may be null.
    panel->Hold(protection, interface, run, serial);
    // `Hold` makes the panel resizable and filters its layout requests, so the scroll area follows
    // the panel's size.
    scroll->Hold(panel);
    THexView *grid = NewGridView(&page, "HexViewer");
    f.HexViewer = grid;
    // The page places the scroll area at the left and the grid in the remaining width.
    page.Hold(scroll, grid);
}

QTableView *BuildGridPage(QWidget &page, const char *name) {
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    // `NewGridView` returns a `THexView`, used here through its `QTableView` base.
    QTableView *view = NewGridView(&page, name);
    column->addWidget(view);
    return view;
}

// This must run after both grid pages are built, because it dereferences `f.UICR_View` and
// `f.NVMView`.
void BuildGridPopupMenus(QWidget &window, TMainVQX4Form &f) {
    // The menus are children of `window`, not of the grid pages.
    f.PopupMenuUSR = Named(new QMenu(&window), "PopupMenuUSR");
    f.LoadUCIRUserDatafromFile1 =
        AddMenuAction(*f.PopupMenuUSR, "LoadUCIRUserDatafromFile1", "Load UCIR/User Data from File");
    f.SaveUICRUserDatatoFile1 =
        AddMenuAction(*f.PopupMenuUSR, "SaveUICRUserDatatoFile1", "Save UICR/User Data to File");
    AttachPopupMenu(*f.UICR_View, *f.PopupMenuUSR);
    f.PopupMenuNVM = Named(new QMenu(&window), "PopupMenuNVM");
    f.LoadNVMData2 = AddMenuAction(*f.PopupMenuNVM, "LoadNVMData2", "Load NVM Data form File");
    f.SaveNVMDatatoFile1 = AddMenuAction(*f.PopupMenuNVM, "SaveNVMDatatoFile1", "Save NVM Data to File");
    AttachPopupMenu(*f.NVMView, *f.PopupMenuNVM);
}

}  // namespace

void BuildViewPages(QWidget &parent, QWidget &window, TMainVQX4Form &f) {
    f.ViewPageCtrl = Named(new QTabWidget(&parent), "ViewPageCtrl");
    auto *chipPage = Named(new TChipSetupPage(f.ViewPageCtrl), "TabSheetChip");
    f.ViewPageCtrl->addTab(chipPage, QStringLiteral("Chip Setup"));
    f.TabSheetChip = chipPage;
    f.TabSheetUICR = NewPage(*f.ViewPageCtrl, "TabSheetUICR", "UICR");
    f.TabSheetNVM = NewPage(*f.ViewPageCtrl, "TabSheetNVM", "NVM Data");
    // The Chip Setup page is filled after all three tabs exist, so the tab order is Chip Setup,
    // UICR, NVM Data.
    BuildChipSetupPage(*chipPage, f);
    f.UICR_View = BuildGridPage(*f.TabSheetUICR, "UICR_View");
    f.NVMView = BuildGridPage(*f.TabSheetNVM, "NVMView");
    // The grids exist now, so their menus can be attached.
    BuildGridPopupMenus(window, f);
    f.ViewPageCtrl->setCurrentWidget(f.TabSheetChip);
}

}  // namespace quenby
