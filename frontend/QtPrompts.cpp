#include "frontend/QtPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quenby {
namespace {

struct TBoxShape {
    TPromptKind Kind;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default;
};

constexpr TBoxShape kBoxShapes[] = {
    {TPromptKind::Information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok},
    {TPromptKind::Warning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok},
    {TPromptKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok},
    {TPromptKind::OkAbort, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok},
    {TPromptKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
    {TPromptKind::OkCancel, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
};

TPromptAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Abort:
            return TPromptAnswer::Abort;
        case QMessageBox::Yes:
            return TPromptAnswer::Yes;
        case QMessageBox::No:
            return TPromptAnswer::No;
        case QMessageBox::Cancel:
            return TPromptAnswer::Cancel;
        default:
            return TPromptAnswer::Ok;
    }
}

}  // namespace

TPromptAnswer TQtPrompts::Ask(TPromptKind kind, const QString &title, const QString &text) {
    TBoxShape shape = kBoxShapes[0];
    for (const TBoxShape &s : kBoxShapes) {
        if (s.Kind == kind) shape = s;
    }
    QMessageBox box(shape.Icon, title, text, shape.Buttons, parent_);
    box.setDefaultButton(shape.Default);
    const int button = box.exec();
    // A question closed without a button (or by a shut-down signal) takes its negative answer.
    if (kind == TPromptKind::OkAbort && button != QMessageBox::Ok) return TPromptAnswer::Abort;
    if (kind == TPromptKind::YesNo && button != QMessageBox::Yes) return TPromptAnswer::No;
    if (kind == TPromptKind::OkCancel && button != QMessageBox::Ok) return TPromptAnswer::Cancel;
    return AnswerOf(button);
}

QString TQtPrompts::OpenFileName(const TFileDialog &dialog) {
    return RunFileDialog(dialog, QFileDialog::AcceptOpen);
}

QString TQtPrompts::SaveFileName(const TFileDialog &dialog) {
    return RunFileDialog(dialog, QFileDialog::AcceptSave);
}

QString TQtPrompts::RunFileDialog(const TFileDialog &spec, int acceptMode) {
    QFileDialog dialog(parent_);
    SetUpFileDialog(dialog, spec, acceptMode == QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void SetUpFileDialog(QFileDialog &dialog, const TFileDialog &spec, bool save) {
    dialog.setWindowTitle(spec.Title);
    dialog.setDirectory(spec.Dir);
    dialog.setNameFilter(spec.Filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The captions already name their patterns; the patterns in case-blind form stay unseen.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = dialog.nameFilters();
    if (spec.FilterIndex >= 1 && spec.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[spec.FilterIndex - 1]);
    // An open dialog would add the suffix to a file without one and then not find it, and such a
    // file loads as a raw image; only a saved name gets it.
    if (save) dialog.setDefaultSuffix(DefaultSuffixOf(spec.DefaultExt));
}

}  // namespace quenby
