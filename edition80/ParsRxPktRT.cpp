#include "edition80/ParsRxPktRT.h"

#include <QString>

#include "edition80/HdlRxInfoPkt80.h"
#include "link/DefinVQX4.h"
#include "link/FrameLayer.h"
#include "link/HdlRxInfoPkt.h"
#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/RxPath.h"

namespace quenby::edition80 {
namespace {

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

// Whether the decoded packet goes to the status handler instead of the step's reply handler.
// A packet of a status packet's length that starts with the status tag is one, whatever its check
// word happens to say: replies are longer, and a status packet taken for the box's answer could
// pass a verification on stale bytes. A longer tagged packet counts as one when its check fails.
// This program has no bar-code write, so a success in that step is offered to it as in any step
// without a reply handler.
bool IsStatusPacket(std::uint16_t len, int channel) {
    const auto &packet = gTxFrameBuf[channel];
    const bool tagged = packet[0] == kInfoPacketTag;
    if (tagged && len == kInfoPacketSize) return true;
    const std::uint8_t status = CheckReplyFrame(packet, len);
    if (!IsSuccessCode(status)) return tagged;
    return gChannelStep[channel] == stBarcodeWrite;
}

}  // namespace

void HandleRxFrame(std::uint16_t frameLen, int channel) {
    if (!IsChannel(channel)) return;
    if (gChannelPresent[channel] == 1) {
        HandleReplyPacket(frameLen, channel);
    } else {
        HandleIdentReply(frameLen, channel);
    }
}

void HandleIdentReply(std::uint16_t frameLen, int channel) {
    std::uint16_t len = 0;
    if (!DecodeRxFrame(frameLen, channel, len)) {
        if (IsChannel(channel)) LogChannelLine(QString::fromLatin1(kNoDeviceText), channel);
        return;
    }
    quenby::HandleIdentReply(len, channel);
}

void HandleReplyPacket(std::uint16_t frameLen, int channel) {
    std::uint16_t len = 0;
    if (!DecodeRxFrame(frameLen, channel, len)) return;
    if (IsStatusPacket(len, channel)) {
        HandleInfoPacket(channel);
        return;
    }
    quenby::HandleReplyPacket(len, channel);
}

}  // namespace quenby::edition80
