#pragma once
// The data views and their check values, without widgets: each routine computes the check values
// of the data it shows into the data model, writes its log lines, and tells the main window what
// to show through IDataViewsWindow. The main window's handlers of the same names forward here.

#include <QString>
#include <cstdint>

#include "frontend/HexTableModel.h"

namespace quenby {

// The three hex grids.
enum class TDataGrid : std::uint8_t { HexViewer, UICR_View, NVMView };

// What the data views change on the main window.
class IDataViewsWindow {
public:
    virtual ~IDataViewsWindow() = default;
    // Replaces the rows the grid shows (its HexTableModel's SetGrid).
    virtual void ShowGridRows(TDataGrid grid, const THexGrid &rows) = 0;
    // Image bytes first..last changed: repaint the HexViewer rows that show them (BytesChanged).
    virtual void RepaintFlashBytes(std::uint32_t first, std::uint32_t last) = 0;
    // Sets the text of StatusBar1's panel `index` (0 the ACC, 1 the CRC).
    virtual void SetStatusPanel(int index, const QString &text) = 0;
    // Sets the caption of TabSheetUICR.
    virtual void SetUicrTabCaption(const QString &caption) = 0;
    // Shows or hides TabSheetUICR.
    virtual void SetUicrTabVisible(bool visible) = 0;
    // Checks or unchecks ChkBoxEnWtUICR ("Write UICR Data").
    virtual void SetWriteUicrChecked(bool checked) = 0;
    // Shows or hides ChkBoxEnWtUICR.
    virtual void SetWriteUicrVisible(bool visible) = 0;
    // Checks or unchecks CheckBoxNVM ("Write NVM Data").
    virtual void SetWriteNvmChecked(bool checked) = 0;
    // Shows the hourglass cursor over the main window while `busy`.
    virtual void SetBusyCursor(bool busy) = 0;
};

// ACC: the low 16 bits of a byte sum, negated in 16-bit two's complement (0 stays 0).
constexpr std::uint16_t AccOfSum(std::uint32_t sum) {
    return static_cast<std::uint16_t>(0x10000 - (sum & 0xFFFF));
}

class TDataViews final {
public:
    explicit TDataViews(IDataViewsWindow &window) : window_(window) {}

    // Redraws the flash view and recomputes every check value of the image.
    void RefreshDataViews();
    // CRC and ACC of image[start..end] into gFlashCrc/gFlashAcc, status panels and log.
    void ShowFlashChecksums(std::uint32_t start, std::uint32_t end);
    // HexViewer rows covering image[start..end]; none when end < start.
    void ShowFlashGrid(std::uint32_t start, std::uint32_t end);
    // nRF5340: app-core rows, a blank row, then the net-core rows of the image's second megabyte.
    void ShowRangeFlashGrid();
    // nRF5340: app-core CRC/ACC, net-core CRC and plain sum.
    void ShowDualCoreChecksums();
    // The option area of '$' parts in UICR_View, its check values and "Write UICR Data".
    void ShowUICRGrid();
    // nRF5340: both cores' UICR in UICR_View.
    void ShowDualCoreUICRGrid();
    // CC26xx/CC13xx CCFG area.
    void ShowCCFGGrid();
    // CC23xx CCFG area with its CRC-32.
    void ShowCCFG32Grid();
    // The NVM data of the image in NVMView and "Write NVM Data".
    void ShowNVMGrid();
    // MXD NVR (or data/OTP) area in UICR_View.
    void ShowNVRGrid();
    // The serial number written at image[address..] changed the two HexViewer rows from there.
    void RefreshFlashGridRows(std::uint32_t address);

private:
    void ShowChecksumPanels();
    void ShowConfigGrid(const char *caption, std::uint32_t rows, std::uint32_t labelBase);
    void ComputeChipCrc32();

    IDataViewsWindow &window_;
};

}  // namespace quenby
