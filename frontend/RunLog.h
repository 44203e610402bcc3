#pragma once
// The run log written when the main window closes: the log memo saved under Log/ in the program
// folder, named after the moment of closing.

#include <QDateTime>
#include <QString>

namespace quenby {

// Shown when the run log cannot be written.
inline constexpr char kWriteLogFileErrorText[] = "Write Log File error!";
// A memo needs more lines than this to be saved.
inline constexpr int kRunLogMinimumLines = 6;

enum class TRunLogSave { Skipped, Saved, Failed };

// <appDir>Log/VQ_<date>_<time>.log, e.g. Log/VQ_2025_02_07_14_03_59.log; `appDir` ends in '/'.
QString RunLogFileName(const QString &appDir, const QDateTime &when);

// Saves the log memo under RunLogFileName(appDir, when) when it holds more than six lines. A log
// already there (another program of this folder closed in the same second) is never replaced:
// the name then gets "_2", "_3", ... before its extension. A failure shows "Write Log File error!".
TRunLogSave SaveRunLog(const QString &appDir, const QDateTime &when);

}  // namespace quenby
