/*
 * Decodes the packets a box sends unasked and acts on them by table lookup. A status packet passes
 * an eight-byte sum check and is then matched by its step against kInfoSteps. Plain rows log a
 * fixed text and move the gauge. Rows with a Special routine hand the packet to their own routine
 * instead: check values, version, key operations, device events or job completion. Job completion
 * updates the per-channel and total OK/NG counters and, every kResultsPerLogSave results, saves
 * the memo to a file. Data-info packets have their own length and sum check and log a serial text
 * or a chip UID.
 */
#include "link/HdlRxInfoPkt.h"

#include <QDateTime>
#include <QDir>
#include <array>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// How a plain step moves the gauge: not at all, to fixed values, or by the packet's words
// (progress Word1 + Progress of maximum Word2).
enum class TGaugeMove : std::uint8_t { None, Fixed, ByWords };

// One row per known step. When Special is set, the other fields are not read. Max is used only for
// Fixed; for ByWords the packet's Word2 is the maximum and Progress is an offset added to Word1.
struct TInfoStep {
    std::uint8_t Step;
    const char *Text;
    TGaugeMove Move;
    int Progress;
    int Max;
    bool GaugeAfterLine;
    bool LineOnlyAtWord1Zero;  // later packets of the step move the gauge silently
    bool Blue;
    void (*Special)(const TInfoPacket &, int);  // steps with their own texts or effects
};

void LogEepCheckValues(const TInfoPacket &p, int ch) {
    // The accumulator is Word2 negated modulo 2^16, e.g. Word2 0xFFF0 logs 0x0010.
    const auto acc = static_cast<std::uint16_t>(0u - p.Word2);
    LogChannelLine(
        QStringLiteral("Current EEP Data CRC/ACC Sum : ") + FormatText("0x%0.4x/0x%0.4x.", p.Word1, acc), ch);
}
void LogSexVersion(const TInfoPacket &p, int ch) {
    // Word2 is printed before Word1, e.g. Word2 0x0001 and Word1 0x0203 give "0x0001.0203.".
    LogChannelLine(
        QStringLiteral("Read Chip SEx Version is : ") + FormatText("0x%0.4x.%0.4x.", p.Word2, p.Word1), ch);
}
void KeyProgramming(const TInfoPacket &p, int ch) { ReportKeyProgramming(p.Aux, ch); }
void KeyChecking(const TInfoPacket &p, int ch) { ReportKeyChecking(p.Aux, ch); }
void DeviceEvent(const TInfoPacket &p, int ch) { HandleDeviceEvent(p.Aux, p.Word1, p.Word2, ch); }
// Declared here because kInfoSteps names it before its definition.
void JobCompleted(const TInfoPacket &p, int ch);

using enum TGaugeMove;
// Searched linearly, first match wins. Example for step 0x40 with Word1 0x0100 and Word2 0x0800:
// the gauge goes to 0x0105 of 0x0800, and the text is logged only on the packet whose Word1 is 0.
constexpr std::array<TInfoStep, 20> kInfoSteps{{
    {0x10, "Initial Programming Interface ....", Fixed, 5, 100, false, false, true, nullptr},
    {0x20, "Chip Blank Checking....", Fixed, 50, 100, false, false, false, nullptr},
    {0x30, "Do Chip Erasing....", Fixed, 50, 100, false, false, false, nullptr},
    {0x40, "Do Main Flash Programming....", ByWords, 5, 0, false, true, false, nullptr},
    {0x50, "Do UICR Data Programming....", ByWords, 2, 0, false, false, false, nullptr},
    {0x52, "Do BSL Data Programming....", ByWords, 2, 0, false, false, false, nullptr},
    {0x59, nullptr, None, 0, 0, false, false, false, LogEepCheckValues},
    {0x70, "Do Main Flash Verification....", Fixed, 50, 100, false, false, false, nullptr},
    {0x80, "Do EEP Data Verification....", Fixed, 50, 100, false, false, false, nullptr},
    {0x90, "Program and Verify SE Firmware Image....", Fixed, 30, 100, false, true, false, nullptr},
    {0x93, "Program and Verify SE Upgrade APP....", Fixed, 60, 100, false, true, false, nullptr},
    {0x95, "Start SE Firmware Upgrade....", Fixed, 80, 100, false, false, false, nullptr},
    {0xA0, "Do Chip Option Byte Programming....", Fixed, 50, 100, false, false, false, nullptr},
    {0xE3, nullptr, None, 0, 0, false, false, false, KeyProgramming},
    {0xE5, nullptr, None, 0, 0, false, false, false, KeyChecking},
    {0xE7, "Start to Check Current XSE Version......", Fixed, 60, 100, true, false, false, nullptr},
    {0xE9, nullptr, None, 0, 0, false, false, false, LogSexVersion},
    {0xEA, "Start to Upgrade XSE Firmware......", Fixed, 90, 100, true, false, false, nullptr},
    {kInfoStepCompleted, nullptr, None, 0, 0, false, false, false, JobCompleted},
    {kInfoStepDeviceEvent, nullptr, None, 0, 0, false, false, false, DeviceEvent},
}};

