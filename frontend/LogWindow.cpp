/*
 * Handles the log memo's pop-up commands against the engine's gLogMemo, each doing nothing when no
 * memo is bound. Save asks for a file name, adds the default suffix when it has none, and reports
 * a failed write in a message naming the file.
 */
#include "frontend/LogWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {

void ClearLogWindow() {
    if (gLogMemo) gLogMemo->Clear();
}

void CopyLogWindow() {
    if (!gLogMemo) return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(gLogMemo->Lines().join(u'\n'));
}

TLogWindowSave SaveLogWindow() {
    if (!gLogMemo) return TLogWindowSave::Cancelled;
    const QString defaultExt = QString::fromLatin1(kLogDefaultExt);
    const QString name = WithDefaultSuffix(
        Prompts().SaveFileName({QString(), QString::fromLatin1(kLogFileFilter), 1, defaultExt, QString()}),
        defaultExt);
    // An empty name means the dialog was cancelled; nothing is written.
    if (name.isEmpty()) return TLogWindowSave::Cancelled;
    if (SaveLogMemo(name, platform::SaveMode::Replace)) return TLogWindowSave::Saved;
    ShowMessage(FormatText(kLogSaveFailedText, OutsideText(name)));
    return TLogWindowSave::Failed;
}

}  // namespace quenby
