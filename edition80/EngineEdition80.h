#pragma once
// The engine of the 8.0 program: no settings mode byte, every operation starts with an empty
// receive buffer and ends on the first data page, no UICR write after programming, its own
// receive path and status-packet steps, and one count byte for the boxes found.

#include "link/EngineEdition.h"

namespace quenby {

class TDeviceSearch80;

class TEngineEdition80 final : public IEngineEdition {
public:
    // The window's search, which keeps back the answers of boxes not yet identified while it
    // runs (nullptr: none is kept back).
    void SetDeviceSearch(TDeviceSearch80 *search) { search_ = search; }

    std::uint8_t SettingsModeByte() const override { return 0; }
    bool ClearRxOnBegin() const override { return true; }
    bool WriteUicrAfterProgram() const override { return false; }
    // Asks the main window for its first data page, whichever channel ended and however.
    void OnChannelOpEnded(int channel) override;

    std::uint16_t RxRearmTicks() const override;
    void HandleRxFrame(std::uint16_t frameLen, int channel) override;
    void HandleInfoPacket(int channel) override;
    // The boxes found are counted in gChannelCount, the program's only count.
    void CountFoundBox() override;
    QString IdentExtraPrefix() const override;

private:
    TDeviceSearch80 *search_ = nullptr;
};

}  // namespace quenby
