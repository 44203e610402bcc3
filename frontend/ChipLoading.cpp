#include "frontend/ChipLoading.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/IntelHexParser.h"
#include "chip/ObjFileBufferOps.h"
#include "chip/ParsHexMxDx.h"
#include "chip/RawImage.h"
#include "chip/SRecordParser.h"
#include "chip/UicrWords.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr char kTxtChipSelected[] = "Chip \"%s\" is selectd!";
constexpr char kTxtFlashSize[] = "Flash Size=%dKB,Page Size=%dB";
constexpr char kTxtChipStart[] = "Chip Start Address = 0x%0.6x.";
constexpr char kTxtChipEnd[] = "Chip End Address   = 0x%0.6x.";
constexpr char kTxtSelectChip[] = "Please select the chip type!";
constexpr char kTxtLoadFile[] = "Load object file of \"%s\".";
constexpr char kTxtMxdVersionA[] = "> MXD2657xx HEX Version A!";
constexpr char kTxtMxdVersionB[] = "> MXD2657xx HEX Version B!";
constexpr char kTxtFileStart[] = "File Start Address = 0x%0.6x.";
constexpr char kTxtFileEnd[] = "File End Address   = 0x%0.6x.";
constexpr char kTxtFileAcc32[] = "Open File ACC32 CheckSum = 0x%0.8x.";
constexpr char kTxtCannotRead[] = "Cannot read %s: %s";
constexpr char kTxtNoData[] = "The file holds no data!";
constexpr char kOpenDialogTitle[] = "Open";

// Each entry: the description the operator knows, then the patterns in a form that also takes
// lower- and mixed-case names (the file system tells case apart).
constexpr const char *kOpenDialogFilters[] = {
    "All Files (*.*) (*)",
    "All Binary Files (*.Bin) (*.[Bb][Ii][Nn])",
    "All Intel Hex Files (*.Hex) (*.[Hh][Ee][Xx])",
    "All Motorola Hex Files(*.S19,*.Sxx) (*.[Ss]19 *.[Ss][Xx])",
    "All Hex/Binary Files (*.Hex,*.S1*,*.Bin) (*.[Hh][Ee][Xx] *.[Ss]1* *.[Bb][Ii][Nn])",
};

constexpr char kObjectDefaultExt[] = "*.Hex;*.S1*;*.Bin";

constexpr std::uint32_t kCc85xxFlashStart = 0x8000;
constexpr std::uint32_t kLastImageRow = 0x20000;
constexpr std::uint8_t kMxdFileSubType = 0x20;
constexpr std::uint32_t kNoFileData = 0xFFFFFFFF;  // lowest address of a file without data

// The NRF24LE1's data memory: object files address it at 0xFC00, the box takes it at 0x4400.
constexpr char kNrf24le1Prefix[] = "NRF24LE1";
constexpr std::uint32_t kLe1DataFrom = 0xFC00;
constexpr std::uint32_t kLe1DataTo = 0x4400;
constexpr std::uint32_t kLe1DataSize = 1024;

bool IsFamily(std::uint8_t family, std::uint8_t series) { return gChipFamily == family && gChipSeries == series; }

void MemoLine(const QString &line) {
    if (gLogMemo) gLogMemo->AddLine(line);
}

// The model values a load may change before it is known to have succeeded.
auto LoadVariables() {
    return std::tie(gConfigBuf, gFileAcc32, gFileStartAddr, gFileEndAddr, gFlashSizeKB, gFlashStart, gFlashEnd,
                    gDataRangeStart, gDataRangeEnd, gMxdHexVersionB, gMxdFirstRecordSeen, gMxdLen);
}

template <class Refs>
struct TValuesOf;
template <class... T>
struct TValuesOf<std::tuple<T &...>> {
    using Type = std::tuple<T...>;
};

