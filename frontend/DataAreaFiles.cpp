#include "frontend/DataAreaFiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <span>

#include "chip/IntelHexParser.h"
#include "chip/RawImage.h"
#include "chip/SRecordParser.h"
#include "frontend/ChipLoading.h"
#include "frontend/DataViews.h"
#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// The operator's texts of the data-area files.
constexpr char kTxtNoDataToSave[] = "No data to be saved!";
constexpr char kTxtImageSaved[] = "File \"%s\" has saved";
constexpr char kTxtOutOfBuffer[] = "File is out of buffer!!!";
constexpr char kTxtUicrSaved[] = "UICR dtat has been saved to file of \"%s\"!";
constexpr char kTxtNvrSaved[] = "NVR dtat has been saved to file of \"%s\"!";
constexpr char kTxtNvmSaved[] = "NVM dtat has been saved to file of \"%s\"!";
constexpr char kTxtCannotRead[] = "Cannot read file \"%s\": %s";
constexpr char kTxtCannotSave[] = "Cannot save file \"%s\": %s";
constexpr char kLoadUicrLine[] = "> Load UICR Data file of \"%s\" at ";
constexpr char kLoadNvrLine[] = "> Load NVR Data file of \"%s\" at ";
constexpr char kLoadCcfgLine[] = "> Load CCFG Data file of \"%s\" at ";
constexpr char kLoadNvmLine[] = "> Load NVM Data file of \"%s\" at ";

// The save dialog's filter in its "caption|patterns" form, and its default extension.
constexpr char kBinaryFileFilter[] = "All Binary Files(*.BIN)|*.BIN";
constexpr char kBinaryDefaultExt[] = "*.bin";

constexpr std::uint32_t kUicrBase = 0x10001000;
constexpr std::uint32_t kLowerOptionArea = 4096;

// A pattern as written, in lower and upper case, and with a capital first extension letter, so
// "a.hex", "A.HEX" and "a.Hex" all match. "*.*" means every file, also one without a dot.
QStringList CaseVariants(const QString &pattern) {
    if (pattern == QLatin1String("*.*")) return {QStringLiteral("*")};
    QString capital = pattern.toLower();
    const qsizetype dot = capital.lastIndexOf(u'.');
    if (dot >= 0 && dot + 1 < capital.size()) capital[dot + 1] = capital[dot + 1].toUpper();
    QStringList out;
    for (const QString &v : {pattern, pattern.toLower(), pattern.toUpper(), capital}) {
        if (!out.contains(v)) out << v;
    }
    return out;
}

// "Caption(*.X)|*.X;*.Y|..." to Qt's "Caption(*.X) (*.X *.x ...);;...": the dialog shows the
// caption whole and matches the patterns in the last parentheses.
QString QtFilterOf(const char *filter) {
    const QStringList parts = QString::fromLatin1(filter).split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(u';')) patterns << CaseVariants(p);
        entries << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

// Why `fileName` cannot be read as a data file, or nothing when it can.
std::optional<QString> UnreadableReason(const QString &fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) return QStringLiteral("the file does not exist");
    if (info.isDir()) return QStringLiteral("it is a folder");
    if (!info.isFile()) return QStringLiteral("it is not a regular file");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    return std::nullopt;
}

void ShowCannotRead(const QString &fileName, const QString &reason) {
    ShowMessage(FormatText(kTxtCannotRead, OutsideText(fileName), reason));
}

// Shows why the file cannot be read; true when it can.
bool CheckReadable(const QString &fileName) {
    const std::optional<QString> reason = UnreadableReason(fileName);
    if (reason) ShowCannotRead(fileName, *reason);
    return !reason;
}

// Reads at most `count` bytes of the file into dst[offset..]. Nothing is stored unless the read
// succeeds; a file longer than `count` is cut there with "File is out of buffer!!!".
void LoadRawArea(const QString &fileName, std::span<std::uint8_t> dst, std::size_t offset,
                 std::size_t count) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowCannotRead(fileName, file.errorString());
        return;
    }
    const QByteArray bytes = file.read(static_cast<qint64>(count));
    char extra = 0;
    const qint64 more = file.read(&extra, 1);
    if (file.error() != QFileDevice::NoError || more < 0) {
        ShowCannotRead(fileName, file.errorString());
        return;
    }
    CopyToBuffer(dst, offset,
                 std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size())));
    if (more > 0) ShowMessage(QString::fromLatin1(kTxtOutOfBuffer));
}

// Last byte of gConfigBuf an option-area save writes, or nothing when no chip family is chosen.
std::optional<std::uint32_t> OptionAreaSaveLast() {
    if (gChipFamily == kFamilyTi) return 0xFFF;
    if (gChipFamily != kFamilyNordic) return std::nullopt;
    if (gChipSeries < 0x20) return 0x20F;
    if (gChipSeries == 0x40) return 0x1FFF;  // both cores' UICR
    return 0xFF;
}

// The save dialog; an empty name when cancelled. A name without an extension gets ".bin".
QString AskSaveName() {
    const QString defaultExt = QString::fromLatin1(kBinaryDefaultExt);
    return WithDefaultSuffix(
        Prompts().SaveFileName({QString(), BinaryFileDialogFilter(), 1, defaultExt, QString()}), defaultExt);
}

