// The S/N constant dialog as the program wires it to the main window: its names and captions,
// the start address and OTP box per chip, OK that writes and closes, OK that refuses and stays
// open, Cancel, and ButtonSNCFG running it modally (through a replaced runner, so nothing blocks).

#include "frontend/ConfigSN.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <memory>

#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/OperatorKeys.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

// The dialog is created with the window as its parent and installed with SetConfigSNForm. TearDown
// releases only the window.
class ConfigSNForm : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        window = std::make_unique<TProgrammerVQx>();
        form = new TConfigSNForm(window.get());
        window->SetConfigSNForm(form);
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }
    // Writes the three chip globals directly, the values the dialog reads when it is shown,
    // without any catalogue lookup.
    void SelectChip(std::uint8_t family, std::uint8_t series, std::uint8_t subType) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }
    // Shows the dialog without a modal loop, as the operator sees it.
    void Open() {
        form->show();
        ASSERT_TRUE(form->isVisible());
    }
    // A nullptr address keeps whatever the show handler put in the box. hex selects radio button
    // 1, otherwise button 0 (ASCII).
    void Type(const char *address, const QString &data, bool hex = false) {
        if (address) form->AddrEditSN()->setText(address);
        form->EditDataSN()->setText(data);
        form->RadioGrpDTGroup()->button(hex ? 1 : 0)->setChecked(true);
    }
    // Matches a substring in any line of the log.
    bool LogHas(const char *text) const {
        const QStringList lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); });
    }
    // Relies on both buffers being all 0xFF beforehand, either from the fixture or from an
    // explicit fill in the test.
    static bool BuffersUntouched() {
        const auto ff = [](std::uint8_t b) { return b == 0xFF; };
        return std::all_of(gImageBuf.begin(), gImageBuf.end(), ff) &&
               std::all_of(gConfigBuf.begin(), gConfigBuf.end(), ff);
    }

    // Collects the messages the dialog raises. Texts() gives them in the order they were raised.
    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
    TConfigSNForm *form = nullptr;
};

// Each control is found by its object name, and its caption is read according to its widget type:
// label or edit text, group box title, or button text (which covers the check box). ASCII data
// type is the default, and the edit boxes accept at most 10 and 255 characters.
TEST_F(ConfigSNForm, DialogCarriesItsNamesAndCaptions) {
    EXPECT_EQ(form->windowTitle(), "Config S/N Constant");
    struct Named {
        const char *name;
        QString caption;
    };
    const Named named[] = {
        {"Label6", QString::fromUtf8("数据存储首地址：   ")},
        {"AddrEditSN", "0x10001000"},
        {"Label1", QString::fromUtf8("数据内容：   ")},
        {"EditDataSN", ""},
        {"RadioGrpDT", QString::fromUtf8("数据类型")},
        {"CheckBoxO", QString::fromUtf8("保存于OTP区")},
        {"BitBtnOK", "OK"},
        {"BitBtnCancel", "Cancel"},
    };
    for (const Named &n : named) {
        QObject *control = form->findChild<QObject *>(n.name);
        ASSERT_NE(control, nullptr) << n.name;
        QString caption;
        if (auto *l = qobject_cast<QLabel *>(control)) caption = l->text();
        if (auto *e = qobject_cast<QLineEdit *>(control)) caption = e->text();
        if (auto *g = qobject_cast<QGroupBox *>(control)) caption = g->title();
        if (auto *b = qobject_cast<QAbstractButton *>(control)) caption = b->text();
        EXPECT_EQ(caption, n.caption) << n.name;
    }
    EXPECT_EQ(form->RadioGrpDTGroup()->button(0)->text(), QString::fromUtf8("ASCII字符数据"));
    EXPECT_EQ(form->RadioGrpDTGroup()->button(1)->text(), QString::fromUtf8("16进制数据（空格分隔）"));
    EXPECT_EQ(form->RadioGrpDTGroup()->checkedId(), 0);
    EXPECT_EQ(form->AddrEditSN()->maxLength(), 10);
    EXPECT_EQ(form->EditDataSN()->maxLength(), 255);
}

