#include "frontend/ProjectCommands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "chip/ChipCatalogue.h"
#include "chip/HdlPrjRdWtRT.h"
#include "frontend/ChipLoading.h"
#include "frontend/SerialNumbers.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr char kSaveTitle[] = "Save to Torvel Project";
constexpr char kOpenTitle[] = "Load from Torvel Project";
constexpr char kTxtAddress[] = "0x%0.8x";
constexpr char kTxtDecimal[] = "%d";
constexpr char kTxtNvmNotKept[] = "NVM data is not kept in a project file!";
constexpr char kTxtNvmFlagsCleared[] = "The chip has no NVM area: the project's NVM flags are cleared.";

// gPrjOptFlagsA: the NVM flags, which hold only for a chip with an NVM area.
constexpr std::uint8_t kNvmFlagBits = (1u << 1) | (1u << 7);
// gPrjOptFlagsB: an nRF5340's network core protected. The file does not store the network core's
// option bytes, so its APPROTECT word travels as this bit.
constexpr std::uint8_t kNetCoreProtectedBit = 1u << 2;

// The flags of the header's two option bytes, by byte and bit; bit 0 of A is the on-line S/N box.
struct TFlagBit {
    std::uint8_t *Flag;
    std::uint8_t *Byte;
    std::uint8_t Bit;
};
std::array<TFlagBit, 9> FlagBits() {
    return {{{&gOptNvmData, &gPrjOptFlagsA, 1},
             {&gOptWriteUicr, &gPrjOptFlagsA, 2},
             {&gMxdHexVersionB, &gPrjOptFlagsA, 3},
             {&gMxdFirstRecordSeen, &gPrjOptFlagsA, 4},
             {&gOptWriteProtected, &gPrjOptFlagsA, 5},
             {&gChipHasUicr, &gPrjOptFlagsA, 6},
             {&gChipHasNvm, &gPrjOptFlagsA, 7},
             {&gChipHasNfc, &gPrjOptFlagsB, 0},
             {&gChipIsOtp, &gPrjOptFlagsB, 1}}};
}

constexpr bool Bit(unsigned value, unsigned bit) { return ((value >> bit) & 1u) != 0; }

// ComBoxSpdCLK's item for a clock code; codes without an item leave the selection alone.
std::optional<int> SclkItem(std::uint8_t code) {
    constexpr std::array<std::pair<std::uint8_t, int>, 7> kItems{
        {{0, 0}, {1, 1}, {3, 2}, {7, 3}, {15, 4}, {31, 5}, {127, -1}}};
    for (const auto &[c, item] : kItems) {
        if (c == code) return item;
    }
    return std::nullopt;
}

// The last 16-byte row of main flash (CC253x/CC254x lock row), or nothing beyond the first MB.
const std::uint8_t *LastFlashRow() {
    const std::uint32_t row = gFlashEnd & ~std::uint32_t{0xF};
    return row + 16 <= kImageBufSize / 2 ? &gImageBuf[row] : nullptr;
}

void SetTiLockBoxes(TProjectControls &c) {
    if (gChipSeries == csMxd) {
        c.CheckBoxNVM = (gWriteAreaFlags & 3) != 0;
        c.ChkBoxLockBug = gLockWord == 0x8001;
    } else if (gChipSeries < 0x30) {
        c.ChkBoxLockPag = (gConfigBuf[1] & 0xFE) == 0;
        c.ChkBoxLockBug = !Bit(gConfigBuf[1], 0);
    } else if (gChipSeries < 0x60) {
        if (const std::uint8_t *row = LastFlashRow()) {
            c.ChkBoxLockPag = row[0] == 0;
            c.ChkBoxLockBug = !Bit(row[15], 7);
        }
    }
}

void SetNordicLockBoxes(TProjectControls &c, bool writeUicrChecked) {
    gOptWriteUicr = writeUicrChecked ? 1 : 0;
    c.ChkBoxErsRST = Bit(gPowerFlags, 7);
    c.ChkBoxEnWtUICR = Bit(gWriteAreaFlags, 1);
    const unsigned high = gLockWord >> 8;
    const unsigned low = gLockWord & 0xFF;
    if (gChipSeries == csNrf51) {
        c.ChkBoxLockBug = high != 0xFF;
        c.ChkBoxLockPag = low != 0xFF;
        if (*c.ChkBoxLockBug || *c.ChkBoxLockPag) c.ChkBoxEnWtUICR = true;
    } else if (gChipSeries == csNrf52) {
        c.ChkBoxLockBug = gLockWord != 0xFFFF;
        c.ChkBoxDisHWP = gLockWord == 0xFF5A;
    } else {
        c.ChkBoxLockBug = low != 0xFF;
        c.ComBoxNUPP = high == 0xFF ? 32 : static_cast<int>(high);
        c.CheckBoxNVM = Bit(gWriteAreaFlags, 3);
        c.CheckBoxHWD = Bit(gWriteAreaFlags, 6);
    }
    // The nRF5340 keeps its protection in the two cores' APPROTECT words, not in the lock word.
    if (gChipSeries == csNrf53) {
        c.ChkBoxLockBug = Nrf53CoreProtected(TNrf53Core::App);
        c.ChkBoxLockPag = Nrf53CoreProtected(TNrf53Core::Net);
    }
}

