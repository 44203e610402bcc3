#pragma once
// The application's prompts: message boxes and file dialogs, modal to the main window.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "link/Prompts.h"

class QDialog;
class QFileDialog;

namespace quenby {

// Sets `dialog` up as `spec` describes, for saving or for opening an existing file, always as
// Qt's own dialog. A dialog without a folder of its own opens in the program's working folder.
void SetUpFileDialog(QFileDialog &dialog, const TFileDialog &spec, bool save);

// The caption of a message box titled `title`: that title, or the application's title.
QString MessageBoxCaption(const QString &title);

class TQtPrompts final : public IPrompts {
public:
    // Shows a box or dialog modally and returns its result code.
    using TModalRunner = std::function<int(QDialog &dialog)>;

    // Boxes and dialogs open over `parent` (may be null); `runner` shows them (by default
    // QDialog::exec).
    explicit TQtPrompts(QWidget *parent = nullptr, TModalRunner runner = {});
    TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) override;
    QString OpenFileName(const TFileDialog &dialog) override;
    QString SaveFileName(const TFileDialog &dialog) override;

private:
    QString RunFileDialog(const TFileDialog &spec, bool save);
    QPointer<QWidget> parent_;
    TModalRunner runner_;
    // The folder of the last file chosen in any file dialog; empty until one is chosen.
    QString lastFolder_;
};

}  // namespace quenby
