/*
 * These tests drive the nRF52 UICR dialog. FormShow reads five option-byte globals into the
 * controls: the two reset-pin bytes, the NFC byte, the option flags and the regulator byte. OK
 * writes them back. Each reset-pin byte packs a pin index from 0 to 31 in its low five bits, with
 * bit 7 clear when connected and bit 5 set for the port box. The option flags keep ITM in bit 0
 * and FPB in bit 1, and set bit 4 for supply item 0. The regulator item sits in the low three
 * bits. The sub-type and NFC globals decide which controls show and how tall the form is.
 */
#include "chip/Cfg5283x.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <functional>
#include <tuple>

#include "chip/RadioGroupBox.h"
#include "link/DefinVQX4.h"
#include "tests/chip/OptionDialogFixture.h"

namespace quenby::test {
namespace {

// The five bytes in a fixed order (reset 0, reset 1, NFC, flags, regulator), so one tuple
// comparison checks them all.
auto OptionBytes() {
    return std::make_tuple(gUicrPselReset0, gUicrPselReset1, gUicrNfcPins, gUicrOptFlags, gUicrRegOut0);
}

void SetOptionBytes(std::uint8_t psel0, std::uint8_t psel1, std::uint8_t nfc, std::uint8_t opt,
                    std::uint8_t reg) {
    gUicrPselReset0 = psel0;
    gUicrPselReset1 = psel1;
    gUicrNfcPins = nfc;
    gUicrOptFlags = opt;
    gUicrRegOut0 = reg;
}

class Cfg52xUICRForm : public OptionDialogFixture {
protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        gChipFamily = '$';
        gChipSeries = 0x10;
        // Sub-type 48 with NFC is the case that shows every control in
        // ShowsOnlyTheControlsOfTheSubType.
        gChipSubType = 48;
        gChipHasNfc = 1;
        gChipName = QStringLiteral("nRF52840");
    }

