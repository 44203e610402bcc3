/*
 * Recomputes the checksums of the image and option-area buffers, stores them in the global check
 * variables, logs them and hands hex rows to the window. RefreshDataViews is the entry point for
 * the flash image: it picks the single-range or the dual-core path by family and series, and for
 * the TI family adds a CRC32 step. The Show*Grid methods do the same for the option area or NVM,
 * and set the window's write check boxes from GridHasData over the rows shown. Ranges go through
 * TByteRange, so an empty or inverted range yields zero checks instead of reading the buffer.
 */
#include "frontend/DataViews.h"

#include <algorithm>

#include "chip/ObjFileBufferOps.h"
#include "frontend/FrontEdition.h"
#include "link/BufferAccess.h"
#include "link/CRC16_32.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// The operator's texts of the views, as they appear in the status bar, the tabs and the log.
constexpr char kAccPanel[] = "AccSum: 0x%0.4x";
constexpr char kCrcPanel[] = "CRCSum: 0x%0.4x";
constexpr char kChipAccLine[] = "Chip ACC CheckSum  = 0x%0.4x";
constexpr char kChipCrcLine[] = "Chip CRC CheckSum  = 0x%0.4x";
constexpr char kAppAccLine[] = "Chip AppCore ACC CheckSum  = 0x%0.4x";
constexpr char kAppCrcLine[] = "Chip AppCore CRC CheckSum  = 0x%0.4x";
constexpr char kNetAccLine[] = "Chip NetCore ACC CheckSum  = 0x%0.4x";
constexpr char kNetCrcLine[] = "Chip NetCore CRC CheckSum  = 0x%0.4x";
constexpr char kChipCrc32Line[] = "Chip Data CRC32 Value = 0x%0.8x.";
constexpr char kImageCrcLine[] = "Image Data CRC Value = 0x%0.8x.";
constexpr char kAppUicrLine[] = "AppCore UICR ACC/CRC CheckSum : 0x%0.4x/0x%0.4x";
constexpr char kNetUicrLine[] = "NetCore UICR ACC/CRC CheckSum : 0x%0.4x/0x%0.4x";
constexpr char kCcfgAccLine[] = "CCFG ACC CheckSum  = 0x%0.4x";
constexpr char kCcfgCrcLine[] = "CCFG CRC CheckSum  = 0x%0.4x";
constexpr char kCcfgCrc32Line[] = "CCFG CRC32 CheckSum  = 0x%0.8x";
constexpr char kNvmAccLine[] = "Chip NVM ACC CheckSum = 0x%0.4x";
constexpr char kNvrAccLine[] = "NVR ACC CheckSum  = 0x%0.4x";
constexpr char kNvrCrcLine[] = "NVR CRC CheckSum  = 0x%0.4x";
constexpr char kOtpAccLine[] = "Data ACC CheckSum  = 0x%0.4x";
constexpr char kOtpCrcLine[] = "Data CRC CheckSum  = 0x%0.4x";
constexpr char kUicrCaption[] = "UICR";
constexpr char kCcfgCaption[] = "CCFG";
constexpr char kNvrCaption[] = "NVR Data";
constexpr char kOtpCaption[] = "Data/OTP";

constexpr std::uint32_t kNetCoreImageOffset = 0x100000;
constexpr std::uint32_t kNetUicrConfigOffset = 4096;
constexpr std::uint8_t kWriteNvrData = 0x08;  // gWriteAreaFlags bit 3

// An inclusive byte range. Ranges given as start and size go through FromCount, so a size of 0
// is empty instead of wrapping round to the whole buffer.
struct TByteRange {
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
    // A default-constructed range is empty, which is what FromCount returns for a size of 0.
    bool Empty = true;
};
// FromTo(10, 9) is empty, and FromTo(5, 5) is the single byte 5.
TByteRange FromTo(std::uint32_t first, std::uint32_t last) { return {first, last, last < first}; }
TByteRange FromCount(std::uint32_t first, std::uint64_t count) {
    if (count == 0) return {};
    // The end is computed in 64 bits and capped. For example, first 0xFFFFFFF0 with count 0x20
    // gives a last byte of 0xFFFFFFFF.
    return {first, static_cast<std::uint32_t>(std::min<std::uint64_t>(first + count - 1, 0xFFFFFFFF)), false};
}

// CRC and 32-bit byte sum of a range, both 0 when it is empty; the helpers clamp to the buffer.
struct TChecks {
    std::uint16_t Crc = 0;
    std::uint32_t Sum = 0;
    std::uint16_t Acc() const { return AccOfSum(Sum); }
    // Only the low 16 bits of the sum are kept, so 0x12345 becomes 0x2345.
    std::uint16_t PlainSum() const { return static_cast<std::uint16_t>(Sum); }
};
TChecks ChecksOf(std::span<const std::uint8_t> buf, TByteRange r) {
    if (r.Empty) return {};
    return {CalcCheck16(buf, r.First, r.Last), SumBufferBytes(buf, r.First, r.Last)};
}

