/*
 * These tests drive the CC26xx configuration dialog, which shows 22 edits, one per 32-bit word of
 * gConfigBuf, with word i at byte offset 4*i. The fixture's Operate runs a callback on the shown
 * dialog while Execute runs it, and prompts and window.Views record messages and redraw requests.
 * On OK every edit's text goes through ParseEditInteger. The checks require that all words are
 * stored or none, that the first invalid text is named and the dialog stays open, and that a
 * successful OK asks for the CcfgGrid view to be redrawn.
 */
#include "chip/CC26xCFG.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "link/DefinVQX4.h"
#include "tests/chip/OptionDialogFixture.h"

namespace quenby::test {
namespace {

// Listed in word order: entry i names the edit of the word at byte offset 4*i.
constexpr const char *kEditNames[kCcfgWordCount] = {
    "EditExtLfClk", "EditModCfg1", "EditSIZE",   "EditModCfg",  "EditVOLT0",   "EditVOLT1",
    "EditRTCOFS",   "EditFREQ",    "EditMAC0",   "EditMAC1",    "EditBLE0",    "EditBLE1",
    "EditBLCFG",    "EditERASCFG", "EditCFTOPT", "EditCFGTAP0", "EditCFGTAP1", "EditIMAG",
    "EditCFGP0",    "EditCFGP1",   "EditCFGP2",  "EditCFGP3"};

class CC26xCfgFrm : public OptionDialogFixture {
protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        gChipFamily = '#';
        gChipSeries = 0x60;
    }
    // index is a word index from 0 to kCcfgWordCount - 1.
    static QLineEdit *Edit(const QObject &form, int index) {
        return Control<QLineEdit>(form, kEditNames[index]);
    }
};

TEST_F(CC26xCfgFrm, NamesEveryEditInWordOrderWithItsLabel) {
    TCC26xCfgFrm form;
    EXPECT_EQ(form.windowTitle(), "CC26xx Config Setting");
    for (int i = 0; i < kCcfgWordCount; ++i) {
        // WordEdit(i) must hand back the same widget as the edit named for word i.
        EXPECT_EQ(form.WordEdit(i), Edit(form, i)) << kEditNames[i];
        EXPECT_EQ(Edit(form, i)->text(), "0xFFFFFFFF");
    }
    // Each label stands on the row of its edit.
    const QStringList expected = {
        "EXT LF CLK :  ",      "MODE_CONF_1 :  ",      "SIZE_AND_DIS_FLAGS :  ", "MODE_CONF :  ",
        "VOLT_LOAD_0 :  ",     "VOLT_LOAD_1 :  ",      "RTC_OFFSET :  ",         "FREQ_OFFSET :  ",
        "IEEE_MAC_0 :  ",      "IEEE_MAC_1:  ",        "IEEE_BLE_0 :  ",         "IEEE_BLE_1 :  ",
        "BL_CONFIG :  ",       "ERASE_CONFIG :  ",     "CCFG_TI_OPTIONS :  ",    "CCFG_TAP_DAP_0 :  ",
        "CCFG_TAP_DAP_1 :  ",  "IMAGE_VALID_CONF :  ", "CCFG_PROT_31_0 :  ",     "CCFG_PROT_63_32 :  ",
        "CCFG_PROT_96_64 :  ", "CCFG_PROT_127_96 :  "};
    const auto labels = form.findChildren<QLabel *>();
    for (int i = 0; i < kCcfgWordCount; ++i) {
        const QLineEdit *edit = Edit(form, i);
        QString beside;
        for (const QLabel *label : labels) {
            // A label counts as beside the edit when its right edge lies left of the edit and
            // within 20 pixels of it, and its top is less than one edit height away. Example: a
            // label ending at x=95 next to an edit at x=100 counts. When several labels qualify,
            // the last one found wins.
            if (label->geometry().right() < edit->x() && qAbs(label->y() - edit->y()) < edit->height() &&
                edit->x() - label->geometry().right() < 20) {
                beside = label->text();
            }
        }
        EXPECT_EQ(beside, expected[i]) << kEditNames[i];
    }
    ExpectCaptions(form, {{"BitBtnOK", "OK"}, {"BitBtnCE", "Cancel"}});
}

// A fresh buffer shows 0xFFFFFFFF everywhere and OK stores it unchanged; a filled one shows its own
// words in upper-case hexadecimal and OK keeps them. Either way the CCFG view is redrawn.
TEST_F(CC26xCfgFrm, OkWithoutTypingKeepsTheWordsFreshOrFilled) {
    // Fresh runs first because FillConfigPattern rewrites gConfigBuf for the filled run.
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "fresh");
        if (filled) FillConfigPattern();
        const auto before = gConfigBuf;
        // Views are cleared so that only redraws asked for by this run are counted.
        window.Views.clear();
        QStringList shown;
        Operate([&shown](QDialog &dialog) {
            for (int i = 0; i < kCcfgWordCount; ++i) shown << Edit(dialog, i)->text();
            Click(dialog, "BitBtnOK");
        });
        EXPECT_TRUE(TCC26xCfgFrm::Execute(nullptr));
        EXPECT_EQ(gConfigBuf, before);
        EXPECT_EQ(window.Views, std::vector<TEngineView>{TEngineView::CcfgGrid});
        ASSERT_EQ(shown.size(), kCcfgWordCount);
        // Words show as 0x plus eight upper-case hex digits. Index 10 is the word at byte offset
        // 40.
        EXPECT_EQ(shown[0], filled ? "0x14131211" : "0xFFFFFFFF");
        EXPECT_EQ(shown[10], filled ? "0x3C3B3A39" : "0xFFFFFFFF");
    }
}