class TLoadSnapshot {
public:
    TLoadSnapshot() : image_(std::make_unique<TImage>(gImageBuf)), values_(LoadVariables()) {}
    void Restore() const {
        gImageBuf = *image_;
        LoadVariables() = values_;
    }

private:
    using TImage = std::remove_reference_t<decltype(gImageBuf)>;
    std::unique_ptr<TImage> image_;  // 2 MB: kept off the stack
    TValuesOf<decltype(LoadVariables())>::Type values_;  // copies, not references
};

// A text file's range through fresh values, so a file without data reads as such rather than
// showing the range of the file loaded before it.
template <class Load>
TFileResult LoadRangedFile(Load load, const QString &fileName) {
    std::uint32_t lowest = kNoFileData;
    std::uint32_t highest = 0;
    TFileResult r = load(fileName, 0, std::span<std::uint8_t>(gImageBuf), lowest, highest, gFileAcc32);
    gFileStartAddr = lowest;
    gFileEndAddr = highest;
    return r;
}

// A binary file starts at its destination's first byte; its end is its size - 1.
TFileResult LoadBinaryFile(const QString &fileName, std::uint32_t offset) {
    TFileResult r =
        LoadBinImage(fileName, std::span<std::uint8_t>(gImageBuf).subspan(offset), gFileEndAddr, gFileAcc32);
    gFileStartAddr = 0;
    // What it stored, as image offsets.
    TStoredData stored;
    stored.AddToBuffer(offset, static_cast<std::size_t>(r.Stored.Bytes()));
    r.Stored = std::move(stored);
    return r;
}

// The family's own step after a load; false when it found no data to take its range from.
bool RunAfterLoadFix() {
    if (gChipFamily != cfCc) return true;
    switch (gChipSeries) {
        case csPar2801:
            return SetRangeFromLoadedFile();
        case csMxd:
            ReadImageHeaderFields();
            return true;
        case csCc26xx:
            CopyConfigFromImage();
            return true;
        default:
            return true;
    }
}

// Only data the file stored there is copied: otherwise the erased rows would overwrite what
// "Load NVM Data" put into the NVM area.
void CopyNrf24le1DataMemory(const TStoredData &stored) {
    if (!gChipName.startsWith(QLatin1String(kNrf24le1Prefix), Qt::CaseSensitive)) return;
    if (!stored.InRows(kLe1DataFrom, kLe1DataFrom + kLe1DataSize - 1)) return;
    std::copy_n(gImageBuf.begin() + kLe1DataFrom, kLe1DataSize, gImageBuf.begin() + kLe1DataTo);
}

void FitFlashSizeAfterLoad() {
    if (IsFamily(cfNrf, csNrf5001)) {
        FitFlashSizeToImage();
    } else if (gChipSeries == csNrfOtp) {
        FitFlashSizeToImageLow();
    }
}

}  // namespace

TLoaderChoice ChooseLoader(std::uint8_t family, std::uint8_t series, std::uint8_t subType, const QString &ext) {
    const QString upper = ext.toUpper();
    if (family == cfCc && series == csMxd && subType >= kMxdFileSubType) {
        return {upper == QLatin1String(".HEX") ? TObjLoader::MxdHex : TObjLoader::Bin, 0};
    }
    if (upper.startsWith(QLatin1String(".HEX"))) return {TObjLoader::Hex, 0};
    if (upper.startsWith(QLatin1String(".S19"))) return {TObjLoader::S19, 0};
    const bool cc85xx = family == cfCc && series == csCc85xx;
    return {TObjLoader::Bin, cc85xx ? kCc85xxFlashStart : 0};
}