// Texts of the key operations by aux byte: {aux, programming, checking}.
struct TKeyOpText {
    std::uint8_t Aux;
    const char *Programming;
    const char *Checking;
};
constexpr std::array<TKeyOpText, 4> kKeyOpTexts{{
    {0, "Start to Prog Public Key.......", "Start to Read Keys for Checking......."},
    {3, "Start to Prog Command Key.......", "Start to Verify Keys and MCU Flags......."},
    {5, "Start to Prog AES Decrypt Key.......", "Start to Check Chip Status......."},
    {7, "Start to Prog MCU Flags.......", "Start to Modify Chip Debug Lock/Unlock Statu......."},
}};
// Logged for an aux byte with no row, e.g. aux 1.
constexpr char kUnknownKeyOp[] = "Unknow operation......";

struct TDeviceEventText {
    std::uint8_t Aux;
    std::uint16_t Word1;
    std::uint16_t Word2;
    const char *Text;
    bool ClearsGauge;
};
// An event must match aux, Word1 and Word2 all together. Only the disconnect row resets the gauge,
// to 0.
constexpr std::array<TDeviceEventText, 6> kDeviceEvents{{
    {0, 0x4350, 0x494E, "Chip is connected!", false},
    {0, 0x4350, 0x5253, "Chip is disconnected!", true},
    {0, 0x4B45, 0x5950, "Key Press is detected!", false},
    {0, 0x4F4C, 0x4B43, "Socket is Locked!", false},
    {1, 0x5057, 0x4F4B, "Power On Self-Checking Is OK!", false},
    {1, 0x5057, 0x4E47, "Power On Self-Checking Is NG or No data!", false},
}};
// Event classes from here on are not known.
constexpr std::uint8_t kFirstUnknownEventClass = 2;
constexpr char kUnknownEvent[] = "Unknow Status......";

// Any other aux of a completion packet is shown as its error code.
constexpr std::uint8_t kJobSuccess = 6;
constexpr std::uint8_t kDataInfoSerialText = 0x48;
constexpr std::uint8_t kDataInfoChipUid = 0xA5;
// Data-info layout: byte 0 tag, byte 1 kind, byte 2 count n, then n data bytes and one check byte.
// Bytes 1..3+n must sum to 0 modulo 256, so n = 4 needs len of at least 8 and sums bytes 1..7.
constexpr std::size_t kDataInfoHeader = 3;  // tag, kind, n
constexpr char kDataInfoError[] = "Received Packet Data Error!";

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

IGauge *GaugeOf(int channel) { return IsChannel(channel) ? gChannelGauge[channel] : nullptr; }

// Progress first, then the maximum: a progress above the old maximum is cut to it.
void MoveGauge(int channel, int progress, int max) {
    if (IGauge *gauge = GaugeOf(channel)) {
        gauge->SetProgress(progress);
        gauge->SetMaxValue(max);
    }
}

