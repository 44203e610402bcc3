#include "chip/HdlChipSett.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "chip/ChipCatalogue.h"
#include "chip/UicrWords.h"
#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"

namespace quenby {
namespace {

constexpr std::size_t kOptionPageSize = 4096;  // the lower half of gConfigBuf: UICR, CCFG, NVR
constexpr std::uint32_t kNetUicrOffset = 0x1000;
constexpr std::uint32_t kBootLoaderByte = 0xFDB;
constexpr std::uint32_t kFirstMegabyte = 0x100000;
constexpr std::uint8_t kApProtectOpen[4] = {0xFA, 0x50, 0xFA, 0x50};
constexpr std::uint8_t kApProtectShut[4] = {0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kApProtectHwOpen = 0x5A;  // nRF52 APPROTECT with the hardware protection off

// ---- Chip choice ------------------------------------------------------------------------------

struct TPreset {
    std::uint16_t Crc;
    std::uint16_t Acc;
};

void PutApProtect(std::uint32_t offset, const std::uint8_t (&bytes)[4]) {
    std::memcpy(gConfigBuf.data() + offset, bytes, sizeof bytes);
}

void InitUicrDefaults() {
    gChipIsNrf5340 = 0;
    std::fill_n(gConfigBuf.begin(), kOptionPageSize, 0xFF);
    gFamilyParam = 0;
    gWriteAreaFlags = gChipIsOtp ? 0x80 : 0;
    if (gChipSeries == csNrf52) {
        gUicrPselReset0 = 0xFF;
        gUicrPselReset1 = 0xFF;
        gUicrNfcPins = 0xFF;
        gUicrOptFlags = 0;
        // The regulator code is written into the UICR as it stands: a UICR write before any load
        // must keep the chip's default voltage.
        gUicrRegOut0 = 0xFF;
    } else if (gChipSeries == csNrf53) {
        for (std::uint32_t offset : {0x000u, 0x01Cu, kNetUicrOffset}) PutApProtect(offset, kApProtectOpen);
    } else if (gChipSeries == csNrf5001) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            PutApProtect(0x30 + 16 * k, kApProtectOpen);
            PutApProtect(0x3C + 16 * k, kApProtectOpen);
        }
    }
}

void InitCc23xxCcfgDefaults() {
    std::fill_n(gConfigBuf.begin(), kOptionPageSize, 0xFF);
    gConfigBuf[0] = 0xF0;
    gConfigBuf[4] = 0xFC;
    std::fill_n(gConfigBuf.begin() + 0x18, 4, 0xAA);
    gConfigBuf[0x7D0] = 0x5A;
    gConfigBuf[0x7D1] = 0xA5;
    const std::uint8_t tail[4] = {0x44, 0xC7, 0x28, 0x11};
    std::memcpy(gConfigBuf.data() + 0x7FC, tail, sizeof tail);
}

// The box checks these against its own copy of the part's fixed data; keyed on the name first,
// then on the exact catalogue flash size.
TPreset Cc26xxPreset() {
    if (gChipName.startsWith(QStringLiteral("CC2640R2F"))) return {0xCEF6, 0x2273};
    switch (gFlashSizeKB) {
        case 124:
            return {0x7A00, 0x58A1};
        case 28:
            return {0x7C1D, 0x6297};
        case 60:
            return {0xE20F, 0xC1F0};
        case 348:
            return {0xD3C7, 0xC0D8};
        case 252:
            return {0x67E3, 0xB886};
        default:
            return {0xF5F0, 0xCCB2};
    }
}

void SetPreset(TPreset preset) {
    gAuxCrc = preset.Crc;
    gAuxAcc = preset.Acc;
}

std::uint16_t LockBitsFamilyParam() {
    const QString prefix = gChipName.left(5);
    if (prefix == QStringLiteral("CC111") || prefix == QStringLiteral("CC251")) return 2;
    return 4;
}

void ClearOtpAndNvm(std::uint8_t controlFlags) {
    gChipIsOtp = 0;
    gChipHasNvm = 0;
    gControlFlags = controlFlags;
}

void InitChipParameters() {
    if (gChipSeries < csCc26xx) {
        ClearOtpAndNvm(0);
        gFamilyParam = LockBitsFamilyParam();
    } else if (gChipSeries == csCc26xx) {
        ClearOtpAndNvm(1);
        gFamilyParam = 40;
        SetPreset(Cc26xxPreset());
    } else if (gChipSeries == csCc23xx) {
        gExtraRangeStart = 0x4E020000;
        gExtraRangeEnd = gExtraRangeStart + 0x7FF;
        SetPreset({0xF849, 0x504B});
        InitCc23xxCcfgDefaults();
    } else if (gChipSeries == csCc85xx) {
        gFlashStart = 0x8000;
        gFlashEnd = gFlashStart + gFlashSizeKB * 1024u - 1;
        gDataRangeStart = gFlashStart;
        gDataRangeEnd = gFlashEnd;
        ClearOtpAndNvm(1);
        gFamilyParam = 31740;
        SetPreset({0x1743, 0x4978});
    } else {
        gFamilyParam = 0;
    }
}

// ---- CC253x/CC254x lock row -------------------------------------------------------------------

constexpr std::size_t kRowSize = 16;
using TRowBytes = std::array<std::uint8_t, kRowSize>;

struct TKeptLockRow {
    bool Valid = false;
    std::uint32_t Row = 0;
    TRowBytes Bytes{};  // the row as loaded
    bool Applied = false;
    TRowBytes AppliedBytes{};  // the row as the last apply left it
};
TKeptLockRow gKeptLockRow;

bool HasLockRow() { return gChipFamily == cfCc && gChipSeries >= 0x30 && gChipSeries <= 0x5F; }

// The last row of the flash, taken as a 16-bit row number as the box addresses it.
std::uint32_t LockRowNumber() { return (gFlashEnd >> 4) & 0xFFFF; }

std::uint8_t *LockRowBytes(std::uint32_t row) { return gImageBuf.data() + row * kRowSize; }

// One page-lock bit per page, 8 pages a byte, never past the row.
std::size_t PageLockBytes() { return std::min<std::size_t>(gPageCount >> 3, kRowSize); }

void ApplyLockRow(const TOptionBoxStates &boxes, TOptionUpdate &update) {
    const std::uint32_t row = LockRowNumber();
    std::uint8_t *bytes = LockRowBytes(row);
    TRowBytes before;
    std::memcpy(before.data(), bytes, kRowSize);
    // A row that is not as the last apply left it has been written since (a load, a read-back)
    // and is what the boxes now apply to.
    TKeptLockRow &kept = gKeptLockRow;
    const bool rewritten = kept.Applied && std::memcmp(kept.AppliedBytes.data(), bytes, kRowSize) != 0;
    if (kept.Valid && kept.Row == row && !rewritten) {
        std::memcpy(bytes, kept.Bytes.data(), kRowSize);
    } else {
        KeepLockRow();
    }
    if (boxes.ChkBoxLockPag) std::fill_n(bytes, PageLockBytes(), 0x00);
    if (boxes.ChkBoxLockBug) bytes[kRowSize - 1] = 0x7F;
    kept.Applied = true;
    std::memcpy(kept.AppliedBytes.data(), bytes, kRowSize);
    update.HexViewerRow = row;
    const bool locked = boxes.ChkBoxLockBug || boxes.ChkBoxLockPag;
    gOptWriteProtected = locked;
    if (locked || std::memcmp(before.data(), bytes, kRowSize) != 0) {
        update.FlashChecksums = TFlashRange{gDataRangeStart, gDataRangeEnd};
    }
}

// ---- Option encoding --------------------------------------------------------------------------

void ApplyLockBytes(const TOptionBoxStates &boxes) {
    gConfigBuf[0] = 0xFF;
    gConfigBuf[1] = 0xFF;
    if (boxes.ChkBoxLockPag) gConfigBuf[1] &= 0x01;
    if (boxes.ChkBoxLockBug) gConfigBuf[1] &= 0xFE;
}

void ApplyMxdOptions(const TOptionBoxStates &boxes) {
    if (boxes.CheckBoxNVM) {
        gWriteAreaFlags |= 0x03;
    } else {
        gWriteAreaFlags &= ~0x03;
    }
    gLockWord = boxes.ChkBoxLockBug ? 0x8001 : 0x0000;
}

void ApplyTiOptions(const TOptionBoxStates &boxes, TOptionUpdate &update) {
    const std::uint8_t series = gChipSeries;
    if (series < 0x30) {
        ApplyLockBytes(boxes);
    } else if (series <= 0x5F) {
        ApplyLockRow(boxes, update);
    } else if (series == csCc26xx || series == csCc23xx) {
        update = SetBootLoaderEnable(boxes.ChkBoxLockBug);
    } else if (series == csMxd) {
        ApplyMxdOptions(boxes);
    }
}

void PutLockWord(std::uint32_t offset) {
    gConfigBuf[offset] = static_cast<std::uint8_t>(gLockWord);
    gConfigBuf[offset + 1] = static_cast<std::uint8_t>(gLockWord >> 8);
    gConfigBuf[offset + 2] = 0xFF;
    gConfigBuf[offset + 3] = 0xFF;
}

void ApplyNrf51(const TOptionBoxStates &boxes, TOptionUpdate &update) {
    if (boxes.ChkBoxLockBug) gLockWord &= 0x00FF;
    if (boxes.ChkBoxLockPag) gLockWord &= 0xFF00;
    PutLockWord(4);
    if (boxes.ChkBoxLockBug || boxes.ChkBoxLockPag) {
        // The protection is written with the UICR, so ticking the box must already take effect
        // for the command this apply prepares.
        update.ChkBoxEnWtUICR = true;
        gOptWriteUicr = 1;
        gWriteAreaFlags |= 0x02;
    }
    update.ShowUICRGrid = true;
}

void ApplyNrf52(const TOptionBoxStates &boxes) {
    gLockWord = Nrf52LockWord(boxes);
    if (boxes.ChkBoxLockBug) gWriteAreaFlags |= 0x02;
    if (gUicrPselReset0 != 0xFF || gUicrPselReset1 != 0xFF) gWriteAreaFlags |= 0x02;
    ComposeUICRWords();
}

void ApplyNrf53(const TOptionBoxStates &boxes) {
    PutApProtect(static_cast<std::uint32_t>(TNrf53Core::App),
                 boxes.ChkBoxLockBug ? kApProtectShut : kApProtectOpen);
    PutApProtect(static_cast<std::uint32_t>(TNrf53Core::Net),
                 boxes.ChkBoxLockPag ? kApProtectShut : kApProtectOpen);
}

// NUPP item i protects pages i..31; the last item, or none, leaves every page open.
std::uint8_t NuppCode(int index) {
    return (index >= 0 && index < 32) ? static_cast<std::uint8_t>(index) : 0xFF;
}

void ApplyNrf24(const TOptionBoxStates &boxes) {
    if (boxes.ChkBoxLockBug) {
        const std::uint8_t low = boxes.ChkBoxDisHWP ? 0x5A : 0x00;
        gLockWord = static_cast<std::uint16_t>((NuppCode(boxes.ComBoxNUPP) << 8) | low);
    }
    if (boxes.CheckBoxNVM) {
        gWriteAreaFlags |= 0x08;
    } else {
        gWriteAreaFlags &= ~0x0C;
    }
    if (boxes.CheckBoxHWD) {
        gWriteAreaFlags |= 0x40;
    } else {
        gWriteAreaFlags &= ~0x40;
    }
}

void ApplyNordicOptions(const TOptionBoxStates &boxes, TOptionUpdate &update) {
    gLockWord = 0xFFFF;
    gOptWriteUicr = boxes.ChkBoxEnWtUICR;
    if (boxes.ChkBoxEnWtUICR) {
        gWriteAreaFlags |= 0x02;
    } else {
        gWriteAreaFlags &= ~0x03;
    }
    const std::uint8_t series = gChipSeries;
    if (series == csNrf53) {
        ApplyNrf53(boxes);  // the protection travels in the UICR words; the protected-data option stays
    } else {
        if (series == csNrf51) {
            ApplyNrf51(boxes, update);
        } else if (series == csNrf52) {
            ApplyNrf52(boxes);
        } else if (series == csNrf24 || series == csNrfOtp || series == csNrf5001) {
            ApplyNrf24(boxes);
        }
        gOptWriteProtected = gLockWord != 0xFFFF;
    }
    gUicrViewDirty = 1;
}

// ---- Read-back --------------------------------------------------------------------------------

void ReadNrf52Options(TOptionUpdate &update) {
    const auto &c = gConfigBuf;
    gUicrPselReset0 = static_cast<std::uint8_t>((c[0x200] & 0x7F) + (c[0x203] & 0x80));
    gUicrPselReset1 = static_cast<std::uint8_t>((c[0x204] & 0x7F) + (c[0x207] & 0x80));
    gUicrNfcPins = gChipHasNfc ? static_cast<std::uint8_t>((c[0x20C] & 1) | 0xFE) : 0xFF;
    gLockWord = static_cast<std::uint16_t>(0xFF00 + c[0x208]);
    update.ChkBoxLockBug = c[0x208] != 0xFF;
    // The next apply rebuilds the word from both boxes: a file that protects the chip with the
    // hardware protection left open must not come back as a full lock.
    if (*update.ChkBoxLockBug) update.ChkBoxDisHWP = c[0x208] == kApProtectHwOpen;
    std::uint8_t flags = 0;
    if (c[0x210] != 0xFF) flags |= 0x01;
    if (c[0x211] != 0xFF) flags |= 0x02;
    if ((c[0x300] & 0x01) == 0) flags |= 0x10;
    gUicrOptFlags = flags;
    gUicrRegOut0 = c[0x304] | 0xF8;
    if (gChipSubType < 0x28) {
        gUicrOptFlags = 0;
        gUicrRegOut0 = 0xFF;
    }
}

// ---- After-load fits --------------------------------------------------------------------------

// Scans down from the catalogue end for the last byte holding data and rounds up to 4 KB, never
// below 4 KB and never past the catalogue end (a 90 KB part stays at 90 KB).
void FitFlashSize(std::uint32_t mask) {
    if (gChipFlashSizeKB == 0) return;
    const std::uint32_t top = (gFlashStart & mask) + gChipFlashSizeKB * 1024u - 1;
    std::uint32_t i = std::min<std::uint32_t>(top, kImageBufSize - 1);
    if (i >= 0xFFF) {
        while (i > 0xFFE && gImageBuf[i] == 0xFF) --i;
    }
    const std::uint32_t end = std::min(i | 0xFFF, top);
    gFlashSizeKB = static_cast<std::uint16_t>((end + 1) >> 10);
    gFlashEnd = gFlashStart + end;
    gDataRangeEnd = gFlashEnd;
}

// The cursor of ReadImageHeaderFields: row and column over 16-byte rows, limited to `Limit` rows.
class TImageCursor {
public:
    explicit TImageCursor(std::uint32_t limit) : Limit(limit) {}

