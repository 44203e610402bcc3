#include "frontend/OffLineMonitor.h"

#include <QStringList>
#include <algorithm>
#include <optional>

#include "frontend/FrontEdition.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/EngineHooks.h"
#include "link/LogLines.h"
#include "link/PortList.h"
#include "link/Prompts.h"
#include "link/SPCOMMA.h"

namespace quenby {
namespace {

// Every channel idle and absent with its port closed, busy ones included: the boxes are about to
// be restarted, so no operation of theirs can still end.
void ResetChannel(int channel, IOffLineMonitorWindow &window) {
    gRxAccumLen[channel] = 0;
    gChannelStep[channel] = stIdle;
    gChannelBusy[channel] = 0;
    gChannelPresent[channel] = 0;
    window.DisableGauge(channel);
    if (IGauge *gauge = gChannelGauge[channel]) {
        gauge->SetProgress(0);
        gauge->SetForeColor(kGaugeBlue);
    }
    if (TComm *comm = gChannelComm[channel]; comm && comm->IsOpen()) comm->ClosePort();
}

// Opens `port` on `channel` and marks the channel present; the open failure's message, if any.
std::optional<QString> OpenChannel(int channel, const QString &port) {
    if (!gChannelComm[channel]) return std::nullopt;
    if (auto failure = OpenChannelPort(channel, port)) return failure;
    gChannelPresent[channel] = 1;
    Edition().CountFoundBox();
    return std::nullopt;
}

}  // namespace

void StartOffLineMonitor(IOffLineMonitorWindow &window, const TSearchWait &wait) {
    IPortCombo &combo = window.PortCombo();
    combo.Clear();
    for (int channel = 0; channel < kChannelCountMax; ++channel) ResetChannel(channel, window);
    LoadPortList(combo);
    // The count of boxes found (the 8.0 program's one count, which listing the ports has just
    // set) counts the ports opened.
    FrontEdition().ClearFoundCount();
    const int ports = std::min(combo.Count(), kChannelCountMax);
    if (ports == 0) return;
    QStringList failures;
    for (int channel = 0; channel < ports; ++channel) {
        const QString port = combo.Item(channel);
        if (const std::optional<QString> failure = OpenChannel(channel, port)) {
            failures.append(OpenFailureLine(port, *failure));
        }
    }
    wait(kMonitorSettleWait);
    for (int channel = 0; channel < ports; ++channel) {
        const TComm *comm = gChannelComm[channel];
        if (comm && comm->IsOpen()) SendRestartCmd(cmdBoxRestart, channel);
    }
    ShowOpenFailures(failures);
}

}  // namespace quenby
