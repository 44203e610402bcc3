#pragma once
// Start Off-Line Monitor hands every listed box over to its own off-line mode: each channel is
// reset, every listed port is opened on its channel and its box gets the restart command. The
// ports stay open, so what the boxes report while they program on their own reaches the log
// through the receive path of present channels.

#include <chrono>

#include "frontend/DeviceSearch.h"

namespace quenby {

class IPortCombo;

// What the off-line monitor needs of the main window.
class IOffLineMonitorWindow {
public:
    virtual ~IOffLineMonitorWindow() = default;
    // The port combo box `ComboBoxCOM`; item n is the port of channel n.
    virtual IPortCombo &PortCombo() = 0;
    // Greys out the gauge of `channel`.
    virtual void DisableGauge(int channel) = 0;
};

// The wait between opening the ports and the first restart command.
inline constexpr std::chrono::milliseconds kMonitorSettleWait{100};

// `StartOffLineMonitor1Click`: resets all twelve channels (idle, nothing half received, gauge
// disabled at 0 in blue, port closed, absent), lists the ports again and opens item n on channel
// n (at most 12). A channel is present once its port opened; a port that does not open is
// logged on its channel, the others go on, and one message at the end lists every such port.
// The count of boxes found (gFoundCount; gChannelCount in the 8.0 program) becomes the number of
// ports opened. After the settle wait every open channel gets
// the restart command 0x8A. Without ports nothing is opened, waited for or sent.
void StartOffLineMonitor(IOffLineMonitorWindow &window, const TSearchWait &wait = SleepBlocking);

}  // namespace quenby
