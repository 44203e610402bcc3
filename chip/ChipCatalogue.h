#pragma once
// Every chip the programmer knows, held as one table in the order of the chip menu, and the
// routine that writes a chosen entry into the selected-chip descriptor.

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quenby {

// The chip's class; the first byte of its identity on the wire.
enum TChipFamily : std::uint8_t {
    cfNrf = '$',
    cfCc = '#',
};

// Series codes that have a name; they mean something only together with the family. The older
// TI-style families (CC111x 0, CC243x 16, CC251x 32, CC253x 48, CC254x 64) go by number.
enum TChipSeries : std::uint8_t {
    csNrf51 = 0,
    csNrf52 = 16,
    csNrf24 = 32,
    csNrfOtp = 48,
    csNrf5001 = 52,
    csNrf53 = 64,
    csCc26xx = 96,
    csCc23xx = 100,
    csCc85xx = 112,
    csPar2801 = 128,
    csMxd = 144,
};

// One chip code within its series.
using TChipSubType = std::uint8_t;

// The constants of one chip. The capability flags are always written; an empty optional is a
// value this chip does not give, and the descriptor keeps what it held.
struct TChipParamRec {
    std::uint8_t Family = 0;
    std::uint8_t Series = 0;
    TChipSubType SubType = 0;
    std::uint16_t FlashKB = 0;
    std::uint16_t PageSize = 0;
    std::uint8_t IsOtp = 0;
    std::uint8_t HasNvm = 0;
    std::uint8_t HasUicr = 0;
    std::uint8_t HasNfc = 0;
    std::optional<std::uint16_t> UicrSize;
    std::optional<std::uint16_t> NvmSize;
    std::optional<std::uint16_t> NvmStart;
    std::optional<std::uint8_t> UicrOptFlags;
    std::optional<std::uint8_t> RegOut0;
    std::optional<std::uint16_t> NetFlashKB;
    std::optional<std::uint16_t> NetUicrSize;
    std::optional<std::uint32_t> NetFlashStart;
    std::optional<std::uint32_t> NetUicrStart;
};

enum class TChipRowKind : std::uint8_t { Entry, Separator, SubmenuBegin, SubmenuEnd };

// One row of the chip menu: a chip entry, a separator, or the start or end of a submenu.
struct TChipMenuRow {
    TChipRowKind Kind = TChipRowKind::Entry;
    const char *Caption = "";  // UTF-8; for an entry also the chip name
    const char *Item = "";     // the menu item's component name
    bool Visible = true;
    TChipParamRec Param;  // entries only
};

// The chip menu, row by row in menu order (112 entries among separators and submenu marks).
std::span<const TChipMenuRow> ChipMenuRows();
// The entry row whose caption is exactly `caption`, or nullptr when there is none.
const TChipMenuRow *FindChipEntry(QStringView caption);
// A project file keeps the first this many bytes of a chip name; no two captions share them.
inline constexpr std::size_t kStoredChipNameBytes = 20;
// The entry row whose caption is `storedName`, whole or cut to kStoredChipNameBytes bytes as a
// project file keeps it; nullptr when there is none.
const TChipMenuRow *FindStoredChipEntry(QStringView storedName);
// Writes the chip's constants into the descriptor and the two UICR option fields; values the
// chip does not give are left as they are, and the network-core ends are derived when given.
void ApplyChipEntry(const TChipParamRec &param);

}  // namespace quenby
