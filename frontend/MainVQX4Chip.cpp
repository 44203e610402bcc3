// The main window's side of choosing a chip and loading a file: the chip, chip-configuration,
// auto-detect and About controls, and the option panel as the chip layouts and the option
// encoder set it.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "chip/CC26xCFG.h"
#include "chip/Cfg5283x.h"
#include "chip/Cfg5340xRT.h"
#include "chip/CfgRF500X.h"
#include "chip/ChipSeltVQ.h"
#include "chip/OptionDialog.h"
#include "frontend/About.h"
#include "frontend/DesignGroup.h"
#include "frontend/FrontEdition.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"

namespace quenby {

// Chip options

void TProgrammerVQx::AttachChipForm(TChipSeltForm &form) {
    // Wires the chip dialog to this window: the edition patches its popup menu and sees each show
    // of the dialog. The dialog writes the chosen name into MCUNameEdit, whose textChanged signal
    // runs MCUNameEditChange. Once a chip is applied, ShowChipOptions refreshes the option panel.
    FrontEdition().PatchChipMenu(*form.PopupMenuXF());
    form.SetShowHook([](QDialog &dialog) { FrontEdition().OnFormShow(dialog); });
    form.SetChipNameEdit(form_.MCUNameEdit);
    form.SetChipAppliedHook([this](const TChipMenuRow &) { ShowChipOptions(); });
}

namespace {

// Every field of TControlState is optional, and only the fields that are set are applied, so an
// unset field leaves the widget as it was. The same state can therefore carry a partial change.
void ApplyToWidget(QWidget &w, const TControlState &s) {
    if (s.Visible) w.setVisible(*s.Visible);
    if (s.Enabled) w.setEnabled(*s.Enabled);
    // Positions count only where the controls stand at design places; a layout places them itself.
    if (TDesignGroup *group = DesignGroupOf(w); group && (s.Left || s.Top)) group->MoveTo(w, s.Left, s.Top);
    // Widgets are matched in a fixed order: buttons take a caption and a check state, labels take
    // only a caption, and combos take only an index. Any other widget type takes only visibility,
    // enabled state and position.
    if (auto *button = qobject_cast<QAbstractButton *>(&w)) {
        if (s.Caption) button->setText(*s.Caption);
        if (s.Checked) button->setChecked(*s.Checked);
    } else if (auto *label = qobject_cast<QLabel *>(&w)) {
        if (s.Caption) label->setText(*s.Caption);
    } else if (auto *combo = qobject_cast<QComboBox *>(&w)) {
        // A combo set here runs no handler: nothing listens to its index changes.
        if (s.Index) combo->setCurrentIndex(*s.Index);
    }
}

// A menu item takes only visibility, enabled state and caption. Any Left, Top, Checked or Index in
// the state is ignored.
void ApplyToAction(QAction &a, const TControlState &s) {
    if (s.Visible) a.setVisible(*s.Visible);
    if (s.Enabled) a.setEnabled(*s.Enabled);
    if (s.Caption) a.setText(*s.Caption);
}

// One hex-viewer row covers this many bytes. ApplyOptionUpdate uses it to turn a row number into
// the byte range to repaint.
constexpr std::uint32_t kImageRowBytes = 16;

// A tab is found by its page and takes only visibility and caption. An Enabled value in the state
// has no effect on tabs.
void ApplyToTab(QTabWidget &tabs, QWidget &page, const TControlState &s) {
    const int index = tabs.indexOf(&page);
    if (s.Visible) tabs.setTabVisible(index, *s.Visible);
    if (s.Caption) tabs.setTabText(index, *s.Caption);
}

// Reads back what ApplyToWidget can set. Visibility comes from isHidden rather than isVisible, so
// it records the widget's own flag even while its window or a parent is not yet shown.
TControlState ReadWidget(const QWidget &w) {
    TControlState s;
    s.Show(!w.isHidden()).Enable(w.isEnabled());
    // A position is recorded only for a widget that stands in a design group and has a design
    // place there; otherwise Left and Top stay unset.
    if (const TDesignGroup *group = DesignGroupOf(w)) {
        if (const std::optional<QPoint> place = group->DesignPlace(w)) s.MoveTo(place->x(), place->y());
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&w)) {
        s.Caption = button->text();
        // Checked is recorded only for checkable buttons, so a plain push button leaves it unset
        // and applying the state later does not touch it.
        if (button->isCheckable()) s.Check(button->isChecked());
    } else if (const auto *label = qobject_cast<const QLabel *>(&w)) {
        s.Caption = label->text();
    } else if (const auto *combo = qobject_cast<const QComboBox *>(&w)) {
        s.Item(combo->currentIndex());
    }
    return s;
}

// Records only visibility and caption. The enabled state is not read, although ApplyToAction can
// set it.
TControlState ReadAction(const QAction &a) {
    TControlState s;
    s.Show(a.isVisible()).Caption = a.text();
    return s;
}

// Mirrors ApplyToTab: the tab's visibility and text are read by the index of its page.
TControlState ReadTab(const QTabWidget &tabs, const QWidget &page) {
    const int index = tabs.indexOf(&page);
    TControlState s;
    s.Show(tabs.isTabVisible(index)).Caption = tabs.tabText(index);
    return s;
}

// The control of the window that stands for `control`: a menu item, a page whose tab it is, or a
// widget.
struct TPanelObject {
    QAction *Action = nullptr;
    QWidget *TabPage = nullptr;
    QWidget *Widget = nullptr;
};

// Looks the control up by its object name. A QAction is taken as a menu item whatever the control
// is. Only the two tab-sheet controls are treated as pages, and everything else as a widget. If no
// object matches, or it is not a widget, all three pointers stay null and the panel skips that
// control.
TPanelObject FindPanelObject(const QObject &window, TPanelControl control) {
    QObject *object = window.findChild<QObject *>(QString::fromLatin1(PanelControlName(control)));
    if (auto *action = qobject_cast<QAction *>(object)) return {action, nullptr, nullptr};
    if (control == TPanelControl::TabSheetUICR || control == TPanelControl::TabSheetNVM)
        return {nullptr, qobject_cast<QWidget *>(object), nullptr};
    return {nullptr, nullptr, qobject_cast<QWidget *>(object)};
}

}  // namespace