QString ObjectFileExtension(const QString &fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

QString ObjectFileFilter() {
    QStringList filters;
    for (const char *f : kOpenDialogFilters) filters << QString::fromLatin1(f);
    return filters.join(QStringLiteral(";;"));
}

TFileDialog ObjectFileDialog() {
    // The last entry, all loadable files, is the one selected.
    return {QString::fromLatin1(kOpenDialogTitle), ObjectFileFilter(), std::size(kOpenDialogFilters),
            QString::fromLatin1(kObjectDefaultExt), QString()};
}

TConfigDialog ConfigDialogFor(std::uint8_t family, std::uint8_t series) {
    if (family == cfCc) return TConfigDialog::Ccfg;
    if (family != cfNrf) return TConfigDialog::None;
    switch (series) {
        case csNrf52:
            return TConfigDialog::Nrf52Uicr;
        case csNrf53:
            return TConfigDialog::Nrf53Uicr;
        case csNrf5001:
            return TConfigDialog::Rf500xUicr;
        default:
            return TConfigDialog::None;
    }
}

void LogFileFacts() {
    MemoLine(QStringLiteral(" "));
    LogLine(FormatText(kTxtFileStart, gFileStartAddr));
    LogLine(FormatText(kTxtFileEnd, gFileEndAddr));
    LogLine(FormatText(kTxtFileAcc32, gFileAcc32));
    MemoLine(QStringLiteral(" "));
}

void ResetFlashRange() {
    gFlashSizeKB = gChipFlashSizeKB;
    gFlashStart = IsFamily(cfCc, csCc85xx) ? kCc85xxFlashStart : 0;
    gFlashEnd = gFlashStart + gFlashSizeKB * 1024u - 1;
    gDataRangeStart = gFlashStart;
    gDataRangeEnd = gFlashEnd;
}

void TChipLoading::MCUNameEditChange(const QString &chipName) {
    gSettingsMode = 0;
    LogLine(FormatText(kTxtChipSelected, OutsideText(chipName)));
    gChipName = chipName;
    gChipSelected = 1;
    gFileLoaded = 0;  // a new chip needs a new file
    gFlashStart = 0;
    gFlashEnd = gFlashSizeKB * 1024u - 1;
    gDataRangeStart = gFlashStart;
    gDataRangeEnd = gFlashEnd;
    // A chip without a page size has no pages rather than a division by zero.
    gPageCount = gFlashPageSize == 0 ? 0 : static_cast<std::uint16_t>(gFlashSizeKB * 1024u / gFlashPageSize);
    TChipControls controls;
    controls.EnSncVisible = gChipFamily == cfNrf;
    controls.EraseEnabled = gChipIsOtp == 0;
    controls.FlashSizeCaption = FormatText(kTxtFlashSize, int{gFlashSizeKB}, int{gFlashPageSize});
    window_.ResetChipControls(controls);
    window_.LayOutChipOptions();
    MemoLine(QStringLiteral(" "));
    LogLine(FormatText(kTxtChipStart, gFlashStart));
    LogLine(FormatText(kTxtChipEnd, gFlashEnd));
    MemoLine(QStringLiteral(" "));
}

void TChipLoading::Btn52xCFGClick() {
    const TConfigDialog dialog = ConfigDialogFor(gChipFamily, gChipSeries);
    if (dialog != TConfigDialog::None) window_.RunConfigDialog(dialog);
    if (gChipFamily != cfNrf) return;
    if (gChipSeries == csNrf52) {
        gLockWord = Nrf52LockWord(window_.CurrentOptionBoxes());
        ComposeUICRWords();
    }
    window_.ShowLoadView(TLoadView::ShowUICRGrid);
}

QString TChipLoading::ChooseObjectFile() {
    if (gChipSelected == 0) {
        Prompts().Ask(TPromptKind::Information, QString(), QString::fromLatin1(kTxtSelectChip));
        return {};
    }
    return Prompts().OpenFileName(ObjectFileDialog());
}

void TChipLoading::FileOpenBtnClick() {
    const QString fileName = ChooseObjectFile();
    if (!fileName.isEmpty()) LoadWithSnapshot(fileName, false);
}

void TChipLoading::SpeedButtonLMClick() {
    const QString fileName = ChooseObjectFile();
    if (!fileName.isEmpty()) LoadWithSnapshot(fileName, true);
}

// A load that fails or is aborted leaves the image, the option buffer and the ranges as they were.
void TChipLoading::LoadWithSnapshot(const QString &fileName, bool overlay) {
    const TLoadSnapshot before;
    if (!overlay) {
        gFileAcc32 = 0;
        FillBufferRows(gImageBuf, kLastImageRow, 0xFF);
        // The CC23xx option buffer keeps the CCFG defaults set at chip choice.
        if (!IsFamily(cfCc, csCc23xx)) gConfigBuf.fill(0xFF);
    }
    if (!LoadObjectFile(fileName)) before.Restore();
}

bool TChipLoading::RunLoader(const TLoaderChoice &choice, const QString &fileName, TStoredData &stored) {
    TFileResult r;
    switch (choice.Loader) {
        case TObjLoader::MxdHex:
            r = LoadMxdHexFile(fileName);
            break;
        case TObjLoader::Hex:
            r = LoadRangedFile(LoadHexFile, fileName);
            break;
        case TObjLoader::S19:
            r = LoadRangedFile(LoadS19File, fileName);
            break;
        case TObjLoader::Bin:
            r = LoadBinaryFile(fileName, choice.BinOffset);
            break;
    }
    stored = std::move(r.Stored);
    if (r.Status == TFileStatus::FileError)
        ShowMessage(FormatText(kTxtCannotRead, OutsideText(fileName), r.ErrorText));
    if (!r.Done()) return false;
    if (choice.Loader != TObjLoader::MxdHex) return true;
    MemoLine(QString::fromLatin1(gMxdHexVersionB ? kTxtMxdVersionB : kTxtMxdVersionA));
    // A layout-A image too short for its header does not count as loaded.
    return gMxdHexVersionB != 0 || BuildMxdImageHeader();
}

bool TChipLoading::LoadObjectFile(const QString &fileName) {
    LogLine(FormatText(kTxtLoadFile, OutsideText(fileName)));
    ResetFlashRange();
    const TLoaderChoice choice = ChooseLoader(gChipFamily, gChipSeries, gChipSubType, ObjectFileExtension(fileName));
    TStoredData stored;
    if (!RunLoader(choice, fileName, stored)) return false;
    // The MXD loader says only whether it met a data record; any other file holds data only where
    // it stored a byte.
    const bool noData = choice.Loader == TObjLoader::MxdHex ? gMxdFirstRecordSeen == 0 : stored.Bytes() == 0;
    // A file without data is no file to program: it fails like any other load, in the log too.
    if (noData || !RunAfterLoadFix()) {
        LogLine(QString::fromLatin1(kTxtNoData));
        ShowMessage(QString::fromLatin1(kTxtNoData));
        return false;
    }
    gFileLoaded = 1;
    gLoadedFileName = QFileInfo(fileName).fileName();
    window_.ShowLoadedFile(fileName);
    CopyNrf24le1DataMemory(stored);
    FitFlashSizeAfterLoad();
    KeepLockRow();
    LogFileFacts();
    ShowLoadViews();
    return true;
}

void TChipLoading::ShowLoadViews() {
    window_.ShowLoadView(TLoadView::RefreshDataViews);
    if (gChipFamily == cfNrf) {
        window_.ShowLoadView(TLoadView::ReadOptionsFromConfig);
        window_.ShowLoadView(TLoadView::ShowUICRGrid);
        if (window_.NvmTabVisible()) window_.ShowLoadView(TLoadView::ShowNVMGrid);
        return;
    }
    if (gChipFamily != cfCc) return;
    if (gChipSeries == csMxd) window_.ShowLoadView(TLoadView::ShowNVRGrid);
    if (gChipSeries == csCc26xx) window_.ShowLoadView(TLoadView::ShowCCFGGrid);
    if (gChipSeries == csCc23xx) window_.ShowLoadView(TLoadView::ShowCCFG32Grid);
}

}  // namespace quenby
