/*
 * The base class defaults forward to the receive-path functions. TCurrentEdition fills in the four
 * pure behaviours from the current settings. Edition() returns the installed edition, or that
 * built-in one when none is installed.
 */
#include "link/EngineEdition.h"

#include "link/DefinVQX4.h"
#include "link/HdlRxInfoPkt.h"
#include "link/RxPath.h"

namespace quenby {

std::uint16_t IEngineEdition::RxRearmTicks() const { return kRxRearmTicks; }

void IEngineEdition::HandleRxFrame(std::uint16_t frameLen, int channel) {
    DecodeAndDispatch(frameLen, channel);
}

// The qualified name calls the free function rather than this virtual, so it does not recurse.
void IEngineEdition::HandleInfoPacket(int channel) { quenby::HandleInfoPacket(channel); }

// The count is an 8-bit value, so 255 + 1 wraps to 0.
void IEngineEdition::CountFoundBox() { gFoundCount = static_cast<std::uint8_t>(gFoundCount + 1); }

QString IEngineEdition::IdentExtraPrefix() const { return {}; }

namespace {

class TCurrentEdition final : public IEngineEdition {
public:
    std::uint8_t SettingsModeByte() const override { return gSettingsMode; }
    bool ClearRxOnBegin() const override { return false; }
    bool WriteUicrAfterProgram() const override { return true; }
    void OnChannelOpEnded(int) override {}
};

TCurrentEdition gCurrentEdition;
IEngineEdition *gInstalledEdition = nullptr;

}  // namespace

// A null pointer falls back to the built-in edition, which is why the result is never null.
IEngineEdition &Edition() { return gInstalledEdition ? *gInstalledEdition : gCurrentEdition; }

void SetEdition(IEngineEdition *edition) { gInstalledEdition = edition; }

}  // namespace quenby
