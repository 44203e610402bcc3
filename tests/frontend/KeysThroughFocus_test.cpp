// Keys as a keyboard or a hand scanner sends them: each one to whatever control has the focus in
// the active window, never to a control the test picks. In the main window Space and Enter start
// Auto from any control; in a dialog the keys belong to the dialog, so a scanner's trailing
// Enter in a dialog's edit box ends the scan and starts no Auto.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "frontend/BarScnPrgRT.h"
#include "frontend/ConfigSN.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "link/OpStateMachine.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

constexpr std::chrono::seconds kActivation{5};

class KeysThroughFocusTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gChipFamily = '$';
        gChipSeries = 0x20;
        gFlashSizeKB = 16;
        gChipSelected = gFileLoaded = 1;
        gChannelCount = 1;
        gChannelPresent[0] = 1;
        gChannelStep[0] = stIdle;
        window = std::make_unique<TProgrammerVQx>();
        Activate(window.get());
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }

    // Shows `w` and waits until it is the active window, as a click on it would leave it.
    static void Activate(QWidget *w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(WaitUntil([w] { return QApplication::activeWindow() == w; }, kActivation));
    }
    // Clicks into `w`: it takes the focus.
    static void ClickInto(QWidget *w) {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    // One key, pressed and released, to the control with the focus.
    static void Key(int key, const QString &text = {}) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        // The press may have moved the focus; the release goes where the focus is now.
        QWidget *now = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(now, &release);
    }
    // Typed characters, as a keyboard or a scanner sends them one by one.
    static void Type(const QString &text) {
        for (QChar c : text) {
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
            Key(key, QString(c));
        }
    }
    int AutoStarts() const { return log.Lines().filter(QStringLiteral("Start Auto-Programming")).size(); }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
};

TEST_F(KeysThroughFocusTest, TypingInTheMainWindowGoesToTheFocusedEditAndEnterStartsAuto) {
    QLineEdit *sn = window->Form().SNEdit;
    sn->setEnabled(true);
    sn->clear();
    ClickInto(sn);
    Type(QStringLiteral("1234"));
    EXPECT_EQ(sn->text(), QStringLiteral("1234"));
    EXPECT_EQ(AutoStarts(), 0);

    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(AutoStarts(), 1);
    EXPECT_EQ(gChannelAuto[0], 1);
    EXPECT_EQ(QApplication::focusWidget(), window->Form().Panel1) << "the panel takes the focus";
    Type(QStringLiteral("5"));
    EXPECT_EQ(sn->text(), QStringLiteral("1234")) << "later keys no longer reach the edit";
}

// The bar-code dialog open over the main window: the scanner's text and its Enter go to the
// dialog's edit box, start the bar-code job, and start no Auto in the window behind.
TEST_F(KeysThroughFocusTest, ScannerEnterInTheBarcodeDialogStartsTheScanNotAuto) {
    QPointer<TBarSnPrgFrmX> dialog = new TBarSnPrgFrmX(window.get());
    dialog->FormShow();
    Activate(dialog);
    ClickInto(dialog->EditDatBCSN());
    Type(QStringLiteral("QB20250"));
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(gBarcodeJobState, kBarcodeSent);
    EXPECT_TRUE(log.Lines().filter(QStringLiteral("Current Bar Code is \"QB20250\".")).size() == 1)
        << log.Lines().join('\n').toStdString();
    EXPECT_EQ(AutoStarts(), 0);
    EXPECT_EQ(gChannelAuto[0], 0);
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

// The serial-number constant dialog: Enter in its edit boxes belongs to the dialog as well.
TEST_F(KeysThroughFocusTest, EnterInTheSerialNumberDialogStartsNoAuto) {
    QPointer<TConfigSNForm> dialog = new TConfigSNForm(window.get());
    Activate(dialog);
    ClickInto(dialog->EditDataSN());
    Type(QStringLiteral("ABC"));
    EXPECT_EQ(dialog->EditDataSN()->text(), QStringLiteral("ABC"));
    ClickInto(dialog->AddrEditSN());
    Key(Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(AutoStarts(), 0);
    EXPECT_EQ(gChannelAuto[0], 0);
    EXPECT_EQ(gChannelBusy[0], 0);
    delete dialog;
}

}  // namespace
}  // namespace quenby::test
