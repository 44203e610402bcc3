#include "frontend/QtPrompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "frontend/MainVQX4Form.h"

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

// The application's file dialog. Opening, it can take a name typed without an extension that does
// not exist as the name with the default extension; the stock dialog would refuse it as not found.
class TFileDialogBox final : public QFileDialog {
public:
    TFileDialogBox(QWidget *parent, const TFileDialog &spec, bool save) : QFileDialog(parent) {
        SetUpFileDialog(*this, spec, save);
        if (spec.FindWithDefaultExt && !save) defaultExt_ = spec.DefaultExt;
    }
    void accept() override {
        const QStringList typed = selectedFiles();
        if (!defaultExt_.isEmpty() && typed.size() == 1) {
            const QString found = ExistingWithDefaultSuffix(typed.first(), defaultExt_);
            if (found != typed.first()) {
                found_ = found;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
    // The file chosen, or an empty string.
    QString Chosen() const {
        if (!found_.isEmpty()) return found_;
        return selectedFiles().value(0);
    }

private:
    QString defaultExt_;
    QString found_;
};

}  // namespace

QString MessageBoxCaption(const QString &title) {
    return title.isEmpty() ? QString::fromLatin1(kApplicationTitle) : title;
}

TQtPrompts::TQtPrompts(QWidget *parent, TModalRunner runner) : parent_(parent), runner_(std::move(runner)) {
    if (!runner_) runner_ = [](QDialog &dialog) { return dialog.exec(); };
}

TPromptAnswer TQtPrompts::Ask(TPromptKind kind, const QString &title, const QString &text) {
    TBoxShape shape = kBoxShapes[0];
    for (const TBoxShape &s : kBoxShapes) {
        if (s.Kind == kind) shape = s;
    }
    QMessageBox box(shape.Icon, MessageBoxCaption(title), text, shape.Buttons, parent_);
    box.setDefaultButton(shape.Default);
    const int button = runner_(box);
    // A question closed without a button (or by a shut-down signal) takes its negative answer.
    if (kind == TPromptKind::OkAbort && button != QMessageBox::Ok) return TPromptAnswer::Abort;
    if (kind == TPromptKind::YesNo && button != QMessageBox::Yes) return TPromptAnswer::No;
    if (kind == TPromptKind::OkCancel && button != QMessageBox::Ok) return TPromptAnswer::Cancel;
    return AnswerOf(button);
}

QString TQtPrompts::OpenFileName(const TFileDialog &dialog) { return RunFileDialog(dialog, false); }

QString TQtPrompts::SaveFileName(const TFileDialog &dialog) { return RunFileDialog(dialog, true); }

QString TQtPrompts::RunFileDialog(const TFileDialog &spec, bool save) {
    TFileDialog where = spec;
    if (where.Dir.isEmpty()) where.Dir = lastFolder_;
    TFileDialogBox dialog(parent_, where, save);
    if (runner_(dialog) != QDialog::Accepted) return {};
    const QString chosen = dialog.Chosen();
    if (!chosen.isEmpty()) lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void SetUpFileDialog(QFileDialog &dialog, const TFileDialog &spec, bool save) {
    // Qt's own dialog on every desktop: a platform theme's dialog cuts the filter captions at their
    // first parenthesis, shows an untitled dialog without a caption and bypasses the look-up of a
    // project name typed without its extension.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Untitled, the dialog keeps the platform's own caption ("Open", "Save As").
    if (!spec.Title.isEmpty()) dialog.setWindowTitle(spec.Title);
    // Never the file-system root: a bare name typed into a save dialog lands where the operator works.
    const bool ownFolder = !spec.Dir.isEmpty() && QFileInfo(spec.Dir).isDir();
    dialog.setDirectory(ownFolder ? spec.Dir : QDir::currentPath());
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
