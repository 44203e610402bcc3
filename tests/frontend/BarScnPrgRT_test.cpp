// The bar-code dialog against a simulated box on channel 1: a scan starts a job without Enter,
// the box stores the text at the address, and the job ends (input ready again) on the box's
// completion packet, an error reply or the time-out; short texts and bad addresses send nothing.

#include "frontend/BarScnPrgRT.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "frontend/Timers.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using boxsim::TArea;

constexpr char kScan[] = "QB2025SN00012345";  // 16 characters
constexpr std::uint32_t kUicrAddress = 0x10001000;

Bytes BytesOf(const char *text) { return Bytes(text, text + std::strlen(text)); }

class BarcodeTest : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        ReadyChannels(1);
        gChipFamily = '$';
        gChipSeries = 0x20;
        form.FormShow();
    }

    // A hand scanner: one character at a time into the edit.
    void Scan(const QString &text) {
        for (QChar c : text) form.EditDatBCSN()->insert(QString(c));
    }
    void PressEnter() {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form.EditDatBCSN(), &enter);
    }
    bool WaitJobDone() {
        return WaitUntil([] { return gBarcodeJobState == kBarcodeDone; }, std::chrono::seconds(10));
    }
    // The dialog sees the end at its next tick and is ready for the next scan.
    void ExpectReadyAgain() {
        form.Timer1Timer();
        EXPECT_FALSE(form.Timer1()->isActive());
        EXPECT_TRUE(form.EditDatBCSN()->isEnabled());
        EXPECT_TRUE(form.ButtonSTRP()->isEnabled());
        EXPECT_TRUE(form.MemInfDP()->toPlainText().endsWith(QStringLiteral("> End of Programming Command!")));
        EXPECT_EQ(gChannelBusy[0], 0);
    }
    void ExpectIdleNothingSent() {
        EXPECT_EQ(gBarcodeJobState, kBarcodeIdle);
        EXPECT_EQ(gChannelBusy[0], 0);
        EXPECT_FALSE(form.Timer1()->isActive());
        EXPECT_TRUE(form.EditDatBCSN()->isEnabled());
    }

    TScriptedPrompts prompts;
    TBarSnPrgFrmX form;
};

TEST_F(BarcodeTest, ScanStartsAtItsLastCharacterAndEndsAtTheCompletionPacket) {
    EXPECT_EQ(gSettingsMode, kBarcodeSettingsMode);
    Scan(QString::fromLatin1(kScan).left(15));
    EXPECT_EQ(gBarcodeJobState, kBarcodeIdle);
    EXPECT_EQ(gChannelBusy[0], 0);

    Scan(QStringLiteral("5"));
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    EXPECT_EQ(gChannelStep[0], stBarcodeWrite);
    EXPECT_EQ(gChannelTimeout[0], kBarcodeWriteTimeout);
    EXPECT_TRUE(form.EditDatBCSN()->text().isEmpty());
    EXPECT_FALSE(form.EditDatBCSN()->isEnabled());  // a second scan is not taken
    EXPECT_FALSE(form.ButtonSTRP()->isEnabled());
    EXPECT_TRUE(form.Timer1()->isActive());

    ASSERT_TRUE(WaitJobDone());
    ASSERT_EQ(Box(0).Commands(), (std::vector<boxsim::TCommand>{{0xDA, 0x4950}}));
    EXPECT_EQ(Box(0).Read(TArea::Option, kUicrAddress - 0x10001000, 16), BytesOf(kScan));
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeBlue);
    EXPECT_TRUE(ChannelMessages(log, 0).contains(QStringLiteral("Current Bar Code is \"%1\".").arg(kScan)));
    EXPECT_TRUE(form.MemInfDP()->toPlainText().startsWith(QStringLiteral("> Programming BarCode SN: %1\n").arg(kScan)));
    ExpectReadyAgain();
}

