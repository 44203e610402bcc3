#include "link/EngineEdition.h"

#include "link/DefinVQX4.h"

namespace quenby {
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

IEngineEdition &Edition() { return gInstalledEdition ? *gInstalledEdition : gCurrentEdition; }

void SetEdition(IEngineEdition *edition) { gInstalledEdition = edition; }

}  // namespace quenby