template <class... A>
void Log(const char *pattern, const A &...args) {
    LogLine(FormatText(pattern, args...));
}
void AddEmptyMemoLine() {
    if (gLogMemo) gLogMemo->AddLine(QString());
}

// Whole 16-byte rows firstRow.. of the image, labelled with their row numbers.
THexSegment ImageRows(std::uint64_t offset, std::uint64_t rows, std::uint32_t labelBase,
                      int blankBefore = 0) {
    // `rows` is counted in 16-byte rows; labels step by 1 from labelBase.
    return {gImageBuf, offset, rows * 16, kRowLabelFormat, labelBase, 1, blankBefore};
}
// Rows of a flash range given by its inclusive ends; none when end < start.
std::uint64_t RowsBetween(std::uint32_t start, std::uint32_t end) {
    // 0x0000..0x0FFF gives 0x0FFF / 16 + 1 = 256 rows.
    return end < start ? 0 : std::uint64_t{end - start} / 16 + 1;
}

// Sets the busy cursor for the life of a scope, so it is cleared on every return path. Copying is
// deleted so the cursor is cleared only once.
class TBusyCursor {
public:
    explicit TBusyCursor(IDataViewsWindow &w) : w_(w) { w_.SetBusyCursor(true); }
    ~TBusyCursor() { w_.SetBusyCursor(false); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    IDataViewsWindow &w_;
};

// Sums gConfigBuf bytes 0..last into gCfgCrc and gCfgAcc.
void SetConfigChecks(std::uint32_t last) {
    const TChecks c = ChecksOf(gConfigBuf, FromTo(0, last));
    gCfgCrc = c.Crc;
    gCfgAcc = c.Acc();
}

}  // namespace

void TDataViews::RefreshDataViews() {
    const TBusyCursor busy(window_);
    // On these parts the ten bytes below 0x4400 count as erased, whatever the file put there.
    if (gChipFamily == kFamilyNordic && gChipSeries == 0x30 && gFlashSizeKB == gChipSubType) {
        // Bytes 0x43F6..0x43FF are set to 0xFF before any check is computed.
        FillBuffer(gImageBuf, 0x43F6, 10, 0xFF);
    }
    if (gChipFamily == kFamilyNordic && gChipSeries == 0x40) {
        ShowRangeFlashGrid();
        ShowDualCoreChecksums();
    } else {
        ShowFlashChecksums(gDataRangeStart, gDataRangeEnd);
        ShowFlashGrid(gDataRangeStart, gDataRangeEnd);
    }
    if (gChipFamily == kFamilyTi) ComputeChipCrc32();
}

void TDataViews::ComputeChipCrc32() {
    // Series 0x60 uses the MPEG-2 CRC32 and 0x64 the plain one, both over gFlashStart..gFlashEnd.
    if (gChipSeries == 0x60 || gChipSeries == 0x64) {
        const std::uint32_t crc = gChipSeries == 0x60 ? CalcCrc32Mpeg2(gImageBuf, gFlashStart, gFlashEnd)
                                                      : CalcCrc32(gImageBuf, gFlashStart, gFlashEnd);
        Log(kChipCrc32Line, crc);
        // A CRC of 0x12345678 is stored as Lo 0x5678 and Hi 0x1234.
        gDataCrc32Lo = static_cast<std::uint16_t>(crc);
        gDataCrc32Hi = static_cast<std::uint16_t>(crc >> 16);
    } else if (gChipSeries == 0x70) {
        // The image names where its own CRC is stored: a big-endian offset from 0x8000 at 0x801E.
        gFamilyParam = static_cast<std::uint16_t>(gImageBuf[0x801E] << 8 | gImageBuf[0x801F]);
        const std::uint8_t *b = &gImageBuf[0x8000 + std::size_t{gFamilyParam}];
        Log(kImageCrcLine,
            std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3]);
        // The low half of the stored value goes to gAuxCrc and the high half to gAuxAcc.
        gAuxCrc = static_cast<std::uint16_t>(b[2] << 8 | b[3]);
        gAuxAcc = static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }
}

void TDataViews::ShowChecksumPanels() {
    window_.SetStatusPanel(0, FormatText(kAccPanel, gFlashAcc));
    window_.SetStatusPanel(1, FormatText(kCrcPanel, gFlashCrc));
}

void TDataViews::ShowFlashChecksums(std::uint32_t start, std::uint32_t end) {
    const TChecks c = ChecksOf(gImageBuf, FromTo(start, end));
    gFlashCrc = c.Crc;
    gFlashAcc = c.Acc();
    ShowChecksumPanels();
    Log(kChipAccLine, gFlashAcc);
    Log(kChipCrcLine, gFlashCrc);
    AddEmptyMemoLine();
}

