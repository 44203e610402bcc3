/*
 * Turns the option-panel state into the global settings variables a command carries, then logs
 * them. CollectControlSettings works in a fixed order: times and clock, the flag bytes, the count
 * limit and the NVM option, then the serial-number callback. Only after the callback does it set
 * the MXD OTP write bit, the SNC mode and the log line, because the OTP bit copied into
 * gWriteAreaFlags is read from gControlFlags after the callback may have changed it. The flag
 * bytes are rebuilt from the panel on each call, except bits 0-1 of gControlFlags and bit 7 of
 * gPowerFlags, which are carried over.
 */
#include "frontend/ControlSettings.h"

#include <array>

#include "chip/ChipCatalogue.h"
#include "frontend/FrontEdition.h"
#include "link/DefinVQX4.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// Clock codes of the ComBoxSpdCLK items, 2 MHz down to 100 kHz.
constexpr std::array<std::uint8_t, 6> kSclkCodes = {0, 1, 3, 7, 15, 31};
// SclkCode returns this for any index outside the six items, -1 included.
constexpr std::uint8_t kSclkNoItem = 127;

// SpinEditPwr is divided by this with truncation, so the default 50 ms gives 5 and 59 ms also
// gives 5.
constexpr int kPowerStableUnitMs = 10;
// The in-time and off-time both use this unit, so the default 510 ms gives 17.
constexpr int kChipTimeUnitMs = 30;
constexpr std::uint8_t kAutoDetectOn = 15;
constexpr std::uint8_t kNumCtrlOn = 15;
constexpr std::uint8_t kSncSettingsMode = 0x35;
constexpr std::uint8_t kMxdOtpSubType = 0x20;

// gControlFlags
constexpr std::uint8_t kCtlFamilyBits = 0x03;
constexpr std::uint8_t kCtlVolt18 = 0x04;
constexpr std::uint8_t kCtlVolt50 = 0x08;
constexpr std::uint8_t kCtlSnBigEndian = 0x10;
constexpr std::uint8_t kCtlSnInOtp = 0x20;
constexpr std::uint8_t kCtlBootDriver = 0x40;
constexpr std::uint8_t kCtlDelayStart = 0x80;
// gOpFlags
constexpr std::uint8_t kOpNotBlankExit = 0x01;
constexpr std::uint8_t kOpMxdOtp = 0x04;
constexpr std::uint8_t kOpMxdHexB = 0x08;
// gPowerFlags
constexpr std::uint8_t kPwrSupplyStaysOn = 0x01;
constexpr std::uint8_t kPwrRunChip = 0x04;
constexpr std::uint8_t kPwrNoHwProtection = 0x40;
constexpr std::uint8_t kPwrNoPowerDownAfterErase = 0x80;
// gWriteAreaFlags
constexpr std::uint8_t kWaSncData = 0x02;
constexpr std::uint8_t kWaSnInOtp = 0x08;

// Gives the mask or 0, so the flag bytes below can be built by OR-ing one term per control.
std::uint8_t Bit(bool on, std::uint8_t bit) { return on ? bit : 0; }

// Item 0 (3.3V) and -1 (none) set neither voltage bit.
std::uint8_t VoltageBits(int item) {
    if (item == 1) return kCtlVolt18;
    if (item == 2) return kCtlVolt50;
    return 0;
}

bool IsMxd() { return gChipFamily == cfCc && gChipSeries == csMxd; }

void CollectTimesAndClock(const TControlPanelState &p) {
    gPowerStableTime = static_cast<std::uint8_t>(p.SpinEditPwr / kPowerStableUnitMs);
    gSclkCode = SclkCode(p.ComBoxSpdCLK);
    gChipInTime = static_cast<std::uint8_t>(p.SpinEditIn / kChipTimeUnitMs);
    gChipOffTime = static_cast<std::uint8_t>(p.SpinEditOut / kChipTimeUnitMs);
    gAutoDetect = p.CheckBoxAut ? kAutoDetectOn : 0;
}

