/*
 * Runs the main window's first-show sequence against an IStartUpView and fills the engine globals
 * it leaves behind. RunStartUp sets gAppDir first, because the Log folder and the firmware name
 * are built on it. It then binds the log memo, applies the defaults, clears the zero flags, makes
 * the Log folder, logs the greeting and hands the rest to the window edition.
 */
#include "frontend/StartUp.h"

#include <QDir>
#include <QFileInfo>

#include "frontend/FrontEdition.h"
#include "link/DefinVQX4.h"
#include "link/FirmwareUpgrade.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"
#include "platform/ProgramFolder.h"

namespace quenby {
namespace {

// The start-up values that are zero; the non-zero ones and the buffers come with
// ApplyStartupDefaults. The chip family is left as it is until a chip is chosen.
void ClearStartupFlags() {
    gFileLoaded = gChipSelected = gChipIsOtp = gOptWriteUicr = gOptWriteProtected = 0;
    gUicrViewDirty = gOptNvmData = gChipHasNfc = gNetUicrHasData = 0;
    gChipSeries = gChipSubType = 0;
    gFlashStart = gFlashEnd = 0;
    gControlFlags = gWriteAreaFlags = gOpFlags = gPowerFlags = 0;
    gOnlineCounter = 0;
    gSclkCode = 0;
    gDataCrc32Lo = gDataCrc32Hi = gAuxCrc = gAuxAcc = 0;
    gNetFlashSizeKB = gNetUicrSize = 0;
    gNetFlashStart = gNetFlashEnd = 0;
    gExtraRangeStart = gExtraRangeEnd = 0;
}

}  // namespace

QString ProgramFolderOf(const QString &programPath) {
    // A bare name such as "prog" carries no folder, so the executable's folder is used instead;
    // "/opt/q/prog" gives "/opt/q/".
    if (!programPath.contains(u'/')) return platform::ExecutableFolder();
    QString folder = QFileInfo(programPath).absolutePath();
    // The root folder already ends in '/', so only other folders get one added.
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

void BindChannelComponents(IStartUpView &view) {
    FrontEdition().ClearFoundCount();
    // Every one of the kChannelCountMax slots is bound, not only the listed ports, and the found
    // count is cleared first.
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        gChannelComm[ch] = view.ChannelComm(ch);
        gChannelGauge[ch] = view.ChannelGauge(ch);
    }
}

void ParseCommandLine(const QStringList &arguments) {
    gCmdLineMode = arguments.isEmpty() ? 0 : 1;
    gCmdLineProject = arguments.isEmpty() ? QString() : arguments.first();
}

QString FirmwareMissingMessage() {
    return FrontEdition().FirmwareMissingBoxText(
        OutsideText(gAppDir + QString::fromLatin1(kFirmwareFileName)));
}

void CheckFirmwareFile() {
    const QString name = gAppDir + QString::fromLatin1(kFirmwareFileName);
    // Cleared first, so a missing file leaves the firmware marked invalid.
    gFwFileValid = 0;
    if (QFileInfo::exists(name)) {
        LoadFirmwareFileGen1(name);
        return;
    }
    LogLine(FrontEdition().FirmwareMissingLogText(OutsideText(name)));
    ShowMessage(FirmwareMissingMessage());
}

void ListChannels(IStartUpView &view) {
    BindChannelComponents(view);
    view.ListPorts();
    view.ArrangeChannelGauges();
}

void RunStartUp(IStartUpView &view, const TStartUpContext &context) {
    gAppDir = context.AppDir;
    view.LayOutHexGrids();
    // Bound before the greeting's LogLine, so that line reaches the memo.
    gLogMemo = &view.LogMemo();
    view.ShowStartPages();
    ApplyStartupDefaults();
    // Runs after ApplyStartupDefaults, so the flags cleared here end at 0 whatever the defaults
    // set.
    ClearStartupFlags();
    // A folder that cannot be made is reported by the run-log save at shut-down.
    QDir(gAppDir).mkpath(QString::fromLatin1(kLogFolderName));
    LogLine(QString::fromLatin1(kGreetingText) + DateText(context.Now));
    FrontEdition().StartUpTail(view, context);
}

}  // namespace quenby
