/*
 * Holds the chip catalogue as one compile-time table in chip-menu order, along with the lookups
 * and the apply step that work on it. Helper constructors (Cc, Mxd, Nrf and its nRF51, nRF52 and
 * nRF53 shorthands) fill a TChipParamRec with each family's defaults, so a table row names only
 * what differs. Submenu begin, end and separator rows sit between the entries and carry no
 * parameters. Two static_asserts pin the counts of entries and of visible entries. Lookups scan
 * the table by caption, and ApplyChipEntry copies a chosen entry into the global selected-chip
 * descriptor.
 */
#include "chip/ChipCatalogue.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "link/DefinVQX4.h"

namespace quenby {
namespace {

// Passed for an optional column. Given turns any negative value into an empty optional, so
// ApplyChipEntry leaves that descriptor field as it was.
constexpr int kNone = -1;  // a column this chip leaves out

// Maps a table number to an optional field: Given(-1) is empty and Given(1024) holds 1024. Values
// must fit in 16 bits.
constexpr std::optional<std::uint16_t> Given(int value) {
    if (value < 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Tests for a letter in the flags string, case-sensitive; letter order does not matter, so "ONU"
// and "NUO" mean the same.
constexpr bool HasLetter(std::string_view flags, char letter) { return flags.find(letter) != flags.npos; }

// Non-entry rows leave Param at its defaults; only entry rows are read for chip values.
constexpr TChipMenuRow Submenu(const char *caption, const char *item, bool visible = true) {
    return {TChipRowKind::SubmenuBegin, caption, item, visible, {}};
}

constexpr TChipMenuRow EndSubmenu() { return {TChipRowKind::SubmenuEnd, "", "", true, {}}; }

// Separator rows all carry "-" as caption; only the item name tells them apart.
constexpr TChipMenuRow Separator(const char *item) { return {TChipRowKind::Separator, "-", item, true, {}}; }

// A TI-style part: only the identity, flash size and page size; every capability flag is 0.
constexpr TChipMenuRow Cc(const char *caption, const char *item, int series, int subType, int flashKB,
                          int pageSize, bool visible = true) {
    // Every other field keeps its TChipParamRec default: all capability flags 0 and every optional
    // empty. Applying a TI-style part therefore clears the Nordic flags and leaves the optional
    // descriptor fields alone.
    TChipMenuRow row{TChipRowKind::Entry, caption, item, visible, {}};
    row.Param.Family = cfCc;
    row.Param.Series = static_cast<std::uint8_t>(series);
    row.Param.SubType = static_cast<TChipSubType>(subType);
    row.Param.FlashKB = static_cast<std::uint16_t>(flashKB);
    row.Param.PageSize = static_cast<std::uint16_t>(pageSize);
    return row;
}

// An MXD part: a TI-style part that also gives its NVM size.
constexpr TChipMenuRow Mxd(const char *caption, const char *item, int subType, int flashKB, int nvmSize) {
    // Mxd parts are cfCc family with series csMxd and a fixed 4096-byte page. For example,
    // MXD2657xx gives SubType 32, 256 KB of flash and NvmSize 1536.
    TChipMenuRow row = Cc(caption, item, csMxd, subType, flashKB, 4096);
    row.Param.NvmSize = Given(nvmSize);
    return row;
}

// A Nordic-style part. `flags` holds the letters of the capabilities it has: O one-time
// programmable, N NVM, U UICR, F NFC pins; R resets the UICR option flags and REGOUT0.
constexpr TChipMenuRow Nrf(const char *caption, const char *item, int series, int subType, int flashKB,
                           int pageSize, int uicrSize, int nvmSize, int nvmStart, std::string_view flags,
                           bool visible = true) {
    // Starts from the TI-style row, so identity, sizes and visibility come from Cc. It then
    // switches the family and sets the flags from the letters: "ONU" sets IsOtp, HasNvm and
    // HasUicr and leaves HasNfc clear.
    TChipMenuRow row = Cc(caption, item, series, subType, flashKB, pageSize, visible);
    row.Param.Family = cfNrf;
    row.Param.IsOtp = HasLetter(flags, 'O');
    row.Param.HasNvm = HasLetter(flags, 'N');
    row.Param.HasUicr = HasLetter(flags, 'U');
    row.Param.HasNfc = HasLetter(flags, 'F');
    row.Param.UicrSize = Given(uicrSize);
    row.Param.NvmSize = Given(nvmSize);
    row.Param.NvmStart = Given(nvmStart);
    // Only 'R' parts give these two values; on other parts the descriptor's option flags and
    // REGOUT0 keep their earlier values.
    if (HasLetter(flags, 'R')) {
        row.Param.UicrOptFlags = 0;
        row.Param.RegOut0 = 0xFF;
    }
    return row;
}

// An nRF5340 part, with the fixed network-core flash and UICR ranges.
constexpr TChipMenuRow Nrf53(const char *caption, const char *item) {
    // Built hidden, with UICR and NFC, a 1024 KB application flash in 4096-byte pages, and no NVM
    // fields.
    TChipMenuRow row = Nrf(caption, item, csNrf53, 0, 1024, 4096, 4096, kNone, kNone, "UF", false);
    // Only nRF5340 rows set the network-core fields, so ApplyChipEntry derives the network-core
    // end addresses only for them.
    row.Param.NetFlashKB = 256;
    row.Param.NetUicrSize = 2048;
    row.Param.NetFlashStart = 0x01000000;
    row.Param.NetUicrStart = 0x01FF8000;
    return row;
}

// A plain nRF51 part and an nRF52 part without NVM.
constexpr TChipMenuRow Nrf51(const char *caption, const char *item, int subType, int flashKB) {
    // nRF51 defaults: 1024-byte pages, a 512-byte UICR, UICR as the only capability, and no NVM.
    return Nrf(caption, item, csNrf51, subType, flashKB, 1024, 512, kNone, kNone, "U");
}
// nRF52 rows have 4096-byte pages and no NVM; the UICR size and the flags differ per part.
constexpr TChipMenuRow Nrf52(const char *caption, const char *item, int subType, int flashKB, int uicrSize,
                             std::string_view flags) {
    return Nrf(caption, item, csNrf52, subType, flashKB, 4096, uicrSize, kNone, kNone, flags);
}

// Row order is menu order. Every Submenu needs a matching EndSubmenu, because the menu builder
// nests by these rows, and the outer Nordic submenu closes only after the MDBT50 entries. A hidden
// submenu does not change its entries' own Visible flags, so the nRF5340 entries are built hidden
// as well.
constexpr TChipMenuRow kChipMenu[] = {
    Submenu("Nordic NRF Series", "NRFxxxx1"),
    Submenu("NRF518xx Series", "NRF518xxx1"),
    Nrf51("NRF51802xxAAxx", "NRF51802xxAAxx1", 0, 256),
    Nrf51("NRF51822xxAAxx", "NRF51822xxAAxx1", 2, 256),
    Nrf51("NRF51822xxABxx", "NRF51822xxABxx1", 3, 128),
    Nrf51("NRF51822xxACxx", "NRF51822xxACxx1", 4, 256),
    Nrf51("NRF51824QFAA", "NRF51824QFAA1", 5, 256),
    EndSubmenu(),
    Submenu("NRF514xx Series", "NRF514xxSeries1"),
    Nrf51("NRF51422xxAAxx", "NRF51422xxAAxx1", 7, 256),
    Nrf51("NRF51422xxABxx", "NRF51422xxABxx1", 8, 128),
    Nrf51("NRF51422xxACxx", "NRF51422xxACxx1", 9, 256),
    EndSubmenu(),
    Submenu("NRF528xx Series", "NRF528xxSeries1"),
    Nrf52("NRF52805xxx", "NRF52805xxx1", 24, 192, 528, "U"),
    Nrf52("NRF52810-QFAA", "NRF52810QFAA1", 16, 192, 528, "U"),
    Nrf52("NRF52810-QCAA", "NRF52810QCAA1", 17, 192, 528, "U"),
    Nrf52("NRF52810-CAAA", "NRF52810CAAA1", 18, 192, 528, "U"),
    Nrf52("NRF52811-QFAA", "NRF52811QFAA1", 19, 192, 528, "U"),
    Nrf52("NRF52811QCAA", "NRF52811QCAA1", 20, 192, 528, "U"),
    Nrf52("NRF52811-CAAA", "NRF52811CAAA1", 21, 192, 528, "U"),
    Nrf52("NRF52820-xxAA", "NRF52820xxAA1", 40, 256, 528, "UF"),
    Nrf52("NRF52820-xxAB", "NRF52820xxAB1", 40, 128, 528, "UF"),
    Nrf52("NRF52820-xxAA-D Version", "NRF53820xDVersion1", 192, 256, 528, "UF"),
    Nrf52("NRF52820-xxAB-D Version", "NRF53820xxABDVersion1", 193, 128, 528, "UF"),
    Nrf52("NRF52832-QFAA", "NRF52832QFAA1", 32, 512, 256, "UF"),
    Nrf52("NRF52832-CEAA", "NRF52832CEAA1", 32, 512, 256, "UF"),
    Nrf52("NRF52832-CIAA", "NRF52832CIAA1", 32, 512, 256, "UF"),
    Nrf52("NRF52832-QFAB", "NRF52832QFAB1", 32, 256, 256, "UF"),
    Nrf52("NRF52832-CxAB", "NRF52832CEAB1", 32, 256, 256, "UF"),
    Nrf52("NRF52833xxx", "NRF52833xxx1", 44, 512, 1024, "UFR"),
    Nrf52("NRF52833xxx-P", "NRF52833xxxV151", 196, 512, 1024, "UFR"),
    Nrf52("NRF52840-QIAA", "NRF52840QIAA1", 48, 1024, 1024, "UFR"),
    EndSubmenu(),
    Submenu("NRF24xx Series", "NRF24xxSeries1"),
    Nrf("NRF24LE1-F16xx (Flash)", "NRF24LE1xx1", csNrf24, 0, 16, 512, kNone, 1024, 0x4400, "NU"),
    Nrf("NRF24LE1-Oxxxx (OTP)", "NRF24LE1xxOTP1", csNrfOtp, 2, 16, 512, kNone, 1024, 0x4400, "ONU"),
    Nrf("NRF24LU1P-F16xx(Flash)", "NRF24LU1PF161", csNrf24, 8, 16, 512, kNone, 0, kNone, "U"),
    Nrf("NRF24LU1P-F32xx(Flasah)", "NRF24LU1PF321", csNrf24, 9, 32, 512, kNone, 0, kNone, "U"),
    Nrf("NRF24LU1P-OTP", "NRF24LU1P1", csNrfOtp, 8, 16, 512, kNone, 1024, 0x7C00, "ONU"),
    EndSubmenu(),
    Submenu("NRF53xx Series", "NRF53xxSeries1", false),
    Nrf53("NRF5340QKAA", "NRF5340QKAA1"),
    Nrf53("NRF5340CLAA", "NRF5340CLAA1"),
    EndSubmenu(),
    Separator("N3"),
    Nrf("NRF31562xx_OTP", "NRF31562xx1", csNrfOtp, 16, 16, 512, kNone, 1014, 0x4000, "ON"),
    Nrf("nRF5001", "nRF50011", csNrf5001, 16, 90, 2048, 2048, 0, kNone, "OU"),
    Nrf("nRF31512X-OTP", "nRF31512X1", csNrfOtp, 32, 16, 256, kNone, 1014, 0x4000, "ON"),
    Separator("N4"),
    Nrf52("MDBT50-512K", "MDBT50512K1", 44, 512, 1024, "UFR"),
    Nrf52("MDBT50-P512K", "MDBT50P512K1", 44, 512, 1024, "UFR"),
    Separator("N6"),
    Nrf52("MDBT50Q-1MV2", "MDBT50Q1MV21", 48, 1024, 1024, "UFR"),
    Nrf52("MDBT50Q-P1MV2", "MDBT50QP1MV21", 48, 1024, 1024, "UFR"),
    Nrf52("MDBT50Q-U1MV2", "MDBT50QU1MV21", 48, 1024, 1024, "UFR"),
    EndSubmenu(),

    Submenu("TI CCxx Series", "ICCxxx1"),
    Submenu("CC111xxx", "CC111xxx1"),
    Cc("CC1110F8", "CC1110F81", 0, 0, 8, 1024),
    Cc("CC1110F16", "CC1110F161", 0, 0, 16, 1024),
    Cc("CC1110F32", "CC1110F321", 0, 0, 32, 1024),
    EndSubmenu(),
    Submenu("CC243xxx", "CC243xxx1"),
    Cc("CC2430F32", "CC2430F321", 16, 0, 32, 1024),
    Cc("CC2430F64", "CC2430F641", 16, 0, 64, 1024),
    Cc("CC2430F128", "CC2430F1281", 16, 0, 128, 1024),
    Separator("N1"),
    Cc("CC2431F32", "CC2431F321", 16, 0, 32, 1024),
    Cc("CC2431F64", "CC2431F641", 16, 0, 64, 1024),
    Cc("CC2431F128", "CC2431F1281", 16, 0, 128, 1024),
    EndSubmenu(),
    Submenu("CC251xxx", "CC251xxx1"),
    Cc("CC2510F8", "CC2510F81", 32, 0, 8, 1024),
    Cc("CC2510F16", "CC2510F161", 32, 0, 16, 1024),
    Cc("CC2510F32", "CC2510F321", 32, 0, 32, 1024),
    Separator("N2"),
    Cc("CC2511F8", "CC2511F81", 32, 0, 8, 1024),
    Cc("CC2511F16", "CC2511F161", 32, 0, 16, 1024),
    Cc("CC2511F32", "CC2511F321", 32, 0, 32, 1024),
    EndSubmenu(),
    Submenu("CC253xxx", "CC253xx1"),
    Cc("CC2530F32", "CC2530F321", 48, 0, 32, 2048),
    Cc("CC2530F64", "CC2530F641", 48, 0, 64, 2048),
    Cc("CC2530F128", "CC2530F1281", 48, 0, 128, 2048),
    Cc("CC2530F256", "CC2530F2561", 48, 0, 256, 2048),
    Cc("CC2531F128", "CC2531F1281", 48, 0, 128, 2048),
    Cc("CC2531F256", "CC2531F2561", 48, 0, 256, 2048),
    Cc("CC2533F32", "CC2533F321", 48, 0, 32, 1024),
    Cc("CC2533F64", "CC2533F641", 48, 0, 64, 1024),
    Cc("CC2533F96", "CC2533F961", 48, 0, 96, 1024),
    EndSubmenu(),
    Submenu("CC254xxx", "CC254xx1"),
    Cc("CC2540F128", "CC2540F1281", 64, 0, 128, 2048),
    Cc("CC2540F256", "CC2540F2561", 64, 0, 256, 2048),
    Cc("CC2541F128", "CC2541F1281", 64, 0, 128, 2048),
    Cc("CC2541F256", "CC2541F2561", 64, 0, 256, 2048),
    Separator("N5"),
    Cc("CC2543xxx", "CC2543xxx1", 64, 0, 32, 1024),
    Cc("CC2544xxx", "CC2544xxx1", 64, 0, 32, 1024),
    Cc("CC2545xxx", "CC2545xxx1", 64, 0, 32, 1024),
    EndSubmenu(),
    Submenu("CC26xxx", "CC26xxx1"),
    Cc("CC2640F128RGZ", "CC2640F128RGZ1", csCc26xx, 64, 124, 1024),
    Cc("CC2640F128RHB", "CC2640F128RHB1", csCc26xx, 65, 124, 1024),
    Cc("CC2640F128RSM", "CC2640F128RSM1", csCc26xx, 66, 124, 1024),
    Cc("CC2640R2Fxxx", "CC2640R2Fxxx1", csCc26xx, 0, 124, 1024),
    Separator("N9"),
    Cc("CC2642Rxxx", "CC2642Rxxx1", csCc26xx, 0, 348, 1024),
    Cc("CC2652Rxxx", "CC2652Rxx1", csCc26xx, 0, 348, 1024),
    Cc("CC2652Pxxx", "CC2652Pxxx1", csCc26xx, 0, 700, 1024),
    Cc("CC2652Pxxx-RD", "CC2652PxxxRD1", csCc26xx, 0, 704, 1024, false),
    EndSubmenu(),
    Submenu("CC2538xxx", "CC2538xxx"),
    Cc("CC2538SF53", "CC2538SF531", csCc26xx, 0, 512, 1024),
    Cc("CC2538SF23", "CC2538SF231", csCc26xx, 0, 256, 1024),
    Cc("CC2538NF53", "CC2538NF531", csCc26xx, 0, 512, 1024),
    Cc("CC2538NF23", "CC2538NF231", csCc26xx, 0, 256, 1024),
    Cc("CC2538NF11", "CC2538NF111", csCc26xx, 0, 128, 1024),
    EndSubmenu(),
    Submenu("CC131xxx", "CC1310xxx1"),
    Cc("CC1310F32RGZ", "CC1310F32RGZ1", csCc26xx, 67, 32, 1024),
    Cc("CC1310F32RHB", "CC1310F32RHB1", csCc26xx, 68, 32, 1024),
    Cc("CC1310F32RSM", "CC1310F32RSM1", csCc26xx, 69, 32, 1024),
    Cc("CC1310F64RGZ", "CC1310F64RGZ1", csCc26xx, 70, 64, 1024),
    Cc("CC1310F64RHB", "CC1310F64RHB1", csCc26xx, 71, 64, 1024),
    Cc("CC1310F64RSM", "CC1310F64RSM1", csCc26xx, 72, 64, 1024),
    Cc("CC1310F128RGZ", "CC1310F128RGZ1", csCc26xx, 73, 128, 1024),
    Cc("CC1310F128RHB", "CC1310F128RHB1", csCc26xx, 74, 128, 1024),
    Cc("CC1310F128RSM", "CC1310F128RSM1", csCc26xx, 75, 128, 1024),
    Cc("CC1312Rxxx", "CC13121", csCc26xx, 0, 352, 1024),
    Cc("CC1350xxx", "CC1350xxx1", csCc26xx, 0, 128, 1024),
    Cc("CC1352Pxxx", "CC1352Pxxx1", csCc26xx, 0, 352, 1024),
    Cc("CC1352Rxxx", "CC1352Rxxx1", csCc26xx, 0, 352, 1024),
    EndSubmenu(),
    Submenu("CC85xxx", "CC85xxx1"),
    Cc("CC8520xxx", "CC8520xxx1", csCc85xx, 0, 32, 1024),
    Cc("CC8521xxx", "CC8521xxx1", csCc85xx, 0, 32, 1024),
    Cc("CC8530xxx", "CC8530xxx1", csCc85xx, 0, 32, 1024),
    Cc("CC8531xxx", "CC8531xxx1", csCc85xx, 0, 32, 1024),
    EndSubmenu(),
    Submenu("CC2340xx", "CC2340xx1"),
    Cc("CC2340R52E0RGER", "CC5518N11C1AXSS2", csCc23xx, 128, 512, 1024),
    Cc("CC2340R52E0RKPR", "CC3632N15P0JDYA8", csCc23xx, 128, 512, 1024),
    Cc("CC2340R52E0WRHBRQ1", "CC6007Q56R0BYWTIN28", csCc23xx, 128, 512, 1024),
    EndSubmenu(),
    EndSubmenu(),

    Submenu("MaxScend  BLE", "MaxScendBLE1"),
    Mxd("MXD6210xx", "MXD6210xx1", 0, 32, 3072),
    Mxd("MXD2660xx", "MXD26601", 1, 256, 3072),
    Mxd("MXD6220xx", "MXD6220xx1", 2, 256, 3072),
    Mxd("MXD2658xx", "MXD2658xx1", 3, 256, 3072),
    Mxd("MXD2657xx", "MXD2657xx1", 32, 256, 1536),
    EndSubmenu(),

    Cc("PAR2801xx", "PAR2801xx1", csPar2801, 0, 128, 4096, false),
};

constexpr bool IsEntry(const TChipMenuRow &row) { return row.Kind == TChipRowKind::Entry; }
constexpr bool IsShownEntry(const TChipMenuRow &row) { return IsEntry(row) && row.Visible; }

// Adding or removing an entry row breaks the build until this count is changed with it.
static_assert(std::count_if(std::begin(kChipMenu), std::end(kChipMenu), IsEntry) == 112);
// Four entries are hidden by their own flag: the two nRF5340 parts, CC2652Pxxx-RD and PAR2801xx,
// giving 112 - 4 = 108.
static_assert(std::count_if(std::begin(kChipMenu), std::end(kChipMenu), IsShownEntry) == 108);

// Copies the value only when present; an empty optional leaves the target as it was.
template <class T, class V>
void WriteIfGiven(T &target, const std::optional<V> &value) {
    if (value) target = *value;
}

}  // namespace

// The span views the static table, so it stays valid for the whole run. Its indices are the row
// indices that the chip menu's actions carry.
std::span<const TChipMenuRow> ChipMenuRows() { return kChipMenu; }

// A linear, case-sensitive scan over entry rows only, where the first match wins. A submenu
// caption such as "NRF518xx Series" gives nullptr.
const TChipMenuRow *FindChipEntry(QStringView caption) {
    for (const TChipMenuRow &row : kChipMenu) {
        if (IsEntry(row) && caption == QString::fromUtf8(row.Caption)) return &row;
    }
    return nullptr;
}

// Compares UTF-8 bytes, so the cut falls on bytes. "NRF52820-xxAA-D Version" matches both in full
// and as the 20-byte "NRF52820-xxAA-D Vers". A stored name shorter than 20 bytes matches only a
// caption equal to it, because the caption's cut is then longer than the name.
const TChipMenuRow *FindStoredChipEntry(QStringView storedName) {
    const QByteArray stored = storedName.toUtf8();
    const std::string_view name(stored.constData(), static_cast<std::size_t>(stored.size()));
    for (const TChipMenuRow &row : kChipMenu) {
        const std::string_view caption(row.Caption);
        if (IsEntry(row) && (caption == name || caption.substr(0, kStoredChipNameBytes) == name)) return &row;
    }
    return nullptr;
}

void ApplyChipEntry(const TChipParamRec &param) {
    gChipFamily = param.Family;
    gChipSeries = param.Series;
    gChipSubType = param.SubType;
    gFlashSizeKB = param.FlashKB;
    gFlashPageSize = param.PageSize;
    // A flag the chip does not have is cleared, so no capability of an earlier choice survives.
    gChipIsOtp = param.IsOtp;
    gChipHasNvm = param.HasNvm;
    gChipHasUicr = param.HasUicr;
    gChipHasNfc = param.HasNfc;
    // Optional fields are written only when the entry gives them. A plain Cc part, for example,
    // keeps the UICR and NVM sizes of the chip chosen before it.
    WriteIfGiven(gUicrSize, param.UicrSize);
    WriteIfGiven(gNvmSize, param.NvmSize);
    WriteIfGiven(gNvmStart, param.NvmStart);
    WriteIfGiven(gUicrOptFlags, param.UicrOptFlags);
    WriteIfGiven(gUicrRegOut0, param.RegOut0);
    WriteIfGiven(gNetFlashSizeKB, param.NetFlashKB);
    WriteIfGiven(gNetUicrSize, param.NetUicrSize);
    WriteIfGiven(gNetFlashStart, param.NetFlashStart);
    WriteIfGiven(gExtraRangeStart, param.NetUicrStart);
    // The ends follow from the starts and sizes just written.
    if (param.NetFlashStart) gNetFlashEnd = gNetFlashStart + gNetFlashSizeKB * 1024u - 1;
    // For an nRF5340 row, the extra range starts at the network-core UICR start and ends at
    // 0x01FF8000 + 2048 - 1 = 0x01FF87FF.
    if (param.NetUicrStart) gExtraRangeEnd = gExtraRangeStart + gNetUicrSize - 1u;
}

}  // namespace quenby