// Controls[i] belongs to TPanelControl value i, so the loop covers every control in enum order. A
// control with no object in the window keeps a default TControlState.
TOptionPanelState TProgrammerVQx::ReadOptionPanel() const {
    TOptionPanelState state;
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        const TPanelObject o = FindPanelObject(*this, static_cast<TPanelControl>(i));
        TControlState &s = state.Controls[i];
        if (o.Action) {
            s = ReadAction(*o.Action);
        } else if (o.TabPage) {
            s = ReadTab(*form_.ViewPageCtrl, *o.TabPage);
        } else if (o.Widget) {
            s = ReadWidget(*o.Widget);
        }
    }
    // The voltage choice is the id of the checked button in the group, not a property of one
    // widget. QButtonGroup::checkedId gives -1 when no button is checked.
    state[TPanelControl::RadioGpVolt].Item(form_.RadioGpVoltGroup->checkedId());
    return state;
}

// Goes through the controls in the same order as ReadOptionPanel, so a state read from the window
// can be applied back to it.
void TProgrammerVQx::ApplyOptionPanel(const TOptionPanelState &state) {
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
        const TPanelObject o = FindPanelObject(*this, static_cast<TPanelControl>(i));
        const TControlState &s = state.Controls[i];
        if (o.Action) {
            ApplyToAction(*o.Action, s);
        } else if (o.TabPage) {
            ApplyToTab(*form_.ViewPageCtrl, *o.TabPage, s);
        } else if (o.Widget) {
            ApplyToWidget(*o.Widget, s);
        }
    }
    // A caption changed without a move may need more room.
    if (TDesignGroup *group = DesignGroupOf(*form_.ChkBoxLockBug)) group->Fit();
    // The index is a button id in the voltage group. An id with no button makes button() return
    // null, and then nothing is checked.
    const TControlState &volt = state[TPanelControl::RadioGpVolt];
    if (volt.Index) {
        if (QAbstractButton *button = form_.RadioGpVoltGroup->button(*volt.Index)) button->setChecked(true);
    }
}