// Writes buf[first..last] to `fileName` and shows `savedText` with the name, or the reason the
// save failed (the file it would replace is then left as it was).
void SaveRange(const QString &fileName, std::span<const std::uint8_t> buf, std::uint32_t first,
               std::uint32_t last, const char *savedText) {
    const TFileResult r = SaveBinFile(fileName, buf, first, last);
    const QString shown = OutsideText(fileName);
    ShowMessage(r.Done() ? FormatText(savedText, shown) : FormatText(kTxtCannotSave, shown, r.ErrorText));
}

// Reports a text object file that could not be read; records the loader refused it reports itself.
void ReportFileError(const QString &fileName, const TFileResult &r) {
    if (r.Status == TFileStatus::FileError) ShowCannotRead(fileName, r.ErrorText);
}

}  // namespace

TFileDialog DataFileOpenDialog() {
    TFileDialog dialog = ObjectFileDialog();
    dialog.Title.clear();  // the platform's own title
    return dialog;
}

QString BinaryFileDialogFilter() { return QtFilterOf(kBinaryFileFilter); }

std::uint32_t RawOptionAreaLimit() {
    if (gChipFamily != kFamilyNordic) return kLowerOptionArea;
    switch (gChipSeries) {
        case 0x00:  // nRF51
            return 0x200;
        case 0x10:  // nRF52
            return 0x311;
        case 0x20:
        case 0x30:
            return 0x101;
        case 0x40:  // nRF5340: both cores, so its own save loads back whole
            return 0x2000;
        default:
            return 0x1000;
    }
}

void TDataAreaFiles::AddLoadLine(const char *pattern, const QString &fileName) {
    if (gLogMemo)
        gLogMemo->AddLine(FormatText(pattern, OutsideText(fileName)) + DateText(now_) + u',' +
                          TimeText(now_));
}

void TDataAreaFiles::FileSaveBtnClick() {
    const QString name = gFileLoaded == 0 ? QString() : AskSaveName();
    if (name.isEmpty()) {
        ShowMessage(QString::fromLatin1(kTxtNoDataToSave));
        return;
    }
    SaveRange(name, gImageBuf, 0, gFlashEnd, kTxtImageSaved);
}

void TDataAreaFiles::LoadUICRData1Click() {
    const QString name = Prompts().OpenFileName(DataFileOpenDialog());
    // The option area is cleared only for a file that can be read, so a cancelled dialog or a
    // bad path leaves what the grid shows and what will be programmed alike.
    if (name.isEmpty() || !CheckReadable(name)) return;
    FillBuffer(gConfigBuf, 0, kLowerOptionArea, 0xFF);
    if (gLogMemo) gLogMemo->AddLine(QString());
    if (gChipFamily == kFamilyNordic) {
        LoadUICRDataFile(name);
    } else {
        LoadNVRDataFile(name);
    }
}

void TDataAreaFiles::LoadUICRDataFile(const QString &fileName) {
    AddLoadLine(kLoadUicrLine, fileName);
    const std::uint32_t lowerBound = gChipSeries == 0x20 || gChipSeries == 0x30 ? 0 : kUicrBase;
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    // The file's range and sum belong to the loaded object file, not to this one.
    std::uint32_t lowest = 0, highest = 0, sum = 0;
    if (ext == QLatin1String("HEX")) {
        ReportFileError(fileName, LoadHexFile(fileName, lowerBound, gConfigBuf, lowest, highest, sum));
    } else if (ext == QLatin1String("S19")) {
        ReportFileError(fileName, LoadS19File(fileName, lowerBound, gConfigBuf, lowest, highest, sum));
    } else {
        LoadRawArea(fileName, gConfigBuf, 0, RawOptionAreaLimit());
    }
    views_.ShowUICRGrid();
}

void TDataAreaFiles::LoadNVRDataFile(const QString &fileName) {
    const bool nvr = gChipSeries == 0x90;
    AddLoadLine(nvr ? kLoadNvrLine : kLoadCcfgLine, fileName);
    LoadRawArea(fileName, gConfigBuf, 0, RawOptionAreaLimit());
    if (nvr) {
        views_.ShowNVRGrid();
    } else {
        views_.ShowCCFG32Grid();
    }
}

void TDataAreaFiles::SaveUICRData1Click() {
    const std::optional<std::uint32_t> last = OptionAreaSaveLast();
    if (!last) {
        ShowMessage(QString::fromLatin1(kTxtNoDataToSave));
        return;
    }
    const QString name = AskSaveName();
    if (name.isEmpty()) return;
    SaveRange(name, gConfigBuf, 0, *last, gChipFamily == kFamilyTi ? kTxtNvrSaved : kTxtUicrSaved);
}

void TDataAreaFiles::LoadNVMData1Click() {
    // A part without NVM has nothing to load into.
    if (gNvmSize == 0) return;
    const QString name = Prompts().OpenFileName(DataFileOpenDialog());
    if (name.isEmpty() || !CheckReadable(name)) return;
    AddLoadLine(kLoadNvmLine, name);
    LoadRawArea(name, gImageBuf, gNvmStart & ~0xFu, gNvmSize);
    views_.ShowNVMGrid();
}

void TDataAreaFiles::SaveNVMData1Click() {
    if (gNvmSize == 0) {
        ShowMessage(QString::fromLatin1(kTxtNoDataToSave));
        return;
    }
    const QString name = AskSaveName();
    if (name.isEmpty()) return;
    SaveRange(name, gImageBuf, gNvmStart, gNvmStart + gNvmSize - 1u, kTxtNvmSaved);
}

}  // namespace quenby
