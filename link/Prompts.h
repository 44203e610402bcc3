#pragma once
// Every message box and file dialog goes through this interface. The application installs one
// built on QMessageBox/QFileDialog; tests install a scripted one that answers and records.

#include <QString>

namespace quenby {

enum class TPromptKind { Information, Warning, Error, OkAbort, YesNo, OkCancel };
enum class TPromptAnswer { Ok, Abort, Yes, No, Cancel };

// A file dialog as the window sets it up.
struct TFileDialog {
    QString Title;
    // The filters in the Qt form "Hex files (*.hex);;All files (*)"; the dialog shows each
    // entry's caption, the patterns in its last parentheses select the files.
    QString Filter;
    // The filter selected when the dialog opens, counted from 1.
    int FilterIndex = 1;
    // The default extension as the window gives it ("*.bin", "*.Hex;*.S1*;*.Bin"): a saved name
    // typed without an extension gets the first one.
    QString DefaultExt;
    // The folder the dialog opens in; empty: where the prompts in force choose.
    QString Dir;
    // An open dialog takes a name typed without an extension that does not exist as the name with
    // the default extension, when that file exists.
    bool FindWithDefaultExt = false;
};

// The extension a name typed without one gets from `defaultExt` ("*.Hex;*.S1*;*.Bin" gives
// "Hex"); empty when it names none.
QString DefaultSuffixOf(const QString &defaultExt);
// `name` with the extension `defaultExt` names when it has none; unchanged when it has one, is
// empty, or `defaultExt` names none.
QString WithDefaultSuffix(const QString &name, const QString &defaultExt);
// `name` when it exists; else `name` with the extension `defaultExt` names when it has none and
// that file exists; else `name`.
QString ExistingWithDefaultSuffix(const QString &name, const QString &defaultExt);

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // Shows a message; for the question kinds returns the button chosen, else Ok.
    virtual TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) = 0;
    // An open-file dialog; returns the chosen path, or an empty string when cancelled.
    virtual QString OpenFileName(const TFileDialog &dialog) = 0;
    // A save-file dialog; returns the chosen path, or an empty string when cancelled.
    virtual QString SaveFileName(const TFileDialog &dialog) = 0;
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