void TDataViews::ShowFlashGrid(std::uint32_t start, std::uint32_t end) {
    THexGrid grid;
    // Counted from the rows the two ends lie in, so an unaligned start still shows the last row.
    if (end >= start) {
        const std::uint32_t first = start >> 4;
        // Start 0x1008 and end 0x1017 lie in rows 0x100 and 0x101, so two rows are shown even
        // though only 16 bytes are covered.
        grid.push_back(ImageRows(std::uint64_t{first} * 16, (end >> 4) - first + 1, first));
    }
    window_.ShowGridRows(TDataGrid::HexViewer, grid);
}

void TDataViews::ShowRangeFlashGrid() {
    const THexGrid grid{
        ImageRows(0, RowsBetween(gFlashStart, gFlashEnd), 0),
        ImageRows(kNetCoreImageOffset, RowsBetween(gNetFlashStart, gNetFlashEnd), kNetCoreImageOffset, 1)};
    window_.ShowGridRows(TDataGrid::HexViewer, grid);
}

void TDataViews::ShowDualCoreChecksums() {
    const TChecks app = ChecksOf(gImageBuf, FromTo(gFlashStart, gFlashEnd));
    gFlashCrc = app.Crc;
    gFlashAcc = app.Acc();
    ShowChecksumPanels();
    // The net range keeps its size but sits at image offset 0x100000, not at gNetFlashStart. For
    // example, 0x01000000..0x0103FFFF is summed as 0x100000..0x13FFFF.
    const TByteRange netRange =
        gNetFlashEnd < gNetFlashStart
            ? TByteRange{}
            : FromCount(kNetCoreImageOffset, std::uint64_t{gNetFlashEnd - gNetFlashStart} + 1);
    const TChecks net = ChecksOf(gImageBuf, netRange);
    // The net-core checks are held in the CRC32 globals: Lo holds the CRC and Hi the 16-bit plain
    // sum, which the log then prints as the ACC.
    gDataCrc32Lo = net.Crc;
    gDataCrc32Hi = net.PlainSum();
    Log(kAppAccLine, gFlashAcc);
    Log(kAppCrcLine, gFlashCrc);
    Log(kNetAccLine, gDataCrc32Hi);
    Log(kNetCrcLine, gDataCrc32Lo);
    AddEmptyMemoLine();
}

void TDataViews::ShowUICRGrid() {
    gUicrViewDirty = 0;
    window_.SetUicrTabCaption(QString::fromLatin1(kUicrCaption));
    // The tab is hidden for series 0x30 with subtype 0x10 or higher.
    window_.SetUicrTabVisible(!(gChipSeries == 0x30 && gChipSubType >= 0x10));
    if (gChipSeries == 0x40) {
        ShowDualCoreUICRGrid();
        return;
    }
    // Series 0x30 checks and shows 256 bytes; the others check and show 2048.
    const std::uint32_t len = gChipSeries == 0x30 ? 256 : 2048;
    if (gChipSeries == 0x34) {
        // This part's fixed option words are put in place before summing, so they are always sent.
        for (std::size_t i = 0; i < 4; ++i) {
            // Writes at 0x30, 0x40, 0x50 and 0x60 and at 0x3C..0x6C, little-endian, so the checks
            // below include these words.
            PutLe32(&gConfigBuf[0x30 + 16 * i], 0x50FA50FA);
            PutLe32(&gConfigBuf[0x3C + 16 * i], 0x50FA50FA);
        }
    }
    SetConfigChecks(len - 1);
    const bool uicrArea = gChipSeries < 0x20 || gChipSeries == 0x34;
    const TFrontTexts &texts = FrontEdition().Texts();
    Log(uicrArea ? texts.UicrChecksLine : texts.UserDataChecksLine, gCfgAcc, gCfgCrc);
    // uicrArea picks between the two label bases; each row label steps by 1.
    const THexGrid grid{{gConfigBuf, 0, len, kRowLabelFormat, uicrArea ? 0x1000100u : 0x10u, 1, 0}};
    window_.ShowGridRows(TDataGrid::UICR_View, grid);
    window_.SetWriteUicrChecked(GridHasData(grid));
}

