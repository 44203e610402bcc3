// The option boxes of the main window as a chip choice and a load leave them, checked by what the
// next command sends: a loaded nRF52 UICR read back into the protection boxes, the regulator code
// of a freshly chosen nRF52 part, and boxes a layout hides.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <string>
#include <utility>
#include <vector>

#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "tests/common/IntelHexRecord.h"
#include "tests/common/OperatorKeys.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

class ChipOptionsWindow : public ChipWindowFixture {
protected:
    // An nRF52 image: a little code at 0 and the UICR APPROTECT word at 0x10001208.
    QString WriteNrf52File(std::uint8_t apProtect) {
        std::string text = HexRecord(0x0000, 0x00, {0x01, 0x02, 0x03, 0x04}) + "\n";
        text += HexRecord(0x0000, 0x04, {0x10, 0x00}) + "\n";
        text += HexRecord(0x1208, 0x00, {apProtect, 0xFF, 0xFF, 0xFF}) + "\n";
        text += HexRecord(0x0000, 0x01, {}) + "\n";
        const QString path = appDir.path() + "/uicr.hex";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    void Load(const QString &path) {
        prompts.QueueFileName(path);
        window->Form().SpdBtnOpen->click();
        ASSERT_EQ(gFileLoaded, 1);
    }
    // "Write Chip UICR data" with no box connected: the command prepares what it would send.
    void WriteUicr() { window->Form().WriteChipUICR1->trigger(); }
    void TypeInto(QLineEdit *edit, const QString &text) {
        TypeOver(*window, edit, text);
        ASSERT_EQ(edit->text(), text);
    }

    TScriptedPrompts prompts;
};

// A file that protects the chip with the hardware protection off (0x5A) must come back as 0x5A,
// one that protects it fully as 0x00, whatever the hardware box showed before the load.
TEST_F(ChipOptionsWindow, LoadedNrf52ProtectionIsWrittenBackAsTheFileGivesIt) {
    struct Case {
        std::uint8_t apProtect;
        bool hwBoxBefore;
        bool lockBox, hwBox;
        std::uint16_t lockWord;
    };
    const Case cases[] = {
        {0x5A, false, true, true, 0xFF5A},
        {0x00, true, true, false, 0xFF00},
        {0xFF, true, false, true, 0xFFFF},  // an open chip leaves the hardware box alone
    };
    const TMainVQX4Form &f = window->Form();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "APPROTECT 0x" << std::hex << int{c.apProtect});
        Choose("NRF52832-QFAA");
        f.ChkBoxDisHWP->setChecked(c.hwBoxBefore);
        Load(WriteNrf52File(c.apProtect));
        EXPECT_EQ(f.ChkBoxLockBug->isChecked(), c.lockBox);
        EXPECT_EQ(f.ChkBoxDisHWP->isChecked(), c.hwBox);

        WriteUicr();
        EXPECT_EQ(gConfigBuf[0x208], c.apProtect);
        const TSettingsBlock block = MakeSettingsBlock();
        EXPECT_EQ(block[20] | block[21] << 8, c.lockWord);
        EXPECT_EQ(block[24], c.apProtect);
    }
}

// A freshly chosen nRF52 part keeps the chip's default regulator voltage in REGOUT0, also for
// parts whose catalogue entry does not set it, and also after a part that read another code.
TEST_F(ChipOptionsWindow, FreshNrf52PartWritesTheDefaultRegulatorCode) {
    for (const char *chip : {"NRF52832-QFAA", "NRF52840-QIAA", "NRF52810-QFAA"}) {
        SCOPED_TRACE(chip);
        gUicrRegOut0 = 0x00;  // a fresh run, or what an earlier file read back
        Choose(chip);
        WriteUicr();
        EXPECT_EQ(gConfigBuf[0x304], 0xFF);
        EXPECT_EQ(MakeSettingsBlock()[59], 0xFF);
    }
}