TEST_F(ConfigSNForm, ShowingSetsTheStartAddressAndOtpBoxPerChipAndKeepsTheRest) {
    struct Case {
        std::uint8_t family, series, subType;
        const char *address;
        bool otpBox;
    };
    // Family '$' gets "0x10001000" and '#' gets "0x000". The OTP box shows only for '#' with
    // series 144 and a sub-type of at least 0x20, so 0x1F stays hidden while 0x20 and 0xFF show.
    // '$' stays hidden even with the same series and sub-type.
    const Case cases[] = {
        {'$', 0x10, 0, "0x10001000", false},   {'#', 0x60, 0, "0x000", false},
        {'#', 0x60, 0x20, "0x000", false},     {'#', 144, 0x1F, "0x000", false},
        {'#', 144, 0x20, "0x000", true},       {'#', 144, 0xFF, "0x000", true},
        {'$', 144, 0x20, "0x10001000", false},
    };
    // The typed "0x1234" is overwritten at every show. The data, the hex choice and the OTP tick
    // must survive every show.
    Type("0x1234", "kept", true);
    form->CheckBoxO()->setChecked(true);
    for (const Case &c : cases) {
        SelectChip(c.family, c.series, c.subType);
        Open();
        EXPECT_EQ(form->AddrEditSN()->text(), c.address) << c.family << int(c.series);
        EXPECT_EQ(!form->CheckBoxO()->isHidden(), c.otpBox)
            << c.family << int(c.series) << " " << int(c.subType);
        EXPECT_EQ(form->EditDataSN()->text(), "kept");
        EXPECT_EQ(form->RadioGrpDTGroup()->checkedId(), 1);
        EXPECT_TRUE(form->CheckBoxO()->isChecked());
        form->hide();
    }
}

// Each case starts with both buffers at 0xFF and an empty log. OK must close the dialog as
// Accepted and leave the bytes at buffer+offset.
TEST_F(ConfigSNForm, OkWritesTheConstantRedrawsItsViewAndCloses) {
    struct Case {
        std::uint8_t family, series, subType;
        const char *address;
        const char *data;
        bool hex, otp;
        const std::uint8_t *buffer;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char *viewLine;
    };
    // A nullptr address keeps the default that the show handler set. For '$' that default,
    // 0x10001000, lands at config offset 0. The '#' OTP case lands at config 0x200. "$8000" is
    // read as hex and writes 0xC3 at image offset 0x8000.
    const Case cases[] = {
        {'$',
         0x10,
         0,
         nullptr,
         "SN-01",
         false,
         false,
         gConfigBuf.data(),
         0,
         {'S', 'N', '-', '0', '1'},
         "UICR ACC/CRC"},
        {'$',
         0x10,
         0,
         "0x3000",
         "0a 0b",
         true,
         false,
         gImageBuf.data(),
         0x3000,
         {0x0A, 0x0B},
         "Chip ACC CheckSum"},
        {'#',
         144,
         0x20,
         nullptr,
         "OTP",
         false,
         true,
         gConfigBuf.data(),
         0x200,
         {'O', 'T', 'P'},
         "Data ACC CheckSum"},
        {'#', 0x60, 0, "$8000", "C3", true, false, gImageBuf.data(), 0x8000, {0xC3}, "Chip ACC CheckSum"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        log.Clear();
        SelectChip(c.family, c.series, c.subType);
        Open();
        Type(c.address, c.data, c.hex);
        form->CheckBoxO()->setChecked(c.otp);
        form->BitBtnOK()->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(std::vector<std::uint8_t>(c.buffer + c.offset, c.buffer + c.offset + c.bytes.size()),
                  c.bytes);
        // The expected view line shows that the matching checksum view was redrawn.
        EXPECT_TRUE(LogHas(c.viewLine)) << log.Lines().join('\n').toStdString();
        EXPECT_TRUE(prompts.Recorded().empty());
    }
}

// Each refused input leaves the dialog open, leaves both buffers untouched and raises exactly one
// message, as the final size check confirms.
TEST_F(ConfigSNForm, OkWithUnusableInputStaysOpenAndWritesNothing) {
    struct Case {
        const char *address;
        QString data;
        QString message;
    };
    const QString invalid = QString::fromUtf8("请输入有效的序列号数据!");
    // An empty or non-ASCII data string gives the same message. "G" is not a hex digit. At
    // 0x10002FFF, two bytes are refused as outside the UICR area.
    const Case cases[] = {
        {"0x10001000", "", invalid},
        {"0x10001000", QString::fromUtf8("序列号"), invalid},
        {"0x1000100G", "AB", "'0x1000100G' is not a valid integer value"},
        {"0x10002FFF", "AB", "Serial No. data at 0x10002FFF (2 bytes) is out of the UICR area!"},
    };
    SelectChip('$', 0x10, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        Open();
        Type(c.address, c.data);
        form->BitBtnOK()->click();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(BuffersUntouched());
        EXPECT_EQ(prompts.Texts().back(), c.message);
    }
    EXPECT_EQ(prompts.Recorded().size(), std::size(cases));
}

// The start address converts as every other edit box does: leading blanks and a sign are taken.
TEST_F(ConfigSNForm, TypedAddressWithABlankOrASignIsTaken) {
    SelectChip('#', 0x60, 0);
    for (const char *typed : {" 64", "+64", "+0x40", "  $40"}) {
        SCOPED_TRACE(typed);
        gImageBuf.fill(0xFF);
        Open();
        TypeOver(*form, form->AddrEditSN(), typed);
        TypeOver(*form, form->EditDataSN(), "Z");
        ASSERT_EQ(form->AddrEditSN()->text(), typed);
        form->BitBtnOK()->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(gImageBuf[0x40], 'Z');
    }
    EXPECT_TRUE(prompts.Recorded().empty()) << prompts.Texts().join(" | ").toStdString();
}

// An MXD OTP constant is taken only when every byte lands where its writer puts it: the ASCII
// form below 4 KB of the option buffer, the hexadecimal form at the address within 4 KB.
TEST_F(ConfigSNForm, MxdOtpConstantIsTakenOnlyWhereAllItsBytesLand) {
    struct Case {
        const char *address;
        const char *data;
        bool hex;
        int offset;  // where the bytes land, -1 refused
    };
    const Case cases[] = {
        {"0x0DF0", "ABCDEFGHIJKLMNOP", false, 0xFF0},
        {"0x0DF1", "ABCDEFGHIJKLMNOP", false, -1},
        {"0x0E00", "AB", false, -1},
        {"0x1F00", "AB", false, -1},
        {"0x1FF0", "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11", true, 0x11F0},
        {"0x1FFF", "EE FF", true, 0x11FF},
    };
    SelectChip('#', 144, 0x20);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.data);
        gConfigBuf.fill(0xFF);
        // Only the messages raised during this case are compared.
        const qsizetype shown = prompts.Texts().size();
        Open();
        Type(c.address, c.data, c.hex);
        form->CheckBoxO()->setChecked(true);
        form->BitBtnOK()->click();
        const std::vector<std::uint8_t> bytes =
            c.hex ? ParseSnConstHex(c.data) : std::vector<std::uint8_t>(c.data, c.data + std::strlen(c.data));
        if (c.offset < 0) {
            // The message shows the address without its "0x", padded to eight digits; for example
            // "0x0DF1" becomes "00000DF1".
            const QString address = QString::fromLatin1(c.address).mid(2).rightJustified(8, u'0');
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(BuffersUntouched());
            EXPECT_EQ(prompts.Texts().mid(shown),
                      QStringList(QStringLiteral("Serial No. data at 0x%1 (%2 bytes) is out of the NVR area!")
                                      .arg(address)
                                      .arg(bytes.size())));
            continue;
        }
        // The whole buffer is compared against an all-0xFF copy holding only the new bytes, so any
        // write outside them fails the test.
        auto expected = gConfigBuf;
        expected.fill(0xFF);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + c.offset);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(gConfigBuf, expected);
        EXPECT_EQ(prompts.Texts().size(), shown);
    }
}

