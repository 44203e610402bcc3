#pragma once
// The few things in which the 8.0 program's window differs from the current one: form resources,
// run-time captions, the end of start-up, Find Device, the count of boxes found and the range of
// the command buttons. The window and its units ask the edition in force; each program installs
// its own once at start-up (the current one by default).

#include <QString>
#include <cstdint>
#include <functional>

class QMenu;
class QWidget;

namespace quenby {

class IDeviceSearchWindow;
class IStartUpView;
struct TMainVQX4Form;
struct TStartUpContext;

// Log-line patterns that differ between the editions.
struct TFrontTexts {
    const char *UicrChecksLine;      // gCfgAcc, gCfgCrc (a pattern may use the first alone)
    const char *UserDataChecksLine;  // gCfgAcc, gCfgCrc
    const char *ControlLineHead;     // the control-setting line's first group
    const char *ControlLineMiddle;   // its second group
    const char *AboutVersion;        // the About box's version caption
};

class IFrontEdition {
public:
    virtual ~IFrontEdition() = default;

    // Removes or recaptions the main window's controls right after they were built.
    virtual void PatchMainForm(TMainVQX4Form &form) = 0;
    // Removes the chip menu's entries this edition does not offer.
    virtual void PatchChipMenu(QMenu &menu) = 0;
    // Sets the run-time captions of `form` (a dialog or the main window, told apart by its object
    // name) before the rest of its show handler runs.
    virtual void OnFormShow(QWidget &form) = 0;
    virtual const TFrontTexts &Texts() const = 0;

    // Start-up after the greeting line: firmware file, captions, channels, port list, layout, and
    // how the search for boxes begins.
    virtual void StartUpTail(IStartUpView &view, const TStartUpContext &context) = 0;
    // Find Device.
    virtual void FindDevice(IDeviceSearchWindow &window) = 0;
    // Runs `action` (Fresh Device, the off-line monitor, a command) now, or once a search that
    // is still running has ended, after the boxes it found; waiting actions keep their order.
    virtual void RunAfterDeviceSearch(std::function<void()> action) = 0;
    // Ends a search at once, dropping the ports it has not reached and every action waiting for
    // it (the window is closing).
    virtual void CancelDeviceSearch() = 0;

    // Zeroes the count of boxes found (channel binding, Fresh Device).
    virtual void ClearFoundCount() = 0;
    // The count of boxes found that scales the serial-number advance.
    virtual std::uint8_t BoxesFound() const = 0;
    // How many channel slots, from 0, the command buttons visit.
    virtual int CommandSlots() const = 0;
    // Whether Download logs "> Please connect the device first!" when it started no channel.
    virtual bool DownloadReportsNoChannel() const = 0;
    // The log line and the message box text when the firmware file `fullName` is missing.
    virtual QString FirmwareMissingLogText(const QString &fullName) const = 0;
    virtual QString FirmwareMissingBoxText(const QString &fullName) const = 0;
};

// The current program's window edition.
class TFrontEdition final : public IFrontEdition {
public:
    void PatchMainForm(TMainVQX4Form &) override {}
    void PatchChipMenu(QMenu &) override {}
    void OnFormShow(QWidget &) override {}
    const TFrontTexts &Texts() const override;
    void StartUpTail(IStartUpView &view, const TStartUpContext &context) override;
    // The search is over when its handler returns.
    void FindDevice(IDeviceSearchWindow &window) override;
    void RunAfterDeviceSearch(std::function<void()> action) override { action(); }
    void CancelDeviceSearch() override {}
    void ClearFoundCount() override;
    std::uint8_t BoxesFound() const override;
    int CommandSlots() const override;
    bool DownloadReportsNoChannel() const override { return false; }
    QString FirmwareMissingLogText(const QString &fullName) const override;
    QString FirmwareMissingBoxText(const QString &fullName) const override;
};

// The window edition in force; never null.
IFrontEdition &FrontEdition();
// Installs `edition` (nullptr restores the current program's); the caller keeps ownership.
void SetFrontEdition(IFrontEdition *edition);

}  // namespace quenby
