#include "chip/Cfg5340xRT.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "link/DefinVQX4.h"
#include "tests/chip/OptionDialogFixture.h"

namespace quenby::test {
namespace {

// The option buffer of a freshly chosen nRF5340: erased, with the open word at 0x000, 0x01C and
// 0x1000.
void FreshNrf5340Buffer() {
    gConfigBuf.fill(0xFF);
    for (std::size_t offset : {0x000, 0x01C, 0x1000}) SetConfigWord(gConfigBuf, offset, kWordOpen);
}

class Cfg53xUICRForm : public OptionDialogFixture {
protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        gChipFamily = '$';
        gChipSeries = 0x40;
        gChipName = QStringLiteral("nRF5340");
        FreshNrf5340Buffer();
    }
    static QCheckBox *Box(const QObject &form, const char *name) { return Control<QCheckBox>(form, name); }
};

TEST_F(Cfg53xUICRForm, NamesEveryControlWithItsCaption) {
    TCfg53xUICRForm form;
    EXPECT_EQ(form.windowTitle(), "Config NRF5340x UICR Settings.");
    ExpectCaptions(form, {
                             {"LabelRegO", "VREGH regulator output voltage.: "},
                             {"ChkBoxEnSAPP", "Enable Secure access port protection - AppCore"},
                             {"ChkBoxEnESP", "Enable Erase protection"},
                             {"ChkBoxEnNFC", "Disabled GPIO Operation as NFC antenna pins."},
                             {"CheckBoxEPNT", "Enable Protection - Network Core"},
                             {"BitBtnOK", "OK"},
                             {"BitBtnCE", "Cancel"},
                         });
    EXPECT_EQ(UnnamedLabelTexts(form), QStringList({"HFXO startup counter:  "}));
    const QComboBox *rego = Control<QComboBox>(form, "ComBoxREGO");
    ASSERT_EQ(rego->count(), 8);
    EXPECT_EQ(rego->itemText(0), "000 : 1.8V");
    EXPECT_EQ(rego->currentIndex(), 7);
    const QSpinBox *hfx = Control<QSpinBox>(form, "SpinEditHFX");
    EXPECT_EQ(std::make_tuple(hfx->minimum(), hfx->maximum(), hfx->value()), std::make_tuple(0, 255, 255));

    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Config nRF5340 Setting");
}

TEST_F(Cfg53xUICRForm, EraseProtectionAloneClearsOnlyItsWord) {
    auto expected = gConfigBuf;
    SetConfigWord(expected, 0x20, kWordCleared);
    TCfg53xUICRForm form;
    form.FormShow();
    EXPECT_FALSE(Box(form, "ChkBoxEnSAPP")->isChecked());
    Box(form, "ChkBoxEnESP")->setChecked(true);
    form.BitBtnOKClick();
    EXPECT_EQ(gConfigBuf, expected);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x1C), kWordOpen);
}

// Each control against the bytes it stores when set, and when set back; the reopened dialog shows
// what was stored.
TEST_F(Cfg53xUICRForm, StoresEachOptionAndShowsItAgain) {
    TCfg53xUICRForm form;
    form.FormShow();
    Control<QComboBox>(form, "ComBoxREGO")->setCurrentIndex(2);
    Control<QSpinBox>(form, "SpinEditHFX")->setValue(16);
    Box(form, "ChkBoxEnSAPP")->setChecked(true);
    Box(form, "ChkBoxEnESP")->setChecked(true);
    Box(form, "ChkBoxEnNFC")->setChecked(true);
    Box(form, "CheckBoxEPNT")->setChecked(true);
    form.BitBtnOKClick();
    EXPECT_EQ(gConfigBuf[0x10], 0xFA);
    EXPECT_EQ(gConfigBuf[0x14], 16);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x1C), kWordCleared);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x20), kWordCleared);
    EXPECT_EQ(gConfigBuf[0x28], 0xFE);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x1004), kWordCleared);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x1000), kWordOpen);

    TCfg53xUICRForm reopened;
    reopened.FormShow();
    EXPECT_EQ(Control<QComboBox>(reopened, "ComBoxREGO")->currentIndex(), 2);
    EXPECT_EQ(Control<QSpinBox>(reopened, "SpinEditHFX")->value(), 16);
    for (const char *name : {"ChkBoxEnSAPP", "ChkBoxEnESP", "ChkBoxEnNFC", "CheckBoxEPNT"}) {
        EXPECT_TRUE(Box(reopened, name)->isChecked()) << name;
        Box(reopened, name)->setChecked(false);
    }
    reopened.BitBtnOKClick();
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x1C), kWordOpen);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x20), kWordErased);
    EXPECT_EQ(gConfigBuf[0x28], 0xFF);
    EXPECT_EQ(ConfigWord(gConfigBuf, 0x1004), kWordErased);
}