    static TRadioGroupBox *Radio(const QObject &form, const char *name) {
        return Control<TRadioGroupBox>(form, name);
    }
    // i == 0 sets the PSELRESET(0) controls; any other i sets PSELRESET(1).
    static void SetResetPin(const QObject &form, int i, int pin, bool connected, bool usePort) {
        Control<QComboBox>(form, i == 0 ? "ComBoxPRS0" : "ComBoxPRS1")->setCurrentIndex(pin);
        Control<QCheckBox>(form, i == 0 ? "ChkBoxPRSC0" : "ChkBoxPRSC1")->setChecked(connected);
        Control<QCheckBox>(form, i == 0 ? "ChkBoxPR0" : "ChkBoxPR1")->setChecked(usePort);
    }
};

TEST_F(Cfg52xUICRForm, NamesEveryControlWithItsCaption) {
    TCfg52xUICRForm form;
    ExpectCaptions(form, {
                             {"GroupBox1", "PSELRESET(0)"},
                             {"GroupBox2", "PSELRESET(1)"},
                             {"ChkBoxPRSC0", "RST Connection."},
                             {"ChkBoxPRSC1", "RST Connection."},
                             {"ChkBoxPR0", "Use Port 1"},
                             {"ChkBoxPR1", "Use Port 1"},
                             {"RadioGrpNFC", "NFC Antenna Setup"},
                             {"GroupBoxBDCTR", "DEBUGCTRL"},
                             {"ChkBoxITM", "Disable CPU ITM and ETM functionality"},
                             {"ChkBoxFPB", "Disable CPU FPB unit."},
                             {"RadioGroupEXTS", "EXTSUPPLY"},
                             {"LabelRegO", "REGOUT0 : "},
                             {"BitBtnOK", "OK"},
                             {"BitBtnCE", "Cancel"},
                         });
    // Before FormShow each pin list holds 32 items and sits on item 31.
    for (const char *name : {"ComBoxPRS0", "ComBoxPRS1"}) {
        const QComboBox *combo = Control<QComboBox>(form, name);
        ASSERT_EQ(combo->count(), 32) << name;
        EXPECT_EQ(combo->itemText(0), "Px.0");
        EXPECT_EQ(combo->itemText(31), "Px.31");
        EXPECT_EQ(combo->currentIndex(), 31);
    }
    const QComboBox *rego = Control<QComboBox>(form, "ComBoxREGO");
    ASSERT_EQ(rego->count(), 8);
    EXPECT_EQ(rego->itemText(2), "010 : 2.4V");
    EXPECT_EQ(rego->itemText(7), "111 : Default voltage: 1.8 V");
    // Before FormShow the regulator list sits on item 7 and both radio groups on item 1.
    EXPECT_EQ(rego->currentIndex(), 7);
    EXPECT_EQ(Radio(form, "RadioGrpNFC")->Item(0)->text(), "0 : Operation as GPIO Pins.");
    EXPECT_EQ(Radio(form, "RadioGrpNFC")->Item(1)->text(), "1 : Operation as NFC antenna Pins");
    EXPECT_EQ(Radio(form, "RadioGrpNFC")->ItemIndex(), 1);
    EXPECT_EQ(Radio(form, "RadioGroupEXTS")->Item(0)->text(), "0 : Disable Draw from VDD.");
    EXPECT_EQ(Radio(form, "RadioGroupEXTS")->Item(1)->text(), "1 : Enable Draw from VDD.");
    EXPECT_EQ(Radio(form, "RadioGroupEXTS")->ItemIndex(), 1);

    // The title takes the chip name only when FormShow runs.
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Config nRF52840 Setting");
}

// The reset-pin byte keeps bit 6 set; bit 7 is clear when connected, bit 5 set with the port box.
TEST_F(Cfg52xUICRForm, EncodesEachResetPinChoice) {
    struct Case {
        int Pin;
        bool Connected;
        bool UsePort;
        std::uint8_t Byte;
    };
    // Pin 21 is 0x15. Connected sets only bit 6: 0x40|0x15 = 0x55. Unconnected with the port box
    // adds bits 7 and 5: 0xC0|0x20|0x15 = 0xF5. Pin 0 connected with the port box gives 0x60. Pin
    // 31 with neither gives 0xC0|0x1F = 0xDF.
    for (const Case &c : {Case{21, true, false, 0x55}, Case{21, false, true, 0xF5}, Case{0, true, true, 0x60},
                          Case{31, false, false, 0xDF}}) {
        // Each case starts from the same bytes and a new form, so no case leans on another.
        SetOptionBytes(0xFF, 0xFF, 0xFF, 0, 0xFF);
        TCfg52xUICRForm form;
        form.FormShow();
        SetResetPin(form, 0, c.Pin, c.Connected, c.UsePort);
        SetResetPin(form, 1, c.Pin, c.Connected, c.UsePort);
        form.BitBtnOKClick();
        EXPECT_EQ(gUicrPselReset0, c.Byte) << c.Pin << c.Connected << c.UsePort;
        EXPECT_EQ(gUicrPselReset1, c.Byte) << c.Pin << c.Connected << c.UsePort;

        // A second form reads the stored byte back, which checks that decoding inverts encoding.
        TCfg52xUICRForm reopened;
        reopened.FormShow();
        EXPECT_EQ(Control<QComboBox>(reopened, "ComBoxPRS1")->currentIndex(), c.Pin);
        EXPECT_EQ(Control<QCheckBox>(reopened, "ChkBoxPRSC1")->isChecked(), c.Connected);
        EXPECT_EQ(Control<QCheckBox>(reopened, "ChkBoxPR1")->isChecked(), c.UsePort);
    }
}

TEST_F(Cfg52xUICRForm, EncodesNfcDebugSupplyAndRegulator) {
    // A regulator byte of 0x02 shows as item 2.
    SetOptionBytes(0xFF, 0xFF, 0xFF, 0, 0x02);
    TCfg52xUICRForm form;
    form.FormShow();
    EXPECT_EQ(Control<QComboBox>(form, "ComBoxREGO")->currentIndex(), 2);
    Radio(form, "RadioGrpNFC")->SetItemIndex(0);
    Control<QCheckBox>(form, "ChkBoxITM")->setChecked(true);
    Control<QCheckBox>(form, "ChkBoxFPB")->setChecked(true);
    Radio(form, "RadioGroupEXTS")->SetItemIndex(0);
    Control<QComboBox>(form, "ComBoxREGO")->setCurrentIndex(7);
    form.BitBtnOKClick();
    // GPIO clears bit 0 of the NFC byte (0xFE). Flags 0x13 = ITM 0x01 | FPB 0x02 | supply item 0
    // at 0x10. Regulator item 7 stores 0xF8|7 = 0xFF.
    EXPECT_EQ(OptionBytes(), std::make_tuple(0xFF, 0xFF, 0xFE, 0x13, 0xFF));

    TCfg52xUICRForm reopened;
    reopened.FormShow();
    EXPECT_EQ(Radio(reopened, "RadioGrpNFC")->ItemIndex(), 0);
    EXPECT_TRUE(Control<QCheckBox>(reopened, "ChkBoxITM")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(reopened, "ChkBoxFPB")->isChecked());
    EXPECT_EQ(Radio(reopened, "RadioGroupEXTS")->ItemIndex(), 0);
    Radio(reopened, "RadioGrpNFC")->SetItemIndex(1);
    Control<QCheckBox>(reopened, "ChkBoxFPB")->setChecked(false);
    Control<QComboBox>(reopened, "ComBoxREGO")->setCurrentIndex(0);
    reopened.BitBtnOKClick();
    // NFC item 1 gives 0xFF again, FPB off leaves 0x11, and regulator item 0 stores 0xF8.
    EXPECT_EQ(OptionBytes(), std::make_tuple(0xFF, 0xFF, 0xFF, 0x11, 0xF8));
}

// Each control changed alone stores its own byte, bit or pin and nothing else.
TEST_F(Cfg52xUICRForm, StoresOneChangedControlAlone) {
    using Bytes = std::tuple<int, int, int, int, int>;
    struct Case {
        const char *What;
        std::function<void(const QObject &)> Change;
        Bytes Expected;
    };
    // The starting reset bytes 0x55 and 0xF5 are the pin-21 encodings from
    // EncodesEachResetPinChoice. Pin 3 in PSELRESET(0) turns 0x55 into 0x43, keeping bits 6 and 7.
    // Ticking the connection of PSELRESET(1) clears only bit 7: 0xF5 becomes 0x75. Regulator item
    // 5 stores 0xF8|5 = 0xFD.
    const Case cases[] = {
        {"ITM",
         [](const QObject &f) { Control<QCheckBox>(f, "ChkBoxITM")->setChecked(true); },
         {0x55, 0xF5, 0xFF, 0x01, 0xFA}},
        {"FPB",
         [](const QObject &f) { Control<QCheckBox>(f, "ChkBoxFPB")->setChecked(true); },
         {0x55, 0xF5, 0xFF, 0x02, 0xFA}},
        {"EXTS",
         [](const QObject &f) { Radio(f, "RadioGroupEXTS")->SetItemIndex(0); },
         {0x55, 0xF5, 0xFF, 0x10, 0xFA}},
        {"NFC",
         [](const QObject &f) { Radio(f, "RadioGrpNFC")->SetItemIndex(0); },
         {0x55, 0xF5, 0xFE, 0x00, 0xFA}},
        {"PRS0",
         [](const QObject &f) { Control<QComboBox>(f, "ComBoxPRS0")->setCurrentIndex(3); },
         {0x43, 0xF5, 0xFF, 0x00, 0xFA}},
        {"PRSC1",
         [](const QObject &f) { Control<QCheckBox>(f, "ChkBoxPRSC1")->setChecked(true); },
         {0x55, 0x75, 0xFF, 0x00, 0xFA}},
        {"REGO",
         [](const QObject &f) { Control<QComboBox>(f, "ComBoxREGO")->setCurrentIndex(5); },
         {0x55, 0xF5, 0xFF, 0x00, 0xFD}},
    };
    for (const Case &c : cases) {
        SetOptionBytes(0x55, 0xF5, 0xFF, 0x00, 0xFA);
        TCfg52xUICRForm form;
        form.FormShow();
        c.Change(form);
        form.BitBtnOKClick();
        EXPECT_EQ(OptionBytes(), c.Expected) << c.What;
    }
}

// Each option bit shows in its own control only.
TEST_F(Cfg52xUICRForm, ReadsEachOptionBitIntoItsControl) {
    struct Case {
        int OptFlags, RegOut;
        bool Itm, Fpb;
        int Exts, Rego;
    };
    // Bits other than 0, 1 and 4 are ignored: 0xEC has none of them and shows both boxes clear
    // with supply item 1. Only the low three bits pick the regulator item: 0x03 shows item 3 and
    // 0xFF shows item 7.
    for (const Case &c : {Case{0x01, 0xF8, true, false, 1, 0}, Case{0x02, 0xFD, false, true, 1, 5},
                          Case{0x10, 0x03, false, false, 0, 3}, Case{0xEC, 0xFF, false, false, 1, 7}}) {
        SetOptionBytes(0xFF, 0xFF, 0xFF, c.OptFlags, c.RegOut);
        TCfg52xUICRForm form;
        form.FormShow();
        SCOPED_TRACE(testing::Message() << "flags " << c.OptFlags << " regout " << c.RegOut);
        EXPECT_EQ(Control<QCheckBox>(form, "ChkBoxITM")->isChecked(), c.Itm);
        EXPECT_EQ(Control<QCheckBox>(form, "ChkBoxFPB")->isChecked(), c.Fpb);
        EXPECT_EQ(Radio(form, "RadioGroupEXTS")->ItemIndex(), c.Exts);
        EXPECT_EQ(Control<QComboBox>(form, "ComBoxREGO")->currentIndex(), c.Rego);
    }
}

TEST_F(Cfg52xUICRForm, ShowsOnlyTheControlsOfTheSubType) {
    struct Case {
        std::uint8_t SubType;
        bool Nfc;
        bool Ports, DebugCtrl, ExtSupply, RegOut;
        int Height, ButtonTop;
    };
    // In these cases sub-types below 32 show only the reset groups, with a height of 270. From 32
    // on, the port boxes and regulator appear and the height is 403. From 40 on, debug control
    // appears, and at 48 the supply group. The NFC group follows gChipHasNfc in every case.
    for (const Case &c : {Case{16, false, false, false, false, false, 270, 180},
                          Case{16, true, false, false, false, false, 270, 180},
                          Case{31, true, false, false, false, false, 270, 180},
                          Case{32, false, true, false, false, true, 403, 328},
                          Case{39, true, true, false, false, true, 403, 328},
                          Case{40, true, true, true, false, true, 403, 328},
                          Case{47, true, true, true, false, true, 403, 328},
                          Case{48, true, true, true, true, true, 403, 328}}) {
        gChipSubType = c.SubType;
        gChipHasNfc = c.Nfc;
        TCfg52xUICRForm form;
        form.FormShow();
        // isHidden is used because the form is never put on screen, and isVisible would then be
        // false for every child.
        const auto shown = [&form](const char *name) { return !Control<QWidget>(form, name)->isHidden(); };
        SCOPED_TRACE(testing::Message() << "sub-type " << int(c.SubType) << " nfc " << c.Nfc);
        EXPECT_TRUE(shown("GroupBox1"));
        EXPECT_TRUE(shown("GroupBox2"));
        EXPECT_EQ(shown("RadioGrpNFC"), c.Nfc);
        EXPECT_EQ(shown("ChkBoxPR0"), c.Ports);
        EXPECT_EQ(shown("ChkBoxPR1"), c.Ports);
        EXPECT_EQ(shown("GroupBoxBDCTR"), c.DebugCtrl);
        EXPECT_EQ(shown("RadioGroupEXTS"), c.ExtSupply);
        EXPECT_EQ(shown("LabelRegO"), c.RegOut);
        EXPECT_EQ(shown("ComBoxREGO"), c.RegOut);
        EXPECT_EQ(form.height(), c.Height);
        EXPECT_EQ(Control<QWidget>(form, "BitBtnOK")->y(), c.ButtonTop);
        EXPECT_EQ(Control<QWidget>(form, "BitBtnCE")->y(), c.ButtonTop);
    }
}

// OK without a change stores nothing, whether the bytes are the start-up ones (the regulator byte
// starts at 0, which the list shows as item 0), values the dialog wrote, or values it never writes.
TEST_F(Cfg52xUICRForm, OkWithoutChangeKeepsEveryByte) {
    // The first row holds the start-up bytes, the second bytes the dialog writes itself, and the
    // third bytes it never writes. The third row has a reset byte without bit 6 and a regulator
    // byte without the upper bits, neither of which an untouched OK may rewrite.
    const std::tuple<int, int, int, int, int> cases[] = {
        {0xFF, 0xFF, 0xFF, 0x00, 0x00},
        {0x55, 0xF5, 0xFE, 0x13, 0xFA},
        {0x15, 0x3F, 0x02, 0xEC, 0x05},
    };
    for (const auto &[p0, p1, nfc, opt, reg] : cases) {
        SetOptionBytes(p0, p1, nfc, opt, reg);
        // The config buffer is filled too, to check that this dialog leaves it alone.
        FillConfigPattern();
        const auto config = gConfigBuf;
        Operate([](QDialog &dialog) { Click(dialog, "BitBtnOK"); });
        EXPECT_TRUE(TCfg52xUICRForm::Execute(nullptr));
        EXPECT_EQ(OptionBytes(), std::make_tuple(p0, p1, nfc, opt, reg));
        EXPECT_EQ(gConfigBuf, config);
    }
}

// A list the operator moves away from and back stores its item, though the dialog showed the
// same item: the regulator byte of a fresh run (0) shows as item 0 and becomes 0xF8.
TEST_F(Cfg52xUICRForm, EditedListIsStoredEvenWhereItEndsOnTheShownItem) {
    SetOptionBytes(0xFF, 0xFF, 0xFF, 0x00, 0x00);
    Operate([](QDialog &dialog) {
        EXPECT_EQ(Control<QComboBox>(dialog, "ComBoxREGO")->currentIndex(), 0);
        // Down then Up ends on item 0 again, yet the list counts as edited, so the 0x00 byte is
        // rewritten as 0xF8.
        KeysTo(dialog, "ComBoxREGO", {Qt::Key_Down, Qt::Key_Up});
        Click(dialog, "BitBtnOK");
    });
    EXPECT_TRUE(TCfg52xUICRForm::Execute(nullptr));
    EXPECT_EQ(OptionBytes(), std::make_tuple(0xFF, 0xFF, 0xFF, 0x00, 0xF8));
}

TEST_F(Cfg52xUICRForm, CancelKeepsEveryByteWhateverWasChanged) {
    SetOptionBytes(0x55, 0xF5, 0xFE, 0x13, 0xFA);
    Operate([](QDialog &dialog) {
        Control<QComboBox>(dialog, "ComBoxPRS0")->setCurrentIndex(3);
        Control<QCheckBox>(dialog, "ChkBoxITM")->setChecked(false);
        Control<QComboBox>(dialog, "ComBoxREGO")->setCurrentIndex(7);
        Radio(dialog, "RadioGrpNFC")->SetItemIndex(1);
        Click(dialog, "BitBtnCE");
    });
    EXPECT_FALSE(TCfg52xUICRForm::Execute(nullptr));
    // The fixture's count of dialog runs shows Execute showed the dialog exactly once.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(OptionBytes(), std::make_tuple(0x55, 0xF5, 0xFE, 0x13, 0xFA));
}

}  // namespace
}  // namespace quenby::test
