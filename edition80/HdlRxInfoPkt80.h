#pragma once
// Status packets in the 8.0 program: the progress steps of a job and its result, without the
// steps of the current program's later boxes (BSL, EEP check values, SE firmware, keys, XSE
// version, device events), a result line without check values or error code, and "EEP" for
// the data step.

namespace quenby::edition80 {

// Handles the status packet at the start of the channel's packet buffer; a packet whose eight
// bytes do not sum to 0, or whose step this program does not know, is ignored.
void HandleInfoPacket(int channel);

}  // namespace quenby::edition80
