/*
 * Opens ports on channels, gathers the ports that fail, sends link checks and lists the ports
 * again. It works through the globals it shares with the receive path: each channel's serial
 * component, receive length, timeout, presence and busy flags, and the found count. FindDevice
 * needs this order: reopen every port, wait for the settle time, send each open channel its check,
 * and only then show the failures. Replies arrive later and are counted elsewhere.
 */
#include "frontend/DeviceSearch.h"

#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <thread>

#include "frontend/FrontEdition.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/PortList.h"
#include "link/Prompts.h"
#include "link/RxPath.h"
#include "link/SPCOMMA.h"
#include "link/TextFormat.h"

namespace quenby {

void IDeviceSearchWindow::After(std::chrono::milliseconds pause, std::function<void()> next) {
    // Runs `next` from the event loop once `pause` has passed, so it needs a running event loop.
    QTimer::singleShot(pause, std::move(next));
}

void ResetSearchChannel(int channel) {
    gRxAccumLen[channel] = 0;
    if (TComm *comm = gChannelComm[channel]) comm->ClosePort();
    gChannelTimeout[channel] = kRxRearmTicks;
    gChannelPresent[channel] = 0;
}

std::optional<QString> OpenSearchChannel(int channel, const QString &port, IDeviceSearchWindow &window) {
    window.SetInfoPanelCaption(QString::fromLatin1(kSearchingCaption));
    LogLine(FormatText(kCheckingDeviceText, channel + 1, OutsideText(port)));
    return OpenChannelPort(channel, port);
}

std::optional<QString> ReopenSearchChannel(int channel, const QString &port, IDeviceSearchWindow &window) {
    ResetSearchChannel(channel);
    return OpenSearchChannel(channel, port, window);
}

std::optional<QString> OpenChannelPort(int channel, const QString &port) {
    TComm *comm = gChannelComm[channel];
    // A channel with no component reports no failure, so it never appears in the failure message.
    if (!comm) return std::nullopt;
    comm->SetCommName(port);
    try {
        comm->OpenPort();
    } catch (const ECommsError &error) {
        // One unusable port (in use, unplugged, listed twice) must not keep the boxes on the
        // other ports from being found.
        LogChannelLine(error.Message(), channel);
        // The message is returned as well as logged, so FindDevice can gather it for its one
        // message at the end.
        return error.Message();
    }
    return std::nullopt;
}

QString OpenFailureLine(const QString &port, const QString &failure) {
    return OutsideText(port) + QStringLiteral(": ") + failure;
}

void ShowOpenFailures(QStringList failures) {
    if (failures.isEmpty()) return;
    // `failures` is taken by value, so the heading never reaches the caller's list.
    failures.prepend(QString::fromLatin1(kOpenFailedHeading));
    ShowMessage(failures.join(u'\n'));
}

void SleepBlocking(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

void FreshDevice(IDeviceSearchWindow &window) {
    // A search still opening ports would reopen the ones closed here and count its boxes on top
    // of the new list.
    FrontEdition().RunAfterDeviceSearch([&window] { ListPortsAfresh(window); });
}

void ListPortsAfresh(IDeviceSearchWindow &window) {
    FrontEdition().ClearFoundCount();
    IPortCombo &combo = window.PortCombo();
    combo.Clear();
    for (int channel = 0; channel < kChannelCountMax; ++channel) {
        if (TComm *comm = gChannelComm[channel]) comm->ClosePort();
        gChannelPresent[channel] = 0;
        gChannelBusy[channel] = 0;
    }
    LoadPortList(combo);
    window.ArrangeChannelGauges();
}

void FindDevice(IDeviceSearchWindow &window, const TSearchWait &wait) {
    IPortCombo &combo = window.PortCombo();
    if (combo.Count() == 0) return;
    // Zeroed before any request is sent, so only replies to this search are counted.
    gFoundCount = 0;
    QStringList failures;
    // Ports listed beyond the last channel are not searched.
    const int ports = std::min(combo.Count(), kChannelCountMax);
    for (int channel = 0; channel < ports; ++channel) {
        const QString port = combo.Item(channel);
        if (const std::optional<QString> failure = ReopenSearchChannel(channel, port, window)) {
            failures.append(OpenFailureLine(port, *failure));
        }
    }
    wait(kSearchSettleWait);
    // This loop is bounded by the channel count, not by the port count, and waits after every
    // channel even when nothing was sent. For example, three ports with four channels wait 50 ms
    // plus 4 × 30 ms, which is 170 ms in all.
    const int channels = std::min<int>(gChannelCount, kChannelCountMax);
    for (int channel = 0; channel < channels; ++channel) {
        const TComm *comm = gChannelComm[channel];
        if (comm && comm->IsOpen()) SendLinkCheckFrame(channel);
        wait(kSearchChannelWait);
    }
    // Shown after every request has gone out, so a message box left open does not hold back the
    // requests.
    ShowOpenFailures(failures);
}

}  // namespace quenby
