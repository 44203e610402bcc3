#include "frontend/FrontEdition.h"

#include "frontend/About.h"
#include "frontend/DeviceSearch.h"
#include "frontend/StartUp.h"
#include "link/DefinVQX4.h"

namespace quenby {
namespace {

constexpr TFrontTexts kCurrentTexts{
    "UICR ACC/CRC CheckSum  = 0x%0.4x/0x%0.4x.",
    "User Data ACC/CRC CheckSum  = 0x%0.4x/0x%0.4x.",
    "> Control Setting(Hex): %0.2x,%0.2x,%0.2x,%0.2x, ",
    "%0.2x,%0.2x,%0.4x,%0.2x, ",
    kAboutVersionCaption,
};

TFrontEdition gCurrentFrontEdition;
IFrontEdition *gInstalledFrontEdition = nullptr;

}  // namespace

const TFrontTexts &TFrontEdition::Texts() const { return kCurrentTexts; }

// The first search waits for the start-up timer's first tick, and a project named on the command
// line is downloaded once the box on every listed port that opened has answered. Such a start is
// a station's, with nobody to close a missing firmware file's message, so the command line is
// read first.
void TFrontEdition::StartUpTail(IStartUpView &view, const TStartUpContext &context) {
    view.SetEnSncCaption(QString::fromLatin1(kEnSncCaption));
    ParseCommandLine(context.Arguments);
    if (gCmdLineMode != 0) {
        view.RunUnattended(CheckFirmwareFile);
    } else {
        CheckFirmwareFile();
    }
    ListChannels(view);
    gFirstSearch = 1;
    view.StartTimer2();
}

void TFrontEdition::FindDevice(IDeviceSearchWindow &window) { quenby::FindDevice(window); }

void TFrontEdition::ClearFoundCount() { gFoundCount = 0; }

std::uint8_t TFrontEdition::BoxesFound() const { return gFoundCount; }

int TFrontEdition::CommandSlots() const { return gChannelCount; }

QString TFrontEdition::FirmwareMissingLogText(const QString &fullName) const {
    return QString::fromUtf8(kFirmwareMissingHead) + u'"' + fullName + u'"' +
           QString::fromUtf8(kFirmwareMissingTail);
}

QString TFrontEdition::FirmwareMissingBoxText(const QString &fullName) const {
    return FirmwareMissingLogText(fullName);
}

IFrontEdition &FrontEdition() {
    return gInstalledFrontEdition ? *gInstalledFrontEdition : gCurrentFrontEdition;
}

void SetFrontEdition(IFrontEdition *edition) { gInstalledFrontEdition = edition; }

}  // namespace quenby