    std::uint8_t Byte() const {
        const std::size_t at = std::size_t{16} * Row + Col;
        return at < gImageBuf.size() ? gImageBuf[at] : 0xFF;
    }
    // Moves one column on; a column of 16 or more starts the next row. False at the row limit.
    bool Advance() {
        if (++Col >= 16) {
            Col = 0;
            ++Row;
        }
        return Row < Limit;
    }
    // Moves on linearly, a column past the row continuing in the next one.
    void Skip(std::uint32_t n) {
        Col += n;
        if (Col >= 16) {
            Col -= 16;
            ++Row;
        }
    }
    // Finds 32 consecutive 0xFF bytes from here; false when the row limit came first.
    bool FindFfRun() {
        int count = 0;
        while (count < 32) {
            const std::uint8_t b = Byte();
            if (!Advance()) return false;
            count = (b == 0xFF) ? count + 1 : 0;
        }
        return true;
    }
    // Moves past 0xFF bytes; false when the row limit came first.
    bool SkipFf() {
        while (Byte() == 0xFF) {
            if (!Advance()) return false;
        }
        return true;
    }

    std::uint32_t Row = 16;
    std::uint32_t Col = 0;
    std::uint32_t Limit;
};

}  // namespace

bool Nrf53CoreProtected(TNrf53Core core) {
    const auto at = gConfigBuf.begin() + static_cast<std::uint32_t>(core);
    return std::equal(std::begin(kApProtectShut), std::end(kApProtectShut), at);
}

