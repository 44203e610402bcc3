#pragma once
// The main window's project commands without widgets: saving the current settings and image as a
// project file, opening one and bringing the whole window into line with it, and the option flags
// that travel in the file header. The window gathers nothing itself: it answers the hooks and
// applies the control states that ProjectControlsFromModel returns.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "chip/HdlChipSett.h"
#include "link/Prompts.h"

namespace quenby {

// The dialogs' filters in the prompt form; every pattern also takes lower-case names.
inline constexpr char kProjectSaveFilter[] = "All Torvel Project Files(*.TQP) (*.[Tt][Qq][Pp])";
inline constexpr char kProjectOpenFilter[] =
    "All Torvel Project File(*.TQP) (*.[Tt][Qq][Pp]);;All Torvel Project File(*.PQV) (*.[Pp][Qq][Vv]);;"
    "All Files(*.*)) (*)";
// The default extension of both project dialogs; a saved name without an extension gets it.
inline constexpr char kProjectDefaultExt[] = "*.TQP";

// Packs the option flags into gPrjOptFlagsA/B; `onlineSn` is the on-line S/N box (bit 0 of A). For an
// nRF5340, bit 2 of B says its network core is protected.
void PackProjectFlags(bool onlineSn);
// Unpacks bits 1-7 of gPrjOptFlagsA and bits 0-1 of gPrjOptFlagsB into their flags.
void UnpackProjectFlags();
// The name a project is saved under: `chosen`, with the default extension added when it has no suffix.
QString ProjectSaveName(const QString &chosen);

// The option controls as a project sets them; an empty field leaves the control as it is. The
// window applies the fields in their order, so each box's own handler runs as after a click.
struct TProjectControls {
    bool ChkBoxPCSN = false;
    std::optional<bool> ChkBoxErsRST;
    std::optional<bool> ChkBoxLockBug;
    std::optional<bool> ChkBoxLockPag;
    std::optional<bool> ChkBoxEnWtUICR;
    std::optional<bool> ChkBoxDisHWP;  // "Disable H/W Protection"
    std::optional<int> ComBoxNUPP;
    std::optional<bool> CheckBoxHWD;
    int SpinEditPwr = 0;
    std::optional<int> ComBoxSpdCLK;  // -1: no item selected
    int SpinEditIn = 0;
    int SpinEditOut = 0;
    bool CheckBoxAut = false;
    int RadioGpVolt = 0;
    bool ChkBoxDelay = false;
    bool SNOrderChk = false;
    bool ChkBoxBLDrv = false;
    bool ChkBoxNotBlk = false;
    bool ChkBoxShutPow = false;
    bool ChkBoxStrChip = false;
    bool CheckBoxCtrl = false;
    int SpinEditNum = 0;
    std::optional<bool> CheckBoxNVM;
    QString GainEdit;
    bool CheckBoxSN = false;
    bool ChkBoxStrSN = false;
    bool ChkBoxSNDP = false;
    QString SNEdit;
    QString AddrEdit;
    bool ChkBoxSNxOTP = false;

    // The protection boxes the project's values account for (for the kept lock row).
    TOptionBoxStates DerivedLockBoxes() const;
};

// The controls for the decoded project. `writeUicrChecked` is ChkBoxEnWtUICR as it stands now.
// Also unpacks the option flags and takes gOptWriteUicr from `writeUicrChecked` for '$' chips.
// An S/N address kept relative to the NVM start is shown absolute; gSnAddress stays relative.
TProjectControls ProjectControlsFromModel(bool writeUicrChecked);

// What the project commands ask of the main window. Unset hooks are skipped.
struct TProjectHooks {
    std::function<void()> ApplyOptionsToConfig;
    std::function<void()> ShowUICRGrid;
    // Reads the option controls into the settings; false (a text was no number) stops the save.
    std::function<bool()> CollectControlSettings;
    // ChkBoxPCSN: on-line serial numbers.
    std::function<bool()> OnlineSnChecked;
    // MCUNameEdit's text := name; the chip reaction runs when it differs from the one shown.
    std::function<void(const QString &name)> SetChipName;
    // Status panel 2.
    std::function<void(const QString &text)> ShowLoadedFile;
    std::function<void()> RefreshDataViews;
    std::function<void()> ShowNVMGrid;
    std::function<void()> ShowNVRGrid;
    std::function<bool()> NvmTabVisible;
    std::function<void()> HideUicrTab;
    // Sets the option controls from the decoded project; returns the derived protection boxes.
    std::function<TOptionBoxStates()> ApplyProjectToControls;
};

// Save: asks for a name (cancel ends), brings the settings up to date, packs the flags and writes
// the file. NVM data to be written that the file cannot hold is logged and shown first; the save
// goes on. True when the file was written.
bool SaveProjectCommand(const TProjectHooks &hooks);

// Opens `fileName` and brings the window into line with it. A failed read changes nothing and
// returns false. `clearReadyFlags` (the menu path) marks chip and file not ready once the read
// was good, before the window follows the project. NVM flags the file gives a chip without an NVM
// area are cleared, with a log line.
bool OpenProjectFile(const QString &fileName, const TProjectHooks &hooks, bool clearReadyFlags = false);

// Open: asks for a project (cancel changes nothing), then OpenProjectFile on the menu path.
bool LoadProjectCommand(const TProjectHooks &hooks);

// The prompts while a project opens unattended (named on the command line): plain messages go to
// `notify`, which shows them without waiting for the operator, so the download that follows the
// open does not hang on a box nobody is there to close; questions and file dialogs go to the
// prompts that were in force. Installed for its lifetime.
class TUnattendedPrompts final : public IPrompts {
public:
    using TNotify = std::function<void(TPromptKind kind, const QString &text)>;
    explicit TUnattendedPrompts(TNotify notify);
    ~TUnattendedPrompts() override;
    TUnattendedPrompts(const TUnattendedPrompts &) = delete;
    TUnattendedPrompts &operator=(const TUnattendedPrompts &) = delete;

    TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) override;
    QString OpenFileName(const TFileDialog &dialog) override;
    QString SaveFileName(const TFileDialog &dialog) override;

private:
    IPrompts &inner_;
    TNotify notify_;
};

}  // namespace quenby
