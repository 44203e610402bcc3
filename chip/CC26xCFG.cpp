/*
 * Lays out one label and one hexadecimal edit per CCFG word in two columns of eleven, fills the
 * edits from gConfigBuf in FormShow, and on OK hands every text to StoreCcfgWordTexts. That call
 * either stores all words or names the first text that is not an integer. Only after a full store
 * is the engine window's CCFG grid redrawn and the dialog accepted. The edits start as 0xFFFFFFFF,
 * so until FormShow runs, OK would store that value in every word.
 */
#include "chip/CC26xCFG.h"

#include <QLabel>
#include <QLineEdit>

#include "link/DefinVQX4.h"
#include "link/EngineWindow.h"
#include "link/Prompts.h"

namespace quenby {
namespace {

// Word i sits in column i / 11 and row i % 11, so words 0..10 fill the left column and 11..21 the
// right.
constexpr int kRowsPerColumn = 11;
constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 160;
constexpr int kEditWidth = 100;
// Each column is 160 + 100 + 16 = 276 px, so the form is 2 x 276 + 8 = 560 px wide.
constexpr int kColumnWidth = kLabelWidth + kEditWidth + 16;
constexpr int kFormWidth = 2 * kColumnWidth + 8;
// Buttons go 10 px below the last row: 8 + 11 x 26 + 10 = 304, which makes the form 348 px high.
constexpr int kButtonTop = 8 + kRowsPerColumn * kRowHeight + 10;
constexpr int kFormHeight = kButtonTop + 44;

struct TCcfgWordField {
    const char *Edit;
    const char *Label;
};

// Word i of the option buffer, at offset 4 x i.
constexpr TCcfgWordField kFields[kCcfgWordCount] = {
    {"EditExtLfClk", "EXT LF CLK :  "},     {"EditModCfg1", "MODE_CONF_1 :  "},
    {"EditSIZE", "SIZE_AND_DIS_FLAGS :  "}, {"EditModCfg", "MODE_CONF :  "},
    {"EditVOLT0", "VOLT_LOAD_0 :  "},       {"EditVOLT1", "VOLT_LOAD_1 :  "},
    {"EditRTCOFS", "RTC_OFFSET :  "},       {"EditFREQ", "FREQ_OFFSET :  "},
    {"EditMAC0", "IEEE_MAC_0 :  "},         {"EditMAC1", "IEEE_MAC_1:  "},
    {"EditBLE0", "IEEE_BLE_0 :  "},         {"EditBLE1", "IEEE_BLE_1 :  "},
    {"EditBLCFG", "BL_CONFIG :  "},         {"EditERASCFG", "ERASE_CONFIG :  "},
    {"EditCFTOPT", "CCFG_TI_OPTIONS :  "},  {"EditCFGTAP0", "CCFG_TAP_DAP_0 :  "},
    {"EditCFGTAP1", "CCFG_TAP_DAP_1 :  "},  {"EditIMAG", "IMAGE_VALID_CONF :  "},
    {"EditCFGP0", "CCFG_PROT_31_0 :  "},    {"EditCFGP1", "CCFG_PROT_63_32 :  "},
    {"EditCFGP2", "CCFG_PROT_96_64 :  "},   {"EditCFGP3", "CCFG_PROT_127_96 :  "},
};

}  // namespace

TCC26xCfgFrm::TCC26xCfgFrm(QWidget *parent) : TOptionDialog(parent, "CC26xCfgFrm") {
    setWindowTitle(QStringLiteral("CC26xx Config Setting"));
    for (int i = 0; i < kCcfgWordCount; ++i) {
        // For word 13: left = 8 + 1 x 276 = 284 and top = 8 + 2 x 26 = 60.
        const int left = 8 + (i / kRowsPerColumn) * kColumnWidth;
        const int top = 8 + (i % kRowsPerColumn) * kRowHeight;
        NewOptionLabel(this, nullptr, kFields[i].Label, {left, top + 2, kLabelWidth, 20});
        edits_[i] = NewOptionEdit(this, kFields[i].Edit, QStringLiteral("0xFFFFFFFF"),
                                  {left + kLabelWidth, top, kEditWidth, 22});
    }
    setFixedSize(kFormWidth, kFormHeight);
    PlaceButtons(kFormWidth, kButtonTop);
}

bool TCC26xCfgFrm::Execute(QWidget *parent) { return ExecuteOptionDialog<TCC26xCfgFrm>(parent); }

// Showing the words held keeps OK without typing from overwriting them.
void TCC26xCfgFrm::FormShow() {
    const TCcfgWordTexts texts = ReadCcfgWordTexts(gConfigBuf);
    for (int i = 0; i < kCcfgWordCount; ++i) edits_[i]->setText(texts[i]);
}

// Every text is checked before any word is stored, so a typing error leaves the buffer whole.
void TCC26xCfgFrm::BitBtnOKClick() {
    TCcfgWordTexts texts;
    for (int i = 0; i < kCcfgWordCount; ++i) texts[i] = edits_[i]->text();
    const int invalid = StoreCcfgWordTexts(texts, gConfigBuf);
    if (invalid >= 0) {
        // The message quotes the rejected text, and returning without accept keeps the dialog open
        // with the buffer untouched.
        ShowMessage(InvalidIntegerMessage(texts[invalid]));
        return;
    }
    EngineWindow().RefreshView(TEngineView::CcfgGrid);
    accept();
}

}  // namespace quenby
