/*
 * Drives the nRF5001 option dialog TCfgRF500xForm against the shared gConfigBuf. Each test fills
 * the buffer, builds a form, loads it with FormShow, edits controls, and then saves with
 * BitBtnOKClick or runs the whole dialog through Execute. Saved bytes are checked exactly, and a
 * second form opened on the result proves that every value reads back as it was written. Further
 * tests check that an edit changes only its own bytes and that Cancel changes none.
 */
#include "chip/CfgRF500X.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "link/DefinVQX4.h"
#include "tests/chip/OptionDialogFixture.h"

namespace quenby::test {
namespace {

// The option buffer of a freshly chosen nRF5001: erased, with the open word at 0x30 + 16k and
// 0x3C + 16k.
void FreshRf500xBuffer() {
    // Fills the buffer with 0xFF, then places the open word on both sides of each pair of
    // protection words. A box that read the wrong offset would then start ticked.
    gConfigBuf.fill(0xFF);
    // k runs from 0 to 3, one pass for each 16-byte group, so the last open word sits at 0x3C + 48
    // = 0x6C.
    for (std::size_t k = 0; k < 4; ++k) {
        SetConfigWord(gConfigBuf, 0x30 + 16 * k, kWordOpen);
        SetConfigWord(gConfigBuf, 0x3C + 16 * k, kWordOpen);
    }
}

// Gives the object name of protection box j.k. For example, j=1 and k=2 gives ChkBoxPROT12, the
// box that CancelKeepsTheBuffer ticks.
QByteArray ProtectBox(int j, int k) { return QStringLiteral("ChkBoxPROT%1%2").arg(j).arg(k).toUtf8(); }

class CfgRF500xForm : public OptionDialogFixture {
protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        // Family '$' and series 0x34 (52) match the values the catalogue gives nRF5001, so every
        // form in this suite sees that chip.
        gChipFamily = '$';
        gChipSeries = 0x34;
        FreshRf500xBuffer();
    }
};

TEST_F(CfgRF500xForm, NamesEveryControlWithItsCaption) {
    TCfgRF500xForm form;
    EXPECT_EQ(form.windowTitle(), "Config NRF5001 UICR Settings.");
    ExpectCaptions(form, {
                             {"GroupBoxRSP0", "PSELRESET(0)"},
                             {"GroupBoxRSP1", "PSELRESET(1)"},
                             {"CheckBoxPR0", "Use Port 0"},
                             {"CheckBoxPR1", "Use Port 1"},
                             {"ChkBoxRSTCNT0", "RST Connection."},
                             {"ChkBoxRSTCNT1", "RST Connection."},
                             {"BitBtnOK", "OK"},
                             {"BitBtnCE", "Cancel"},
                         });
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(CaptionOf(Control<QCheckBox>(form, ProtectBox(j, k).constData())),
                      QStringLiteral("APPROTECT%1.%2 Enabled").arg(j).arg(k));
        }
    }
    const QComboBox *prs0 = Control<QComboBox>(form, "ComBoxPRS0");
    const QComboBox *prs1 = Control<QComboBox>(form, "ComBoxPRS1");
    // Each port list holds 32 pins, and index i is captioned P<port>.i, so index 31 of port 0
    // reads P0.31.
    ASSERT_EQ(prs0->count(), 32);
    ASSERT_EQ(prs1->count(), 32);
    EXPECT_EQ(prs0->itemText(31), "P0.31");
    EXPECT_EQ(prs1->itemText(3), "P1.3");
    const QSpinBox *hfx = Control<QSpinBox>(form, "SpinEditHFX");
    const QSpinBox *tins = Control<QSpinBox>(form, "SpinEditTINS");
    // The defaults 4 and 15 are what the spin edits show before FormShow has loaded anything.
    EXPECT_EQ(std::make_tuple(hfx->minimum(), hfx->maximum(), hfx->value()), std::make_tuple(0, 254, 4));
    EXPECT_EQ(std::make_tuple(tins->minimum(), tins->maximum(), tins->value()), std::make_tuple(0, 15, 15));
    EXPECT_EQ(UnnamedLabelTexts(form), QStringList({"HFXOCNT:   ", "TINSTANCE:   "}));
}