void ProtectNrf53Core(TNrf53Core core) { PutApProtect(static_cast<std::uint32_t>(core), kApProtectShut); }

void ChipChoiceFollowUp() {
    gChipFlashSizeKB = gFlashSizeKB;
    ResetChipConfig();
}

void ResetChipConfig() {
    gCcfgCrc32 = 0;
    // Write options of an earlier chip must not carry over; a project sets its own afterwards.
    gOptWriteUicr = 0;
    gOptWriteProtected = 0;
    if (gChipFamily == cfNrf) {
        InitUicrDefaults();
    } else {
        InitChipParameters();
    }
}

TOptionUpdate ApplyOptionsToConfig(const TOptionBoxStates &boxes) {
    TOptionUpdate update;
    gPowerFlags &= ~0x80;
    if (gChipFamily == cfNrf) {
        ApplyNordicOptions(boxes, update);
    } else {
        ApplyTiOptions(boxes, update);
    }
    if (gChipSeries == csNrfOtp && gChipSubType == 0x10) gUicrViewDirty = 0;
    return update;
}

std::uint16_t Nrf52LockWord(const TOptionBoxStates &boxes) {
    if (!boxes.ChkBoxLockBug) return 0xFFFF;
    return boxes.ChkBoxDisHWP ? 0xFF00 | kApProtectHwOpen : 0xFF00;
}

