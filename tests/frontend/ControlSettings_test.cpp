// The option controls read into the settings variables: times and clock code, the flag bytes
// with the bits each keeps, number control, the serial-number step at its place in the order,
// and the control-setting line of the log.

#include "frontend/ControlSettings.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "frontend/MainVQX4.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

class ControlSettingsTest : public ModelFixture {
protected:
    void Chip(std::uint8_t family, std::uint8_t series, std::uint8_t subType) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }
    void Collect(const TControlPanelState &panel, const std::function<bool()> &sn = {}) {
        EXPECT_TRUE(CollectControlSettings(panel, sn));
    }
};

TEST_F(ControlSettingsTest, TimesAndClockInTheBoxUnits) {
    struct Case {
        int pwr, clk, in, out;
        bool aut;
        std::uint8_t stable, sclk, inTime, offTime, detect;
    };
    const std::vector<Case> cases = {
        {50, 0, 510, 510, false, 5, 0, 17, 17, 0},     // start values
        {55, 5, 300, 2000, true, 5, 31, 10, 66, 15},   // 55 ms cut to 5; "SCLK = 100KHz"
        {1000, -1, 1500, 329, false, 100, 127, 50, 10, 0},  // no clock item
        {10, 1, 539, 300, true, 1, 1, 17, 10, 15},
        {10, 2, 300, 300, false, 1, 3, 10, 10, 0},
        {10, 3, 300, 300, false, 1, 7, 10, 10, 0},
        {10, 4, 300, 300, false, 1, 15, 10, 10, 0},
        {10, 6, 300, 300, false, 1, 127, 10, 10, 0},  // past the last item
    };
    for (const Case &c : cases) {
        TControlPanelState p;
        p.SpinEditPwr = c.pwr;
        p.ComBoxSpdCLK = c.clk;
        p.SpinEditIn = c.in;
        p.SpinEditOut = c.out;
        p.CheckBoxAut = c.aut;
        Collect(p);
        EXPECT_EQ(gPowerStableTime, c.stable) << c.pwr;
        EXPECT_EQ(gSclkCode, c.sclk) << c.clk;
        EXPECT_EQ(gChipInTime, c.inTime) << c.in;
        EXPECT_EQ(gChipOffTime, c.offTime) << c.out;
        EXPECT_EQ(gAutoDetect, c.detect);
    }
}

TEST_F(ControlSettingsTest, ControlFlagsKeepOnlyTheFamilyBits) {
    struct Case {
        std::uint8_t before;
        int volt;
        bool delay, otp, bigEndian, bootDriver;
        std::uint8_t after;
    };
    const std::vector<Case> cases = {
        {0x00, 1, true, false, true, false, 0x94},  // 1.8V + Delay Start + S/N Big Endian
        {0x03, 1, true, false, true, false, 0x97},
        {0xFC, 0, false, false, false, false, 0x00},  // earlier bits do not linger
        {0xFD, 2, false, false, false, false, 0x09},  // 5.0V
        {0x02, -1, false, true, false, false, 0x22},  // no voltage item
        {0x00, 0, false, false, false, true, 0x40},
    };
    for (const Case &c : cases) {
        gControlFlags = c.before;
        TControlPanelState p;
        p.RadioGpVolt = c.volt;
        p.ChkBoxDelay = c.delay;
        p.ChkBoxSNxOTP = c.otp;
        p.SNOrderChk = c.bigEndian;
        p.ChkBoxBLDrv = c.bootDriver;
        Collect(p);
        EXPECT_EQ(gControlFlags, c.after) << int(c.before) << " volt " << c.volt;
    }
}

