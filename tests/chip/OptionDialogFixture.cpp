#include "tests/chip/OptionDialogFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "chip/OptionDialog.h"
#include "tests/common/OperatorKeys.h"

namespace quenby::test {

void OptionDialogFixture::SetUp() {
    ModelFixture::SetUp();
    SetEngineWindow(&window);
    SetOptionDialogRunner([](QDialog &) {
        ADD_FAILURE() << "an option dialog was shown without a scripted operator";
        return static_cast<int>(QDialog::Rejected);
    });
}

void OptionDialogFixture::TearDown() {
    SetOptionDialogRunner(nullptr);
    SetEngineWindow(nullptr);
    ModelFixture::TearDown();
}

void OptionDialogFixture::Operate(std::function<void(QDialog &)> act) {
    SetOptionDialogRunner([this, act](QDialog &dialog) {
        ++runs;
        act(dialog);
        return dialog.result();
    });
}

void OptionDialogFixture::FillConfigPattern() {
    for (std::size_t i = 0; i < gConfigBuf.size(); ++i)
        gConfigBuf[i] = static_cast<std::uint8_t>(0x11 + i % 0xDD);
}

QString CaptionOf(const QObject *control) {
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(control)) return group->title();
    if (const auto *label = qobject_cast<const QLabel *>(control)) return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) return edit->text();
    return QStringLiteral("<no caption>");
}

void ExpectCaptions(const QObject &form,
                    std::initializer_list<std::pair<const char *, const char *>> captions) {
    for (const auto &[name, caption] : captions) {
        EXPECT_EQ(CaptionOf(Control<QWidget>(form, name)), QString::fromUtf8(caption)) << name;
    }
}

QStringList UnnamedLabelTexts(const QObject &form) {
    QStringList texts;
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        if (label->objectName().isEmpty()) texts << label->text();
    }
    return texts;
}

void Click(const QObject &form, const char *name) {
    if (auto *button = Control<QAbstractButton>(form, name)) button->click();
}

void KeysTo(QWidget &dialog, const char *name, std::initializer_list<Qt::Key> keys) {
    if (auto *control = Control<QWidget>(dialog, name)) PressKeys(dialog, control, keys);
}

void TypeTo(QWidget &dialog, const char *name, const QString &text) {
    if (auto *control = Control<QWidget>(dialog, name)) TypeOver(dialog, control, text);
}

}  // namespace quenby::test
