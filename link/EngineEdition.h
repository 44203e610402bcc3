#pragma once
// The few engine behaviours in which the 8.0 program differs from the current one. The engine asks
// the edition in force; each program installs its own at start-up (the current one by default).

#include <QString>
#include <cstdint>

namespace quenby {

class IEngineEdition {
public:
    virtual ~IEngineEdition() = default;
    // Byte 0 of the settings block: the settings mode, or a constant in editions without it.
    virtual std::uint8_t SettingsModeByte() const = 0;
    // Whether starting a channel operation also empties the channel's receive buffer.
    virtual bool ClearRxOnBegin() const = 0;
    // Whether a finished program step goes on to the UICR write when that option is set.
    virtual bool WriteUicrAfterProgram() const = 0;
    // Called at the end of every channel operation, after the busy flag is cleared.
    virtual void OnChannelOpEnded(int channel) = 0;

    // The behaviours below default to the current program's.
    // Reply time-out every received chunk re-arms, in 10 ms ticks.
    virtual std::uint16_t RxRearmTicks() const;
    // Handles the raw frame of `frameLen` bytes just cut into the channel's frame buffer.
    virtual void HandleRxFrame(std::uint16_t frameLen, int channel);
    // Handles the status packet at the start of the channel's packet buffer.
    virtual void HandleInfoPacket(int channel);
    // Counts a box that identification has just registered.
    virtual void CountFoundBox();
    // Put in front of the ten extra characters of an identification reply.
    virtual QString IdentExtraPrefix() const;
};

// The edition in force; never null.
IEngineEdition &Edition();
// Installs `edition` (nullptr restores the current program's edition); the caller keeps ownership.
void SetEdition(IEngineEdition *edition);

}  // namespace quenby