TOptionUpdate ReadOptionsFromConfig() {
    TOptionUpdate update;
    if (!gChipHasUicr) return update;
    if (gChipSeries == csNrf52) {
        ReadNrf52Options(update);
    } else if (gChipSeries == csNrf51) {
        gLockWord = static_cast<std::uint16_t>(gConfigBuf[4] + 256 * gConfigBuf[5]);
        update.ChkBoxLockBug = gLockWord != 0xFFFF;
    }
    return update;
}

TOptionUpdate SetBootLoaderEnable(bool Lock) {
    gConfigBuf[kBootLoaderByte] = Lock ? 0x00 : 0xC5;
    TOptionUpdate update;
    update.ShowCCFGGrid = true;
    return update;
}

void CopyConfigFromImage() {
    const auto page = BufferSlice(gImageBuf, gFlashSizeKB * std::size_t{1024}, kOptionPageSize);
    CopyToBuffer(gConfigBuf, 0, page);
}

bool SetRangeFromLoadedFile() {
    if (gFileStartAddr > gFileEndAddr || gFileStartAddr >= kFirstMegabyte) return false;
    gFileEndAddr |= 0xFFF;
    gDataRangeStart = gFlashStart = gFileStartAddr;
    gDataRangeEnd = gFlashEnd = std::min(gFileEndAddr, kFirstMegabyte - 1);
    gFlashSizeKB = static_cast<std::uint16_t>((gFlashEnd + 1) >> 10);
    return true;
}