// Cancel must close the dialog as Rejected, write nothing and raise no message.
TEST_F(ConfigSNForm, CancelClosesWithoutWriting) {
    SelectChip('$', 0x10, 0);
    Open();
    Type(nullptr, "AB");
    form->BitBtnCancel()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(BuffersUntouched());
    EXPECT_TRUE(prompts.Recorded().empty());
}

// The replaced runner stands in for the modal loop. The address it sees is "0x000", not the preset
// "0x10001000", which proves the show handler ran first. OK is then clicked from inside the
// runner.
TEST_F(ConfigSNForm, SnConfigButtonRunsTheDialogModallyAfterItsShowHandler) {
    SelectChip('#', 0x60, 0);
    form->AddrEditSN()->setText("0x10001000");
    int runs = 0;
    QString shownAddress;
    form->SetModalRunner([&](TConfigSNForm &f) {
        ++runs;
        shownAddress = f.AddrEditSN()->text();
        f.AddrEditSN()->setText("0x40");
        f.EditDataSN()->setText("Z");
        f.BitBtnOKClick();
        return f.result();
    });
    window->Form().ButtonSNCFG->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shownAddress, "0x000");
    EXPECT_EQ(gImageBuf[0x40], 'Z');

    // Once the window has no dialog, the button must not run the runner again.
    window->SetConfigSNForm(nullptr);
    window->Form().ButtonSNCFG->click();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace quenby::test
