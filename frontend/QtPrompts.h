#pragma once
// The application's prompts: message boxes and file dialogs, modal to the main window.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "link/Prompts.h"

class QFileDialog;

namespace quenby {

// Sets `dialog` up as `spec` describes, for saving or for opening an existing file.
void SetUpFileDialog(QFileDialog &dialog, const TFileDialog &spec, bool save);

class TQtPrompts final : public IPrompts {
public:
    // Boxes and dialogs open over `parent` (may be null).
    explicit TQtPrompts(QWidget *parent = nullptr) : parent_(parent) {}
    TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) override;
    QString OpenFileName(const TFileDialog &dialog) override;
    QString SaveFileName(const TFileDialog &dialog) override;

private:
    QString RunFileDialog(const TFileDialog &spec, int acceptMode);
    QPointer<QWidget> parent_;
};

}  // namespace quenby
