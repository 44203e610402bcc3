// The service commands: bar-code mode's restart and dialog, Read Special Address against a
// simulated box (the dialog's range, a closed dialog, a busy channel), the check-value test and
// the lock warning through the main window's box.

#include "frontend/ServiceCommands.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "chip/OptionDialog.h"
#include "chip/SetRdAddr.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The hooks append to trail in call order: 'C' when control settings are collected, 'D' when the
// read-address dialog runs, and the log's line count when the bar-code dialog opens. Tests compare
// trail to see which steps ran and in what order.
class ServiceCommandsTest : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        // Returns collectOk, so a test can set it false to refuse the settings.
        // RefusedSettingsStopTheRead does this and expects the read to stop before the dialog.
        hooks.CollectControlSettings = [this] {
            trail += u'C';
            return collectOk;
        };
        hooks.RunReadAddressDialog = [this] {
            trail += u'D';
            // Runs the real address form. A runner installed through SetOptionDialogRunner, such
            // as the one from TypeRange, plays the operator.
            TSetAddressForm::Execute(nullptr);
        };
        // The dialog notes how many log lines stood when it opened.
        hooks.RunBarcodeDialog = [this] { trail += QString::number(log.Lines().size()); };
    }
    void TearDown() override {
        // The runner is process-wide. Clearing it keeps one test's typed range or rejection from
        // answering a later test's dialog.
        SetOptionDialogRunner(nullptr);
        EngineRig::TearDown();
    }
    // The operator types a range into the read-address dialog and presses OK.
    void TypeRange(const QString &start, int length) {
        // start and length are captured by value because the runner is called later, inside
        // Execute. It returns the result that the OK click left on the dialog.
        SetOptionDialogRunner([start, length](QDialog &dialog) {
            auto &form = static_cast<TSetAddressForm &>(dialog);
            form.EditAddr()->setText(start);
            form.SpinEditRD()->setValue(length);
            form.BitBtnOK()->click();
            return dialog.result();
        });
    }
    // Keeps the text before " : " on each log line, which is the address label of a dump row.
    // Lines without " : ", such as status messages, are skipped.
    QStringList DumpRowLabels() const {
        QStringList labels;
        for (const QString &line : PlainLines(log)) {
            if (line.contains(QStringLiteral(" : "))) labels << line.section(QStringLiteral(" : "), 0, 0);
        }
        return labels;
    }

    TScriptedPrompts prompts;
    TServiceHooks hooks;
    QString trail;
    bool collectOk = true;
};

TEST_F(ServiceCommandsTest, BarcodeModeRestartsAnOpenBoxBeforeTheDialog) {
    ReadyChannels(1);
    EnterBarcodeMode(hooks);
    // Waits until box 0 has received exactly one command before checking which one it was.
    ASSERT_TRUE(WaitBoxReceived(0, 1));
    EXPECT_EQ(Box(0).Commands(), (std::vector<boxsim::TCommand>{kBoxRestart}));
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" 启动脱机烧写监控模式！")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 进如条码扫描控制烧写模式！")));
    EXPECT_EQ(trail, QStringLiteral("2"));  // the dialog opens after both lines
}

TEST_F(ServiceCommandsTest, BarcodeModeWithAClosedPortStillOpensTheDialog) {
    OpenChannels(1);
    Comm(0).ClosePort();
    // Zeroing the first byte of channel 0's transmit buffer means any restart packet built for the
    // closed port would show up as a change.
    gTxFrameBuf[0][0] = 0;
    EnterBarcodeMode(hooks);
    EXPECT_EQ(trail, QStringLiteral("2"));
    EXPECT_EQ(gTxFrameBuf[0][0], 0);  // no restart packet was even built
}