TEST_F(CfgRF500xForm, StoresCountsAndResetPinsAndShowsThemAgain) {
    // TINSTANCE is read from the high nibble of byte 7, so 0x3A shows as 3.
    gConfigBuf[7] = 0x3A;
    TCfgRF500xForm form;
    form.FormShow();
    EXPECT_EQ(Control<QSpinBox>(form, "SpinEditTINS")->value(), 3);
    Control<QSpinBox>(form, "SpinEditHFX")->setValue(4);
    Control<QSpinBox>(form, "SpinEditTINS")->setValue(15);
    Control<QComboBox>(form, "ComBoxPRS0")->setCurrentIndex(5);
    Control<QCheckBox>(form, "CheckBoxPR0")->setChecked(true);
    Control<QComboBox>(form, "ComBoxPRS1")->setCurrentIndex(3);
    Control<QCheckBox>(form, "CheckBoxPR1")->setChecked(true);
    Control<QCheckBox>(form, "ChkBoxRSTCNT1")->setChecked(true);
    form.BitBtnOKClick();
    const std::vector<std::uint8_t> head(gConfigBuf.begin(), gConfigBuf.begin() + 16);
    // Word 0 holds HFXOCNT little-endian, here 4. Byte 7 is TINSTANCE<<4 with the low nibble set,
    // so 15 gives 0xFF. PSELRESET(n) is the word at 8+4n: the low five bits hold the pin, bit 5
    // holds the port, bits 6-7 stay set, and the top bit clears for RST Connection. Pin 5 on port
    // 0 gives 0xC5, pin 3 on port 1 gives 0xC0|0x20|3 = 0xE3, and RSTCNT1 ticked drops byte 15 to
    // 0x7F.
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                               0xC5, 0xFF, 0xFF, 0xFF, 0xE3, 0xFF, 0xFF, 0x7F}));

    // A fresh form must read the saved buffer back into every control.
    TCfgRF500xForm reopened;
    reopened.FormShow();
    EXPECT_EQ(Control<QSpinBox>(reopened, "SpinEditHFX")->value(), 4);
    EXPECT_EQ(Control<QSpinBox>(reopened, "SpinEditTINS")->value(), 15);
    EXPECT_EQ(Control<QComboBox>(reopened, "ComBoxPRS0")->currentIndex(), 5);
    EXPECT_TRUE(Control<QCheckBox>(reopened, "CheckBoxPR0")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(reopened, "ChkBoxRSTCNT0")->isChecked());
    EXPECT_EQ(Control<QComboBox>(reopened, "ComBoxPRS1")->currentIndex(), 3);
    EXPECT_TRUE(Control<QCheckBox>(reopened, "CheckBoxPR1")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(reopened, "ChkBoxRSTCNT1")->isChecked());

    // Only bit 5 and the connection bit move. Pin 5 leaves port 0 (0xC5 to 0xE5), pin 3 leaves
    // port 1 (0xE3 to 0xC3), and the connection bytes swap to 0x7F and 0xFF.
    Control<QCheckBox>(reopened, "CheckBoxPR0")->setChecked(false);
    Control<QCheckBox>(reopened, "ChkBoxRSTCNT0")->setChecked(true);
    Control<QCheckBox>(reopened, "CheckBoxPR1")->setChecked(false);
    Control<QCheckBox>(reopened, "ChkBoxRSTCNT1")->setChecked(false);
    reopened.BitBtnOKClick();
    EXPECT_EQ(std::make_tuple(gConfigBuf[8], gConfigBuf[11], gConfigBuf[12], gConfigBuf[15]),
              std::make_tuple(0xE5, 0x7F, 0xC3, 0xFF));
}