TEST_F(ControlSettingsTest, OperationAndPowerFlagsByFamily) {
    struct Case {
        const char *what;
        std::uint8_t family, series, subType, hexB;
        std::uint8_t powerBefore;
        bool notBlank, erasePowered, shutOff, runChip, noHwProtection;
        std::uint8_t op, power;
    };
    const std::vector<Case> cases = {
        {"Nordic, erase keeps power", cfNrf, csNrf52, 32, 0, 0x00, true, true, true, false, false, 0x01, 0x80},
        {"Nordic, box off clears bit 7", cfNrf, csNrf52, 32, 1, 0xFF, false, false, true, false, false, 0x00, 0x00},
        {"TI keeps bit 7 on", cfCc, csCc26xx, 0, 0, 0xFF, false, true, true, false, false, 0x00, 0x80},
        {"TI keeps bit 7 off", cfCc, 48, 0, 0, 0x7F, false, true, true, false, false, 0x00, 0x00},
        {"supply stays on, run, no H/W protection", cfNrf, csNrf51, 0, 0, 0x3E, false, false, false, true, true, 0x00,
         0x45},
        {"MXD OTP part, version B file", cfCc, csMxd, 32, 1, 0x00, true, false, true, false, false, 0x0D, 0x00},
        {"MXD NVR part, version A file", cfCc, csMxd, 31, 0, 0x80, false, true, true, false, false, 0x00, 0x80},
        {"version B outside MXD", cfCc, csPar2801, 32, 1, 0x00, false, false, true, false, false, 0x00, 0x00},
    };
    for (const Case &c : cases) {
        Chip(c.family, c.series, c.subType);
        gMxdHexVersionB = c.hexB;
        gPowerFlags = c.powerBefore;
        gOpFlags = 0xF0;
        TControlPanelState p;
        p.ChkBoxNotBlk = c.notBlank;
        p.ChkBoxErsRST = c.erasePowered;
        p.ChkBoxShutPow = c.shutOff;
        p.ChkBoxStrChip = c.runChip;
        p.ChkBoxDisHWP = c.noHwProtection;
        Collect(p);
        EXPECT_EQ(gOpFlags, c.op) << c.what;
        EXPECT_EQ(gPowerFlags, c.power) << c.what;
    }
}

TEST_F(ControlSettingsTest, NumberControlAndNvmData) {
    TControlPanelState p;
    p.SpinEditNum = 1200;
    p.CheckBoxNVM = true;
    Collect(p);
    EXPECT_EQ(gNumCtrlLimit, -1) << "number control off";
    EXPECT_EQ(gNumCtrlOn, 0);
    EXPECT_EQ(gOptNvmData, 0) << "a chip without NVM writes none";

    gChipHasNvm = 1;
    p.CheckBoxCtrl = true;
    Collect(p);
    EXPECT_EQ(gNumCtrlLimit, 1200);
    EXPECT_EQ(gNumCtrlOn, 15);
    EXPECT_EQ(gOptNvmData, 1);

    p.CheckBoxNVM = false;
    Collect(p);
    EXPECT_EQ(gOptNvmData, 0);
}

TEST_F(ControlSettingsTest, SerialNumberStepDecidesTheMxdOtpWriteBit) {
    struct Case {
        std::uint8_t series;
        bool snSetsOtp;
        std::uint8_t writeBefore, writeAfter;
    };
    const std::vector<Case> cases = {
        {csMxd, true, 0x00, 0x08},
        {csMxd, false, 0x0B, 0x03},
        {csNrfOtp, true, 0x00, 0x00},  // other series leave the bit to the S/N settings
        {csNrfOtp, false, 0x08, 0x08},
    };
    for (const Case &c : cases) {
        Chip(c.series == csMxd ? cfCc : cfNrf, c.series, 0);
        gWriteAreaFlags = c.writeBefore;
        TControlPanelState p;
        p.ChkBoxSNxOTP = !c.snSetsOtp;  // the S/N step overrides the box
        Collect(p, [&c] {
            gControlFlags = static_cast<std::uint8_t>(c.snSetsOtp ? gControlFlags | 0x20 : gControlFlags & ~0x20);
            return true;
        });
        EXPECT_EQ(gWriteAreaFlags, c.writeAfter) << int(c.series) << " " << c.snSetsOtp;
    }
}

TEST_F(ControlSettingsTest, SerialNumberStepRunsAfterTheNvmChoiceAndKeepsItsOwn) {
    gChipHasNvm = 1;
    gOptNvmData = 1;
    gNumCtrlLimit = 7;
    bool sawNvmChoice = false;
    Collect(TControlPanelState{}, [&] {
        sawNvmChoice = gOptNvmData == 0 && gNumCtrlLimit == -1;
        gOptNvmData = 1;  // an S/N in the NVM area ticks the NVM data
        gLogMemo->AddLine("> Serial No function is not used!");
        return true;
    });
    EXPECT_TRUE(sawNvmChoice);
    EXPECT_EQ(gOptNvmData, 1);
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "> Serial No function is not used!");
    EXPECT_TRUE(lines[1].startsWith("> Control Setting(Hex): "));
}

