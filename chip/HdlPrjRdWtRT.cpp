#include "chip/HdlPrjRdWtRT.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/ProjectBlock.h"
#include "link/Prompts.h"
#include "link/RandomSource.h"
#include "link/TextFormat.h"
#include "platform/FileSave.h"

namespace quenby {
namespace {

// ---- Format constants ---------------------------------------------------------------------------
constexpr char PrjFileMagic[] = "Torvel";
constexpr std::uint8_t kPrjFormatVersion = 2;
constexpr std::uint8_t PrjHeaderKey = 0x5C;
constexpr std::uint8_t PrjCfgTagKey = 0x6E;
constexpr std::uint8_t PrjMfmTagKey = 0x3A;
constexpr std::uint8_t PrjUicrTagKey = 0x47;
constexpr std::uint8_t kModelNameWidth = 16;
constexpr auto kChipNameWidth = static_cast<std::uint8_t>(kStoredChipNameBytes);
constexpr std::uint8_t kFileNameWidth = 48;
constexpr std::size_t kPadSize = 2050;
constexpr std::uint16_t kPadStored = 2049;
constexpr std::size_t kMaskBlockLen = 1024;
constexpr std::uint16_t kUicrStored = 4096;
constexpr std::uint16_t kTrailerLen = 256;
constexpr std::uint32_t kImageBytesMax = 0x100000;  // the first MB of gImageBuf
constexpr std::size_t kBlockFlashSizeAt = 14;       // block fields the value checks read too
constexpr std::size_t kBlockPageSizeAt = 18;

// ---- Texts --------------------------------------------------------------------------------------
constexpr char kTxtCreated[] = "Created Project File : ";
constexpr char kTxtWriteError[] = "Write Project File error!";

struct TStatusText {
    TPrjFileStatus Status;
    const char *Text;
};
constexpr TStatusText kStatusTexts[] = {
    {psOk, "Project File Open Success!"},
    {psBadMagic, "Not Valid Torvel Project File!"},
    {psBadCfgTag, "Project File Data Has Been Corrupted!"},
    {psBadMfmTag, "Project File Data Has Been Corrupted!"},
    {psBadUicrTag, "Project File Data Has Been Corrupted!"},
    {psBadSum, "Project File Data Has Been Corrupted!"},
    {psBadValues, "Project File Data Has Been Corrupted!"},
    {psIoError, "Read Project File error!"},
};

QString StatusText(TPrjFileStatus status) {
    for (const TStatusText &t : kStatusTexts)
        if (t.Status == status) return QString::fromLatin1(t.Text);
    return {};
}

// The programmer model named in the header; readers drop it.
struct TModelName {
    std::uint8_t Family;
    const char *Name;
};
constexpr TModelName kModelNames[] = {
    {kFamilyNordic, "Quenby310VQ-NS16"},
    {kFamilyTi, "Quenby310VQ-TS16"},
};
constexpr char kDefaultModelName[] = "Quenby310VQ-GS16";

QByteArray GetProgrammerModelName(std::uint8_t family) {
    for (const TModelName &m : kModelNames)
        if (m.Family == family) return m.Name;
    return kDefaultModelName;
}

// ---- Unit state: the writer and the reader use it in turn ---------------------------------------
std::uint32_t gPrjSum = 0;
std::array<std::uint8_t, kPadSize> gPrjPad{};
std::uint32_t gPrjImageBytes = 0;
std::uint8_t gPrjFormatVersion = 0;

// The file in memory: what the writer appends to, what the reader walks.
struct TPrjFileCursor {
    QByteArray Out;
    std::span<const std::uint8_t> In;
    std::size_t Pos = 0;
    bool RanShort = false;  // a read found the end of the file
};
TPrjFileCursor gPrjFile;

// Byte i of a masked section's block, masked or unmasked (the XOR undoes itself).
std::uint8_t PrjMaskScheme(std::uint8_t value, std::size_t i, std::uint8_t r) {
    return value ^ gPrjPad[i % kMaskBlockLen] ^ r;
}

// Image offset of MFM byte j: the flash start cut to 16 bytes, plus j, within the first MB.
std::size_t PrjImageOffset(std::uint32_t flashStart, std::uint32_t j) {
    return (((flashStart >> 4) + (j >> 4)) % 65536) * 16 + (j & 15);
}

// ---- Writer byte routines -----------------------------------------------------------------------
void PrjWriteByte(std::uint8_t value) {
    gPrjFile.Out.append(static_cast<char>(value));
    gPrjSum += value;
}

void PrjWriteFill(std::uint16_t count, std::uint8_t value) {
    for (std::uint16_t i = 0; i < count; ++i) PrjWriteByte(value);
}

void PrjWriteRandom(std::uint16_t count) {
    for (std::uint16_t i = 0; i < count; ++i) PrjWriteByte(RandomByte());
}

void PrjWriteU16(std::uint16_t value) {
    PrjWriteByte(static_cast<std::uint8_t>(value));
    PrjWriteByte(static_cast<std::uint8_t>(value >> 8));
}

void PrjWriteU32(std::uint32_t value) {
    PrjWriteU16(static_cast<std::uint16_t>(value));
    PrjWriteU16(static_cast<std::uint16_t>(value >> 16));
}

// Width 0: every byte of `text` keyed. Otherwise a keyed text of `width` bytes: what fits of it,
// then zero bytes that are not keyed.
void PrjWriteString(const QByteArray &text, std::uint8_t width, std::uint8_t key) {
    const auto n =
        static_cast<std::uint16_t>(width == 0 ? text.size() : std::min<qsizetype>(text.size(), width));
    for (std::uint16_t i = 0; i < n; ++i) PrjWriteByte(static_cast<std::uint8_t>(text[i]) ^ key);
    if (width != 0) PrjWriteFill(static_cast<std::uint16_t>(width - n), 0);
}

// A header text as UTF-8, cut to `width` bytes without splitting a character.
QByteArray HeaderText(const QString &text, std::size_t width) {
    QByteArray bytes = text.toUtf8();
    if (static_cast<std::size_t>(bytes.size()) <= width) return bytes;
    auto cut = static_cast<qsizetype>(width);
    while (cut > 0 && (static_cast<std::uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
    return bytes.left(cut);
}

// One section masked by PrjMaskScheme after its block byte R; with `newRPerBlock` a fresh R
// follows every complete block of 1024.
void PrjWriteMasked(std::span<const std::uint8_t> data, bool newRPerBlock) {
    std::uint8_t r = RandomByte();
    PrjWriteByte(r);
    for (std::size_t i = 0; i < data.size(); ++i) {
        PrjWriteByte(PrjMaskScheme(data[i], i, r));
        if (newRPerBlock && (i + 1) % kMaskBlockLen == 0) {
            r = RandomByte();
            PrjWriteByte(r);
        }
    }
}

// ---- Reader byte routines -----------------------------------------------------------------------
// At the end of the file a read gives 0, which adds nothing to the sum, and marks the file short.
std::uint8_t PrjReadByte() {
    if (gPrjFile.Pos >= gPrjFile.In.size()) {
        gPrjFile.RanShort = true;
        return 0;
    }
    const std::uint8_t value = gPrjFile.In[gPrjFile.Pos++];
    gPrjSum += value;
    return value;
}

std::uint16_t PrjReadU16() {
    const std::uint8_t low = PrjReadByte();
    return static_cast<std::uint16_t>(low | (PrjReadByte() << 8));
}

std::uint32_t PrjReadU32() {
    const std::uint16_t low = PrjReadU16();
    return low | (static_cast<std::uint32_t>(PrjReadU16()) << 16);
}

// `count` bytes; each non-zero one unkeyed; the text is what stands before the first zero.
QString PrjReadString(std::uint8_t count, std::uint8_t key) {
    QByteArray bytes;
    bool ended = false;
    for (std::uint8_t i = 0; i < count; ++i) {
        std::uint8_t b = PrjReadByte();
        if (b != 0) b ^= key;
        ended = ended || b == 0;
        if (!ended) bytes.append(static_cast<char>(b));
    }
    return QString::fromUtf8(bytes);
}

void PrjSkip(std::uint16_t count) {
    for (std::uint16_t i = 0; i < count; ++i) PrjReadByte();
}

// Unmasks `count` bytes into dst; bytes past dst's end are read and dropped. Stops at the end of
// the file, since every further read would give 0 and add nothing.
void PrjReadMasked(std::span<std::uint8_t> dst, std::uint32_t count, bool newRPerBlock) {
    std::uint8_t r = PrjReadByte();
    for (std::uint32_t i = 0; i < count && !gPrjFile.RanShort; ++i) {
        const std::uint8_t value = PrjMaskScheme(PrjReadByte(), i, r);
        if (i < dst.size()) dst[i] = value;
        if (newRPerBlock && (i + 1) % kMaskBlockLen == 0) r = PrjReadByte();
    }
}

// ---- Staging: everything a read takes, committed only after every check -------------------------
struct TPrjStaging {
    std::uint8_t FormatVersion = 0;
    QString ChipName;
    QString LoadedFileName;
    std::uint32_t FileAcc32 = 0;
    std::uint32_t FileStartAddr = 0;
    std::uint32_t FileEndAddr = 0;
    std::uint8_t OptFlagsA = 0;
    std::uint8_t OptFlagsB = 0;
    std::uint32_t ImageBytes = 0;
    std::uint16_t NvmSize = 0;
    std::uint32_t FlashStart = 0;
    std::uint32_t NvmStart = 0;
    std::uint8_t SnAdvance = 0;
    std::uint32_t FlashAcc = 0;
    std::uint32_t FlashCrc = 0;
    std::uint32_t CfgAcc = 0;
    std::uint32_t CfgCrc = 0;
    std::uint32_t NvmAcc = 0;
    std::uint32_t NvmCrc = 0;
    std::array<std::uint8_t, kProjectBlockStoredSize> Block{};
    std::vector<std::uint8_t> Image;
    std::uint16_t UicrCount = 0;
    std::array<std::uint8_t, kUicrStored> Uicr{};  // at most this much of the section
};

// ---- Writer -------------------------------------------------------------------------------------
void WriteHeaderTexts(std::uint8_t family) {
    PrjWriteString(PrjFileMagic, 0, 0);
    PrjWriteByte(kPrjFormatVersion);
    PrjWriteByte(family);
    PrjWriteString(GetProgrammerModelName(family), kModelNameWidth, PrjHeaderKey);
    PrjWriteString(HeaderText(gChipName, kChipNameWidth), kChipNameWidth, PrjHeaderKey);
    PrjWriteString(HeaderText(gLoadedFileName, kFileNameWidth), kFileNameWidth, PrjHeaderKey);
}

void WriteHeaderFields() {
    PrjWriteFill(32, 0);
    PrjWriteU32(0);
    PrjWriteU32(gFileAcc32);
    PrjWriteU32(0);
    PrjWriteFill(20, 0);
    PrjWriteU32(static_cast<std::uint32_t>(gNumCtrlLimit));
    PrjWriteU32(gFileStartAddr);
    PrjWriteU32(gFileEndAddr);
    PrjWriteFill(88, 0);
    PrjWriteByte(gPrjOptFlagsA);
    PrjWriteByte(gPrjOptFlagsB);
    PrjWriteU32(gPrjImageBytes);
    PrjWriteU16(gNvmSize);
    PrjWriteFill(16, 0);
    PrjWriteU32(gFlashStart);
    PrjWriteU32(gNvmStart);
    PrjWriteFill(16, 0);
    PrjWriteByte(0);
    PrjWriteByte(static_cast<std::uint8_t>(gSnAdvance));
    for (const std::uint16_t check : {gFlashAcc, gFlashCrc, gCfgAcc, gCfgCrc, gNvmAcc, gNvmCrc})
        PrjWriteU32(check);
    PrjWriteU32(gFileAcc32);
    PrjWriteFill(20, 0);
}

void WriteSections() {
    PrjWriteString("CFG", 0, PrjCfgTagKey);
    const TProjectBlock block = BuildProjectBlock();
    PrjWriteMasked(std::span(block).first(kProjectBlockStoredSize), false);

    PrjWriteString("MFM", 0, PrjMfmTagKey);
    std::vector<std::uint8_t> image(gPrjImageBytes);
    for (std::uint32_t j = 0; j < gPrjImageBytes; ++j) image[j] = gImageBuf[PrjImageOffset(gFlashStart, j)];
    PrjWriteMasked(image, true);

    PrjWriteString("UICR", 0, PrjUicrTagKey);
    PrjWriteU16(kUicrStored);
    PrjWriteMasked(std::span(gConfigBuf).first(kUicrStored), true);
}

// The whole file in memory, fresh random bytes throughout.
QByteArray BuildProjectFile(std::uint8_t family) {
    gPrjFile.Out.clear();
    gPrjFile.Out.reserve(static_cast<qsizetype>(7802 + 1025 * std::size_t{gFlashSizeKB}));
    gPrjSum = 0;
    for (std::uint8_t &b : gPrjPad) b = RandomByte();
    gPrjImageBytes = std::uint32_t{gFlashSizeKB} * 1024;
    WriteHeaderTexts(family);
    WriteHeaderFields();
    for (std::uint16_t i = 0; i < kPadStored; ++i) PrjWriteByte(gPrjPad[i]);
    WriteSections();
    const std::uint32_t sum = gPrjSum;  // the sum does not cover itself
    PrjWriteU32(sum);
    PrjWriteRandom(kTrailerLen);
    return std::exchange(gPrjFile.Out, QByteArray());
}

// ---- Reader -------------------------------------------------------------------------------------
void ReadHeaderTexts(TPrjStaging &s) {
    s.FormatVersion = PrjReadByte();
    PrjReadByte();  // family: the block carries the one that counts
    PrjReadString(kModelNameWidth, PrjHeaderKey);
    s.ChipName = PrjReadString(kChipNameWidth, PrjHeaderKey);
    s.LoadedFileName = PrjReadString(kFileNameWidth, PrjHeaderKey);
}

void ReadHeaderFields(TPrjStaging &s) {
    PrjSkip(32);
    PrjReadU32();
    s.FileAcc32 = PrjReadU32();
    PrjReadU32();
    PrjSkip(20);
    PrjSkip(4);  // number-control limit: the block carries it
    s.FileStartAddr = PrjReadU32();
    s.FileEndAddr = PrjReadU32();
    PrjSkip(88);
    s.OptFlagsA = PrjReadByte();
    s.OptFlagsB = PrjReadByte();
    s.ImageBytes = PrjReadU32();
    s.NvmSize = PrjReadU16();
    PrjSkip(16);
    s.FlashStart = PrjReadU32();
    s.NvmStart = PrjReadU32();
    PrjSkip(16);
    PrjReadByte();
    s.SnAdvance = PrjReadByte();
    for (std::uint32_t *check : {&s.FlashAcc, &s.FlashCrc, &s.CfgAcc, &s.CfgCrc, &s.NvmAcc, &s.NvmCrc})
        *check = PrjReadU32();
    s.FileAcc32 = PrjReadU32();
    PrjSkip(20);
}

// The three sections; a section whose tag does not match is not read, and the last mismatch
// gives the status.
TPrjFileStatus ReadSections(TPrjStaging &s) {
    TPrjFileStatus status = psOk;
    if (PrjReadString(3, PrjCfgTagKey) == u"CFG")
        PrjReadMasked(s.Block, kProjectBlockStoredSize, false);
    else
        status = psBadCfgTag;
    if (PrjReadString(3, PrjMfmTagKey) == u"MFM") {
        s.Image.resize(s.ImageBytes);
        PrjReadMasked(s.Image, s.ImageBytes, true);
    } else {
        status = psBadMfmTag;
    }
    if (PrjReadString(4, PrjUicrTagKey) == u"UICR") {
        s.UicrCount = PrjReadU16();
        if (s.UicrCount != 0) PrjReadMasked(s.Uicr, s.UicrCount, true);
    } else {
        status = psBadUicrTag;
    }
    return status;
}

// The image section's layout follows from the header: an image of whole kilobytes inside the first
// MB from the flash start. Checked before the section is read.
bool ImageFits(const TPrjStaging &s) {
    return s.ImageBytes % 1024 == 0 && std::uint64_t{s.FlashStart} + s.ImageBytes <= kImageBytesMax;
}

// What the later steps need of a clean read: an option area within the stored 4 KB, the block's
// flash size inside the first MB from the flash start, and a page size to divide by.
bool ValuesFit(const TPrjStaging &s) {
    const std::uint64_t blockFlashBytes = std::uint64_t{GetLe16(&s.Block[kBlockFlashSizeAt])} * 1024;
    return s.UicrCount <= kUicrStored && s.FlashStart + blockFlashBytes <= kImageBytesMax &&
           GetLe16(&s.Block[kBlockPageSizeAt]) != 0;
}

TPrjFileStatus ReadProjectBytes(std::span<const std::uint8_t> bytes, TPrjStaging &s) {
    gPrjFile.In = bytes;
    gPrjFile.Pos = 0;
    gPrjFile.RanShort = false;
    gPrjSum = 0;
    if (PrjReadString(6, 0) != QLatin1String(PrjFileMagic)) return psBadMagic;
    ReadHeaderTexts(s);
    ReadHeaderFields(s);
    if (!ImageFits(s)) return psBadValues;
    for (std::uint16_t i = 0; i < kPadStored; ++i) gPrjPad[i] = PrjReadByte();
    const TPrjFileStatus status = ReadSections(s);
    const std::uint32_t sum = gPrjSum;
    const std::uint32_t stored = PrjReadU32();
    gPrjSum = sum;  // the stored sum is not added
    if (status != psOk) return status;
    // A file that ran short never passes, whatever its missing bytes would have summed to.
    if (gPrjFile.RanShort || stored != gPrjSum) return psBadSum;
    return ValuesFit(s) ? psOk : psBadValues;
}

void CommitHeader(const TPrjStaging &s) {
    gPrjFormatVersion = s.FormatVersion;
    gChipName = s.ChipName;
    gLoadedFileName = s.LoadedFileName;
    gFileAcc32 = s.FileAcc32;
    gFileStartAddr = s.FileStartAddr;
    gFileEndAddr = s.FileEndAddr;
    gPrjOptFlagsA = s.OptFlagsA;
    gPrjOptFlagsB = s.OptFlagsB;
    gPrjImageBytes = s.ImageBytes;
    gFlashSizeKB = static_cast<std::uint16_t>(s.ImageBytes >> 10);
    gNvmSize = s.NvmSize;
    gFlashStart = s.FlashStart;
    gNvmStart = static_cast<std::uint16_t>(s.NvmStart);
    gSnAdvance = s.SnAdvance;
    gFlashAcc = static_cast<std::uint16_t>(s.FlashAcc);
    gFlashCrc = static_cast<std::uint16_t>(s.FlashCrc);
    gCfgAcc = static_cast<std::uint16_t>(s.CfgAcc);
    gCfgCrc = static_cast<std::uint16_t>(s.CfgCrc);
    gNvmAcc = static_cast<std::uint16_t>(s.NvmAcc);
    gNvmCrc = static_cast<std::uint16_t>(s.NvmCrc);
}

// Only after ValuesFit: every image offset then lies inside the first MB. Whatever the file has no
// room for (image bytes outside its flash range, NVM data among them, the network-core image, the
// option bytes past the stored count) is erased, so nothing of an earlier file is programmed or
// verified under the project's name.
void Commit(const TPrjStaging &s) {
    CommitHeader(s);
    std::copy(s.Block.begin(), s.Block.end(), gPrjBlockBuf.begin());
    gImageBuf.fill(0xFF);
    for (std::uint32_t j = 0; j < s.ImageBytes; ++j) gImageBuf[PrjImageOffset(s.FlashStart, j)] = s.Image[j];
    gConfigBuf.fill(0xFF);
    std::copy_n(s.Uicr.begin(), s.UicrCount, gConfigBuf.begin());
}

TPrjFileStatus Report(TPrjFileStatus status) {
    const QString text = StatusText(status);
    LogLine(text);
    ShowMessage(text);
    return status;
}

}  // namespace

bool SaveProjectFile(const QString &fileName, std::uint8_t family) {
    const QByteArray bytes = BuildProjectFile(family);
    if (!platform::SaveFileBytes(fileName, bytes, platform::SaveMode::Replace).Ok()) {
        LogLine(QString::fromLatin1(kTxtWriteError));
        ShowMessage(QString::fromLatin1(kTxtWriteError));
        return false;
    }
    const QString text = QString::fromLatin1(kTxtCreated) + OutsideText(fileName);
    ShowMessage(text);
    LogLine(text);
    return true;
}

TPrjFileStatus LoadProjectFile(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return Report(psIoError);
    const QByteArray bytes = file.read(static_cast<qint64>(kPrjFileSizeMax));
    if (file.error() != QFileDevice::NoError) return Report(psIoError);
    return LoadProjectData(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
}

TPrjFileStatus LoadProjectData(std::span<const std::uint8_t> bytes) {
    TPrjStaging staging;
    const TPrjFileStatus status =
        ReadProjectBytes(bytes.first(std::min(bytes.size(), kPrjFileSizeMax)), staging);
    gPrjFile.In = {};
    if (status == psOk) Commit(staging);
    return Report(status);
}

bool NvmOutsideProjectImage() {
    if (gNvmSize == 0) return false;
    const std::uint64_t first = PrjImageOffset(gFlashStart, 0);
    const std::uint64_t end = first + std::uint64_t{gFlashSizeKB} * 1024;
    return gNvmStart < first || std::uint64_t{gNvmStart} + gNvmSize > end;
}

void DecodeProjectBlock() {
    const std::uint8_t *b = gPrjBlockBuf.data();
    gChipFamily = b[5];
    gChipSeries = b[6];
    gChipSubType = b[7];
    gAutoDetect = b[9];
    gFlashSizeKB = GetLe16(b + kBlockFlashSizeAt);
    gNvmSize = GetLe16(b + 16);
    gFlashPageSize = GetLe16(b + kBlockPageSizeAt);
    gControlFlags = b[20];
    gWriteAreaFlags = b[21];
    gOpFlags = b[22];
    gPowerFlags = b[23];
    gLockWord = GetLe16(b + 24);
    gUicrPselReset0 = b[26];
    gUicrPselReset1 = b[27];
    gUicrNfcPins = b[29];
    gPageCount = GetLe16(b + 30);
    gFlashCrc = GetLe16(b + 36);
    gFlashAcc = GetLe16(b + 38);
    gCfgCrc = GetLe16(b + 40);
    gCfgAcc = GetLe16(b + 42);
    gDataCrc32Lo = GetLe16(b + 44);
    gDataCrc32Hi = GetLe16(b + 46);
    gAuxCrc = GetLe16(b + 48);
    gAuxAcc = GetLe16(b + 50);
    gSettingsByte48 = b[52];
    gSettingsByte49 = b[53];
    gCcfgCrc32 = GetLe16(b + 56) | (std::uint32_t{GetLe16(b + 66)} << 16);
    gChipInTime = b[58];
    gChipOffTime = b[59];
    gPowerStableTime = b[60];
    gSclkCode = b[61];
    gUicrOptFlags = b[62];
    gUicrRegOut0 = b[63];
    gFamilyParam = GetLe16(b + 64);
    gSnMode = b[84];
    gSnLength = b[85];
    gSnAdvance = GetLe16(b + 86);
    gSnAddress = GetLe32(b + 88);
    gSnValue = GetLe32(b + 92);
    gSnMax = GetLe32(b + 96);
    gNumCtrlOn = b[100];
    gNumCtrlLimit = static_cast<std::int32_t>(GetLe32(b + 102));
}

}  // namespace quenby
