#include "frontend/Timers.h"

#include <QFileInfo>

#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/SPCOMMA.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// These operations report no progress of their own, so the clock moves their gauges.
bool ClockDrivesGauge(std::uint8_t step) {
    return step == stBlankCheck || step == stErase || step == stVerify;
}

void TickChannel(int channel) {
    // A busy channel whose counter is already 0 is due now; counting it down again would wrap
    // to 65535 and leave the channel busy for another eleven minutes.
    if (gChannelTimeout[channel] != 0) --gChannelTimeout[channel];
    if (IGauge *gauge = gChannelGauge[channel]; gauge && ClockDrivesGauge(gChannelStep[channel])) {
        gauge->SetProgress(gauge->Progress() + 1);
    }
    if (gChannelTimeout[channel] == 0) {
        LogChannelLine(QString::fromLatin1(kOperationTimeOutText), channel);
        EndChannelOp(true, channel);
    }
}

// The boxes start-up waits for: one on every listed channel whose port opened. A port that would
// not open has been reported already, and waiting for its box would keep the command-line project
// from the boxes that are there.
int BoxesToWaitFor() {
    int count = 0;
    for (int ch = 0; ch < gChannelCount && ch < kChannelCountMax; ++ch) {
        if (const TComm *comm = gChannelComm[ch]; comm && comm->IsOpen()) ++count;
    }
    return count;
}

bool Closing(const TStartupTickHooks &hooks) { return hooks.Closing && hooks.Closing(); }

void DownloadCmdLineProject(const TStartupTickHooks &hooks) {
    if (!QFileInfo(gCmdLineProject).isFile()) {
        const QString msg = FormatText(kCmdLineProjectMissingFormat, OutsideText(gCmdLineProject));
        LogLine(msg);
        ShowMessage(msg);
        return;
    }
    // A project that did not load would send whatever the buffers hold to every box.
    if (!hooks.OpenProject || !hooks.OpenProject(gCmdLineProject)) return;
    if (!hooks.StartChannelDownload || Closing(hooks)) return;
    for (int ch = 0; ch < gChannelCount && ch < kChannelCountMax; ++ch) {
        if (gChannelPresent[ch] != 1 || gChannelBusy[ch] != 0) continue;
        gRxAccumLen[ch] = 0;
        hooks.StartChannelDownload(ch);
    }
}

}  // namespace

void Timer1Tick() {
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        if (gChannelBusy[ch] == 1) TickChannel(ch);
    }
}

void Timer2Tick(const TStartupTickHooks &hooks) {
    if (Closing(hooks)) return;
    if (gFirstSearch != 0) {
        gFirstSearch = 0;
        if (hooks.FindDevice) hooks.FindDevice();
    }
    // The ports are closed by now, so nothing would be left to wait for.
    if (Closing(hooks) || gFoundCount < BoxesToWaitFor()) return;
    // Stopped first: opening the project may show a message box whose loop keeps the timer going.
    if (hooks.StopTimer) hooks.StopTimer();
    if (gCmdLineMode != 0) DownloadCmdLineProject(hooks);
}

}  // namespace quenby
