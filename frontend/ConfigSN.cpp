/*
 * Runs the "Config S/N Constant" dialog: the constructor builds the address and data edits, the
 * ASCII/hex radio group, the OTP box and OK/Cancel in one grid. Each showing the program makes
 * runs FormShow, which resets the start address by chip family and decides whether the OTP box
 * appears. OK checks the data text, parses the address with SnTextToUInt, and passes the address,
 * the text, the hex choice and the OTP tick to StoreSnConstant with the current views. Until
 * SetViews is called, the redraws go to an object that ignores them.
 */
#include "frontend/ConfigSN.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "frontend/FrontEdition.h"
#include "frontend/MainVQX4FormOptions.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"

namespace quenby {
namespace {

// The dialog's captions.
constexpr char kFormCaption[] = "Config S/N Constant";
constexpr char kLabel6Caption[] = "数据存储首地址：   ";
constexpr char kLabel1Caption[] = "数据内容：   ";
constexpr char kRadioGrpDTCaption[] = "数据类型";
constexpr char kAsciiItem[] = "ASCII字符数据";
constexpr char kHexItem[] = "16进制数据（空格分隔）";
constexpr char kCheckBoxOCaption[] = "保存于OTP区";
constexpr char kNordicStartAddress[] = "0x10001000";
constexpr char kOtherStartAddress[] = "0x000";
constexpr int kAddrMaxLength = 10;
constexpr int kDataMaxLength = 255;
// The construction loop numbers the items in order, so ASCII gets id 0 and hex gets id 1;
// BitBtnOKClick compares checkedId with this.
constexpr int kHexItemId = 1;

// FormShow shows the OTP box only when both hold, e.g. sub-type 32 passes and 31 does not.
constexpr std::uint8_t kSeriesMxd = 144;
constexpr std::uint8_t kMxdOtpSubType = 32;

// Used until the main window hands over its views.
class TNoSnViews final : public ISnViews {
public:
    void RefreshDataViews() override {}
    void ShowFlashChecksums(std::uint32_t, std::uint32_t) override {}
    void ShowUICRGrid() override {}
    void ShowNVRGrid() override {}
    void RefreshFlashGridRows(std::uint32_t) override {}
};

}  // namespace

TConfigSNForm::TConfigSNForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConfigSNForm"));
    setWindowTitle(QString::fromLatin1(kFormCaption));
    label6_ = Named(new QLabel(QString::fromUtf8(kLabel6Caption), this), "Label6");
    addrEditSN_ = Named(new QLineEdit(QString::fromLatin1(kNordicStartAddress), this), "AddrEditSN");
    addrEditSN_->setMaxLength(kAddrMaxLength);
    label1_ = Named(new QLabel(QString::fromUtf8(kLabel1Caption), this), "Label1");
    editDataSN_ = Named(new QLineEdit(this), "EditDataSN");
    editDataSN_->setMaxLength(kDataMaxLength);
    radioGrpDT_ = Named(new QGroupBox(QString::fromUtf8(kRadioGrpDTCaption), this), "RadioGrpDT");
    radioGrpDTGroup_ = Named(new QButtonGroup(radioGrpDT_), "RadioGrpDTGroup");
    auto *items = new QVBoxLayout(radioGrpDT_);
    int id = 0;
    for (const char *caption : {kAsciiItem, kHexItem}) {
        auto *item = new QRadioButton(QString::fromUtf8(caption), radioGrpDT_);
        radioGrpDTGroup_->addButton(item, id++);
        items->addWidget(item);
    }
    // ASCII is preset only here; because the dialog is reused, later showings keep whichever type
    // was last picked.
    radioGrpDTGroup_->button(0)->setChecked(true);
    checkBoxO_ = Named(new QCheckBox(QString::fromUtf8(kCheckBoxOCaption), this), "CheckBoxO");
    bitBtnOK_ = Named(new QPushButton(QStringLiteral("OK"), this), "BitBtnOK");
    bitBtnCancel_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "BitBtnCancel");

    auto *grid = new QGridLayout(this);
    grid->addWidget(label6_, 0, 0);
    grid->addWidget(addrEditSN_, 0, 1);
    grid->addWidget(label1_, 1, 0);
    grid->addWidget(editDataSN_, 1, 1);
    grid->addWidget(radioGrpDT_, 2, 0, 1, 2);
    grid->addWidget(checkBoxO_, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitBtnOK_);
    buttons->addWidget(bitBtnCancel_);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(bitBtnOK_, &QPushButton::clicked, this, &TConfigSNForm::BitBtnOKClick);
    connect(bitBtnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// A replaced runner shows nothing, so the show handler runs here as the showing would run it.
int TConfigSNForm::ShowModal() {
    // With no runner, exec() shows the dialog and showEvent runs FormShow, so calling FormShow
    // here as well would run it twice.
    if (!runner_) return exec();
    FormShow();
    return runner_(*this);
}

void TConfigSNForm::FormShow() {
    FrontEdition().OnFormShow(*this);
    const bool other = gChipFamily == kFamilyTi;
    // The address is rewritten on every showing, so a typed address does not carry over, unlike
    // the data text.
    addrEditSN_->setText(QString::fromLatin1(other ? kOtherStartAddress : kNordicStartAddress));
    checkBoxO_->setVisible(other && gChipSeries == kSeriesMxd && gChipSubType >= kMxdOtpSubType);
}

void TConfigSNForm::BitBtnOKClick() {
    const QString text = editDataSN_->text();
    if (text.isEmpty()) {
        ShowMessage(QString::fromUtf8(kSnConstInvalidText));
        editDataSN_->setFocus();
        return;
    }
    const auto address = SnTextToUInt(addrEditSN_->text());
    // An unusable address leaves the dialog open.
    if (!address) return;
    const bool hex = radioGrpDTGroup_->checkedId() == kHexItemId;
    // The dialog closes only when the store reports success; otherwise the text stays for
    // correction.
    if (StoreSnConstant(*address, text, hex, checkBoxO_->isChecked(), Views())) accept();
}

// FormShow runs on every showing the program makes, not on the window system's own re-exposures.
void TConfigSNForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, e.g. restoring a minimized window, and must
    // not reset the address.
    if (!event->spontaneous()) FormShow();
}

ISnViews &TConfigSNForm::Views() {
    // One shared do-nothing object serves every dialog whose views are unset or set back to
    // nullptr.
    static TNoSnViews none;
    return views_ ? *views_ : none;
}

}  // namespace quenby
