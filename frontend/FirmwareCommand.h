#pragma once
// The operator's firmware-upgrade command: every present idle box gets the firmware file loaded
// at start-up.

namespace quenby {

// StartFirmwareUpgrades, once a search still running has ended (the window edition decides).
void DoFirmWareUpgrade1Click();
// Without a valid firmware file shows that it is missing; else empties the receive buffer of
// every listed channel and starts the upgrade on each present idle one.
void StartFirmwareUpgrades();

}  // namespace quenby
