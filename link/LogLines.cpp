#include "link/LogLines.h"

#include <QDateTime>

#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// Reply time-outs in 10 ms ticks.
constexpr std::uint16_t kDefaultOpTimeout = 1000;
// gBarcodeJobState once the bar-code data write has ended.
constexpr std::uint8_t kBarcodeJobDone = 3;

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

void AddMemoLine(const QString &line) {
    if (gLogMemo) gLogMemo->AddLine(line);
}

QString NowText() { return TimeText(QDateTime::currentDateTime()); }

// Blank check and verify run over the whole flash, so their time-out grows with it; the erase
// gets exactly what it is given; every other step a fixed 10 s.
std::uint16_t OpTimeout(std::uint8_t step, std::uint16_t gaugeMax) {
    switch (step) {
        case stBlankCheck:
        case stVerify:
            return static_cast<std::uint16_t>(gaugeMax + gFlashSizeKB);
        case stErase:
            return gaugeMax;
        default:
            return kDefaultOpTimeout;
    }
}

}  // namespace

void LogLine(const QString &msg) { AddMemoLine(QStringLiteral("> ") + NowText() + u' ' + msg); }

void LogChannelLine(const QString &msg, int channel) {
    AddMemoLine(QStringLiteral("> ") + NowText() + FormatText(" C%d: ", channel + 1) + msg);
}

QString ResultCodeMessage(TResultCode code) {
    for (const TResultCodeText &entry : kResultCodeTexts) {
        if (entry.Code == code) return QString::fromLatin1(entry.Message);
    }
    return FormatText(kOtherResultCodeFormat, code, code);
}

void ReportResultCode(TResultCode code, int channel) {
    if (IsSuccessCode(code) && gBeepHook) gBeepHook->Beep();
    LogChannelLine(ResultCodeMessage(code), channel);
}

void BeginChannelOp(std::uint16_t gaugeMax, int channel) {
    if (!IsChannel(channel)) return;
    gChannelDownloadPhase[channel] = 0;
    gChannelBlockIndex[channel] = 0;
    if (Edition().ClearRxOnBegin()) gRxAccumLen[channel] = 0;
    gChannelBusy[channel] = 1;
    gChannelTimeout[channel] = OpTimeout(gChannelStep[channel], gaugeMax);
    gChannelBlockTotal[channel] = gFlashSizeKB != 0 ? gFlashSizeKB : 1;
    if (IGauge *gauge = gChannelGauge[channel]) {
        gauge->SetProgress(gChannelBlockTotal[channel] == 1 ? 0 : 1);
        gauge->SetMaxValue(gaugeMax);
        gauge->SetForeColor(kGaugeBlue);
    }
}

void EndChannelOp(bool failed, int channel) {
    if (!IsChannel(channel)) return;
    gChannelBusy[channel] = 0;
    Edition().OnChannelOpEnded(channel);
    if (IGauge *gauge = gChannelGauge[channel]) {
        gauge->SetForeColor(failed ? kGaugeRed : kGaugeBlue);
        gauge->SetProgress(gauge->MaxValue());
    }
    // The bar-code dialog waits for the end of channel 1's data write, whatever ended it.
    if (channel == 0 && gChannelStep[channel] == stBarcodeWrite) gBarcodeJobState = kBarcodeJobDone;
    gChannelStep[channel] = stIdle;
}

bool SaveLogMemo(const QString &path, platform::SaveMode mode) {
    if (!gLogMemo) return false;
    QByteArray bytes;
    for (const QString &line : gLogMemo->Lines()) bytes += line.toUtf8() + '\n';
    return platform::SaveFileBytes(path, bytes, mode).Ok();
}

}  // namespace quenby
