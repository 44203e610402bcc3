/*
 * Handles a channel's serial hang-up: closes its port, clears its presence flag and resets the
 * port combo box's text or selection.
 */
#include "frontend/SerialEvents.h"

#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"

namespace quenby {
namespace {

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

}  // namespace

void ChannelRequestHangup(int channel, IComboBoxCOM &combo) {
    if (!IsChannel(channel)) return;
    // A channel without a serial component still has its presence flag cleared.
    if (TComm *comm = gChannelComm[channel]) comm->ClosePort();
    gChannelPresent[channel] = 0;
    if (combo.Count() == 0) {
        combo.SetText(QString::fromLatin1(kConnectDeviceText));
    } else {
        combo.SelectItem(0);
    }
}

}  // namespace quenby
