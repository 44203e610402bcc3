#pragma once
// What the engine asks of the main window: stepping the on-line serial number, the status-bar and
// info-panel texts, enabling a gauge, the state of the "Write UICR Data" box, the data views and
// their page control.
// The window installs its own implementation; until then every call does nothing.

#include <QString>

namespace quenby {

// The data views the engine asks the window to redraw after a read.
enum class TEngineView { DataViews, NvmGrid, UicrGrid, CcfgGrid, NvrGrid };

class IEngineWindow {
public:
    virtual ~IEngineWindow() = default;
    // Advances the on-line serial number after a channel has programmed its main flash.
    virtual void StepOnlineSerialNumber() {}
    // Shows `text` in the on-line counter panel of the status bar.
    virtual void ShowOnlineCounter(const QString &text) { (void)text; }
    // Shows `caption` in the info panel (the last box found).
    virtual void ShowInfoPanel(const QString &caption) { (void)caption; }
    // Enables the gauge of `channel` once a box was found there.
    virtual void EnableGauge(int channel) { (void)channel; }
    // Whether the "Write UICR Data" box is checked.
    virtual bool WriteUicrBoxChecked() const { return false; }
    // Redraws one of the data views.
    virtual void RefreshView(TEngineView view) { (void)view; }
    // Brings the data views' page control back to its first tab.
    virtual void ShowFirstViewPage() {}
};

// The window in force; never null (an empty one until a window is installed).
IEngineWindow &EngineWindow();
// Installs `window` (nullptr restores the empty one); the caller keeps ownership.
void SetEngineWindow(IEngineWindow *window);

}  // namespace quenby
