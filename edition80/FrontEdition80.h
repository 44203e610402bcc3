#pragma once
// The 8.0 program's window: English run-time captions, no bar-code or SNC mode and no start-up
// timer, a start-up that searches for boxes at once, a search that queries each port right after
// opening it, one count for ports listed and boxes found, and command buttons over all twelve
// channel slots.

#include <QString>
#include <QStringList>
#include <cstdint>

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
    // Opens the listed ports one at a time: each is queried 50 ms after it opened, before the
    // next is opened, without blocking the event loop. A port that does not open is shown and
    // logged and ends the search there. A new search or a cancel drops the steps still to come.
    void FindDevice(IDeviceSearchWindow &window) override;
    void CancelDeviceSearch() override { ++search_; }
    void ClearFoundCount() override;
    std::uint8_t BoxesFound() const override;
    int CommandSlots() const override;
    bool DownloadReportsNoChannel() const override { return true; }
    QString FirmwareMissingLogText(const QString &fullName) const override;
    QString FirmwareMissingBoxText(const QString &fullName) const override;

private:
    void SearchFrom(IDeviceSearchWindow &window, const QStringList &ports, int channel, unsigned search,
                    QStringList failures);
    unsigned search_ = 0;
};

}  // namespace quenby