void SetTimingControls(TProjectControls &c) {
    c.SpinEditPwr = gPowerStableTime * 10;
    c.ComBoxSpdCLK = SclkItem(gSclkCode);
    c.SpinEditIn = gChipInTime * 30;
    c.SpinEditOut = gChipOffTime * 30;
    c.CheckBoxAut = gAutoDetect != 0;
    // The group has three items; the fourth code takes the last, as an item index past the end does.
    c.RadioGpVolt = std::min((gControlFlags >> 2) & 3, 2);
    c.ChkBoxDelay = Bit(gControlFlags, 7);
    c.SNOrderChk = Bit(gControlFlags, 4);
    c.ChkBoxBLDrv = Bit(gControlFlags, 6);
    c.ChkBoxNotBlk = Bit(gOpFlags, 0);
    c.ChkBoxShutPow = !Bit(gPowerFlags, 0);
    c.ChkBoxStrChip = Bit(gPowerFlags, 2);
    c.CheckBoxCtrl = gNumCtrlOn != 0;
    c.SpinEditNum = gNumCtrlLimit;
    if (gChipHasNvm != 0) c.CheckBoxNVM = gOptNvmData != 0;
}

void SetSerialNumberControls(TProjectControls &c) {
    constexpr std::uint8_t kSnModeText = 0xA5;
    constexpr std::uint8_t kSnModeDecimal = 0xA3;
    c.GainEdit = FormatText(kTxtDecimal, gSnAdvance);
    c.CheckBoxSN = gSnMode != 0;
    c.ChkBoxStrSN = gSnMode == kSnModeText;
    c.ChkBoxSNDP = gSnMode == kSnModeDecimal;
    c.SNEdit = SnEditText(gSnValue, c.ChkBoxSNDP);
    const bool snInNvm = gChipFamily == cfNrf && gChipSeries == csNrfOtp;
    // An address kept relative to the NVM start (as the box takes it) is shown absolute: the next
    // command reads the edit as an absolute address, finds it in the NVM area again and keeps it
    // relative as before, and the S/N is still placed at its absolute address.
    const bool relative = snInNvm && c.CheckBoxSN && Bit(gControlFlags, 5);
    c.AddrEdit = FormatText(kTxtAddress, relative ? gSnAddress + gNvmStart : gSnAddress);
    c.ChkBoxSNxOTP = !snInNvm && Bit(gControlFlags, 5);
}

template <class F, class... A>
void Run(const F &hook, A &&...args) {
    if (hook) hook(std::forward<A>(args)...);
}

// The chip's catalogue flash size is what every later load starts from.
void KeepChipFlashSize() {
    const TChipMenuRow *entry = FindStoredChipEntry(gChipName);
    gChipFlashSizeKB = entry ? entry->Param.FlashKB : gFlashSizeKB;
}

bool IsNrf53() { return gChipFamily == cfNrf && gChipSeries == csNrf53; }

// The file's NVM flags count only for a chip the catalogue gives an NVM area; otherwise no NVM
// block may be sent (it would be the first flash bytes), and the UICR block goes in its place.
void DropNvmFlagsWithoutNvmArea() {
    if ((gPrjOptFlagsA & kNvmFlagBits) == 0) return;
    const TChipMenuRow *entry = FindStoredChipEntry(gChipName);
    if (entry && entry->Param.HasNvm != 0) return;
    gPrjOptFlagsA &= static_cast<std::uint8_t>(~kNvmFlagBits);
    LogLine(QString::fromLatin1(kTxtNvmFlagsCleared));
}

void ShowProjectViews(const TProjectHooks &hooks) {
    Run(hooks.RefreshDataViews);
    if (gChipFamily == cfNrf) {
        Run(hooks.ShowUICRGrid);
        if (hooks.NvmTabVisible && hooks.NvmTabVisible()) Run(hooks.ShowNVMGrid);
    } else if (gChipSeries == csMxd) {
        Run(hooks.ShowNVRGrid);
    } else {
        Run(hooks.HideUicrTab);
    }
}

}  // namespace

void PackProjectFlags(bool onlineSn) {
    gPrjOptFlagsA = onlineSn ? 1 : 0;
    gPrjOptFlagsB = 0;
    for (const TFlagBit &f : FlagBits())
        *f.Byte |= static_cast<std::uint8_t>((*f.Flag != 0 ? 1 : 0) << f.Bit);
    if (IsNrf53() && Nrf53CoreProtected(TNrf53Core::Net)) gPrjOptFlagsB |= kNetCoreProtectedBit;
}

void UnpackProjectFlags() {
    for (const TFlagBit &f : FlagBits()) *f.Flag = Bit(*f.Byte, f.Bit) ? 1 : 0;
}

QString ProjectSaveName(const QString &chosen) {
    return WithDefaultSuffix(chosen, QString::fromLatin1(kProjectDefaultExt));
}

