// The read-address dialog: what it shows, the start and length texts it stores or refuses, and
// the length box taking any typed length and limiting it when confirmed.

#include "chip/SetRdAddr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "link/DefinVQX4.h"
#include "tests/chip/OptionDialogFixture.h"

namespace quenby::test {
namespace {

// What was stored before each case, so that a refused text is seen to change nothing.
constexpr std::uint32_t kOldStart = 0x5550;
// 48 differs from every length the table stores, so an unchanged length shows the refusal.
constexpr std::uint16_t kOldLen = 48;

// Types `text` into the length box as keys, replacing what it shows.
void TypeInto(QSpinBox &spin, const QString &text) {
    // Clearing the selection and sending each character as a key event lets the spin box filter
    // input as it does real typing; in 3x2 the x is dropped, leaving 32.
    spin.selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&spin, &del);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&spin, &press);
    }
}

// Return makes the box take its typed text as a value, limited to its range, before OK reads it.
void PressEnter(QSpinBox &spin) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&spin, &enter);
}

class SetRdAddrTest : public OptionDialogFixture {
protected:
    // Every case starts from the known old range, so a refused text is seen to leave it unchanged.
    void SetUp() override {
        OptionDialogFixture::SetUp();
        gReadAddrStart = kOldStart;
        gReadAddrLen = kOldLen;
    }
};

// A stored length of 0 is shown as the smallest length, 16, and the start always as 0x with eight
// hex digits.
TEST_F(SetRdAddrTest, FirstShowingShowsZeroAndTheSmallestLength) {
    gReadAddrStart = 0;
    gReadAddrLen = 0;
    TSetAddressForm form;
    form.FormShow();
    EXPECT_EQ(form.EditAddr()->text(), QStringLiteral("0x00000000"));
    EXPECT_EQ(form.SpinEditRD()->value(), 16);
    EXPECT_EQ(form.objectName(), QStringLiteral("SetAddressForm"));
    ExpectCaptions(form, {{"Label1", "设置需要读取的首地址：  "}, {"Label2", "设置需要读取的数据长度：  "}});
    EXPECT_TRUE(form.BitBtnOK()->isDefault());
}

TEST_F(SetRdAddrTest, ShowsTheStoredRangeInLowerCase) {
    gReadAddrStart = 0x0ABCDEF0;
    gReadAddrLen = 100;
    TSetAddressForm form;
    form.FormShow();
    // The hex digits come out in lower case.
    EXPECT_EQ(form.EditAddr()->text(), QStringLiteral("0x0abcdef0"));
    EXPECT_EQ(form.SpinEditRD()->value(), 100);
}

struct TRangeCase {
    const char *Start;
    const char *Length;  // typed into the length box, then Enter
    bool Stored;
    std::uint32_t WantStart;
    std::uint16_t WantLen;
};

class SetRdAddrTable : public SetRdAddrTest, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(SetRdAddrTable, StoresOrRefusesTheTypedRange) {
    const TRangeCase &c = GetParam();
    TSetAddressForm form;
    form.FormShow();
    // The address text is set directly, while the length goes through key events.
    form.EditAddr()->setText(QString::fromLatin1(c.Start));
    TypeInto(*form.SpinEditRD(), QString::fromLatin1(c.Length));
    PressEnter(*form.SpinEditRD());
    form.BitBtnOKClick();

    // OK closes the dialog whatever the text; the caller reads the range left stored.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    if (c.Stored) {
        EXPECT_TRUE(prompts.Recorded().empty());
        EXPECT_EQ(gReadAddrStart, c.WantStart);
        EXPECT_EQ(gReadAddrLen, c.WantLen);
    } else {
        // The message quotes the start text exactly as typed.
        ASSERT_EQ(prompts.Texts(), QStringList{QStringLiteral("'%1' is not a valid integer value").arg(c.Start)});
        EXPECT_EQ(gReadAddrStart, kOldStart);
        EXPECT_EQ(gReadAddrLen, kOldLen);
    }
}

// Starts are stored rounded down to a multiple of 16: 0x00001234 and decimal 4660 both give
// 0x1230, and -1 gives 0xFFFFFFF0. A leading space is accepted and a trailing one refused; $ and x
// mark hex. 2147483647 is accepted but 2147483648 refused. Lengths below 16, and an empty box,
// become 16; those above 4096 become 4096; in between they are stored as typed, e.g. 100.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetRdAddrTable,
    ::testing::Values(TRangeCase{"0x00001234", "100", true, 0x1230, 100}, TRangeCase{"4660", "100", true, 0x1230, 100},
                      TRangeCase{"0xFFFFFFFF", "32", true, 0xFFFFFFF0, 32},
                      TRangeCase{" 0x10001000", "16", true, 0x10001000, 16},
                      TRangeCase{"0x10001000 ", "16", false, 0, 0}, TRangeCase{"-1", "16", true, 0xFFFFFFF0, 16},
                      TRangeCase{"$10", "16", true, 0x10, 16}, TRangeCase{"x1f", "16", true, 0x10, 16},
                      TRangeCase{"-X20", "16", true, 0xFFFFFFE0, 16},
                      TRangeCase{"2147483647", "16", true, 0x7FFFFFF0, 16},
                      TRangeCase{"2147483648", "16", false, 0, 0}, TRangeCase{"0x100000000", "16", false, 0, 0},
                      TRangeCase{"", "16", false, 0, 0}, TRangeCase{"0x", "16", false, 0, 0},
                      TRangeCase{"12a", "16", false, 0, 0}, TRangeCase{"0x40", "5", true, 0x40, 16},
                      TRangeCase{"0x40", "9999", true, 0x40, 4096}, TRangeCase{"0x40", "", true, 0x40, 16},
                      TRangeCase{"0x40", "4097", true, 0x40, 4096}, TRangeCase{"0x40", "15", true, 0x40, 16},
                      TRangeCase{"+$20", "3x2", true, 0x20, 32}));  // the box takes digits only

// Without Enter the typed 9999 still reaches OK and is limited there to 4096.
TEST_F(SetRdAddrTest, LengthTypedWithoutEnterIsLimitedByOk) {
    TSetAddressForm form;
    form.FormShow();
    form.EditAddr()->setText(QStringLiteral("0x20"));
    TypeInto(*form.SpinEditRD(), QStringLiteral("9999"));
    form.BitBtnOKClick();
    EXPECT_EQ(gReadAddrLen, 4096);
}

// Execute shows the stored start before the scripted action runs; closing without OK returns
// Rejected and leaves both stored values alone.
TEST_F(SetRdAddrTest, ExecuteLoadsTheStoredRangeBeforeTheOperatorActs) {
    gReadAddrStart = 0x100;
    QString shown;
    Operate([&](QDialog &dialog) {
        shown = Control<QLineEdit>(dialog, "EditAddr")->text();
        dialog.reject();  // the close box
    });
    EXPECT_EQ(TSetAddressForm::Execute(nullptr), QDialog::Rejected);
    EXPECT_EQ(shown, QStringLiteral("0x00000100"));
    EXPECT_EQ(gReadAddrStart, 0x100u);
    EXPECT_EQ(gReadAddrLen, kOldLen);
}

}  // namespace
}  // namespace quenby::test