// A box the new chip's layout hides is sent unticked, whatever the chip before left in it; a box
// a layout ticks and hides on purpose stays ticked.
TEST_F(ChipOptionsWindow, HiddenOptionBoxesAreNotSentForTheNextChip) {
    struct Case {
        const char *before;
        const char *tick;  // a box the operator ticks on the chip before, or none
        const char *after;
        std::uint8_t controlFlags;  // bits 0x20 S/N in OTP and 0x40 boot-load driver, as sent
    };
    const Case cases[] = {
        {"MXD2657xx", nullptr, "PAR2801xx", 0x00},
        {"NRF52832-QFAA", nullptr, "PAR2801xx", 0x00},
        {"NRF5340QKAA", nullptr, "PAR2801xx", 0x00},
        {"NRF24LE1-F16xx (Flash)", "ChkBoxSNxOTP", "CC2530F256", 0x00},
        {"NRF24LE1-F16xx (Flash)", "ChkBoxSNxOTP", "NRF52832-QFAA", 0x40},
        {"PAR2801xx", nullptr, "MXD2657xx", 0x40},
    };
    const TMainVQX4Form &f = window->Form();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.after);
        Choose(c.before);
        if (c.tick) window->findChild<QCheckBox *>(c.tick)->setChecked(true);
        Choose(c.after);
        WriteUicr();
        EXPECT_EQ(gControlFlags & 0x60, c.controlFlags);
        EXPECT_EQ(MakeSettingsBlock()[16] & 0x60, c.controlFlags);
        EXPECT_EQ(f.ChkBoxBLDrv->isChecked(), (c.controlFlags & 0x40) != 0);
    }
}

// After a '$' part whose layout greys the interface voltage, every '#' part lets the operator
// choose it again, and the choice is what the next command sends (settings byte 16, bits 2-3).
TEST_F(ChipOptionsWindow, TiPartsLetTheVoltageBeChosenAfterAPartThatGreysIt) {
    const std::pair<const char *, const char *> cases[] = {
        {"NRF24LE1-F16xx (Flash)", "CC2530F256"}, {"NRF24LE1-Oxxxx (OTP)", "CC2640R2Fxxx"},
        {"nRF5001", "CC2340R52E0RGER"},           {"NRF24LE1-F16xx (Flash)", "CC8520xxx"},
        {"NRF24LE1-Oxxxx (OTP)", "PAR2801xx"},    {"nRF5001", "MXD6210xx"},
        {"NRF24LE1-F16xx (Flash)", "MXD2657xx"},
    };
    const TMainVQX4Form &f = window->Form();
    for (const auto &[before, after] : cases) {
        SCOPED_TRACE(std::string(before) + " then " + after);
        Choose(before);
        ASSERT_FALSE(f.RadioGpVolt->isEnabled());
        Choose(after);
        EXPECT_TRUE(f.RadioGpVolt->isEnabled());
        if (!f.RadioGpVolt->isVisibleTo(window.get())) continue;  // the CCFG layouts hide it
        f.RadioGpVoltGroup->button(1)->click();                   // "1.8V"
        EXPECT_EQ(f.RadioGpVoltGroup->checkedId(), 1);
        WriteUicr();
        EXPECT_EQ((MakeSettingsBlock()[16] >> 2) & 3, 1);
    }
}

// An MXD part that keeps its S/N in OTP shows its protection box with the form's caption, whatever
// the chip before called it.
TEST_F(ChipOptionsWindow, MxdProtectionBoxShowsTheFormsCaption) {
    const TMainVQX4Form &f = window->Form();
    for (const char *before : {"CC2640R2Fxxx", "CC2530F256", "NRF24LE1-F16xx (Flash)", "NRF5340QKAA"}) {
        SCOPED_TRACE(before);
        Choose(before);
        Choose("MXD2657xx");
        EXPECT_TRUE(f.ChkBoxLockBug->isVisibleTo(window.get()));
        EXPECT_EQ(f.ChkBoxLockBug->text(), "Protect all code.");
    }
}

// The S/N edits convert their texts as every edit box does: a sign typed before the number, or a
// blank pasted before it, is taken. (A typed blank starts Auto, as everywhere in the window.)
TEST_F(ChipOptionsWindow, SerialNumberEditsTakeASignOrABlank) {
    const TMainVQX4Form &f = window->Form();
    Choose("NRF52832-QFAA");
    f.CheckBoxSN->setChecked(true);
    TypeInto(f.SNEdit, "+1234");
    TypeInto(f.GainEdit, "+2");
    TypeInto(f.AddrEdit, "+0x1080");
    WriteUicr();
    EXPECT_TRUE(prompts.Recorded().empty()) << prompts.Texts().join(" | ").toStdString();
    EXPECT_EQ(gSnValue, 1234u);
    EXPECT_EQ(gSnStep, 2);
    EXPECT_EQ(gSnAddress, 0x1080u);

    f.SNEdit->setText(" 77");
    f.AddrEdit->setText("  $20");
    WriteUicr();
    EXPECT_TRUE(prompts.Recorded().empty()) << prompts.Texts().join(" | ").toStdString();
    EXPECT_EQ(gSnValue, 77u);
    EXPECT_EQ(gSnAddress, 0x20u);
}

}  // namespace
}  // namespace quenby::test
