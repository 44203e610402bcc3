/*
 * Turns the S/N controls into the shared S/N globals and writes serial numbers and constant S/N
 * bytes into the flash part of the image or into the option buffer gConfigBuf. ApplySNSettings
 * must run before PlaceOnlineSN, because placement reads the gSnValue, gSnAddress and
 * gControlFlags OTP bit that it sets. StepOnlineSerialNumber then advances gSnValue for the next
 * unit. Every writer passes a range check built on SnRangeFits, copies with CopyToBuffer and asks
 * ISnViews to redraw the view it changed. The constant writers differ only in how an address maps
 * to a buffer offset and in whether the text is read as ASCII or hex.
 */
#include "frontend/SerialNumbers.h"

#include <span>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/EditNumbers.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// The operator's texts of the serial-number functions.
constexpr char kSnNotUsedLine[] = "> Serial No function is not used!";
// Logged both when the settings are applied and after each on-line placement.
constexpr char kSnUsedLine[] = "> Serial No. function is used : ";
constexpr char kSnSettingsLine[] = "> SN Address is 0x%0.6x,Current SN is 0x%0.8x.";
constexpr char kSnInUicrLine[] = "Serial No. is in UICR Data Area!";
constexpr char kSnInNvrLine[] = "Serial No. is in NVR Data Area!";
constexpr char kCurrentSnLine[] = "> Current S/N is : ";
constexpr char kCurrentSnHex[] = "0x%0.8x.";
constexpr char kSnDecimalText[] = "%u";
constexpr char kSnHexText[] = "0x%0.8x";
constexpr char kSnOutOfAreaText[] = "Serial No. data at 0x%0.8x (%u bytes) is out of the %s area!";

// Together with the family, these pick out the two chips that follow their own S/N rules below.
constexpr std::uint8_t kSeriesNordicOtp = 48;
constexpr std::uint8_t kSeriesMxd = 144;

// The gSnMode values chosen by SnModeOf; 0 means the S/N is off.
constexpr std::uint8_t kSnModeText = 0xA5;
constexpr std::uint8_t kSnModeDecimal = 0xA3;
constexpr std::uint8_t kSnModeBinary = 0x0F;
constexpr std::uint8_t kSnLength = 4;
constexpr std::uint32_t kSnMax = 0xFFFFFFFF;
constexpr std::uint8_t kSnInOtpFlag = 0x20;   // gControlFlags bit 5
constexpr std::uint8_t kWriteNvmFlag = 0x08;  // gWriteAreaFlags bit 3
// Subtracted from an address's low 16 bits to give its offset in gConfigBuf.
constexpr std::uint32_t kUicrConfigBase = 0x1000;
// Where the MXD OTP area begins inside gConfigBuf.
constexpr std::uint32_t kMxdOtpConfigBase = 0x200;
constexpr std::uint32_t kMxdOtpAsciiLimit = 4096;

bool IsNordicOtpChip() { return gChipFamily == kFamilyNordic && gChipSeries == kSeriesNordicOtp; }
bool IsMxdChip() { return gChipFamily == kFamilyTi && gChipSeries == kSeriesMxd; }

void AddMemoLine(const QString &line) {
    if (gLogMemo) gLogMemo->AddLine(line);
}

// Names used in the out-of-area message; any value other than UICR or NVR reads as Flash.
const char *AreaName(TSnArea area) {
    switch (area) {
        case TSnArea::snaUICR:
            return "UICR";
        case TSnArea::snaNVR:
            return "NVR";
        case TSnArea::snaFlash:
            break;
    }
    return "Flash";
}

// Shown and logged, so the operator sees why nothing was written and the log keeps it.
void ShowSnOutOfArea(TSnArea area, std::uint32_t address, std::size_t length) {
    const QString text = FormatText(kSnOutOfAreaText, address, static_cast<unsigned>(length), AreaName(area));
    ShowMessage(text);
    LogLine(text);
}

// The gate in front of every write: true lets the caller copy, and false means the refusal has
// already been shown and logged.
bool CheckSnRange(TSnArea area, std::uint32_t address, std::size_t length) {
    if (SnRangeFits(area, address, length)) return true;
    ShowSnOutOfArea(area, address, length);
    return false;
}

// The text form wins over the decimal display; the decimal box only chooses between the two binary
// modes.
std::uint8_t SnModeOf(const TSnControls &c) {
    if (!c.SnOn) return 0;
    if (c.TextSn) return kSnModeText;
    return c.DecimalDisplay ? kSnModeDecimal : kSnModeBinary;
}

