#include "chip/ChipSeltVQ.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "chip/HdlChipSett.h"

namespace quenby {
namespace {

const char *const kFormCaption = "Chip Selection";
const char *const kLabelCaption = "点击选择芯片.....";
// The client area, and the label's margin from its corner.
constexpr int kClientWidth = 126;
constexpr int kClientHeight = 46;
constexpr int kLabelMargin = 8;

bool IsLeftClickInside(const QWidget &widget, const QEvent &event) {
    if (event.type() != QEvent::MouseButtonRelease) return false;
    const auto &mouse = static_cast<const QMouseEvent &>(event);
    return mouse.button() == Qt::LeftButton && widget.rect().contains(mouse.position().toPoint());
}

}  // namespace

TChipSeltForm::TChipSeltForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ChipSeltForm"));
    setWindowTitle(QString::fromUtf8(kFormCaption));
    label1_ = new QLabel(QString::fromUtf8(kLabelCaption), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->move(kLabelMargin, kLabelMargin);
    FitLabel();
    label1_->installEventFilter(this);
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenuXF"));
    BuildChipMenu();
}

void TChipSeltForm::SetPopupPos(int x, int y) {
    gChipPopupX = x;
    gChipPopupY = y;
}

void TChipSeltForm::SetChipNameEdit(QLineEdit *edit) { chipNameEdit_ = edit; }

void TChipSeltForm::SetPopupRunner(TPopupRunner runner) { popupRunner_ = std::move(runner); }

void TChipSeltForm::SetChipAppliedHook(TChipAppliedHook hook) { appliedHook_ = std::move(hook); }

void TChipSeltForm::SetShowHook(std::function<void(QDialog &dialog)> hook) { showHook_ = std::move(hook); }

const TChipMenuRow *TChipSeltForm::ShowModal() {
    exec();
    return chosen_;
}

// Submenus nest by their begin and end rows; each entry's action carries its row index.
void TChipSeltForm::BuildChipMenu() {
    const auto rows = ChipMenuRows();
    std::vector<QMenu *> open{popupMenu_};
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TChipMenuRow &row = rows[i];
        const QString caption = QString::fromUtf8(row.Caption);
        const QString item = QString::fromUtf8(row.Item);
        QMenu *menu = open.back();
        switch (row.Kind) {
            case TChipRowKind::SubmenuBegin: {
                QMenu *sub = menu->addMenu(caption);
                sub->setObjectName(item);
                sub->menuAction()->setObjectName(item);
                sub->menuAction()->setVisible(row.Visible);
                open.push_back(sub);
                break;
            }
            case TChipRowKind::SubmenuEnd:
                if (open.size() > 1) open.pop_back();
                break;
            case TChipRowKind::Separator:
                menu->addSeparator()->setObjectName(item);
                break;
            case TChipRowKind::Entry: {
                QAction *action = menu->addAction(caption);
                action->setObjectName(item);
                action->setVisible(row.Visible);
                action->setData(i);
                connect(action, &QAction::triggered, this, [this, i] { ChipItemClick(i); });
                break;
            }
        }
    }
}

// A caption set at show time may be wider than the one built in: the label and the dialog grow to
// show it whole, and never shrink below the dialog's own size.
void TChipSeltForm::FitLabel() {
    label1_->adjustSize();
    const QRect label = label1_->geometry();
    setFixedSize(std::max(kClientWidth, label.right() + 1 + kLabelMargin),
                 std::max(kClientHeight, label.bottom() + 1 + kLabelMargin));
}

void TChipSeltForm::PlaceDialog() { move(gChipPopupX + 5, gChipPopupY + 10); }

void TChipSeltForm::PopChipMenu() {
    const QPoint at(gChipPopupX, gChipPopupY);
    if (popupRunner_) {
        popupRunner_(*popupMenu_, at);
    } else {
        popupMenu_->exec(at);
    }
}

// Showing the dialog touches no chip value, so a showing closed without a choice leaves the
// descriptor whole.
void TChipSeltForm::FormShow() {
    if (showHook_) showHook_(*this);
    FitLabel();
    PlaceDialog();
    PopChipMenu();
}

void TChipSeltForm::Label1Click() {
    PlaceDialog();
    PopChipMenu();
}

void TChipSeltForm::FormClick() { Label1Click(); }

void TChipSeltForm::ChipItemClick(int row) {
    const auto rows = ChipMenuRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].Kind != TChipRowKind::Entry) return;
    const TChipMenuRow &entry = rows[row];
    ApplyChipEntry(entry.Param);
    // Naming the chip runs the main window's chip reaction at once, so it must follow the values;
    // an unchanged name leaves the reaction out.
    const QString caption = QString::fromUtf8(entry.Caption);
    if (chipNameEdit_ && chipNameEdit_->text() != caption) chipNameEdit_->setText(caption);
    chosen_ = &entry;
    accept();
    // The per-family defaults follow a choice only: a dialog closed without one changes nothing.
    ChipChoiceFollowUp();
    if (appliedHook_) appliedHook_(entry);
}

// The menu pops up only once the modal loop runs: a choice made inside the show event would
// close the dialog before its loop starts, and the loop would then wait on a hidden window.
void TChipSeltForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    chosen_ = nullptr;
    PlaceDialog();
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) FormShow();
    });
}

void TChipSeltForm::mouseReleaseEvent(QMouseEvent *event) {
    if (IsLeftClickInside(*this, *event)) {
        FormClick();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

bool TChipSeltForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == label1_ && IsLeftClickInside(*label1_, *event)) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quenby
