#include "frontend/FirmwareCommand.h"

#include <algorithm>

#include "frontend/FrontEdition.h"
#include "frontend/StartUp.h"
#include "link/ChannelCommands.h"
#include "link/DefinVQX4.h"
#include "link/FirmwareUpgrade.h"
#include "link/Prompts.h"

namespace quenby {

void DoFirmWareUpgrade1Click() {
    // A search still opening ports would close the ports of channels started now.
    FrontEdition().RunAfterDeviceSearch(StartFirmwareUpgrades);
}

void StartFirmwareUpgrades() {
    if (gFwFileValid == 0) {
        ShowMessage(FirmwareMissingMessage());
        return;
    }
    const int listed = std::min<int>(FrontEdition().CommandSlots(), kChannelCountMax);
    for (int ch = 0; ch < listed; ++ch) {
        // A busy channel keeps what it has received: its own operation is still reading it.
        if (gChannelBusy[ch] != 0) continue;
        gRxAccumLen[ch] = 0;
        if (ChannelPresentIdle(ch)) StartFirmwareUpgradeGen1(ch);
    }
}

}  // namespace quenby