TEST_F(ServiceCommandsTest, ReadSpecialAddressPrintsTheTypedRange) {
    ReadyChannels(1);
    Bytes chip(0x2000);
    // Each byte is i*13 truncated to 8 bits. For example, 0x1230*13 = 60528, so the byte at 0x1230
    // is 0x70.
    for (std::size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<std::uint8_t>(i * 13);
    Box(0).Write(boxsim::TArea::Flash, 0, chip);
    TypeRange(QStringLiteral("0x00001234"), 100);

    ReadSpecialAddress(hooks);
    EXPECT_EQ(trail, QStringLiteral("CD"));
    ASSERT_TRUE(WaitIdle());
    // Typing 0x1234 with length 100 yields six 16-byte rows, labelled from 0x1234 rounded down to
    // 0x1230.
    EXPECT_EQ(DumpRowLabels(), (QStringList{"0x00001230", "0x00001240", "0x00001250", "0x00001260",
                                            "0x00001270", "0x00001280"}));
    const QStringList rows = PlainLines(log).filter(QStringLiteral("0x00001230 : "));
    ASSERT_EQ(rows.size(), 1);
    // The hex text after the label decodes back to the 16 chip bytes starting at 0x1230.
    EXPECT_EQ(QByteArray::fromHex(rows[0].section(QStringLiteral(" : "), 1).toLatin1()),
              QByteArray(reinterpret_cast<const char *>(chip.data()) + 0x1230, 16));
}

TEST_F(ServiceCommandsTest, ClosedDialogReadsThePreviousRange) {
    ReadyChannels(1);
    // These act as the previous range. When the dialog is rejected they are read unchanged: 32
    // bytes from 0x40 give rows 0x40 and 0x50.
    gReadAddrStart = 0x40;
    gReadAddrLen = 32;
    SetOptionDialogRunner([](QDialog &dialog) {
        dialog.reject();
        return dialog.result();
    });
    ReadSpecialAddress(hooks);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(DumpRowLabels(), (QStringList{"0x00000040", "0x00000050"}));
}

TEST_F(ServiceCommandsTest, ReadSpecialAddressLeavesABusyChannelAlone) {
    ReadyChannels(1);
    MakeBusyInAuto(0);
    ReadSpecialAddress(hooks);
    EXPECT_TRUE(trail.isEmpty());  // no settings collected, no dialog
    ExpectBusyInAutoUntouched(0);
    // Syncing first makes the zero count mean that nothing was sent, not merely that nothing has
    // arrived yet.
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).ReceivedCount(), 0u);
}

TEST_F(ServiceCommandsTest, RefusedSettingsStopTheRead) {
    ReadyChannels(1);
    collectOk = false;
    ReadSpecialAddress(hooks);
    EXPECT_EQ(trail, QStringLiteral("C"));
    // The channel was never marked busy, so no read was started.
    EXPECT_EQ(gChannelBusy[0], 0);
}

TEST(CheckValueTest, CrcOfErasedFlash) {
    // In each expected line, the second number is the bitwise complement of the first. Size 0
    // gives 0xFFFFFFFF.
    EXPECT_EQ(CheckValueTestLine(0), QStringLiteral("CRC32=0xFFFFFFFF/0x00000000."));
    EXPECT_EQ(CheckValueTestLine(1), QStringLiteral("CRC32=0x47C5000B/0xB83AFFF4."));
    EXPECT_EQ(CheckValueTestLine(256), QStringLiteral("CRC32=0x48F6B687/0xB7094978."));
}

// The lock warning through the window's box, so that its binding is part of what is tested.
class LockWarningTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        window = std::make_unique<TProgrammerVQx>();
        // The window's own checkbox is used, so toggling it goes through the window's binding to
        // the warning.
        box = window->Form().ChkBoxLockBug;
    }
    void TearDown() override {
        // The window is destroyed before the model fixture tears down.
        window.reset();
        ModelFixture::TearDown();
    }
    // Writes the chip globals that the warning check reads when the box becomes checked.
    void SetChip(std::uint8_t family, std::uint8_t series, std::uint8_t subType) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
    QCheckBox *box = nullptr;
};

TEST_F(LockWarningTest, WarnsOnlyWhenAnMxdPartBecomesLocked) {
    struct TCase {
        std::uint8_t Family, Series, SubType;
        bool Warns;
    };
    // Only family '#' with series 0x90 and sub-type 32 or 0x40 warns. Sub-type 31, family '$' and
    // series 0x60 stay silent.
    for (const TCase &c : {TCase{'#', 0x90, 32, true}, TCase{'#', 0x90, 0x40, true}, TCase{'#', 0x90, 31, false},
                           TCase{'$', 0x90, 32, false}, TCase{'#', 0x60, 32, false}}) {
        SCOPED_TRACE(testing::Message() << c.Family << " " << int(c.Series) << " " << int(c.SubType));
        SetChip(c.Family, c.Series, c.SubType);
        // Unchecking first makes the following setChecked(true) a real change, so the binding
        // fires.
        box->setChecked(false);
        const std::size_t before = prompts.Recorded().size();
        box->setChecked(true);
        ASSERT_EQ(prompts.Recorded().size(), before + (c.Warns ? 1 : 0));
        if (c.Warns) {
            EXPECT_EQ(prompts.Recorded().back().Kind, TPromptKind::Warning);
            EXPECT_EQ(prompts.Recorded().back().Text, QString::fromLatin1(kLockWarningText));
        }
        // The warning does not undo the check.
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);  // unchecking never warns
        EXPECT_EQ(prompts.Recorded().size(), before + (c.Warns ? 1 : 0));
    }
}

TEST_F(LockWarningTest, HiddenTestButtonPrintsTheErasedFlashCrc) {
    // A 1 KB flash must print the same line as CheckValueTestLine(1).
    gFlashSizeKB = 1;
    window->ButtonTstClick();
    ASSERT_FALSE(gLogMemo->Lines().isEmpty());
    EXPECT_EQ(gLogMemo->Lines().back(), QStringLiteral("CRC32=0x47C5000B/0xB83AFFF4."));
}

}  // namespace
}  // namespace quenby::test
