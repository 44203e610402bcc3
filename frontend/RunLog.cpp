#include "frontend/RunLog.h"

#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {

QString RunLogFileName(const QString &appDir, const QDateTime &when) {
    QString folder = appDir;
    if (folder.endsWith(u'/')) folder.chop(1);
    // The date and time separators become '_' from the 7th character of "/Log/VQ_..." on, so the
    // folder separator before "VQ_" stays.
    return folder + StampedFileName(QStringLiteral("/Log/VQ_"), QStringLiteral("_"), when) +
           QStringLiteral(".log");
}

TRunLogSave SaveRunLog(const QString &appDir, const QDateTime &when) {
    if (!gLogMemo || gLogMemo->Lines().size() <= kRunLogMinimumLines) return TRunLogSave::Skipped;
    if (SaveLogMemo(RunLogFileName(appDir, when), platform::SaveMode::KeepExisting))
        return TRunLogSave::Saved;
    ShowMessage(QString::fromLatin1(kWriteLogFileErrorText));
    return TRunLogSave::Failed;
}

}  // namespace quenby