// The boxes read the buffer as the chip does: secure protection is on for any word but the open
// one, the network core's box looks at the word's first byte, the NFC box at bit 0.
TEST_F(Cfg53xUICRForm, ReadsEachBoxFromItsBytes) {
    struct Case {
        std::size_t Offset;
        std::uint32_t Word;
        const char *Box;
        bool Checked;
    };
    for (const Case &c :
         {Case{0x1C, kWordOpen, "ChkBoxEnSAPP", false}, Case{0x1C, kWordErased, "ChkBoxEnSAPP", true},
          Case{0x1C, kWordCleared, "ChkBoxEnSAPP", true}, Case{0x20, kWordCleared, "ChkBoxEnESP", true},
          Case{0x20, 0x00000100, "ChkBoxEnESP", false}, Case{0x28, 0xFFFFFF02, "ChkBoxEnNFC", true},
          Case{0x28, 0xFFFFFF03, "ChkBoxEnNFC", false}, Case{0x1004, 0xFFFFFF00, "CheckBoxEPNT", true},
          Case{0x1004, 0x00000001, "CheckBoxEPNT", false}}) {
        FreshNrf5340Buffer();
        SetConfigWord(gConfigBuf, c.Offset, c.Word);
        TCfg53xUICRForm form;
        form.FormShow();
        EXPECT_EQ(Box(form, c.Box)->isChecked(), c.Checked) << c.Box << " " << std::hex << c.Word;
    }
}

TEST_F(Cfg53xUICRForm, ReadsTheRegulatorCodeFromItsLowBits) {
    for (const auto &[byte, item] : {std::pair{0xFB, 3}, std::pair{0x05, 5}, std::pair{0xF8, 0}}) {
        gConfigBuf[0x10] = static_cast<std::uint8_t>(byte);
        TCfg53xUICRForm form;
        form.FormShow();
        EXPECT_EQ(Control<QComboBox>(form, "ComBoxREGO")->currentIndex(), item) << byte;
    }
}

// An erased buffer shows secure protection on; OK without a change must not turn that into a
// written protection word.
TEST_F(Cfg53xUICRForm, OkWithoutChangeKeepsTheBuffer) {
    for (const char *state : {"erased", "fresh", "filled"}) {
        SCOPED_TRACE(state);
        if (state == std::string("erased")) gConfigBuf.fill(0xFF);
        if (state == std::string("fresh")) FreshNrf5340Buffer();
        if (state == std::string("filled")) FillConfigPattern();
        const auto before = gConfigBuf;
        Operate([](QDialog &dialog) { Click(dialog, "BitBtnOK"); });
        EXPECT_TRUE(TCfg53xUICRForm::Execute(nullptr));
        EXPECT_EQ(gConfigBuf, before);
    }
}

// Each control edited alone through its widget, then OK: its own bytes take the value and no other
// byte moves. An edit that ends on what the control showed (a box ticked twice, a list moved and
// back) still stores the control's own form of it. Over the pattern the dialog shows item 1, 37,
// the secure protection ticked and the other boxes clear.
TEST_F(Cfg53xUICRForm, EachEditedControlStoresOnlyItsOwnBytes) {
    using K = Qt::Key;
    const std::vector<std::uint8_t> open = WordBytes(kWordOpen), cleared = WordBytes(kWordCleared),
                                    erased = WordBytes(kWordErased);
    for (const TControlEditCase &c : std::vector<TControlEditCase>{
             {"ComBoxREGO", {K::Key_Down}, nullptr, 0x10, {0xFA}},
             {"ComBoxREGO", {K::Key_Down, K::Key_Up}, nullptr, 0x10, {0xF9}},
             {"SpinEditHFX", {}, "16", 0x14, {16}},
             {"SpinEditHFX", {K::Key_Up}, nullptr, 0x14, {38}},
             {"ChkBoxEnSAPP", {K::Key_Space}, nullptr, 0x1C, open},
             {"ChkBoxEnSAPP", {K::Key_Space, K::Key_Space}, nullptr, 0x1C, cleared},
             {"ChkBoxEnESP", {K::Key_Space}, nullptr, 0x20, cleared},
             {"ChkBoxEnESP", {K::Key_Space, K::Key_Space}, nullptr, 0x20, erased},
             {"ChkBoxEnNFC", {K::Key_Space}, nullptr, 0x28, {0xFE}},
             {"ChkBoxEnNFC", {K::Key_Space, K::Key_Space}, nullptr, 0x28, {0xFF}},
             {"CheckBoxEPNT", {K::Key_Space}, nullptr, 0x1004, cleared},
             {"CheckBoxEPNT", {K::Key_Space, K::Key_Space}, nullptr, 0x1004, erased},
         }) {
        ExpectOnlyTheEditedControlsBytesChange(c, &TCfg53xUICRForm::Execute);
    }
}

TEST_F(Cfg53xUICRForm, CancelKeepsTheBuffer) {
    const auto before = gConfigBuf;
    Operate([](QDialog &dialog) {
        Control<QComboBox>(dialog, "ComBoxREGO")->setCurrentIndex(0);
        Box(dialog, "ChkBoxEnSAPP")->setChecked(true);
        Box(dialog, "CheckBoxEPNT")->setChecked(true);
        Click(dialog, "BitBtnCE");
    });
    EXPECT_FALSE(TCfg53xUICRForm::Execute(nullptr));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gConfigBuf, before);
}

}  // namespace
}  // namespace quenby::test