TOptionBoxStates TProjectControls::DerivedLockBoxes() const {
    TOptionBoxStates boxes;
    boxes.ChkBoxLockBug = ChkBoxLockBug.value_or(false);
    boxes.ChkBoxLockPag = ChkBoxLockPag.value_or(false);
    return boxes;
}

TProjectControls ProjectControlsFromModel(bool writeUicrChecked) {
    TProjectControls c;
    c.ChkBoxPCSN = Bit(gPrjOptFlagsA, 0);
    UnpackProjectFlags();
    if (gChipFamily == cfCc) {
        SetTiLockBoxes(c);
    } else {
        SetNordicLockBoxes(c, writeUicrChecked);
    }
    SetTimingControls(c);
    SetSerialNumberControls(c);
    return c;
}

namespace {

// Both project dialogs: the first filter selected, the project extension as the default.
TFileDialog ProjectDialog(const char *title, const char *filter) {
    return {QString::fromLatin1(title), QString::fromLatin1(filter), 1,
            QString::fromLatin1(kProjectDefaultExt), QString()};
}

}  // namespace

bool SaveProjectCommand(const TProjectHooks &hooks) {
    const QString chosen = Prompts().SaveFileName(ProjectDialog(kSaveTitle, kProjectSaveFilter));
    if (chosen.isEmpty()) return false;
    Run(hooks.ApplyOptionsToConfig);
    if (gUicrViewDirty != 0) Run(hooks.ShowUICRGrid);
    if (hooks.CollectControlSettings && !hooks.CollectControlSettings()) return false;
    // The project still saves; its NVM area opens erased.
    if (gOptNvmData != 0 && NvmOutsideProjectImage()) {
        LogLine(QString::fromLatin1(kTxtNvmNotKept));
        ShowMessage(QString::fromLatin1(kTxtNvmNotKept));
    }
    PackProjectFlags(hooks.OnlineSnChecked && hooks.OnlineSnChecked());
    return SaveProjectFile(ProjectSaveName(chosen), gChipFamily);
}

bool OpenProjectFile(const QString &fileName, const TProjectHooks &hooks, bool clearReadyFlags) {
    // The reader commits nothing unless the file was read cleanly and fits.
    if (LoadProjectFile(fileName) != psOk) return false;
    if (clearReadyFlags) {
        gChipSelected = 0;
        gFileLoaded = 0;
    }
    DecodeProjectBlock();
    KeepChipFlashSize();
    DropNvmFlagsWithoutNvmArea();
    UnpackProjectFlags();
    if (IsNrf53() && (gPrjOptFlagsB & kNetCoreProtectedBit) != 0) ProtectNrf53Core(TNrf53Core::Net);
    // The chip reaction puts the flash range back to the catalogue's; the project's stays.
    const std::uint32_t flashStart = gFlashStart;
    const std::uint32_t flashEnd = gFlashStart + gFlashSizeKB * 1024u - 1;
    Run(hooks.SetChipName, gChipName);
    gFlashStart = flashStart;
    gFlashEnd = flashEnd;
    Run(hooks.ShowLoadedFile, gLoadedFileName);
    gFileLoaded = 1;
    gDataRangeStart = gFlashStart;
    gDataRangeEnd = gFlashEnd;
    LogFileFacts();
    DecodeProjectBlock();
    ShowProjectViews(hooks);
    if (hooks.ApplyProjectToControls) KeepProjectLockRow(hooks.ApplyProjectToControls());
    gFileLoaded = 1;
    gChipSelected = 1;
    Run(hooks.ApplyOptionsToConfig);
    // The UICR view belongs to '$' chips; on others it would recompute the option area's check
    // values over the wrong length.
    if (gChipFamily == cfNrf) Run(hooks.ShowUICRGrid);
    return true;
}

bool LoadProjectCommand(const TProjectHooks &hooks) {
    TFileDialog dialog = ProjectDialog(kOpenTitle, kProjectOpenFilter);
    // A project named without its extension is found; an object file so named loads as typed.
    dialog.FindWithDefaultExt = true;
    const QString fileName = Prompts().OpenFileName(dialog);
    if (fileName.isEmpty()) return false;
    return OpenProjectFile(fileName, hooks, true);
}

TUnattendedPrompts::TUnattendedPrompts(TNotify notify) : inner_(Prompts()), notify_(std::move(notify)) {
    SetPrompts(this);
}

TUnattendedPrompts::~TUnattendedPrompts() { SetPrompts(&inner_); }

TPromptAnswer TUnattendedPrompts::Ask(TPromptKind kind, const QString &title, const QString &text) {
    const bool plain =
        kind == TPromptKind::Information || kind == TPromptKind::Warning || kind == TPromptKind::Error;
    if (!plain || !notify_) return inner_.Ask(kind, title, text);
    notify_(kind, text);
    return TPromptAnswer::Ok;
}

QString TUnattendedPrompts::OpenFileName(const TFileDialog &dialog) { return inner_.OpenFileName(dialog); }

QString TUnattendedPrompts::SaveFileName(const TFileDialog &dialog) { return inner_.SaveFileName(dialog); }

}  // namespace quenby
