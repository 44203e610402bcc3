#pragma once
// The log memo's pop-up menu: Clear Information, Copy Information and Save information to File,
// on the log memo the engine writes to (gLogMemo). Without a bound memo they do nothing.

namespace quenby {

// The save dialog's filter: its caption, then every case of the extension, since file names on
// Linux are matched case by case.
inline constexpr char kLogFileFilter[] = "All Log Files(*.Log) (*.Log *.log *.LOG)";
// The save dialog's default extension, also added to a chosen name that has none.
inline constexpr char kLogDefaultExt[] = "*.log";
// Shown, with the file name, when the log cannot be saved.
inline constexpr char kLogSaveFailedText[] = "Cannot save the log to \"%s\"; the file there is unchanged.";

enum class TLogWindowSave { Cancelled, Saved, Failed };

// `ClearInformation1Click`: empties the log memo.
void ClearLogWindow();
// `CopyInformation1Click`: puts the whole text of the log memo on the clipboard.
void CopyLogWindow();
// `SaveinformationtoFile1Click`: asks for a file name and writes one line per memo line there;
// an existing file is replaced only by a complete one, and a failure says so.
TLogWindowSave SaveLogWindow();

}  // namespace quenby
