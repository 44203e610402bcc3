#include "frontend/BarScnPrgRT.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "chip/CC26xCFGData.h"
#include "chip/OptionDialog.h"
#include "chip/SetRdAddr.h"
#include "link/DataWrite.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"

namespace quenby {
namespace {

constexpr int kBarcodeChannel = 0;  // "channel 1" to the operator
constexpr int kTimerMs = 50;
constexpr int kFirstDotTicks = 20;  // the first dot after 1 s
constexpr int kNextDotTicks = 10;   // then one every 0.5 s
constexpr int kLenMin = 1, kLenMax = 64, kLenDefault = 16;
constexpr int kAddrTextMax = 10;
// A scanner types a code in one burst; this long without a key ends a scan that has no Enter.
constexpr int kScanPauseMs = 500;

constexpr char kCaption[] = "Bar Code programing-X1";
constexpr char kInvalidDataText[] = "无效的数据，请确认！";
constexpr char kExitQuestion[] = "确定退出扫码烧写？";
constexpr char kProgrammingLine[] = "> Programming BarCode SN: ";
constexpr char kWaitLine[] = "> 开始烧写芯片，请等待 ....";
constexpr char kEndLine[] = "> End of Programming Command!";
constexpr char kBusyLine[] = "Channel 1 is busy: scan ignored!";

QString Utf8(const char *text) { return QString::fromUtf8(text); }

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TBarSnPrgFrmX::TBarSnPrgFrmX(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BarSnPrgFrmX"));
    resize(420, 330);
    label1_ = NewOptionLabel(this, "Label1", "", QRect(16, 20, 130, 20));
    editDatBCSN_ = NewOptionEdit(this, "EditDatBCSN", QString(), QRect(150, 16, 250, 24));
    editDatBCSN_->setMaxLength(kBarcodeMaxChars);
    label2_ = NewOptionLabel(this, "Label2", "", QRect(16, 56, 130, 20));
    spinEditLEN_ = NewOptionSpinEdit(this, "SpinEditLEN", kLenMin, kLenMax, kLenDefault, QRect(150, 52, 70, 24));
    label3_ = NewOptionLabel(this, "Label3", "", QRect(16, 92, 130, 20));
    adrEditBSN_ = NewOptionEdit(this, "AdrEditBSN", QStringLiteral("0x10001000"), QRect(150, 88, 120, 24));
    adrEditBSN_->setMaxLength(kAddrTextMax);
    buttonSTRP_ = new QPushButton(this);
    buttonSTRP_->setObjectName(QStringLiteral("ButtonSTRP"));
    buttonSTRP_->setGeometry(290, 52, 110, 28);
    buttonEXT_ = new QPushButton(this);
    buttonEXT_->setObjectName(QStringLiteral("ButtonEXT"));
    buttonEXT_->setGeometry(290, 88, 110, 28);
    // A scanner ends with Enter, which must never press a button (least of all the exit).
    for (QPushButton *button : {buttonSTRP_, buttonEXT_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    memInfDP_ = new QPlainTextEdit(this);
    memInfDP_->setObjectName(QStringLiteral("MemInfDP"));
    memInfDP_->setReadOnly(true);
    memInfDP_->setGeometry(16, 130, 384, 180);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kTimerMs);
    scanRestTimer_ = new QTimer(this);
    scanRestTimer_->setSingleShot(true);
    scanRestTimer_->setInterval(kScanPauseMs);
    editDatBCSN_->installEventFilter(this);
    connect(editDatBCSN_, &QLineEdit::textChanged, this, &TBarSnPrgFrmX::EditDatBCSNChange);
    connect(editDatBCSN_, &QLineEdit::returnPressed, this, [this] { EditDatBCSNKeyPress(Qt::Key_Return); });
    connect(buttonSTRP_, &QPushButton::clicked, this, &TBarSnPrgFrmX::ButtonSTRPClick);
    connect(buttonEXT_, &QPushButton::clicked, this, &TBarSnPrgFrmX::ButtonEXTClick);
    connect(timer1_, &QTimer::timeout, this, &TBarSnPrgFrmX::Timer1Timer);
}

void TBarSnPrgFrmX::Execute(QWidget *parent) {
    TBarSnPrgFrmX form(parent);
    form.FormShow();
    RunOptionDialog(form);
}

void TBarSnPrgFrmX::FormShow() {
    gSettingsMode = kBarcodeSettingsMode;
    gBarcodeJobState = kBarcodeIdle;
    setWindowTitle(Utf8(kCaption));
    label1_->setText(Utf8("输入条码数据：      "));
    label2_->setText(Utf8("条码长度：   "));
    label3_->setText(Utf8("数据存储首地址：   "));
    buttonSTRP_->setText(Utf8("启动烧写"));
    buttonEXT_->setText(Utf8("退出"));
}

void TBarSnPrgFrmX::EditDatBCSNChange() {
    if (!AtSetLength()) return;
    // The scanner goes on typing the rest of a longer code and its suffix keys; refused, they
    // would replace the selected code and reach Enter as a short one.
    if (StartJob() == TStartResult::ChannelBusy) HoldRestOfScan();
}

void TBarSnPrgFrmX::EditDatBCSNKeyPress(int key) {
    if (IsEnterKey(key)) StartBarcodeProgramming();
}

void TBarSnPrgFrmX::ButtonSTRPClick() {
    if (AtSetLength()) StartBarcodeProgramming();
}

bool TBarSnPrgFrmX::AtSetLength() const { return editDatBCSN_->text().size() == spinEditLEN_->value(); }

void TBarSnPrgFrmX::ButtonEXTClick() {
    if (Prompts().Ask(TPromptKind::YesNo, QString(), Utf8(kExitQuestion)) == TPromptAnswer::Yes) accept();
}

void TBarSnPrgFrmX::Timer1Timer() {
    if (gBarcodeJobState == kBarcodeDone) {
        unsetCursor();
        timer1_->stop();
        SetInputEnabled(true);
        AddMemoLine(Utf8(kEndLine));
        editDatBCSN_->setFocus();
        return;
    }
    if (--dotCounter_ > 0) return;
    memInfDP_->moveCursor(QTextCursor::End);
    memInfDP_->insertPlainText(QStringLiteral("."));
    dotCounter_ = kNextDotTicks;
}

void TBarSnPrgFrmX::StartBarcodeProgramming() { StartJob(); }

TBarSnPrgFrmX::TStartResult TBarSnPrgFrmX::StartJob() {
    const QString text = editDatBCSN_->text();
    if (text.size() < kBarcodeMinChars) {
        Prompts().Ask(TPromptKind::Information, QString(), Utf8(kInvalidDataText));
        editDatBCSN_->selectAll();
        return TStartResult::Refused;
    }
    // The address is checked before anything starts, so a mistyped one leaves the dialog idle
    // and ready instead of waiting for a write that was never sent.
    const auto address = ParseEditInteger(adrEditBSN_->text());
    if (!address) {
        Prompts().Ask(TPromptKind::Error, QString(), InvalidIntegerMessage(adrEditBSN_->text()));
        gBarcodeJobState = kBarcodeIdle;
        return TStartResult::Refused;
    }
    // Channel 1 is still in another operation: arming it would take that operation over. The
    // text stays selected, so the next scan replaces it.
    if (gChannelBusy[kBarcodeChannel] != 0) {
        gBarcodeJobState = kBarcodeIdle;
        editDatBCSN_->selectAll();
        LogLine(Utf8(kBusyLine));
        return TStartResult::ChannelBusy;
    }
    gBarcodeJobState = kBarcodeSent;
    memInfDP_->clear();
    setCursor(Qt::WaitCursor);
    AddMemoLine(Utf8(kProgrammingLine) + text);
    LogChannelLine(QStringLiteral("Current Bar Code is \"%1\".").arg(text), kBarcodeChannel);
    // One byte per character, as the operator counted them.
    const QByteArray bytes = text.toLatin1();
    const auto len = static_cast<std::uint16_t>(std::min<qsizetype>(bytes.size(), kBarcodeMaxChars));
    std::copy_n(bytes.constData(), len, barcodeBuf_.begin());

    timer1_->start();
    SetInputEnabled(false);
    dotCounter_ = kFirstDotTicks;
    gRxAccumLen[kBarcodeChannel] = 0;
    gChannelTimeout[kBarcodeChannel] = kBarcodeWriteTimeout;
    gChannelStep[kBarcodeChannel] = stBarcodeWrite;
    gChannelBusy[kBarcodeChannel] = 1;
    gChannelAuto[kBarcodeChannel] = 0;
    AddMemoLine(Utf8(kWaitLine));
    SendPidCommand(barcodeBuf_, *address, len, kBarcodeChannel);
    editDatBCSN_->clear();
    return TStartResult::Started;
}

void TBarSnPrgFrmX::HoldRestOfScan() { scanRestTimer_->start(); }

bool TBarSnPrgFrmX::eventFilter(QObject *watched, QEvent *event) {
    if (watched != editDatBCSN_ || event->type() != QEvent::KeyPress || !scanRestTimer_->isActive()) {
        return QDialog::eventFilter(watched, event);
    }
    // The rest of a refused scan: its Enter ends it, any other key (a Tab too, which would take
    // the focus to the length) keeps it going until the scanner pauses.
    if (IsEnterKey(static_cast<QKeyEvent *>(event)->key())) {
        scanRestTimer_->stop();
    } else {
        scanRestTimer_->start();
    }
    return true;
}

void TBarSnPrgFrmX::keyPressEvent(QKeyEvent *event) {
    // The dialog has no Cancel button, so Esc closes nothing; Enter belongs to the edit alone.
    if (event->key() == Qt::Key_Escape || IsEnterKey(event->key())) return;
    QDialog::keyPressEvent(event);
}

void TBarSnPrgFrmX::AddMemoLine(const QString &line) { memInfDP_->appendPlainText(line); }

bool TBarSnPrgFrmX::focusNextPrevChild(bool next) {
    // A scanner that ends its code with Tab must not move the focus on to another box.
    if (timer1_->isActive()) return true;
    return QDialog::focusNextPrevChild(next);
}

void TBarSnPrgFrmX::SetInputEnabled(bool enabled) {
    // The scanner types into whatever has the focus. Disabling the focused edit would hand it to
    // the length box, so while a job runs the focus rests on the read-only memo instead.
    if (!enabled) memInfDP_->setFocus();
    editDatBCSN_->setEnabled(enabled);
    buttonSTRP_->setEnabled(enabled);
}

}  // namespace quenby
