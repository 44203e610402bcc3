#pragma once
// Serial numbers without widgets: the S/N settings taken from the main window's S/N controls, the
// on-line S/N placed into the image or the option buffer and stepped after each success, and the
// fixed S/N constants of the constant dialog. Every write is range-checked first; a refused one
// shows a message, logs a line and writes nothing.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenby {

// The states of the main window's S/N controls.
struct TSnControls {
    bool SnOn = false;            // CheckBoxSN
    bool OnlineSn = false;        // ChkBoxPCSN
    bool DecimalDisplay = false;  // ChkBoxSNDP
    bool TextSn = false;          // ChkBoxStrSN
    bool BigEndian = false;       // SNOrderChk
    bool SnInOtp = false;         // ChkBoxSNxOTP
    bool MxdVnr = false;          // ChkBoxMxDSN
    QString SnText;               // SNEdit
    QString StepText;             // GainEdit
    QString AddrText;             // AddrEdit
};

// The views the S/N writers redraw after writing into a buffer.
class ISnViews {
public:
    virtual ~ISnViews() = default;
    virtual void RefreshDataViews() = 0;
    virtual void ShowFlashChecksums(std::uint32_t start, std::uint32_t end) = 0;
    virtual void ShowUICRGrid() = 0;
    virtual void ShowNVRGrid() = 0;
    virtual void RefreshFlashGridRows(std::uint32_t address) = 0;
};

// Where an S/N lands, by its address.
enum class TSnArea : std::uint8_t { snaUICR, snaNVR, snaFlash };

inline constexpr std::uint32_t kSnUicrFirst = 0x10001000;
inline constexpr std::uint32_t kSnUicrLast = 0x10002FFF;
inline constexpr std::uint32_t kSnNvrFirst = 0x01000000;
inline constexpr std::uint32_t kSnFlashLimit = 0x100000;
inline constexpr std::uint32_t kSnNvrLimit = 8192;

// The area of `address`: UICR from 0x10001000, NVR from 0x01000000, flash below.
TSnArea SnAreaOf(std::uint32_t address);
// True when `length` bytes from `address` stay inside `area`: UICR up to 0x10002FFF, NVR with
// (address mod 65536) + length <= 8192, flash with address + length <= 0x100000.
bool SnRangeFits(TSnArea area, std::uint32_t address, std::size_t length);

// Reads an edit's number as ParseEditUnsigned does (0..4294967295). Anything else shows
// "'%s' is not a valid integer value" and gives nothing.
std::optional<std::uint32_t> SnTextToUInt(const QString &text);
// The SNEdit text of `value`: "%u" for the decimal display, else "0x%0.8x".
QString SnEditText(std::uint32_t value, bool decimal);

// An S/N as the bytes placed, before any byte-order reversal.
struct TSnBytes {
    std::array<std::uint8_t, 6> Bytes{};
    std::size_t Length = 0;
};
// Six ASCII digits of value mod 1000000, least significant first (text form), or the four bytes
// of `value`, least significant first.
TSnBytes SnBufferOf(std::uint32_t value, bool text);

// What ApplySNSettings did.
struct TSnApplyResult {
    bool Ok = false;           // false: a text was not a number (shown); nothing was changed
    bool CheckNvmBox = false;  // the S/N went into the NVM area: CheckBoxNVM is to be checked
};

// Fills the S/N settings from the controls before a command; `boxesFound` scales the step into
// the advance. Adjusts the address and flags per chip and writes the two memo lines.
TSnApplyResult ApplySNSettings(const TSnControls &controls, std::uint8_t boxesFound);

// The address at which the on-line S/N is written: gSnAddress, made absolute again where the
// settings made it relative to the NVM start.
std::uint32_t SnPlacementAddress(const TSnControls &controls);

// With on-line S/N on, writes the current S/N at its address and redraws the view it changed.
// False when the bytes would leave their area (shown and logged, nothing written): the command
// must not start.
bool PlaceOnlineSN(const TSnControls &controls, ISnViews &views);

// With on-line S/N and S/N both on, advances the current S/N by the advance (modulo 2^32) and
// returns the new SNEdit text; otherwise nothing.
std::optional<QString> StepOnlineSerialNumber(const TSnControls &controls);

// The bytes of a hexadecimal constant text: a space ends a byte, the digits 0-9, A-F, a-f count,
// any other character counts as 0; the last byte is kept only when a character followed the last
// space.
std::vector<std::uint8_t> ParseSnConstHex(const QString &text);

// The six writers of the constant dialog. The ASCII ones refuse a character outside 0x20..0x7E;
// all refuse bytes that would leave their area. True when written (and the view redrawn).
bool StoreSnConstAsciiNordic(std::uint32_t address, const QString &text, ISnViews &views);
bool StoreSnConstHexNordic(std::uint32_t address, const QString &text, ISnViews &views);
bool StoreSnConstAsciiMxd(std::uint32_t address, const QString &text, ISnViews &views);
bool StoreSnConstHexMxd(std::uint32_t address, const QString &text, ISnViews &views);
bool StoreSnConstAscii(std::uint32_t address, const QString &text, ISnViews &views);
bool StoreSnConstHex(std::uint32_t address, const QString &text, ISnViews &views);

// Picks the writer for the selected chip, the address, the data type (`hex`) and the OTP box.
bool StoreSnConstant(std::uint32_t address, const QString &text, bool hex, bool otp, ISnViews &views);

// The box shown for an empty or unusable constant text.
inline constexpr char kSnConstInvalidText[] = "请输入有效的序列号数据!";

}  // namespace quenby
