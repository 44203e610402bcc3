#pragma once
// The operator's firmware-upgrade command: every present idle box gets the firmware file loaded
// at start-up.

namespace quenby {

// Without a valid firmware file shows that it is missing; else empties the receive buffer of
// every listed channel and starts the upgrade on each present idle one.
void DoFirmWareUpgrade1Click();

}  // namespace quenby