// Bits 0-1 of the control flags are the chip family's own and stay.
void CollectFlags(const TControlPanelState &p) {
    // For example, old flags 0xFF with 1.8V and delay start checked and nothing else gives 0x03 |
    // 0x04 | 0x80 = 0x87.
    gControlFlags =
        static_cast<std::uint8_t>((gControlFlags & kCtlFamilyBits) | VoltageBits(p.RadioGpVolt) |
                                  Bit(p.ChkBoxDelay, kCtlDelayStart) | Bit(p.ChkBoxSNxOTP, kCtlSnInOtp) |
                                  Bit(p.SNOrderChk, kCtlSnBigEndian) | Bit(p.ChkBoxBLDrv, kCtlBootDriver));
    // gOpFlags is rebuilt, so bits from an earlier call do not survive.
    gOpFlags = Bit(p.ChkBoxNotBlk, kOpNotBlankExit);
    if (IsMxd()) {
        // MXD subtypes from 0x20 up get the OTP bit.
        gOpFlags |= Bit(gChipSubType >= kMxdOtpSubType, kOpMxdOtp) | Bit(gMxdHexVersionB != 0, kOpMxdHexB);
    }
    // Other families keep whatever bit 7 holds.
    if (gChipFamily == cfNrf) {
        gPowerFlags = static_cast<std::uint8_t>((gPowerFlags & ~kPwrNoPowerDownAfterErase) |
                                                Bit(p.ChkBoxErsRST, kPwrNoPowerDownAfterErase));
    }
    // Keeps only bit 7 (set just above for nRF, or inherited for other families) and rebuilds the
    // rest. With the default panel, where ChkBoxShutPow is true, the supply-stays-on bit is clear.
    gPowerFlags = static_cast<std::uint8_t>(
        (gPowerFlags & kPwrNoPowerDownAfterErase) | Bit(!p.ChkBoxShutPow, kPwrSupplyStaysOn) |
        Bit(p.ChkBoxStrChip, kPwrRunChip) | Bit(p.ChkBoxDisHWP, kPwrNoHwProtection));
}

}  // namespace

std::uint8_t SclkCode(int item) {
    if (item < 0 || item >= static_cast<int>(kSclkCodes.size())) return kSclkNoItem;
    return kSclkCodes[static_cast<std::size_t>(item)];
}

bool CollectControlSettings(const TControlPanelState &p, const std::function<bool()> &applySNSettings) {
    CollectTimesAndClock(p);
    CollectFlags(p);
    // -1 marks counting as off; otherwise the spin value is the limit.
    gNumCtrlLimit = p.CheckBoxCtrl ? p.SpinEditNum : -1;
    gNumCtrlOn = p.CheckBoxCtrl ? kNumCtrlOn : 0;
    gOptNvmData = gChipHasNvm != 0 && p.CheckBoxNVM ? 1 : 0;
    // On failure the variables written above stay changed, but the OTP, SNC and log steps are
    // skipped.
    if (applySNSettings && !applySNSettings()) return false;
    // The serial-number settings decide the OTP bit; the MXD write flags follow it.
    if (gChipSeries == csMxd) {
        gWriteAreaFlags = static_cast<std::uint8_t>((gWriteAreaFlags & ~kWaSnInOtp) |
                                                    Bit((gControlFlags & kCtlSnInOtp) != 0, kWaSnInOtp));
    }
    if (p.ChkBoxEnSNC) {
        gSettingsMode = kSncSettingsMode;
        // The SNC bit is only ever added here, never cleared.
        gWriteAreaFlags |= kWaSncData;
    } else {
        gSettingsMode = 0;
    }
    if (gLogMemo) {
        gLogMemo->AddLine(ControlSettingLine());
        gLogMemo->AddLine(QString());
    }
    return true;
}

QString ControlSettingLine() {
    const TFrontTexts &texts = FrontEdition().Texts();
    // Joins the edition's head and middle patterns with a fixed tail pattern, giving four hex
    // fields per part.
    return FormatText(texts.ControlLineHead, gChipSeries, gChipSubType, gControlFlags, gWriteAreaFlags) +
           FormatText(texts.ControlLineMiddle, gOpFlags, gPowerFlags, gLockWord, gUicrPselReset0) +
           FormatText("%0.2x,%0.2x,%0.2x,%0.2x.", gUicrPselReset1, gUicrNfcPins, gUicrOptFlags, gUicrRegOut0);
}

}  // namespace quenby
