#pragma once
// Every message box and file dialog goes through this interface. The application installs one
// built on QMessageBox/QFileDialog; tests install a scripted one that answers and records.

#include <QString>

namespace quenby {

enum class TPromptKind { Information, Warning, Error, OkAbort, YesNo, OkCancel };
enum class TPromptAnswer { Ok, Abort, Yes, No, Cancel };

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // Shows a message; for the question kinds returns the button chosen, else Ok.
    virtual TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) = 0;
    // An open-file dialog; returns the chosen path, or an empty string when cancelled.
    // `filter` uses the Qt form "Hex files (*.hex);;All files (*)".
    virtual QString OpenFileName(const QString &title, const QString &filter, const QString &dir) = 0;
    // A save-file dialog; returns the chosen path, or an empty string when cancelled.
    virtual QString SaveFileName(const QString &title, const QString &filter, const QString &dir) = 0;
};

// The prompts in force; never null (a silent default answers Ok and cancels file dialogs).
IPrompts &Prompts();
// Installs `prompts` (nullptr restores the silent default); the caller keeps ownership.
void SetPrompts(IPrompts *prompts);

// Shorthands for the common cases.
void ShowMessage(const QString &text);
// True when the operator chose OK, false for Abort.
bool AskOkAbort(const QString &text);

}  // namespace quenby
