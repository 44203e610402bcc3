#pragma once
// Fresh Device lists the ports again from scratch; Find Device opens every listed port on its
// channel and asks each box to identify itself. The replies come later through the receive
// path, which marks a channel present and counts the boxes found. The main window's handlers
// forward here; what they need of the window is the small interface below.

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace quenby {

class IPortCombo;

// What the device search needs of the main window.
class IDeviceSearchWindow {
public:
    virtual ~IDeviceSearchWindow() = default;
    // The port combo box `ComboBoxCOM`; item n is the port of channel n.
    virtual IPortCombo &PortCombo() = 0;
    // Lays the gauges and the log memo out for gChannelCount.
    virtual void ArrangeChannelGauges() = 0;
    // Shows `caption` in `InfoPanel`.
    virtual void SetInfoPanelCaption(const QString &caption) = 0;
    // Runs `next` from the event loop once `pause` has passed (a search that must not block).
    virtual void After(std::chrono::milliseconds pause, std::function<void()> next);
};

// The caption shown while ports are opened.
inline constexpr char kSearchingCaption[] = "Searching Devices............";
// Logged for every port opened, with the channel number (from 1) and the port name.
inline constexpr char kCheckingDeviceText[] = "Checking Device %d In %s............";
// Heads the one message that lists the ports that would not open, one "port: reason" line each.
inline constexpr char kOpenFailedHeading[] = "Cannot open port(s):";

// Waits between opening the ports and the first request, and after each channel's request.
inline constexpr std::chrono::milliseconds kSearchSettleWait{50};
inline constexpr std::chrono::milliseconds kSearchChannelWait{30};

// How the search waits; the program blocks, tests may record the waits instead.
using TSearchWait = std::function<void(std::chrono::milliseconds)>;
// Blocks the calling thread for `duration`.
void SleepBlocking(std::chrono::milliseconds duration);

// Names `port` on channel `channel`'s serial component and opens it. Returns the open failure's
// message (also logged on the channel), or nothing when the port opened or there is no component.
std::optional<QString> OpenChannelPort(int channel, const QString &port);
// The line of the message below that names `port` and why it would not open.
QString OpenFailureLine(const QString &port, const QString &failure);
// Shows the one message that lists the ports that would not open ("port: reason" lines); nothing
// when `failures` is empty.
void ShowOpenFailures(QStringList failures);

// Readies channel `channel` for a search: drops what it had half received, closes its port and
// marks it absent.
void ResetSearchChannel(int channel);
// Shows and logs the search of port `port` on channel `channel` and opens it there. Returns the
// open failure's message (also logged on the channel), or nothing when the port opened.
std::optional<QString> OpenSearchChannel(int channel, const QString &port, IDeviceSearchWindow &window);
// ResetSearchChannel, then OpenSearchChannel.
std::optional<QString> ReopenSearchChannel(int channel, const QString &port, IDeviceSearchWindow &window);

// `BitBtnFreshClick`: once a search still running has ended (the window edition decides),
// ListPortsAfresh.
void FreshDevice(IDeviceSearchWindow &window);
// Zeroes the count of boxes found, closes every channel's port, marks every channel absent and
// idle, lists the ports again and lays the channels out for the new count. Opens and sends
// nothing.
void ListPortsAfresh(IDeviceSearchWindow &window);
// `BitBtnFindCOMClick`: binds port item n to channel n (at most 12), drops what the channel had
// half received, reopens its port and, after the settle wait, sends each open channel the link
// check, waiting after each. A port that does not open is logged on its channel, the search
// goes on, and one message at the end lists every such port. Nothing happens without ports.
void FindDevice(IDeviceSearchWindow &window, const TSearchWait &wait = SleepBlocking);

}  // namespace quenby
