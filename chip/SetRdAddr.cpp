/*
 * Implements the Specify Read Address dialog. The constructor builds the controls at fixed
 * positions. Execute makes the form on the stack, lets the caller adjust it, loads the stored
 * values with FormShow and runs it. BitBtnOKClick then writes gReadAddrStart and gReadAddrLen. The
 * length box's fixup and the OK handler both go through ReadLengthOfText, so typed and stored
 * lengths obey the same 16..4096 limit.
 */
#include "chip/SetRdAddr.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "chip/CC26xCFGData.h"
#include "chip/OptionDialog.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr int kLenTextMax = 4;
// Clears the low four bits to align the start to a 16-byte row. Example: 0x12345 becomes 0x12340.
constexpr std::uint32_t kRowAlignMask = ~std::uint32_t{15};

bool IsDigitText(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The length box takes any text of up to four digits while it is typed, so that "5" or "9999"
// can be entered at all; the value is limited to 16..4096 when it is taken (Enter, focus out).
class TReadLengthSpinBox final : public QSpinBox {
public:
    explicit TReadLengthSpinBox(QWidget *parent) : QSpinBox(parent) {
        setRange(kReadLenMin, kReadLenMax);
        setSingleStep(kReadLenStep);
        lineEdit()->setMaxLength(kLenTextMax);
    }

protected:
    // Text of more than four characters, or with a non-digit, is Invalid and the keystroke is
    // refused. Empty text or a value out of range is Intermediate and stays editable. Example: "5"
    // and "9999" are both Intermediate.
    QValidator::State validate(QString &text, int &) const override {
        if (text.size() > kLenTextMax || !IsDigitText(text)) return QValidator::Invalid;
        const int value = text.toInt();
        const bool inRange = !text.isEmpty() && value >= kReadLenMin && value <= kReadLenMax;
        return inRange ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // Runs when Intermediate text is taken. Example: "5" becomes 16, "9999" becomes 4096, and
    // empty text becomes 16.
    void fixup(QString &text) const override { text = QString::number(ReadLengthOfText(text)); }
};

}  // namespace

std::uint16_t ReadLengthOfText(const QString &text) {
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    // Empty or non-numeric text fails the conversion and falls back to the minimum.
    if (!ok) return kReadLenMin;
    return static_cast<std::uint16_t>(std::clamp<long long>(value, kReadLenMin, kReadLenMax));
}

TSetAddressForm::TSetAddressForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetAddressForm"));
    setWindowTitle(QStringLiteral("Specify Read Address"));
    resize(375, 223);
    label1_ = NewOptionLabel(this, "Label1", "设置需要读取的首地址：  ", QRect(24, 40, 170, 17));
    label2_ = NewOptionLabel(this, "Label2", "设置需要读取的数据长度：  ", QRect(24, 88, 185, 17));
    editAddr_ = NewOptionEdit(this, "EditAddr", QStringLiteral(" 0x00000000"), QRect(200, 32, 105, 25));
    spinEditRD_ = new TReadLengthSpinBox(this);
    spinEditRD_->setObjectName(QStringLiteral("SpinEditRD"));
    spinEditRD_->setGeometry(216, 80, 81, 25);
    // Only a default; FormShow replaces it with gReadAddrLen before the dialog is shown.
    spinEditRD_->setValue(1024);
    bitBtnOK_ = new QPushButton(QStringLiteral("OK"), this);
    bitBtnOK_->setObjectName(QStringLiteral("BitBtnOK"));
    bitBtnOK_->setGeometry(128, 136, 89, 25);
    bitBtnOK_->setDefault(true);
    connect(bitBtnOK_, &QPushButton::clicked, this, &TSetAddressForm::BitBtnOKClick);
}

int TSetAddressForm::Execute(QWidget *parent, const std::function<void(QDialog &dialog)> &onShow) {
    TSetAddressForm form(parent);
    // onShow runs before FormShow, so the caller's changes are in place before the stored values
    // are loaded.
    if (onShow) onShow(form);
    form.FormShow();
    return RunOptionDialog(form);
}

void TSetAddressForm::FormShow() {
    editAddr_->setText(FormatTextLower("0x%0.8x", gReadAddrStart));
    spinEditRD_->setValue(gReadAddrLen);
}

void TSetAddressForm::BitBtnOKClick() {
    // OK has already chosen the result: the dialog closes even when the start is refused, and
    // the caller then reads the range stored before.
    accept();
    const auto start = ParseEditInteger(editAddr_->text());
    if (!start) {
        Prompts().Ask(TPromptKind::Error, QString(), InvalidIntegerMessage(editAddr_->text()));
        return;
    }
    gReadAddrStart = *start & kRowAlignMask;
    // The length is read from the text through ReadLengthOfText, so it is clamped even if the box
    // has not yet fixed up an Intermediate entry.
    gReadAddrLen = ReadLengthOfText(spinEditRD_->cleanText());
}

}  // namespace quenby