TEST_F(CC26xCfgFrm, StoresEachTypedWordAtFourTimesItsIndex) {
    const auto before = gConfigBuf;
    TCC26xCfgFrm form;
    form.FormShow();
    // Word 0 gets 0x hex, word 9 gets $ hex, word 12 a negative decimal stored as its two's
    // complement, and word 21 plain decimal. Their offsets are 0, 36, 48 and 84.
    Edit(form, 0)->setText("0x12345678");
    Edit(form, 9)->setText("$ab");
    Edit(form, 12)->setText("-2");
    Edit(form, 21)->setText("1000");
    form.BitBtnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    auto expected = before;
    SetConfigWord(expected, 0, 0x12345678);
    SetConfigWord(expected, 36, 0xAB);
    SetConfigWord(expected, 48, 0xFFFFFFFE);
    SetConfigWord(expected, 84, 1000);
    EXPECT_EQ(gConfigBuf, expected);
}

// A text that is no integer is named in the message; the dialog stays open, nothing is stored
// (not even the valid words typed before it) and the view is not redrawn. Mended, OK goes through.
TEST_F(CC26xCfgFrm, InvalidTextStoresNothingAndKeepsTheDialogOpen) {
    FillConfigPattern();
    const auto before = gConfigBuf;
    bool openAfterError = false;
    // 99 keeps a callback that never ran from passing as zero redraws.
    std::size_t viewsAfterError = 99;
    Operate([&](QDialog &dialog) {
        Edit(dialog, 0)->setText("0x1");
        Edit(dialog, 3)->setText("17");
        // 12G comes before oops in word order, so it is the only text named: parsing stops at the
        // first invalid edit.
        Edit(dialog, 4)->setText("12G");
        Edit(dialog, 20)->setText("oops");
        Click(dialog, "BitBtnOK");
        openAfterError = dialog.result() != QDialog::Accepted;
        viewsAfterError = window.Views.size();
        EXPECT_EQ(gConfigBuf, before);
        // Once mended, $10 stores 16 at offset 16 and 20 at offset 80. The 0x1 and 17 typed before
        // the error are stored only now, at offsets 0 and 12.
        Edit(dialog, 4)->setText("$10");
        Edit(dialog, 20)->setText("20");
        Click(dialog, "BitBtnOK");
    });
    EXPECT_TRUE(TCC26xCfgFrm::Execute(nullptr));
    EXPECT_TRUE(openAfterError);
    EXPECT_EQ(viewsAfterError, 0u);
    EXPECT_EQ(prompts.Texts(), QStringList({"'12G' is not a valid integer value"}));
    EXPECT_EQ(std::make_tuple(ConfigWord(gConfigBuf, 0), ConfigWord(gConfigBuf, 12),
                              ConfigWord(gConfigBuf, 16), ConfigWord(gConfigBuf, 80)),
              std::make_tuple(1u, 17u, 16u, 20u));
}

TEST_F(CC26xCfgFrm, InvalidFirstTextKeepsTheDialogOpenToo) {
    const auto before = gConfigBuf;
    TCC26xCfgFrm form;
    form.FormShow();
    Edit(form, 0)->setText("x");
    form.BitBtnOKClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList({"'x' is not a valid integer value"}));
    EXPECT_TRUE(window.Views.empty());
    EXPECT_EQ(gConfigBuf, before);
}

TEST_F(CC26xCfgFrm, CancelAfterTypingKeepsTheBuffer) {
    const auto before = gConfigBuf;
    Operate([](QDialog &dialog) {
        Edit(dialog, 7)->setText("0x0");
        // An invalid text left in an edit raises no prompt when the dialog is cancelled.
        Edit(dialog, 8)->setText("bad");
        Click(dialog, "BitBtnCE");
    });
    EXPECT_FALSE(TCC26xCfgFrm::Execute(nullptr));
    EXPECT_EQ(gConfigBuf, before);
    EXPECT_TRUE(window.Views.empty());
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST(CcfgIntegerText, ReadsDecimalAndPrefixedHexadecimal) {
    // From these cases: leading spaces are allowed but trailing ones are not, and one sign may
    // come before the prefix. 0x, 0X, $ and a bare x or X mark hex; text without a prefix is
    // decimal, so 1F fails. Decimal must fit a signed 32-bit value, while hex may go up to
    // FFFFFFFF. Negatives wrap, so -$10 gives 0xFFFFFFF0.
    const std::vector<std::pair<const char *, std::optional<std::uint32_t>>> cases = {
        {"0", 0u},
        {"123", 123u},
        {"+5", 5u},
        {"-1", 0xFFFFFFFFu},
        {" 42", 42u},
        {"   7", 7u},
        {"2147483647", 0x7FFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"0x1F", 0x1Fu},
        {"0XabCD", 0xABCDu},
        {"$ff", 0xFFu},
        {"0xF", 0xFu},
        {"$FFFFFFFF", 0xFFFFFFFFu},
        {"0x00000000FF", 0xFFu},
        {"-$10", 0xFFFFFFF0u},
        {"x1F", 0x1Fu},
        {" -X10", 0xFFFFFFF0u},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967295", std::nullopt},
        {"0x100000000", std::nullopt},
        {"12G", std::nullopt},
        {"12A", std::nullopt},
        {"1F", std::nullopt},
        {"1 ", std::nullopt},
        {"--1", std::nullopt},
        {"0x-1", std::nullopt},
        {"0x 1", std::nullopt},
        {"1.0", std::nullopt},
        {"١٢", std::nullopt},
        {"$g", std::nullopt},
    };
    for (const auto &[text, value] : cases) {
        // fromUtf8 lets the case with non-ASCII digits reach the parser as real characters.
        EXPECT_EQ(ParseEditInteger(QString::fromUtf8(text)), value) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace quenby::test