// Each box owns the word at 0x34 + 4j + 16k: ticking it opens that word and nothing else, and
// clearing it again erases the word.
TEST_F(CfgRF500xForm, EachProtectionBoxOwnsOneWord) {
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "APPROTECT" << j << "." << k);
            // For example, j=1 and k=2 gives 0x34 + 4 + 32 = 0x58.
            const std::size_t offset = 0x34 + 4 * j + 16 * k;
            FreshRf500xBuffer();
            // The expected buffer is the fresh one with only this box's word opened.
            auto expected = gConfigBuf;
            SetConfigWord(expected, offset, kWordOpen);
            TCfgRF500xForm form;
            form.FormShow();
            EXPECT_FALSE(Control<QCheckBox>(form, ProtectBox(j, k).constData())->isChecked());
            Control<QCheckBox>(form, ProtectBox(j, k).constData())->setChecked(true);
            form.BitBtnOKClick();
            EXPECT_EQ(gConfigBuf, expected);

            TCfgRF500xForm reopened;
            reopened.FormShow();
            EXPECT_TRUE(Control<QCheckBox>(reopened, ProtectBox(j, k).constData())->isChecked());
            // Any value other than the open word reads as unticked, not only the erased word.
            SetConfigWord(gConfigBuf, offset, 0x12345678);
            reopened.FormShow();
            EXPECT_FALSE(Control<QCheckBox>(reopened, ProtectBox(j, k).constData())->isChecked());
            // Reopening the word lets the box start ticked, so unticking it is a real edit and the
            // save writes the erased word.
            SetConfigWord(gConfigBuf, offset, kWordOpen);
            reopened.FormShow();
            Control<QCheckBox>(reopened, ProtectBox(j, k).constData())->setChecked(false);
            reopened.BitBtnOKClick();
            EXPECT_EQ(ConfigWord(gConfigBuf, offset), kWordErased);
        }
    }
}

// An erased crystal count shows as 254, the most the spin edit takes; left so, it stays erased.
TEST_F(CfgRF500xForm, OkWithoutChangeKeepsTheBufferFreshOrFilled) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "fresh");
        if (filled) FillConfigPattern();
        const auto before = gConfigBuf;
        // The operator only presses OK, and Execute reports the acceptance through its return
        // value.
        Operate([](QDialog &dialog) { Click(dialog, "BitBtnOK"); });
        EXPECT_TRUE(TCfgRF500xForm::Execute(nullptr));
        EXPECT_EQ(gConfigBuf, before);
    }
    TCfgRF500xForm form;
    // The buffer is refreshed after the form is built, so only FormShow reads it. The erased word
    // 0 shows as 254, and a changed count of 200 is stored as the whole word 200.
    FreshRf500xBuffer();
    form.FormShow();
    EXPECT_EQ(Control<QSpinBox>(form, "SpinEditHFX")->value(), 254);
    Control<QSpinBox>(form, "SpinEditHFX")->setValue(200);
    form.BitBtnOKClick();
    EXPECT_EQ(ConfigWord(gConfigBuf, 0), 200u);
}

// What the operator typed is stored, also where it ends on what the dialog showed: an erased
// count shows as 254, the most the edit takes, and typing 254 over it stores 254.
TEST_F(CfgRF500xForm, TypedCountIsStoredEvenWhereItMatchesWhatWasShown) {
    for (const char *typed : {"254", "200"}) {
        SCOPED_TRACE(typed);
        FreshRf500xBuffer();
        auto expected = gConfigBuf;
        // The expected word 0 is the typed number itself, so typing 254 over the shown 254 stores
        // 254 rather than keeping the erased word.
        SetConfigWord(expected, 0, QString::fromLatin1(typed).toUInt());
        Operate([typed](QDialog &dialog) {
            EXPECT_EQ(Control<QSpinBox>(dialog, "SpinEditHFX")->value(), 254);
            TypeTo(dialog, "SpinEditHFX", QString::fromLatin1(typed));
            Click(dialog, "BitBtnOK");
        });
        EXPECT_TRUE(TCfgRF500xForm::Execute(nullptr));
        EXPECT_EQ(gConfigBuf, expected);
    }
}