// Both ends are inclusive, and the sum wraps modulo 256.
std::uint8_t ByteSum(const TTxFrameBuf &buf, std::size_t first, std::size_t last) {
    std::uint8_t sum = 0;
    for (std::size_t i = first; i <= last; ++i) sum = static_cast<std::uint8_t>(sum + buf[i]);
    return sum;
}

void HandlePlainStep(const TInfoStep &step, const TInfoPacket &p, int ch) {
    // Decided once, so the line is logged before or after the gauge move as GaugeAfterLine says,
    // never twice.
    const bool logs = !step.LineOnlyAtWord1Zero || p.Word1 == 0;
    if (step.GaugeAfterLine && logs) LogChannelLine(QString::fromLatin1(step.Text), ch);
    if (step.Move == Fixed) MoveGauge(ch, step.Progress, step.Max);
    if (step.Move == ByWords) MoveGauge(ch, p.Word1 + step.Progress, p.Word2);
    // Only the 0x10 row sets Blue, turning the gauge blue at the start of a job.
    if (step.Blue && GaugeOf(ch)) GaugeOf(ch)->SetForeColor(kGaugeBlue);
    if (!step.GaugeAfterLine && logs) LogChannelLine(QString::fromLatin1(step.Text), ch);
}

void JobCompleted(const TInfoPacket &p, int ch) {
    // On success the text shows Word1 and Word2 as the two sums; otherwise it shows the aux byte.
    const bool ok = p.Aux == kJobSuccess;
    ReportJobCompletion(ok,
                        ok ? FormatText("Successed!Sum=0x%0.4x/0x%0.4x.", p.Word1, p.Word2)
                           : FormatText("Failed! Error Code=0x%0.2x.", p.Aux),
                        ch);
    // A bar-code data write has no reply of its own: its result is this packet.
    if (ch == 0 && gChannelBusy[ch] && gChannelStep[ch] == stBarcodeWrite)
        EndChannelOp(p.Aux != kJobSuccess, ch);
}

const TKeyOpText *FindKeyOp(std::uint8_t aux) {
    for (const TKeyOpText &entry : kKeyOpTexts) {
        if (entry.Aux == aux) return &entry;
    }
    return nullptr;
}

void AddMemoLine(const QString &line) {
    if (gLogMemo) gLogMemo->AddLine(line);
}

}  // namespace

// The sum covers all eight bytes, tag included; the tag's value itself is not compared. On failure
// `packet` is left untouched. Word1 comes from bytes 3-4 and Word2 from bytes 5-6, little-endian.
bool ReadInfoPacket(int channel, TInfoPacket &packet) {
    if (!IsChannel(channel)) return false;
    const TTxFrameBuf &buf = gTxFrameBuf[channel];
    if (ByteSum(buf, 0, kInfoPacketSize - 1) != 0) return false;
    packet = TInfoPacket{buf[1], buf[2], GetLe16(&buf[3]), GetLe16(&buf[5])};
    return true;
}

// A step with no row and an out-of-range channel both return without any effect.
void HandleInfoStep(const TInfoPacket &packet, int channel) {
    if (!IsChannel(channel)) return;
    for (const TInfoStep &step : kInfoSteps) {
        if (step.Step != packet.Step) continue;
        if (step.Special) {
            step.Special(packet, channel);
        } else {
            HandlePlainStep(step, packet, channel);
        }
        return;
    }
}

void HandleInfoPacket(int channel) {
    TInfoPacket packet;
    if (ReadInfoPacket(channel, packet)) HandleInfoStep(packet, channel);
}