// Each field is optional, and only the fields that are present act on the window.
void TProgrammerVQx::ApplyOptionUpdate(const TOptionUpdate &update) {
    if (update.ChkBoxLockBug) form_.ChkBoxLockBug->setChecked(*update.ChkBoxLockBug);
    if (update.ChkBoxDisHWP) form_.ChkBoxDisHWP->setChecked(*update.ChkBoxDisHWP);
    if (update.ChkBoxEnWtUICR) form_.ChkBoxEnWtUICR->setChecked(*update.ChkBoxEnWtUICR);
    if (update.HexViewerRow) {
        // For example, row 3 repaints bytes 48 through 63 of the flash image.
        const std::uint32_t first = *update.HexViewerRow * kImageRowBytes;
        RepaintFlashBytes(first, first + kImageRowBytes - 1);
    }
    if (update.FlashChecksums) ShowFlashChecksums(update.FlashChecksums->Start, update.FlashChecksums->End);
    if (update.ShowUICRGrid) ShowUICRGrid();
    if (update.ShowCCFGGrid) ShowCCFGGrid();
}

// Chip selection and loading

void TProgrammerVQx::ConnectChipLoadingControls() {
    // Every link made here is to a slot of this window, so the connections end with it.
    const TMainVQX4Form &f = form_;
    connect(f.DevButton, &QPushButton::clicked, this, &TProgrammerVQx::DevButtonClick);
    // Every change of the name runs the reaction, a chip dialog's choice and a project's alike.
    connect(f.MCUNameEdit, &QLineEdit::textChanged, this, &TProgrammerVQx::MCUNameEditChange);
    connect(f.Btn52xCFG, &QPushButton::clicked, this, &TProgrammerVQx::Btn52xCFGClick);
    // toggled, not clicked: a project that ticks the box must enable the times as well.
    connect(f.CheckBoxAut, &QCheckBox::toggled, this, &TProgrammerVQx::CheckBoxAutClick);
    connect(f.About1, &QAction::triggered, this, &TProgrammerVQx::About1Click);
    // The Execute menu item opens a file through the same handler as the file-open button.
    connect(f.Execute1, &QAction::triggered, this, &TProgrammerVQx::FileOpenBtnClick);
    connect(f.SpeedButtonLMAction, &QAction::triggered, this, &TProgrammerVQx::SpeedButtonLMClick);
}

// The pointer is stored as given. DevButtonClick and About1Click both check for null, so the chip
// button does nothing until this is called.
void TProgrammerVQx::SetChipSeltForm(TChipSeltForm *form) { chipSeltForm_ = form; }

void TProgrammerVQx::SetAboutForm(TAboutForm *form) { aboutForm_ = form; }

// The focus moves to Panel1 even when no chip dialog is set. The popup is placed 15 pixels right
// of DevButton's right edge, and 120 pixels below the top of GroupBox2. For example, a button 80
// wide whose left edge is at global x 300 puts the popup at x 395.
void TProgrammerVQx::DevButtonClick() {
    form_.Panel1->setFocus();
    const QPoint at(form_.DevButton->mapToGlobal(QPoint(form_.DevButton->width() + 15, 0)).x(),
                    form_.GroupBox2->mapToGlobal(QPoint(0, 120)).y());
    if (!chipSeltForm_) return;
    chipSeltForm_->SetPopupPos(at.x(), at.y());
    chipSeltForm_->ShowModal();
}

