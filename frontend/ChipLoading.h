#pragma once
// Choosing the chip and loading object files, without widgets: the reaction to a chosen chip, the
// chip-configuration button, the two load buttons and the loader dispatch with the after-load
// steps by family. What they change on the main window goes through IChipLoadingWindow.

#include <QString>
#include <cstdint>

#include "chip/HdlChipSett.h"
#include "chip/ObjFileLoader.h"
#include "link/Prompts.h"

namespace quenby {

// What a chip choice sets on the main window besides the option layout.
struct TChipControls {
    bool EnSncVisible = false;  // ChkBoxEnSNC shown (and unchecked in any case)
    bool EraseEnabled = true;   // SpdBtnErase
    QString FlashSizeCaption;   // lbFlashSize
};

// The option dialog the chip-configuration button opens.
enum class TConfigDialog : std::uint8_t { None, Ccfg, Nrf52Uicr, Nrf53Uicr, Rf500xUicr };

// The views a load redraws, each one of the main window's routines of the same name.
enum class TLoadView : std::uint8_t {
    RefreshDataViews,
    ReadOptionsFromConfig,
    ShowUICRGrid,
    ShowNVMGrid,
    ShowNVRGrid,
    ShowCCFGGrid,
    ShowCCFG32Grid,
};

// What chip selection and loading change on the main window.
class IChipLoadingWindow {
public:
    virtual ~IChipLoadingWindow() = default;
    // Empties the three hex grids, puts the optional option boxes back (CheckBoxNVM to top 104,
    // left 192, unchecked; "Disable H/W Protection" hidden, unchecked; ChkBoxBLDrv hidden,
    // enabled; ChkBoxMxDSN and ChkBoxSNxOTP hidden) and sets `controls`.
    virtual void ResetChipControls(const TChipControls &controls) = 0;
    // Lays the option panel out for the chosen chip.
    virtual void LayOutChipOptions() = 0;
    // The option boxes as they stand.
    virtual TOptionBoxStates CurrentOptionBoxes() const = 0;
    // Shows `dialog` modally; it stores its values itself when closed with OK.
    virtual void RunConfigDialog(TConfigDialog dialog) = 0;
    // Shows the loaded file's full name in status panel 2.
    virtual void ShowLoadedFile(const QString &fullName) = 0;
    // True when the "NVM Data" tab is shown.
    virtual bool NvmTabVisible() const = 0;
    // Runs one of the view routines.
    virtual void ShowLoadView(TLoadView view) = 0;
};

// The loader a file goes to.
enum class TObjLoader : std::uint8_t { MxdHex, Hex, S19, Bin };
struct TLoaderChoice {
    TObjLoader Loader = TObjLoader::Bin;
    std::uint32_t BinOffset = 0;  // image offset of a binary file's first byte
};
// The loader for a file with extension `ext` (with its dot, any case) on the chosen chip.
TLoaderChoice ChooseLoader(std::uint8_t family, std::uint8_t series, std::uint8_t subType, const QString &ext);
// A file name's extension as the dispatch compares it: the dot and the suffix in upper case.
QString ObjectFileExtension(const QString &fileName);

// The open dialog's filters: every pattern also matches lower- and mixed-case names.
QString ObjectFileFilter();
// The object-file open dialog: that filter with its last entry selected, and its default extension.
TFileDialog ObjectFileDialog();

// The option dialog of the chosen chip's family and series.
TConfigDialog ConfigDialogFor(std::uint8_t family, std::uint8_t series);

// Logs the loaded file's start and end address and its byte sum between two blank memo lines.
void LogFileFacts();
// The flash range of the chosen chip as every load starts from it: the catalogue size from
// address 0 (0x8000 for CC85xx), and the data range the same.
void ResetFlashRange();

class TChipLoading final {
public:
    explicit TChipLoading(IChipLoadingWindow &window) : window_(window) {}

    // The reaction to a chosen chip named `chipName` in MCUNameEdit.
    void MCUNameEditChange(const QString &chipName);
    // The chip-configuration button: the family's option dialog, then the UICR words and view.
    void Btn52xCFGClick();
    // Load: asks for a file and loads it into a cleared image and option buffer.
    void FileOpenBtnClick();
    // Load More: asks for a file and lays it over what is loaded, adding its byte sum.
    void SpeedButtonLMClick();
    // Loader dispatch and after-load steps. True when the file was read to its end, not aborted
    // and held data; otherwise the file counts as not loaded, and the caller puts back what was
    // there.
    bool LoadObjectFile(const QString &fileName);

private:
    QString ChooseObjectFile();
    bool RunLoader(const TLoaderChoice &choice, const QString &fileName, TStoredData &stored);
    void LoadWithSnapshot(const QString &fileName, bool overlay);
    void ShowLoadViews();

    IChipLoadingWindow &window_;
};

}  // namespace quenby