// Returns true when the S/N went into the NVM area, where the box writes it as NVM data.
bool AdjustSnForChip(const TSnControls &c) {
    // MXD chips return before the OTP-bit handling, so bit 5 of gControlFlags keeps its value; the
    // NVR box only moves the address up by kSnNvrFirst, e.g. 0x20 becomes 0x01000020.
    if (IsMxdChip()) {
        if (c.MxdVnr) gSnAddress += kSnNvrFirst;
        return false;
    }
    if (IsNordicOtpChip() && c.SnOn) {
        // An address below the NVM start stays absolute and is treated as not in OTP.
        if (gSnAddress < gNvmStart) {
            gControlFlags &= ~kSnInOtpFlag;
            return false;
        }
        // Made relative to gNvmStart, e.g. with gNvmStart 0x10000 an entered 0x10020 is stored as
        // 0x20; SnPlacementAddress adds the start back.
        gSnAddress -= gNvmStart;
        gControlFlags |= kSnInOtpFlag;
        gWriteAreaFlags |= kWriteNvmFlag;
        gOptNvmData = 1;
        return true;
    }
    // Other chips take the OTP bit straight from the ChkBoxSNxOTP state.
    if (c.SnInOtp) {
        gControlFlags |= kSnInOtpFlag;
    } else {
        gControlFlags &= ~kSnInOtpFlag;
    }
    return false;
}

// E.g. 0x10001010 gives 0x1010 - 0x1000 = 0x10; callers range-check against the UICR first, so the
// low bits are at least 0x1000.
std::uint32_t UicrOffset(std::uint32_t address) { return (address & 0xFFFF) - kUicrConfigBase; }

// gImageBuf must hold at least kSnFlashLimit bytes for first() to be valid.
std::span<std::uint8_t> ImageFlash() { return std::span<std::uint8_t>(gImageBuf).first(kSnFlashLimit); }

// Each character becomes one byte; an empty text gives an empty vector rather than a refusal.
std::optional<std::vector<std::uint8_t>> SnConstAsciiBytes(const QString &text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(c.unicode()));
    }
    return bytes;
}

// Image destination of a constant: the bytes at their own addresses.
bool StoreConstInImage(std::uint32_t address, std::span<const std::uint8_t> bytes, ISnViews &views) {
    if (!CheckSnRange(TSnArea::snaFlash, address, bytes.size())) return false;
    CopyToBuffer(ImageFlash(), address, bytes);
    views.RefreshDataViews();
    return true;
}

bool StoreConstNordic(std::uint32_t address, std::span<const std::uint8_t> bytes, ISnViews &views) {
    // Below the UICR start, the constant goes into the image and the flash range check applies.
    if (address < kSnUicrFirst) return StoreConstInImage(address, bytes, views);
    if (!CheckSnRange(TSnArea::snaUICR, address, bytes.size())) return false;
    CopyToBuffer(gConfigBuf, UicrOffset(address), bytes);
    views.ShowUICRGrid();
    return true;
}

// The OTP area sits in the option buffer from 0x200. A constant is taken only when all of its
// bytes land below `limit`, where the writer puts them.
bool StoreConstMxdOtp(std::uint32_t address, std::uint32_t first, std::size_t limit,
                      std::span<const std::uint8_t> bytes, ISnViews &views) {
    // E.g. ASCII low bits 0xE00 give first = 0xE00 + 0x200 = 4096, so even one byte is refused.
    if (first + bytes.size() > limit) {
        ShowSnOutOfArea(TSnArea::snaNVR, address, bytes.size());
        return false;
    }
    CopyToBuffer(gConfigBuf, first, bytes);
    views.ShowNVRGrid();
    return true;
}

// The ASCII form places at the address's low 16 bits and keeps nothing from 4 KB on.
bool StoreConstMxdOtpAscii(std::uint32_t address, std::span<const std::uint8_t> bytes, ISnViews &views) {
    return StoreConstMxdOtp(address, (address & 0xFFFF) + kMxdOtpConfigBase, kMxdOtpAsciiLimit, bytes, views);
}

// The hexadecimal form counts the address within 4 KB and may run on to the end of the buffer.
bool StoreConstMxdOtpHex(std::uint32_t address, std::span<const std::uint8_t> bytes, ISnViews &views) {
    // E.g. 0x01001234 masks to 0x234 and lands at 0x434.
    return StoreConstMxdOtp(address, (address & 0xFFF) + kMxdOtpConfigBase, gConfigBuf.size(), bytes, views);
}

using TConstWriter = bool (*)(std::uint32_t address, std::span<const std::uint8_t> bytes, ISnViews &views);

// An ASCII constant is refused as a whole when one character is not printable.
bool StoreConstAscii(TConstWriter writer, std::uint32_t address, const QString &text, ISnViews &views) {
    // The text is converted before the writer runs, so a refusal leaves every buffer untouched.
    const auto bytes = SnConstAsciiBytes(text);
    if (!bytes) {
        ShowMessage(QString::fromUtf8(kSnConstInvalidText));
        return false;
    }
    return writer(address, *bytes, views);
}

}  // namespace

