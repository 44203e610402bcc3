/*
 * Dispatches 8.0 status packets by their step. The EEP data step and the completion step are
 * handled here, the shared steps go to HandleInfoStep, and any other step is dropped.
 */
#include "edition80/HdlRxInfoPkt80.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>

#include "link/DefinVQX4.h"
#include "link/HdlRxInfoPkt.h"
#include "link/LogLines.h"

namespace quenby::edition80 {
namespace {

// Steps handled as in the current program.
constexpr std::array<std::uint8_t, 7> kSharedSteps{0x10, 0x20, 0x30, 0x40, 0x70, 0x80, 0xA0};
constexpr std::uint8_t kEepDataStep = 0x50;
constexpr std::uint8_t kJobSuccess = 6;

void ShowEepDataStep(const TInfoPacket &p, int channel) {
    if (IGauge *gauge = gChannelGauge[channel]) {
        // Progress is Word1 + 2 against a maximum of Word2; a channel without a gauge only gets
        // the log line.
        gauge->SetProgress(p.Word1 + 2);
        gauge->SetMaxValue(p.Word2);
    }
    LogChannelLine(QStringLiteral("Do EEP Data Programming...."), channel);
}

}  // namespace

void HandleInfoPacket(int channel) {
    TInfoPacket packet;
    // A packet that ReadInfoPacket refuses is ignored.
    if (!ReadInfoPacket(channel, packet)) return;
    if (packet.Step == kEepDataStep) {
        ShowEepDataStep(packet, channel);
    } else if (packet.Step == kInfoStepCompleted) {
        // Success only when Aux is 6; otherwise the result is reported with empty text.
        const bool ok = packet.Aux == kJobSuccess;
        ReportJobCompletion(ok, ok ? QStringLiteral("Successed !") : QString(), channel);
    } else if (std::find(kSharedSteps.begin(), kSharedSteps.end(), packet.Step) != kSharedSteps.end()) {
        HandleInfoStep(packet, channel);
    }
}

}  // namespace quenby::edition80