void TDataViews::ShowDualCoreUICRGrid() {
    // The app-core part is bytes 0..4095; the net-core part starts at 4096 and runs for
    // gNetUicrSize bytes.
    SetConfigChecks(4095);
    const TChecks net = ChecksOf(gConfigBuf, FromCount(kNetUicrConfigOffset, gNetUicrSize));
    gAuxCrc = net.Crc;
    gAuxAcc = net.PlainSum();
    Log(kAppUicrLine, gCfgAcc, gCfgCrc);
    Log(kNetUicrLine, gAuxAcc, gAuxCrc);
    const THexSegment app{gConfigBuf, 0, 4096, kRowLabelFormat, 0xFF800, 1, 0};
    const THexSegment netRows{
        gConfigBuf, kNetUicrConfigOffset, gNetUicrSize / 16u * 16u, kRowLabelFormat, 0x1FF800, 1, 1};
    // Computed from the shown net rows alone, so bytes past the last whole row do not count.
    gNetUicrHasData = GridHasData({netRows}) ? 1 : 0;
    window_.ShowGridRows(TDataGrid::UICR_View, {app, netRows});
    window_.SetWriteUicrChecked(GridHasData({app}) || gNetUicrHasData);
}

// Rows use address labels that step by 16 per row.
void TDataViews::ShowConfigGrid(const char *caption, std::uint32_t rows, std::uint32_t labelBase) {
    window_.SetUicrTabCaption(QString::fromLatin1(caption));
    window_.ShowGridRows(TDataGrid::UICR_View,
                         {{gConfigBuf, 0, rows * 16, kAddrLabelFormat, labelBase, 16, 0}});
}

void TDataViews::ShowCCFGGrid() {
    // The checks cover 4096 bytes, and the grid shows the same 256 rows.
    SetConfigChecks(4095);
    Log(kCcfgAccLine, gCfgAcc);
    Log(kCcfgCrcLine, gCfgCrc);
    ShowConfigGrid(kCcfgCaption, 256, 0);
}

void TDataViews::ShowCCFG32Grid() {
    SetConfigChecks(4095);
    // The CRC32 covers bytes 0..0x7FF, which are the 128 rows shown.
    gCcfgCrc32 = CalcCrc32(gConfigBuf, 0, 0x7FF);
    Log(kCcfgCrc32Line, gCcfgCrc32);
    ShowConfigGrid(kCcfgCaption, 128, 0x4E020000);
}

void TDataViews::ShowNVMGrid() {
    if (gChipSeries == 0x30 && gChipSubType >= 0x10) {
        window_.SetUicrTabVisible(false);
        window_.SetWriteUicrVisible(false);
        window_.SetWriteUicrChecked(false);
    }
    // FromCount makes a zero gNvmSize give zero checks.
    const TChecks c = ChecksOf(gImageBuf, FromCount(gNvmStart, gNvmSize));
    gNvmCrc = c.Crc;
    gNvmAcc = c.Acc();
    // The NVM checks are also mirrored into the CRC32 globals.
    gDataCrc32Lo = gNvmCrc;
    gDataCrc32Hi = gNvmAcc;
    Log(kNvmAccLine, gNvmAcc);
    // The view starts at the row holding gNvmStart, so 0x3F808 shows from 0x3F800, and shows
    // gNvmSize bytes.
    const THexGrid grid{{gImageBuf, gNvmStart / 16u * 16u, gNvmSize, kAddrLabelFormat, gNvmStart, 16, 0}};
    window_.ShowGridRows(TDataGrid::NVMView, grid);
    window_.SetWriteNvmChecked(GridHasData(grid));
}

void TDataViews::ShowNVRGrid() {
    window_.SetUicrTabVisible(true);
    const bool nvr = gChipSubType < 0x20;
    // The data/OTP view shows the first 1 KB of the 2 KB its check values cover.
    SetConfigChecks(nvr ? 0xBFF : 0x7FF);
    Log(nvr ? kNvrAccLine : kOtpAccLine, gCfgAcc);
    Log(nvr ? kNvrCrcLine : kOtpCrcLine, gCfgCrc);
    ShowConfigGrid(nvr ? kNvrCaption : kOtpCaption, nvr ? 192 : 64, 0);
    // Only bytes 0x200..0x7FF decide the NVR write bit: any byte other than 0xFF sets it, and all
    // 0xFF clears it.
    const auto area = std::span<const std::uint8_t>(gConfigBuf).subspan(0x200, 0x600);
    const bool hasData = std::any_of(area.begin(), area.end(), [](std::uint8_t b) { return b != 0xFF; });
    gWriteAreaFlags = static_cast<std::uint8_t>(hasData ? gWriteAreaFlags | kWriteNvrData
                                                        : gWriteAreaFlags & ~kWriteNvrData);
}

void TDataViews::RefreshFlashGridRows(std::uint32_t address) {
    // The two rows from the one holding `address`, wherever the grid starts; the model repaints
    // only the rows it shows.
    const std::uint64_t first = std::uint64_t{address} & ~std::uint64_t{15};
    // Address 0x1234 repaints 0x1230..0x124F; near the top of the range the end is capped at
    // 0xFFFFFFFF.
    window_.RepaintFlashBytes(static_cast<std::uint32_t>(first),
                              static_cast<std::uint32_t>(std::min<std::uint64_t>(first + 31, 0xFFFFFFFF)));
}

}  // namespace quenby