TEST_F(BarcodeTest, EnterTakesSevenCharactersButNotSix) {
    Scan(QStringLiteral("ABCDEF"));
    PressEnter();
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("无效的数据，请确认！")});
    EXPECT_EQ(form.EditDatBCSN()->selectedText(), QStringLiteral("ABCDEF"));
    ExpectIdleNothingSent();

    form.EditDatBCSN()->setText(QStringLiteral("ABCDEFG"));
    PressEnter();
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    ASSERT_TRUE(WaitJobDone());
    // The six characters never went out: the first packet carries the seven.
    const auto received = Box(0).Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Bytes(received[0].bytes.begin() + 16, received[0].bytes.end() - 2), BytesOf("ABCDEFG"));
}

TEST_F(BarcodeTest, StartButtonWantsTheSetLength) {
    form.SpinEditLEN()->setValue(10);
    for (const char *text : {"ABCDEFGHI", "ABCDEFGHIJK"}) {
        form.EditDatBCSN()->setText(QString::fromLatin1(text));
        form.ButtonSTRP()->click();
        ExpectIdleNothingSent();
    }
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(BarcodeTest, AddressThatIsNoIntegerSendsNothingAndStaysIdle) {
    form.AdrEditBSN()->setText(QStringLiteral("0x1000G"));
    Scan(QString::fromLatin1(kScan));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("'0x1000G' is not a valid integer value")});
    ExpectIdleNothingSent();
    EXPECT_EQ(form.EditDatBCSN()->text(), QString::fromLatin1(kScan));
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).ReceivedCount(), 0u);
}

TEST_F(BarcodeTest, ErrorReplyEndsTheJob) {
    Box(0).InjectFault(StatusOn(0xDA, boxsim::kAny, 0x2C));
    Scan(QString::fromLatin1(kScan));
    ASSERT_TRUE(WaitJobDone());
    EXPECT_EQ(Gauge(0).ForeColor(), kGaugeRed);
    EXPECT_EQ(Box(0).Read(TArea::Option, 0, 16), Bytes(16, 0xFF));
    ExpectReadyAgain();
}

TEST_F(BarcodeTest, SilentBoxEndsTheJobAtTheTimeOut) {
    Box(0).InjectFault({.kind = boxsim::TFaultKind::Silence, .cmd = 0xDA});
    Scan(QString::fromLatin1(kScan));
    ASSERT_TRUE(WaitBoxReceived(0, 1));
    for (int tick = 1; tick < kBarcodeWriteTimeout; ++tick) Timer1Tick();
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    Timer1Tick();
    EXPECT_EQ(gBarcodeJobState, kBarcodeDone);
    EXPECT_TRUE(ChannelMessages(log, 0).contains(QStringLiteral("Operation Time Out!")));
    ExpectReadyAgain();
}

TEST_F(BarcodeTest, ProgressDotAfterOneSecondThenEveryHalfSecond) {
    Box(0).InjectFault({.kind = boxsim::TFaultKind::Silence, .cmd = 0xDA});
    Scan(QString::fromLatin1(kScan));
    const auto dots = [this] { return form.MemInfDP()->toPlainText().count(u'.') - 4; };  // 4 in "...."
    for (int tick = 1; tick < 20; ++tick) form.Timer1Timer();
    EXPECT_EQ(dots(), 0);
    form.Timer1Timer();
    EXPECT_EQ(dots(), 1);
    for (int tick = 0; tick < 10; ++tick) form.Timer1Timer();
    EXPECT_EQ(dots(), 2);
    EXPECT_TRUE(form.MemInfDP()->toPlainText().endsWith(QStringLiteral("请等待 ......")));
}

TEST_F(BarcodeTest, ExitAsksAndClosesOnlyOnYes) {
    prompts.QueueAnswer(TPromptAnswer::No);
    form.ButtonEXT()->click();
    EXPECT_EQ(form.result(), 0);
    prompts.QueueAnswer(TPromptAnswer::Yes);
    form.ButtonEXT()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.Texts().back(), QStringLiteral("确定退出扫码烧写？"));
}

TEST_F(BarcodeTest, EscapeAndEnterNeverCloseTheDialog) {
    form.show();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(prompts.Recorded().empty());
}

}  // namespace
}  // namespace quenby::test