TSnArea SnAreaOf(std::uint32_t address) {
    // Checked from the highest base down, so a UICR address, though above 0x01000000 too, is never
    // taken as NVR.
    if (address >= kSnUicrFirst) return TSnArea::snaUICR;
    if (address >= kSnNvrFirst) return TSnArea::snaNVR;
    return TSnArea::snaFlash;
}

bool SnRangeFits(TSnArea area, std::uint32_t address, std::size_t length) {
    // Summed in 64 bits so an address near 0xFFFFFFFF cannot wrap and pass; e.g. 0x10002FFE with 4
    // bytes ends at 0x10003002 and is refused.
    const std::uint64_t end = std::uint64_t{address} + length;  // one past the last byte
    switch (area) {
        case TSnArea::snaUICR:
            return address >= kSnUicrFirst && end <= std::uint64_t{kSnUicrLast} + 1;
        case TSnArea::snaNVR:
            // Only the offset within 64 KB counts, e.g. 0x01001FFC with 4 bytes gives 0x1FFC + 4 =
            // 8192, which fits.
            return (address & 0xFFFF) + std::uint64_t{length} <= kSnNvrLimit;
        case TSnArea::snaFlash:
            break;
    }
    return end <= kSnFlashLimit;
}

std::optional<std::uint32_t> SnTextToUInt(const QString &text) {
    const auto value = ParseEditUnsigned(text);
    // The error box is shown here, so callers simply stop on an empty result.
    if (!value) Prompts().Ask(TPromptKind::Error, QString(), InvalidIntegerMessage(text));
    return value;
}

QString SnEditText(std::uint32_t value, bool decimal) {
    return FormatText(decimal ? kSnDecimalText : kSnHexText, value);
}

TSnBytes SnBufferOf(std::uint32_t value, bool text) {
    TSnBytes sn;
    if (text) {
        // E.g. 1234567 keeps 234567 and stores '7','6','5','4','3','2'; the big-endian reversal at
        // placement gives reading order.
        std::uint32_t digits = value % 1000000;
        for (std::size_t k = 0; k < 6; ++k, digits /= 10)
            sn.Bytes[k] = static_cast<std::uint8_t>('0' + digits % 10);
        sn.Length = 6;
    } else {
        PutLe32(sn.Bytes.data(), value);
        sn.Length = 4;
    }
    return sn;
}

TSnApplyResult ApplySNSettings(const TSnControls &controls, std::uint8_t boxesFound) {
    // Every text is read before anything is stored, so a bad one leaves the settings as they were.
    const auto step = SnTextToUInt(controls.StepText);
    if (!step) return {};
    const auto value = SnTextToUInt(controls.SnText);
    if (!value) return {};
    const auto address = SnTextToUInt(controls.AddrText);
    if (!address) return {};

    gSnLength = kSnLength;
    gSnStep = static_cast<std::uint16_t>(*step);
    // The advance covers every box found, e.g. step 1 with 4 boxes advances by 4; both values are
    // cut to 16 bits.
    gSnAdvance = static_cast<std::uint16_t>(gSnStep * boxesFound);
    gSnMode = SnModeOf(controls);
    gSnValue = *value;
    gSnAddress = *address;
    gSnMax = kSnMax;
    // AdjustSnForChip runs after the raw values are stored, because it rewrites gSnAddress and the
    // flag bytes.
    TSnApplyResult result{true, AdjustSnForChip(controls)};

    if (!controls.SnOn) {
        AddMemoLine(QString::fromLatin1(kSnNotUsedLine));
    } else {
        AddMemoLine(QString::fromLatin1(kSnUsedLine));
        AddMemoLine(FormatText(kSnSettingsLine, gSnAddress, gSnValue));
    }
    return result;
}

std::uint32_t SnPlacementAddress(const TSnControls &controls) {
    // Mirrors AdjustSnForChip: only a Nordic OTP address that was made relative, with the OTP bit
    // set, gets gNvmStart added back.
    const bool relative = IsNordicOtpChip() && controls.SnOn && (gControlFlags & kSnInOtpFlag) != 0;
    return relative ? gSnAddress + gNvmStart : gSnAddress;
}