// Both spin edits follow the check box. Because this runs on toggled, it also runs when a project
// sets the box.
void TProgrammerVQx::CheckBoxAutClick() {
    form_.SpinEditIn->setEnabled(form_.CheckBoxAut->isChecked());
    form_.SpinEditOut->setEnabled(form_.CheckBoxAut->isChecked());
}

// The About dialog runs through the same option-dialog path as the chip dialogs, and only once a
// form is set.
void TProgrammerVQx::About1Click() {
    if (aboutForm_) RunOptionDialog(*aboutForm_);
}

// Brings the chip controls back to a common starting state before a chip's own settings apply.
// ChkBoxEnSNC is checked for null, while the other controls are used directly. Each data grid is
// emptied by giving it an empty row list.
void TProgrammerVQx::ResetChipControls(const TChipControls &controls) {
    TMainVQX4Form &f = form_;
    if (f.ChkBoxEnSNC) {
        f.ChkBoxEnSNC->setVisible(controls.EnSncVisible);
        f.ChkBoxEnSNC->setChecked(false);
    }
    for (TDataGrid grid : {TDataGrid::HexViewer, TDataGrid::UICR_View, TDataGrid::NVMView})
        ShowGridRows(grid, {});
    if (TDesignGroup *group = DesignGroupOf(*f.CheckBoxNVM)) group->MoveTo(*f.CheckBoxNVM, 192, 104);
    f.CheckBoxNVM->setChecked(false);
    f.ChkBoxDisHWP->setVisible(false);
    f.ChkBoxDisHWP->setChecked(false);
    f.ChkBoxBLDrv->setVisible(false);
    f.ChkBoxBLDrv->setEnabled(true);
    f.ChkBoxMxDSN->setVisible(false);
    f.ChkBoxSNxOTP->setVisible(false);
    f.SpdBtnErase->setEnabled(controls.EraseEnabled);
    f.lbFlashSize->setText(controls.FlashSizeCaption);
}

// TConfigDialog::None opens nothing. Each other value runs its dialog with this window as parent.
void TProgrammerVQx::RunConfigDialog(TConfigDialog dialog) {
    switch (dialog) {
        case TConfigDialog::Ccfg:
            TCC26xCfgFrm::Execute(this);
            break;
        case TConfigDialog::Nrf52Uicr:
            TCfg52xUICRForm::Execute(this);
            break;
        case TConfigDialog::Nrf53Uicr:
            TCfg53xUICRForm::Execute(this);
            break;
        case TConfigDialog::Rf500xUicr:
            TCfgRF500xForm::Execute(this);
            break;
        case TConfigDialog::None:
            break;
    }
}

// Reads the same tab-visibility flag that ApplyToTab sets for the NVM page.
bool TProgrammerVQx::NvmTabVisible() const {
    return form_.ViewPageCtrl->isTabVisible(form_.ViewPageCtrl->indexOf(form_.TabSheetNVM));
}

// Each case hands straight to one of the window's view refreshers. A value outside these cases
// does nothing.
void TProgrammerVQx::ShowLoadView(TLoadView view) {
    switch (view) {
        case TLoadView::RefreshDataViews:
            return RefreshDataViews();
        case TLoadView::ReadOptionsFromConfig:
            return ReadOptionsFromConfig();
        case TLoadView::ShowUICRGrid:
            return ShowUICRGrid();
        case TLoadView::ShowNVMGrid:
            return ShowNVMGrid();
        case TLoadView::ShowNVRGrid:
            return ShowNVRGrid();
        case TLoadView::ShowCCFGGrid:
            return ShowCCFGGrid();
        case TLoadView::ShowCCFG32Grid:
            return ShowCCFG32Grid();
    }
}

}  // namespace quenby
