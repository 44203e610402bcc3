#pragma once
// The 8.0 program's window: English run-time captions, no bar-code or SNC mode and no start-up
// timer, a start-up that searches for boxes at once, a search that queries each port right after
// opening it, one count for ports listed and boxes found, and command buttons over all twelve
// channel slots.

#include <QString>
#include <cstdint>
#include <functional>

#include "edition80/DeviceSearch80.h"
#include "frontend/FrontEdition.h"

namespace quenby {

// The About box's version caption of this program.
inline constexpr char kAboutVersion80[] = "Version V8.0";

class TFrontEdition80 final : public IFrontEdition {
public:
    void PatchMainForm(TMainVQX4Form &form) override;
    void PatchChipMenu(QMenu &menu) override;
    void OnFormShow(QWidget &form) override;
    const TFrontTexts &Texts() const override;
    void StartUpTail(IStartUpView &view, const TStartUpContext &context) override;
    // The search of TDeviceSearch80, which the other search actions and the commands wait for.
    void FindDevice(IDeviceSearchWindow &window) override { search_.Find(window); }
    void RunAfterDeviceSearch(std::function<void()> action) override { search_.RunAfter(std::move(action)); }
    void CancelDeviceSearch() override { search_.Cancel(); }
    void ClearFoundCount() override;
    std::uint8_t BoxesFound() const override;
    int CommandSlots() const override;
    bool DownloadReportsNoChannel() const override { return true; }
    QString FirmwareMissingLogText(const QString &fullName) const override;
    QString FirmwareMissingBoxText(const QString &fullName) const override;

    // The search, which the engine edition asks to keep back the boxes' answers while it runs.
    TDeviceSearch80 &Search() { return search_; }

private:
    TDeviceSearch80 search_;
};

}  // namespace quenby