// Each control edited alone through its widget, then OK: its own bytes take the value and no other
// byte moves. An edit that ends on what the control showed (a count typed again, a box ticked
// twice, a list moved and back) still stores the control's own form of it. Over the pattern the
// dialog shows 17 and 1, pins P0.25 with "Use Port 0" and P1.29 without "Use Port 1", both
// connected, and no protection box ticked.
TEST_F(CfgRF500xForm, EachEditedControlStoresOnlyItsOwnBytes) {
    using K = Qt::Key;
    // Each case gives a control, the keys pressed on it, the text typed into it or nullptr, the
    // offset of its bytes, and the bytes expected there after OK over the fill pattern. For
    // example, Down moves P0.25 to P0.26 (0xD9 to 0xDA), Space on Use Port 0 sets bit 5 (0xF9),
    // and Up then Down on TINSTANCE returns to 1, stored as 0x1F.
    std::vector<TControlEditCase> cases{
        {"SpinEditHFX", {}, "16", 0, {16, 0, 0, 0}},
        {"SpinEditHFX", {}, "17", 0, {17, 0, 0, 0}},
        {"SpinEditTINS", {}, "3", 7, {0x3F}},
        {"SpinEditTINS", {K::Key_Up, K::Key_Down}, nullptr, 7, {0x1F}},
        {"ComBoxPRS0", {K::Key_Down}, nullptr, 8, {0xDA}},
        {"ComBoxPRS0", {K::Key_Down, K::Key_Up}, nullptr, 8, {0xD9}},
        {"CheckBoxPR0", {K::Key_Space}, nullptr, 8, {0xF9}},
        {"CheckBoxPR0", {K::Key_Space, K::Key_Space}, nullptr, 8, {0xD9}},
        {"ChkBoxRSTCNT0", {K::Key_Space}, nullptr, 11, {0xFF}},
        {"ChkBoxRSTCNT0", {K::Key_Space, K::Key_Space}, nullptr, 11, {0x7F}},
        {"ComBoxPRS1", {K::Key_Down}, nullptr, 12, {0xDE}},
        {"ComBoxPRS1", {K::Key_Down, K::Key_Up}, nullptr, 12, {0xDD}},
        {"CheckBoxPR1", {K::Key_Space}, nullptr, 12, {0xFD}},
        {"CheckBoxPR1", {K::Key_Space, K::Key_Space}, nullptr, 12, {0xDD}},
        {"ChkBoxRSTCNT1", {K::Key_Space}, nullptr, 15, {0xFF}},
        {"ChkBoxRSTCNT1", {K::Key_Space, K::Key_Space}, nullptr, 15, {0x7F}},
    };
    std::vector<QByteArray> protectNames;
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) protectNames.push_back(ProtectBox(j, k));
    }
    // i/4 and i%4 recover j and k, because the names were pushed with j in the outer loop and k in
    // the inner one.
    for (std::size_t i = 0; i < protectNames.size(); ++i) {
        const std::size_t offset = Rf500xApProtectOffset(static_cast<int>(i / 4), static_cast<int>(i % 4));
        // One press ticks the box and opens its word. Two presses leave it unticked, and the save
        // still writes the erased word.
        cases.push_back({protectNames[i].constData(), {K::Key_Space}, nullptr, offset, WordBytes(kWordOpen)});
        cases.push_back({protectNames[i].constData(),
                         {K::Key_Space, K::Key_Space},
                         nullptr,
                         offset,
                         WordBytes(kWordErased)});
    }
    for (const TControlEditCase &c : cases) {
        ExpectOnlyTheEditedControlsBytesChange(c, &TCfgRF500xForm::Execute);
    }
}

TEST_F(CfgRF500xForm, CancelKeepsTheBuffer) {
    FillConfigPattern();
    const auto before = gConfigBuf;
    // A count, a pin list and a protection box are all edited before Cancel drops them.
    Operate([](QDialog &dialog) {
        Control<QSpinBox>(dialog, "SpinEditHFX")->setValue(9);
        Control<QComboBox>(dialog, "ComBoxPRS1")->setCurrentIndex(0);
        Control<QCheckBox>(dialog, "ChkBoxPROT12")->setChecked(true);
        Click(dialog, "BitBtnCE");
    });
    // Cancel makes Execute return false and leaves every byte of the pattern in place.
    EXPECT_FALSE(TCfgRF500xForm::Execute(nullptr));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gConfigBuf, before);
}

}  // namespace
}  // namespace quenby::test
