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
    // The dialog as the operator has it: shown, active, the cursor in the bar-code edit.
    void ShowReadyToScan() {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(
            WaitUntil([this] { return QApplication::activeWindow() == &form; }, std::chrono::seconds(5)));
        form.EditDatBCSN()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form.EditDatBCSN());
    }
    // A hand scanner as the system sees it: keys, one at a time, to whatever has the focus.
    void Key(int key, const QString &text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &event);
        }
    }
    // The code's characters, then the scanner's suffix keys.
    void ScanKeys(const QString &code, const std::vector<int> &suffix = {Qt::Key_Return}) {
        for (QChar c : code) Key(c.toUpper().unicode(), QString(c));
        for (int key : suffix) Key(key, key == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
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
    EXPECT_TRUE(form.MemInfDP()->toPlainText().startsWith(
        QStringLiteral("> Programming BarCode SN: %1\n").arg(kScan)));
    ExpectReadyAgain();
}

// The job starts at the 16th key. What the scanner types after it (the rest of a long code, its
// Enter, a second scan, a Tab) goes nowhere: the length and the address keep their values, and
// the next scan after the job starts at its own first character.
TEST_F(BarcodeTest, ScannerKeysDuringAJobNeverReachTheLengthOrTheAddress) {
    ShowReadyToScan();
    ScanKeys(QStringLiteral("QB2025SN00012345XY"));
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    EXPECT_EQ(QApplication::focusWidget(), form.MemInfDP());
    ScanKeys(QStringLiteral("QB2025SN00099999"), {Qt::Key_Tab, Qt::Key_Return});
    ScanKeys(QStringLiteral("20"));
    EXPECT_EQ(QApplication::focusWidget(), form.MemInfDP());
    EXPECT_EQ(form.SpinEditLEN()->value(), 16);
    EXPECT_EQ(form.AdrEditBSN()->text(), QStringLiteral("0x10001000"));
    EXPECT_TRUE(form.EditDatBCSN()->text().isEmpty());
    ASSERT_TRUE(WaitJobDone());
    ExpectReadyAgain();
    EXPECT_EQ(QApplication::focusWidget(), form.EditDatBCSN());

    ScanKeys(QStringLiteral("QB2025SN00067890"));
    ASSERT_TRUE(WaitJobDone());
    EXPECT_TRUE(prompts.Recorded().empty());
    EXPECT_EQ(Box(0).Commands().size(), 2u);
    EXPECT_EQ(Box(0).Read(TArea::Option, 0, 16), BytesOf("QB2025SN00067890"));
    EXPECT_EQ(ChannelMessages(log, 0).filter(QStringLiteral("Current Bar Code is")),
              (QStringList{QStringLiteral("Current Bar Code is \"QB2025SN00012345\"."),
                           QStringLiteral("Current Bar Code is \"QB2025SN00067890\".")}));
}

// Channel 1 is still in another operation: the scan leaves it alone and nothing starts; the code
// stays selected, so the next scan, once the channel is free, replaces it.
TEST_F(BarcodeTest, ScanWhileChannelOneIsBusyStartsNothing) {
    gChannelBusy[0] = 1;
    gChannelStep[0] = stProgram;
    gChannelTimeout[0] = 200;
    gRxAccumLen[0] = 100;
    ShowReadyToScan();
    ScanKeys(QString::fromLatin1(kScan));
    EXPECT_EQ(gBarcodeJobState, kBarcodeIdle);
    EXPECT_EQ(gChannelStep[0], stProgram);
    EXPECT_EQ(gChannelTimeout[0], 200);
    EXPECT_EQ(gRxAccumLen[0], 100);
    EXPECT_FALSE(form.Timer1()->isActive());
    EXPECT_TRUE(form.EditDatBCSN()->isEnabled());
    EXPECT_TRUE(form.ButtonSTRP()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.EditDatBCSN());
    EXPECT_EQ(form.EditDatBCSN()->selectedText(), QString::fromLatin1(kScan));
    EXPECT_TRUE(ChannelMessages(log, 0).filter(QStringLiteral("Current Bar Code is")).isEmpty());
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).ReceivedCount(), 0u);

    gChannelBusy[0] = 0;
    gChannelStep[0] = stIdle;
    ScanKeys(QStringLiteral("QB2025SN00067890"));
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    ASSERT_TRUE(WaitJobDone());
    EXPECT_EQ(Box(0).Read(TArea::Option, 0, 16), BytesOf("QB2025SN00067890"));
    EXPECT_TRUE(prompts.Recorded().empty());
}

// A scan refused at its set length while channel 1 is busy goes on typing: the rest of the code
// and the scanner's suffix keys (Tab, Enter) stay out of the edit, so the refused code stays
// whole and selected, no "invalid data" box shows for a remainder, and the focus never reaches the
// length or the address. The log says once why nothing started. Without an Enter the scan ends at
// the scanner's pause. The next scan, once the channel is free, starts at its own first character.
TEST_F(BarcodeTest, RestOfAScanRefusedWhileChannelOneIsBusyStaysOut) {
    struct Case {
        const char *code;
        std::vector<int> suffix;
    };
    const std::vector<Case> cases{{"QB2025SN00012345XY", {Qt::Key_Return}},
                                  {"QB2025SN00012345", {Qt::Key_Return}},
                                  {"QB2025SN00012345XY", {Qt::Key_Tab, Qt::Key_Return}},
                                  {"QB2025SN00012345XYZ", {Qt::Key_Tab}},
                                  {"QB2025SN00012345XY", {}}};
    ShowReadyToScan();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(testing::Message() << c.code << " + " << c.suffix.size() << " suffix keys");
        gChannelBusy[0] = 1;
        gChannelStep[0] = stProgram;
        ScanKeys(QString::fromLatin1(c.code), c.suffix);
        EXPECT_EQ(gBarcodeJobState, kBarcodeIdle);
        EXPECT_EQ(form.EditDatBCSN()->text(), QString::fromLatin1(kScan));
        EXPECT_EQ(form.EditDatBCSN()->selectedText(), QString::fromLatin1(kScan));
        EXPECT_EQ(QApplication::focusWidget(), form.EditDatBCSN());
        EXPECT_EQ(form.SpinEditLEN()->value(), 16);
        EXPECT_EQ(form.AdrEditBSN()->text(), QStringLiteral("0x10001000"));
        EXPECT_TRUE(prompts.Recorded().empty());
        const QStringList busyLines = PlainLines(log).filter(QStringLiteral("Channel 1 is busy"));
        EXPECT_EQ(busyLines.size(), static_cast<qsizetype>(i + 1));
        if (!busyLines.isEmpty()) {
            EXPECT_TRUE(busyLines.last().endsWith(QStringLiteral(" Channel 1 is busy: scan ignored!")));
        }

        gChannelBusy[0] = 0;
        gChannelStep[0] = stIdle;
        if (c.suffix.empty() || c.suffix.back() != Qt::Key_Return) {
            ASSERT_TRUE(
                WaitUntil([this] { return !form.ScanRestTimer()->isActive(); }, std::chrono::seconds(5)));
        }
        ScanKeys(QStringLiteral("QB2025SN00067890"));
        EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
        ASSERT_TRUE(WaitJobDone());
        EXPECT_EQ(Box(0).Read(TArea::Option, 0, 16), BytesOf("QB2025SN00067890"));
        form.Timer1Timer();
        EXPECT_EQ(QApplication::focusWidget(), form.EditDatBCSN());
    }
    EXPECT_TRUE(prompts.Recorded().empty());
    EXPECT_EQ(Box(0).Commands().size(), cases.size());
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