TEST_F(ControlSettingsTest, RefusedSerialNumberTextStopsBeforeTheCommandFlags) {
    Chip(cfCc, csMxd, 32);
    gWriteAreaFlags = 0x00;
    gSettingsMode = 0x33;
    TControlPanelState p;
    p.ChkBoxEnSNC = true;
    p.ChkBoxSNxOTP = true;
    EXPECT_FALSE(CollectControlSettings(p, [] { return false; }));
    EXPECT_EQ(gSettingsMode, 0x33);
    EXPECT_EQ(gWriteAreaFlags, 0x00);
    EXPECT_TRUE(log.Lines().isEmpty()) << "no settings line for a command that does not start";
}

TEST_F(ControlSettingsTest, SncModeSetsItsDataBitButNeverClearsIt) {
    TControlPanelState p;
    p.ChkBoxEnSNC = true;
    gWriteAreaFlags = 0x80;
    Collect(p);
    EXPECT_EQ(gSettingsMode, 0x35);
    EXPECT_EQ(gWriteAreaFlags, 0x82);
    p.ChkBoxEnSNC = false;
    Collect(p);
    EXPECT_EQ(gSettingsMode, 0);
    EXPECT_EQ(gWriteAreaFlags, 0x82);
}

TEST_F(ControlSettingsTest, LogsTheSettingsLineThenAnEmptyLine) {
    Chip(cfNrf, csNrf52, 0x20);
    gWriteAreaFlags = 0x02;
    gPowerFlags = 0x80;
    gLockWord = 0xFF00;
    gUicrPselReset0 = 0x15;
    gUicrPselReset1 = 0xFF;
    gUicrNfcPins = 0xFE;
    gUicrOptFlags = 0x00;
    gUicrRegOut0 = 0xAB;
    TControlPanelState p;
    p.RadioGpVolt = 1;
    p.ChkBoxDelay = true;
    p.SNOrderChk = true;
    p.ChkBoxErsRST = true;
    Collect(p);
    EXPECT_EQ(log.Lines(), QStringList({"> Control Setting(Hex): 10,20,94,02, 00,80,FF00,15, FF,FE,00,AB.", ""}));
}

// The main window with the chip dialog attached, as the program wires them.
class ControlSettingsWindowTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        window = std::make_unique<TProgrammerVQx>();
        chipForm = std::make_unique<TChipSeltForm>(window.get());
        window->AttachChipForm(*chipForm);
    }
    void TearDown() override {
        chipForm.reset();
        window.reset();
        ModelFixture::TearDown();
    }
    void Choose(const char *caption) {
        const TChipMenuRow *row = FindChipEntry(QString::fromUtf8(caption));
        ASSERT_NE(row, nullptr) << caption;
        chipForm->ChipItemClick(static_cast<int>(row - ChipMenuRows().data()));
    }
    std::vector<int> ConfigBytes(std::size_t offset, std::size_t n) const {
        return {gConfigBuf.begin() + offset, gConfigBuf.begin() + offset + n};
    }

    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TChipSeltForm> chipForm;
};

TEST_F(ControlSettingsWindowTest, WindowReadsItsOwnControls) {
    const TMainVQX4Form &f = window->Form();
    Choose("CC2530F256");
    const std::uint8_t familyBits = gControlFlags & 0x03;
    f.SpinEditPwr->setValue(55);
    f.ComBoxSpdCLK->setCurrentIndex(5);
    f.RadioGpVoltGroup->button(1)->setChecked(true);
    f.ChkBoxDelay->setChecked(true);
    f.SNOrderChk->setChecked(true);
    f.CheckBoxAut->setChecked(true);
    f.ChkBoxShutPow->setChecked(false);
    ASSERT_TRUE(window->CollectControlSettings());
    EXPECT_EQ(gPowerStableTime, 5);
    EXPECT_EQ(gSclkCode, 31);
    EXPECT_EQ(gControlFlags, 0x94 | familyBits);
    EXPECT_EQ(gAutoDetect, 15);
    EXPECT_EQ(gChipInTime, 17);
    EXPECT_EQ(gPowerFlags & 0x01, 0x01) << "supply stays on";
    f.ComBoxSpdCLK->setCurrentIndex(-1);
    ASSERT_TRUE(window->CollectControlSettings());
    EXPECT_EQ(gSclkCode, 127);
}

