// Each control of the option panel and of the control settings, set alone in the window and
// collected as a command collects: the settings block (and the few values that travel elsewhere)
// must change in exactly the bits and bytes that control owns. A save and open round trip cannot
// see two controls read into each other's place; this table can.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <functional>
#include <map>
#include <vector>

#include "frontend/MainVQX4.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

// The settings block with three values a command takes from elsewhere behind it.
constexpr std::size_t kNvmChoice = kSettingsBlockLen;  // gOptNvmData: which command runs
constexpr std::size_t kNumCtrlOn = kSettingsBlockLen + 1;
constexpr std::size_t kNumCtrlLimit = kSettingsBlockLen + 2;  // 4 bytes, little-endian
constexpr std::size_t kSnapshotLen = kSettingsBlockLen + 6;
constexpr std::array<std::size_t, 3> kRandomBytes = {4, 6, 7};

using TSnapshot = std::array<int, kSnapshotLen>;
using TForm = TMainVQX4Form;

// What a control must change: byte `At` becomes `Value`, gains the bits `Value` (Bits), or
// follows what the control changed elsewhere (Follows: the check values of the option area).
enum class TKind { Byte, Bits, Follows };
struct TChange {
    std::size_t At;
    int Value;
    TKind Kind = TKind::Byte;
};
TChange Byte(std::size_t at, int value) { return {at, value}; }
TChange Bits(std::size_t at, int mask) { return {at, mask, TKind::Bits}; }
// The option area's CRC and ACC (settings bytes 36-39), recomputed when the area changed.
std::vector<TChange> OptionAreaChecks() {
    return {
        {36, 0, TKind::Follows}, {37, 0, TKind::Follows}, {38, 0, TKind::Follows}, {39, 0, TKind::Follows}};
}
std::vector<TChange> With(std::vector<TChange> a, const std::vector<TChange> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TCase {
    const char *Chip;
    const char *What;
    std::function<void(const TForm &)> Set;
    std::vector<TChange> Changes;
    std::function<void(const TForm &)> Before = {};  // a second control the case needs in place
};

void Check(QAbstractButton *box, bool on = true) { box->setChecked(on); }

// Every control as the window starts: boxes clear but the supply switch, 3.3V, 2 MHz, 50 ms,
// 510 ms in and off, all pages open, number limit 1200.
void StartState(const TForm &f) {
    for (QAbstractButton *box :
         {static_cast<QAbstractButton *>(f.ChkBoxLockBug), static_cast<QAbstractButton *>(f.ChkBoxLockPag),
          static_cast<QAbstractButton *>(f.ChkBoxDisHWP), static_cast<QAbstractButton *>(f.ChkBoxEnWtUICR),
          static_cast<QAbstractButton *>(f.CheckBoxNVM), static_cast<QAbstractButton *>(f.CheckBoxHWD),
          static_cast<QAbstractButton *>(f.CheckBoxAut), static_cast<QAbstractButton *>(f.ChkBoxDelay),
          static_cast<QAbstractButton *>(f.ChkBoxSNxOTP), static_cast<QAbstractButton *>(f.SNOrderChk),
          static_cast<QAbstractButton *>(f.ChkBoxBLDrv), static_cast<QAbstractButton *>(f.ChkBoxNotBlk),
          static_cast<QAbstractButton *>(f.ChkBoxErsRST), static_cast<QAbstractButton *>(f.ChkBoxStrChip),
          static_cast<QAbstractButton *>(f.CheckBoxCtrl), static_cast<QAbstractButton *>(f.ChkBoxEnSNC),
          static_cast<QAbstractButton *>(f.CheckBoxSN)})
        box->setChecked(false);
    f.ChkBoxShutPow->setChecked(true);
    f.RadioGpVoltGroup->button(0)->setChecked(true);
    f.ComBoxSpdCLK->setCurrentIndex(0);
    f.ComBoxNUPP->setCurrentIndex(32);
    f.SpinEditPwr->setValue(50);
    f.SpinEditIn->setValue(510);
    f.SpinEditOut->setValue(510);
    f.SpinEditNum->setValue(1200);
}

class WindowControlReadersTest : public ChipWindowFixture {
protected:
    // What the next command would send, read the way every command reads the window.
    TSnapshot Collect() {
        window->ApplyOptionsToConfig();
        EXPECT_TRUE(window->CollectControlSettings());
        const TSettingsBlock block = MakeSettingsBlock();
        TSnapshot s{};
        std::copy(block.begin(), block.end(), s.begin());
        for (std::size_t at : kRandomBytes) s[at] = 0;
        s[kNvmChoice] = gOptNvmData;
        s[kNumCtrlOn] = gNumCtrlOn;
        for (int i = 0; i < 4; ++i)
            s[kNumCtrlLimit + i] =
                static_cast<int>((static_cast<std::uint32_t>(gNumCtrlLimit) >> (8 * i)) & 0xFF);
        return s;
    }

    void Run(const TCase &c) {
        SCOPED_TRACE(std::string(c.Chip) + ": " + c.What);
        const TForm &f = window->Form();
        Choose(c.Chip);
        StartState(f);
        if (c.Before) c.Before(f);
        const TSnapshot before = Collect();
        ASSERT_EQ(Collect(), before) << "collecting twice changes nothing";
        c.Set(f);
        const TSnapshot after = Collect();
        TSnapshot expected = before;
        for (const TChange &change : c.Changes) {
            if (change.Kind == TKind::Bits) {
                EXPECT_EQ(before[change.At] & change.Value, 0)
                    << "byte " << change.At << " had the bits already";
                expected[change.At] |= change.Value;
            } else if (change.Kind == TKind::Byte) {
                EXPECT_NE(before[change.At], change.Value)
                    << "byte " << change.At << " had the value already";
                expected[change.At] = change.Value;
            } else {
                expected[change.At] = after[change.At];
            }
        }
        for (std::size_t i = 0; i < kSnapshotLen; ++i)
            EXPECT_EQ(after[i], expected[i]) << "byte " << i << " was " << before[i];
    }

    TScriptedPrompts prompts;
};

constexpr const char *kNrf24 = "NRF24LE1-F16xx (Flash)";  // '$' series 0x20, with NVM
constexpr const char *kNrf51 = "NRF51822xxAAxx";          // '$' series 0x00
constexpr const char *kCc2530 = "CC2530F256";             // '#' series 0x30
constexpr const char *kMxd = "MXD2660xx";                 // '#' series 0x90

TEST_F(WindowControlReadersTest, EachControlSetsOnlyItsOwnBitsOfTheNextCommand) {
    const std::vector<TCase> cases = {
        // Control settings: times, clock and detection.
        {kNrf24,
         "Power On Stable Time",
         [](const TForm &f) { f.SpinEditPwr->setValue(120); },
         {Byte(56, 12)}},
        {kNrf24, "SCLK = 750KHz", [](const TForm &f) { f.ComBoxSpdCLK->setCurrentIndex(2); }, {Byte(57, 3)}},
        {kNrf24, "SCLK none", [](const TForm &f) { f.ComBoxSpdCLK->setCurrentIndex(-1); }, {Byte(57, 127)}},
        {kNrf24, "Chip In-Time", [](const TForm &f) { f.SpinEditIn->setValue(600); }, {Byte(54, 20)}},
        {kNrf24, "Chip Off-Time", [](const TForm &f) { f.SpinEditOut->setValue(330); }, {Byte(55, 11)}},
        {kNrf24, "Auto-Chip Detect", [](const TForm &f) { Check(f.CheckBoxAut); }, {Byte(5, 15)}},
        // Control flags.
        {kNrf24, "1.8V", [](const TForm &f) { Check(f.RadioGpVoltGroup->button(1)); }, {Bits(16, 0x04)}},
        {kNrf24, "5.0V", [](const TForm &f) { Check(f.RadioGpVoltGroup->button(2)); }, {Bits(16, 0x08)}},
        {kNrf24, "S/N Big Endian", [](const TForm &f) { Check(f.SNOrderChk); }, {Bits(16, 0x10)}},
        {kNrf24, "SN In OTP Area", [](const TForm &f) { Check(f.ChkBoxSNxOTP); }, {Bits(16, 0x20)}},
        {kNrf24, "Use Boot Load Driver.", [](const TForm &f) { Check(f.ChkBoxBLDrv); }, {Bits(16, 0x40)}},
        {kNrf24, "Delay Start", [](const TForm &f) { Check(f.ChkBoxDelay); }, {Bits(16, 0x80)}},
        // Operation and power flags.
        {kNrf24,
         "Chip Not Blank Error Exit.",
         [](const TForm &f) { Check(f.ChkBoxNotBlk); },
         {Bits(18, 0x01)}},
        {kNrf24,
         "Shut VO After Programming off",
         [](const TForm &f) { Check(f.ChkBoxShutPow, false); },
         {Bits(19, 0x01)}},
        {kNrf24,
         "Run Chip After Programming",
         [](const TForm &f) { Check(f.ChkBoxStrChip); },
         {Bits(19, 0x04)}},
        {kNrf24, "Disable H/W Protection", [](const TForm &f) { Check(f.ChkBoxDisHWP); }, {Bits(19, 0x40)}},
        {kNrf24, "No PowerDown after Erase", [](const TForm &f) { Check(f.ChkBoxErsRST); }, {Bits(19, 0x80)}},
        {kCc2530,
         "No PowerDown after Erase, not a Nordic part",
         [](const TForm &f) { Check(f.ChkBoxErsRST); },
         {}},
        // Number control and the bar-code constant mode.
        {kNrf24,
         "Enable Number Control",
         [](const TForm &f) { Check(f.CheckBoxCtrl); },
         {Byte(kNumCtrlOn, 15), Byte(kNumCtrlLimit, 1200 & 0xFF), Byte(kNumCtrlLimit + 1, 1200 >> 8),
          Byte(kNumCtrlLimit + 2, 0), Byte(kNumCtrlLimit + 3, 0)}},
        {kNrf24,
         "number limit",
         [](const TForm &f) { f.SpinEditNum->setValue(70000); },
         {Byte(kNumCtrlLimit, 70000 & 0xFF), Byte(kNumCtrlLimit + 1, (70000 >> 8) & 0xFF),
          Byte(kNumCtrlLimit + 2, 70000 >> 16)},
         [](const TForm &f) { Check(f.CheckBoxCtrl); }},
        {kNrf24,
         "Use BarCode Prog. Mode",
         [](const TForm &f) { Check(f.ChkBoxEnSNC); },
         {Byte(0, 0x35), Bits(17, 0x02)}},
        // Option panel, nRF24: NVM, debug, UICR write and the protection word.
        {kNrf24,
         "Write NVM Data",
         [](const TForm &f) { Check(f.CheckBoxNVM); },
         {Bits(17, 0x08), Byte(kNvmChoice, 1)}},
        {kNrf24, "Enable HW Debug", [](const TForm &f) { Check(f.CheckBoxHWD); }, {Bits(17, 0x40)}},
        {kNrf24, "Write UICR Data", [](const TForm &f) { Check(f.ChkBoxEnWtUICR); }, {Bits(17, 0x02)}},
        {kNrf24,
         "first protection box",
         [](const TForm &f) { Check(f.ChkBoxLockBug); },
         {Byte(20, 0x00), Byte(24, 0x00)}},
        {kNrf24,
         "protected pages from 5",
         [](const TForm &f) { f.ComBoxNUPP->setCurrentIndex(5); },
         {Byte(21, 0x05)},
         [](const TForm &f) { Check(f.ChkBoxLockBug); }},
        {kNrf24,
         "Disable H/W Protection on a protected part",
         [](const TForm &f) { Check(f.ChkBoxDisHWP); },
         {Byte(20, 0x5A), Byte(24, 0x5A), Bits(19, 0x40)},
         [](const TForm &f) { Check(f.ChkBoxLockBug); }},
        // nRF51: the two protection boxes own the two halves of the word and tick the UICR write.
        {kNrf51, "first protection box", [](const TForm &f) { Check(f.ChkBoxLockBug); },
         With({Byte(21, 0x00), Bits(17, 0x02)}, OptionAreaChecks())},
        {kNrf51, "second protection box", [](const TForm &f) { Check(f.ChkBoxLockPag); },
         With({Byte(20, 0x00), Byte(24, 0x00), Bits(17, 0x02)}, OptionAreaChecks())},
        // MXD: NVM data, the lock word and the S/N in the OTP area.
        {kMxd, "Write NVM Data", [](const TForm &f) { Check(f.CheckBoxNVM); }, {Bits(17, 0x03)}},
        {kMxd,
         "first protection box",
         [](const TForm &f) { Check(f.ChkBoxLockBug); },
         {Byte(20, 0x01), Byte(21, 0x80), Byte(24, 0x01)}},
        {kMxd,
         "SN In OTP Area",
         [](const TForm &f) { Check(f.ChkBoxSNxOTP); },
         {Bits(16, 0x20), Bits(17, 0x08)}},
    };
    for (const TCase &c : cases) Run(c);
}

}  // namespace
}  // namespace quenby::test
