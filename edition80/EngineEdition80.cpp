/*
 * Implements the 8.0 engine hooks by forwarding received frames and status packets to the
 * edition80 handlers. Each received frame is first offered to the device search, which may keep it
 * until the search ends.
 */
#include "edition80/EngineEdition80.h"

#include "edition80/DeviceSearch80.h"
#include "edition80/HdlRxInfoPkt80.h"
#include "edition80/ParsRxPktRT.h"
#include "link/DefinVQX4.h"
#include "link/EngineWindow.h"

namespace quenby {

void TEngineEdition80::OnChannelOpEnded(int) { EngineWindow().ShowFirstViewPage(); }

std::uint16_t TEngineEdition80::RxRearmTicks() const { return edition80::kRxRearmTicks80; }

void TEngineEdition80::HandleRxFrame(std::uint16_t frameLen, int channel) {
    // A kept frame is not handled now; the search replays it later in HandleHeldFrames.
    if (search_ && search_->HoldFrame(frameLen, channel)) return;
    edition80::HandleRxFrame(frameLen, channel);
}

void TEngineEdition80::HandleInfoPacket(int channel) { edition80::HandleInfoPacket(channel); }

// The cast keeps the count in one byte, so 255 + 1 wraps to 0.
void TEngineEdition80::CountFoundBox() { gChannelCount = static_cast<std::uint8_t>(gChannelCount + 1); }

QString TEngineEdition80::IdentExtraPrefix() const { return QStringLiteral("/ "); }

}  // namespace quenby