void ReportJobCompletion(bool ok, const QString &resultText, int channel) {
    if (!IsChannel(channel)) return;
    // The NG path turns the gauge red before the result line. Both paths fill the gauge to its
    // current maximum afterwards.
    if (ok) {
        ++gChannelOkCount[channel];
        ++gTotalOk;
    } else {
        ++gChannelNgCount[channel];
        ++gTotalNg;
        if (IGauge *gauge = GaugeOf(channel)) gauge->SetForeColor(kGaugeRed);
    }
    LogChannelLine(QStringLiteral("Progrmming Completed : ") + resultText, channel);
    if (IGauge *gauge = GaugeOf(channel)) gauge->SetProgress(gauge->MaxValue());
    LogChannelLine(FormatText("OK=%d, NG=%d.", gChannelOkCount[channel], gChannelNgCount[channel]), channel);
    // Called once per reported result, so the auto-save count follows completed jobs on all
    // channels together.
    SaveTotalsAndAutoLog();
}

void HandleDataInfoPacket(std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    const TTxFrameBuf &buf = gTxFrameBuf[channel];
    const std::size_t n = buf[2];
    // The length test runs first, so no sum is taken over a reply that is too short.
    if (len < kDataInfoHeader + n + 1 || ByteSum(buf, 1, kDataInfoHeader + n) != 0) {
        LogChannelLine(QString::fromLatin1(kDataInfoError), channel);
        return;
    }
    const auto *data = reinterpret_cast<const char *>(&buf[kDataInfoHeader]);
    // A kind other than these two passes the checks silently and logs nothing.
    if (buf[1] == kDataInfoSerialText) {
        LogChannelLine(QStringLiteral("Read Out Current Programmed SN Code Is : ") +
                           OutsideText(QString::fromLatin1(data, static_cast<qsizetype>(n))),
                       channel);
    } else if (buf[1] == kDataInfoChipUid) {
        QString text = QStringLiteral("Read Out Chip UID :");
        // Each UID byte is logged as two lowercase hex digits after a space.
        for (std::size_t i = 0; i < n; ++i) text += FormatText(" %0.2x", buf[kDataInfoHeader + i]);
        LogChannelLine(text, channel);
    }
}

void HandleDeviceEvent(std::uint8_t aux, std::uint16_t word1, std::uint16_t word2, int channel) {
    // Classes 2 and up log "Unknow Status......". An unmatched event of class 0 or 1 instead falls
    // through to the empty line below.
    if (aux >= kFirstUnknownEventClass) {
        LogChannelLine(QString::fromLatin1(kUnknownEvent), channel);
        return;
    }
    for (const TDeviceEventText &event : kDeviceEvents) {
        if (event.Aux != aux || event.Word1 != word1 || event.Word2 != word2) continue;
        if (event.ClearsGauge && GaugeOf(channel)) GaugeOf(channel)->SetProgress(0);
        LogChannelLine(QString::fromLatin1(event.Text), channel);
        return;
    }
    LogChannelLine(QString(), channel);
}

void ReportKeyProgramming(std::uint8_t aux, int channel) {
    // Shares the lookup with ReportKeyChecking; only the chosen text column differs.
    const TKeyOpText *op = FindKeyOp(aux);
    LogChannelLine(QString::fromLatin1(op ? op->Programming : kUnknownKeyOp), channel);
}

void ReportKeyChecking(std::uint8_t aux, int channel) {
    const TKeyOpText *op = FindKeyOp(aux);
    LogChannelLine(QString::fromLatin1(op ? op->Checking : kUnknownKeyOp), channel);
}

void SaveTotalsAndAutoLog() {
    ++gResultsSinceLogSave;
    AddMemoLine(FormatText("> Total OK Number is : %d, NG is %d", gTotalOk, gTotalNg));
    // The counter is reset to 0 before the save is tried, so a failed save is not retried until
    // another kResultsPerLogSave results.
    if (gResultsSinceLogSave < kResultsPerLogSave) return;
    gResultsSinceLogSave = 0;
    const QString name =
        StampedFileName(QStringLiteral("/VQx_"), QStringLiteral("_"), QDateTime::currentDateTime());
    // A failed save costs the operator nothing but this line: memo and counters stay as they are.
    if (!SaveLogMemo(QDir(gAppDir).filePath(name.mid(1) + QStringLiteral(".log")),
                     platform::SaveMode::KeepExisting)) {
        AddMemoLine(QStringLiteral("Write Log File error!"));
    }
}

}  // namespace quenby