bool PlaceOnlineSN(const TSnControls &controls, ISnViews &views) {
    if (!controls.OnlineSn) return true;
    const TSnBytes sn = SnBufferOf(gSnValue, controls.TextSn);
    std::array<std::uint8_t, 6> placed{};
    // The reversal is done on a copy, so sn keeps least-significant-first order; unused entries of
    // placed stay 0.
    for (std::size_t i = 0; i < sn.Length; ++i)
        placed[i] = sn.Bytes[controls.BigEndian ? sn.Length - 1 - i : i];
    const std::span<const std::uint8_t> bytes(placed.data(), sn.Length);

    const std::uint32_t address = SnPlacementAddress(controls);
    const TSnArea area = SnAreaOf(address);
    // The area comes from the absolute address and is checked before any byte is copied.
    if (!CheckSnRange(area, address, sn.Length)) return false;
    switch (area) {
        case TSnArea::snaUICR:
            CopyToBuffer(gConfigBuf, UicrOffset(address), bytes);
            AddMemoLine(QString::fromLatin1(kSnInUicrLine));
            views.ShowUICRGrid();
            break;
        case TSnArea::snaNVR:
            // NVR bytes go at the address's low 16 bits in gConfigBuf.
            CopyToBuffer(gConfigBuf, address & 0xFFFF, bytes);
            AddMemoLine(QString::fromLatin1(kSnInNvrLine));
            views.ShowNVRGrid();
            break;
        case TSnArea::snaFlash:
            CopyToBuffer(ImageFlash(), address, bytes);
            views.ShowFlashChecksums(gDataRangeStart, gDataRangeEnd);
            // The row start is rounded down to 16 bytes, e.g. 0x1234 redraws from 0x1230.
            views.RefreshFlashGridRows(address & ~std::uint32_t{0xF});
            break;
    }
    AddMemoLine(QString::fromLatin1(kSnUsedLine));
    const QString shown = controls.TextSn
                              ? QString::fromLatin1(reinterpret_cast<const char *>(sn.Bytes.data()), 6)
                              : FormatText(kCurrentSnHex, gSnValue);
    AddMemoLine(QString::fromLatin1(kCurrentSnLine) + shown);
    return true;
}

std::optional<QString> StepOnlineSerialNumber(const TSnControls &controls) {
    // Both boxes are needed; the new text follows the decimal display setting, so SNEdit reads
    // back in the same form.
    if (!controls.OnlineSn || !controls.SnOn) return std::nullopt;
    gSnValue += gSnAdvance;
    return SnEditText(gSnValue, controls.DecimalDisplay);
}

std::vector<std::uint8_t> ParseSnConstHex(const QString &text) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t acc = 0;
    bool pending = false;
    for (const QChar c : text) {
        if (c == u' ') {
            bytes.push_back(acc);
            acc = 0;
            pending = false;
            continue;
        }
        const int d = HexDigitValue(c);
        // A non-hex character counts as digit 0, and the byte wraps at 8 bits, e.g. "123" keeps
        // 0x23, while "1A 2B" gives 0x1A, 0x2B.
        acc = static_cast<std::uint8_t>(acc * 16 + (d < 0 ? 0 : d));
        pending = true;
    }
    // A trailing space has already pushed its byte and cleared pending, so no extra 0 is added.
    if (pending) bytes.push_back(acc);
    return bytes;
}

bool StoreSnConstAsciiNordic(std::uint32_t address, const QString &text, ISnViews &views) {
    return StoreConstAscii(StoreConstNordic, address, text, views);
}

bool StoreSnConstHexNordic(std::uint32_t address, const QString &text, ISnViews &views) {
    return StoreConstNordic(address, ParseSnConstHex(text), views);
}

bool StoreSnConstAsciiMxd(std::uint32_t address, const QString &text, ISnViews &views) {
    return StoreConstAscii(StoreConstMxdOtpAscii, address, text, views);
}

bool StoreSnConstHexMxd(std::uint32_t address, const QString &text, ISnViews &views) {
    return StoreConstMxdOtpHex(address, ParseSnConstHex(text), views);
}

bool StoreSnConstAscii(std::uint32_t address, const QString &text, ISnViews &views) {
    return StoreConstAscii(StoreConstInImage, address, text, views);
}

bool StoreSnConstHex(std::uint32_t address, const QString &text, ISnViews &views) {
    return StoreConstInImage(address, ParseSnConstHex(text), views);
}

bool StoreSnConstant(std::uint32_t address, const QString &text, bool hex, bool otp, ISnViews &views) {
    // Nordic chips ignore the OTP box, MXD chips use their OTP writers only with it, and all other
    // chips write into the image.
    if (gChipFamily == kFamilyNordic) {
        return hex ? StoreSnConstHexNordic(address, text, views)
                   : StoreSnConstAsciiNordic(address, text, views);
    }
    if (IsMxdChip() && otp) {
        return hex ? StoreSnConstHexMxd(address, text, views) : StoreSnConstAsciiMxd(address, text, views);
    }
    return hex ? StoreSnConstHex(address, text, views) : StoreSnConstAscii(address, text, views);
}

}  // namespace quenby