TEST_F(ControlSettingsWindowTest, SerialNumberTextThatIsNoNumberStopsTheCommand) {
    TScriptedPrompts prompts;
    const TMainVQX4Form &f = window->Form();
    Choose("NRF52832-QFAA");
    f.CheckBoxSN->setChecked(true);
    f.GainEdit->setText("zz");
    f.ChkBoxEnSNC->setChecked(true);
    gSettingsMode = 0x33;
    log.Clear();
    EXPECT_FALSE(window->CollectControlSettings());
    EXPECT_EQ(gSettingsMode, 0x33) << "what was stored before stays";
    EXPECT_TRUE(prompts.Texts().contains("'zz' is not a valid integer value"));
    for (const QString &line : log.Lines()) EXPECT_FALSE(line.startsWith("> Control Setting")) << line.toStdString();
}

// An nRF52 part chosen in the chip dialog, read-back protection ticked and reset pins set: the
// option buffer and the settings block of the next command.
TEST_F(ControlSettingsWindowTest, Nrf52ProtectionAndResetPinsReachTheNextCommand) {
    struct Case {
        const char *what;
        bool lockBug, noHwProtection, writeUicr;
        std::uint8_t psel0, psel1;
        std::uint16_t lockWord;
        std::uint8_t writeArea, power;
        std::vector<int> pselBytes;  // 0x200..0x207
    };
    const std::vector<Case> cases = {
        {"protected, pin 21 on reset 0", true, false, false, 0x15, 0xFF, 0xFF00, 0x02, 0x00,
         {0x95, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"protected with H/W protection off", true, true, false, 0xFF, 0xFF, 0xFF5A, 0x02, 0x40,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"open, pin 18 on reset 1", false, false, false, 0xFF, 0x12, 0xFFFF, 0x02, 0x00,
         {0xFF, 0xFF, 0xFF, 0xFF, 0x92, 0xFF, 0xFF, 0x7F}},
        {"open, no pins, no UICR write", false, false, false, 0xFF, 0xFF, 0xFFFF, 0x00, 0x00,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"open, UICR write ticked", false, false, true, 0xFF, 0xFF, 0xFFFF, 0x02, 0x00,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    const TMainVQX4Form &f = window->Form();
    for (const Case &c : cases) {
        Choose("NRF52832-QFAA");
        ASSERT_EQ(gChipSeries, csNrf52);
        ASSERT_TRUE(f.ChkBoxEnWtUICR->isChecked()) << "the nRF52 layout ticks the UICR write";
        f.ChkBoxLockBug->setChecked(c.lockBug);
        f.ChkBoxDisHWP->setChecked(c.noHwProtection);
        f.ChkBoxEnWtUICR->setChecked(c.writeUicr);
        gUicrPselReset0 = c.psel0;
        gUicrPselReset1 = c.psel1;
        log.Clear();

        window->ApplyOptionsToConfig();
        ASSERT_TRUE(window->CollectControlSettings());

        EXPECT_EQ(ConfigBytes(0x200, 8), c.pselBytes) << c.what;
        EXPECT_EQ(gConfigBuf[0x208], c.lockWord & 0xFF) << c.what;
        const TSettingsBlock block = MakeSettingsBlock();
        EXPECT_EQ(block[1], '$');
        EXPECT_EQ(block[2], 0x10);
        EXPECT_EQ(block[17], c.writeArea) << c.what;
        EXPECT_EQ(block[19], c.power) << c.what;
        EXPECT_EQ(block[20] | block[21] << 8, c.lockWord) << c.what;
        EXPECT_EQ(block[22], c.psel0) << c.what;
        EXPECT_EQ(block[23], c.psel1) << c.what;
        EXPECT_EQ(block[24], c.lockWord & 0xFF) << c.what;
        // The S/N settings write their line first, then the settings line and an empty line follow.
        const QStringList lines = log.Lines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "> Serial No function is not used!");
        EXPECT_TRUE(lines[1].startsWith("> Control Setting(Hex): 10,20,")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QString::asprintf(",%04X,%02X, %02X,", c.lockWord, c.psel0, c.psel1)))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], "");
    }
}

}  // namespace
}  // namespace quenby::test