void ReadImageHeaderFields() {
    gConfigBuf[0x802] = gImageBuf[0xC2];
    TImageCursor cur(static_cast<std::uint16_t>(gFlashSizeKB * 64u));
    if (!cur.FindFfRun() || !cur.SkipFf()) return;
    cur.Col += 3;  // no row change here: the next advance starts the next row
    gConfigBuf[0x803] = cur.Byte();
    if (!cur.FindFfRun() || !cur.SkipFf()) return;
    gConfigBuf[0x800] = cur.Byte();
    cur.Skip(1);
    gConfigBuf[0x801] = cur.Byte();
    cur.Skip(3);
    for (std::uint32_t offset = 0x804; offset <= 0x807; ++offset) {
        if (offset > 0x804) cur.Skip(1);
        gConfigBuf[offset] = cur.Byte();
    }
}

void FitFlashSizeToImage() { FitFlashSize(0xFFFFFF); }

void FitFlashSizeToImageLow() {
    // Only the Nordic OTP parts: on a CC253x the fit would move the lock row into the code.
    if (gChipFamily != cfNrf || gChipSeries != csNrfOtp) return;
    FitFlashSize(0xFFFFF);
}

void KeepLockRow() {
    if (!HasLockRow()) {
        ForgetLockRow();
        return;
    }
    gKeptLockRow = TKeptLockRow{};
    gKeptLockRow.Valid = true;
    gKeptLockRow.Row = LockRowNumber();
    std::memcpy(gKeptLockRow.Bytes.data(), LockRowBytes(gKeptLockRow.Row), kRowSize);
}

void KeepProjectLockRow(const TOptionBoxStates &derived) {
    KeepLockRow();
    if (!gKeptLockRow.Valid) return;
    if (derived.ChkBoxLockPag) std::fill_n(gKeptLockRow.Bytes.begin(), PageLockBytes(), 0xFF);
    if (derived.ChkBoxLockBug) gKeptLockRow.Bytes[kRowSize - 1] = 0xFF;
}

void ForgetLockRow() { gKeptLockRow = TKeptLockRow{}; }

}  // namespace quenby
