/*
 * Checks how the link layer turns status packets and data-info packets into log lines, gauge
 * changes, result counters and automatic log saves. PutInfo and PutDataInfo write a packet with a
 * computed check byte into gTxFrameBuf for one channel, and then HandleInfoPacket or
 * HandleDataInfoPacket reads it from there. The test channel's gauge is swapped for TTraceGauge,
 * which writes "#P", "#M" and colour lines into the same log as the messages, so one list shows
 * the order of gauge and text changes. Trace strips the time stamp so lines compare exactly.
 * AutoLogSaveTest uses a plain gauge and counts completions up to the memo save.
 */
#include "link/HdlRxInfoPkt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/TextFormat.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

// A gauge that also writes each change into the log, so a test sees the order of gauge changes
// and log lines.
class TTraceGauge final : public IGauge {
public:
    explicit TTraceGauge(ILogSink &log) : log_(log) {}
    int Progress() const override { return model_.Progress(); }
    void SetProgress(int value) override {
        model_.SetProgress(value);
        log_.AddLine(QStringLiteral("#P%1").arg(value));
    }
    int MaxValue() const override { return model_.MaxValue(); }
    void SetMaxValue(int value) override {
        model_.SetMaxValue(value);
        log_.AddLine(QStringLiteral("#M%1").arg(value));
    }
    std::uint32_t ForeColor() const override { return model_.ForeColor(); }
    void SetForeColor(std::uint32_t colour) override {
        model_.SetForeColor(colour);
        // Any colour other than kGaugeRed is logged as "#blue", so only red and not-red can be
        // told apart in a trace.
        log_.AddLine(colour == kGaugeRed ? QStringLiteral("#red") : QStringLiteral("#blue"));
    }

private:
    ILogSink &log_;
    TGaugeModel model_;
};

class InfoPacketTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // The trace gauge is installed before the maximum and colour are set, so these calls go
        // through it; the log is then cleared so their lines never reach a test. Starting red lets
        // a test see whether a completion repaints the gauge.
        gChannelGauge[kCh] = &trace;
        gChannelGauge[kCh]->SetMaxValue(100);
        gChannelGauge[kCh]->SetForeColor(kGaugeRed);
        log.Clear();
    }

    // Puts a status packet with a correct check byte (or one off by one) into the packet buffer.
    static void PutInfo(int ch, std::uint8_t step, std::uint8_t aux, std::uint16_t w1, std::uint16_t w2,
                        bool badSum = false) {
        // The status packet is 8 bytes: 0xFD, step, aux, w1 low then high, w2 low then high,
        // check. The check makes all 8 bytes sum to 0 mod 256; for step 0x10 and zeros the first
        // seven sum to 0x10D, kept as 0x0D, so the check is 0xF3. With badSum the total comes out
        // as 1.
        auto &b = gTxFrameBuf[ch];
        const std::uint8_t bytes[7] = {0xFD,
                                       step,
                                       aux,
                                       std::uint8_t(w1),
                                       std::uint8_t(w1 >> 8),
                                       std::uint8_t(w2),
                                       std::uint8_t(w2 >> 8)};
        std::uint8_t sum = 0;
        for (int i = 0; i < 7; ++i) sum = std::uint8_t(sum + (b[i] = bytes[i]));
        b[7] = std::uint8_t(0u - sum + (badSum ? 1 : 0));
    }

    // Puts a data-info packet "FB kind n data chk" and returns its length.
    static std::uint16_t PutDataInfo(int ch, std::uint8_t kind, const std::vector<std::uint8_t> &data,
                                     bool badSum = false) {
        // Unlike PutInfo, the leading 0xFB is left out of the sum: only kind, count, data and
        // check must total 0 mod 256.
        auto &b = gTxFrameBuf[ch];
        b[0] = 0xFB;
        b[1] = kind;
        b[2] = std::uint8_t(data.size());
        std::uint8_t sum = std::uint8_t(kind + data.size());
        for (std::size_t i = 0; i < data.size(); ++i) sum = std::uint8_t(sum + (b[3 + i] = data[i]));
        b[3 + data.size()] = std::uint8_t(0u - sum + (badSum ? 1 : 0));
        // The reported length is never below 8. A single data byte gives 4 + 1 = 5, which is
        // raised to 8, while six bytes give 10.
        return std::uint16_t(std::max<std::size_t>(4 + data.size(), 8));
    }

    // The log with "> HH:mm:ss Cn: " cut down to "Cn: " so that lines compare exactly.
    QStringList Trace() const {
        // The stamp must be followed by a channel mark. Gauge lines and the unmarked total line do
        // not match and are kept whole.
        static const QRegularExpression stamp(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d (C\\d+: )"));
        QStringList out;
        for (const QString &line : log.Lines()) {
            const QRegularExpressionMatch m = stamp.match(line);
            out << (m.hasMatch() ? m.captured(1) + line.mid(m.capturedLength()) : line);
        }
        return out;
    }

    static constexpr int kCh = 2;  // marked C3
    // log belongs to ModelFixture, and base classes are built before members, so the reference is
    // valid here.
    TTraceGauge trace{log};
};

// One status step: the packet fields, the trace lines expected after HandleInfoPacket, and the
// gauge progress and maximum left afterwards.
struct StepCase {
    std::uint8_t step;
    std::uint8_t aux;
    std::uint16_t w1;
    std::uint16_t w2;
    std::vector<const char *> trace;
    int progress;
    int max;
};

// Steps 0x40 and 0x50 put progress at w1 plus a constant and the maximum at w2, and the heading
// line comes only for some w1 values (0x40 logs it at w1 0 but not 10). Steps 0x59 and 0xE9 only
// print their words in hex. 0xE7 and 0xEA log before they move the gauge. 0x11, and 0xFF with aux
// 6, do nothing.
TEST_F(InfoPacketTest, StatusStepsMoveGaugeAndLog) {
    const StepCase cases[] = {
        {0x10, 0, 0, 0, {"#P5", "#M100", "#blue", "C3: Initial Programming Interface ...."}, 5, 100},
        {0x20, 0, 0, 0, {"#P50", "#M100", "C3: Chip Blank Checking...."}, 50, 100},
        {0x30, 0, 0, 0, {"#P50", "#M100", "C3: Do Chip Erasing...."}, 50, 100},
        {0x40, 0, 0, 1000, {"#P5", "#M1000", "C3: Do Main Flash Programming...."}, 5, 1000},
        {0x40, 0, 10, 1000, {"#P15", "#M1000"}, 15, 1000},
        {0x40, 0, 200, 1000, {"#P205", "#M1000"}, 100, 1000},  // cut to the old maximum first
        {0x50, 0, 3, 40, {"#P5", "#M40", "C3: Do UICR Data Programming...."}, 5, 40},
        {0x52, 0, 0, 40, {"#P2", "#M40", "C3: Do BSL Data Programming...."}, 2, 40},
        {0x59, 0, 0x1234, 0x0001, {"C3: Current EEP Data CRC/ACC Sum : 0x1234/0xFFFF."}, 0, 100},
        {0x59, 0, 0xABCD, 0x0000, {"C3: Current EEP Data CRC/ACC Sum : 0xABCD/0x0000."}, 0, 100},
        {0x70, 0, 0, 0, {"#P50", "#M100", "C3: Do Main Flash Verification...."}, 50, 100},
        {0x80, 0, 0, 0, {"#P50", "#M100", "C3: Do EEP Data Verification...."}, 50, 100},
        {0x90, 0, 0, 0, {"#P30", "#M100", "C3: Program and Verify SE Firmware Image...."}, 30, 100},
        {0x90, 0, 7, 0, {"#P30", "#M100"}, 30, 100},
        {0x93, 0, 0, 0, {"#P60", "#M100", "C3: Program and Verify SE Upgrade APP...."}, 60, 100},
        {0x93, 0, 1, 0, {"#P60", "#M100"}, 60, 100},
        {0x95, 0, 5, 0, {"#P80", "#M100", "C3: Start SE Firmware Upgrade...."}, 80, 100},
        {0xA0, 0, 0, 0, {"#P50", "#M100", "C3: Do Chip Option Byte Programming...."}, 50, 100},
        {0xE7, 0, 0, 0, {"C3: Start to Check Current XSE Version......", "#P60", "#M100"}, 60, 100},
        {0xE9, 0, 0x0002, 0x0001, {"C3: Read Chip SEx Version is : 0x0001.0002."}, 0, 100},
        {0xEA, 0, 0, 0, {"C3: Start to Upgrade XSE Firmware......", "#P90", "#M100"}, 90, 100},
        {0x11, 0, 0, 0, {}, 0, 100},
        {0xFF, 6, 0, 0, {}, 0, 100},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step 0x" << std::hex << int(c.step) << " w1 " << std::dec << c.w1);
        // Each case starts from maximum 100, progress 0 and an empty log, so no case sees what the
        // one before it left.
        trace.SetMaxValue(100);
        trace.SetProgress(0);
        log.Clear();
        PutInfo(kCh, c.step, c.aux, c.w1, c.w2);
        HandleInfoPacket(kCh);
        QStringList expected;
        for (const char *line : c.trace) expected << QString::fromLatin1(line);
        EXPECT_EQ(Trace(), expected);
        EXPECT_EQ(trace.Progress(), c.progress);
        EXPECT_EQ(trace.MaxValue(), c.max);
    }
}

// A bad check byte must leave no trace at all. Neither the start step nor the failed completion
// logs anything, the NG total stays 0, and the gauge keeps its red from SetUp.
TEST_F(InfoPacketTest, BadCheckByteIsIgnoredSilently) {
    PutInfo(kCh, 0x10, 0, 0, 0, true);
    HandleInfoPacket(kCh);
    PutInfo(kCh, 0xF0, 0x31, 0, 0, true);
    HandleInfoPacket(kCh);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(gTotalNg, 0);
    EXPECT_EQ(trace.ForeColor(), kGaugeRed);
}

// Byte 0 is not examined: a success reply handed over by the dispatcher counts by its sum alone.
TEST_F(InfoPacketTest, FirstByteIsNotExamined) {
    PutInfo(kCh, 0x20, 0, 0, 0);
    // The new first byte is 0xAA less than 0xFD. Adding the same 0xAA back through the check byte
    // keeps the packet sum at zero, so only byte 0 differs.
    gTxFrameBuf[kCh][0] = 0x53;
    gTxFrameBuf[kCh][7] = std::uint8_t(gTxFrameBuf[kCh][7] - (0x53 - 0xFD));
    HandleInfoPacket(kCh);
    EXPECT_EQ(Trace(), (QStringList{"#P50", "#M100", "C3: Chip Blank Checking...."}));
}

// Step 0xE3 picks a programming text and 0xE5 a checking text from the same aux value. Only aux 0,
// 3, 5 and 7 have texts, and every other value gives "Unknow operation". Neither step moves the
// gauge.
TEST_F(InfoPacketTest, KeyOperationTexts) {
    const std::tuple<std::uint8_t, const char *, const char *> cases[] = {
        {0, "Start to Prog Public Key.......", "Start to Read Keys for Checking......."},
        {3, "Start to Prog Command Key.......", "Start to Verify Keys and MCU Flags......."},
        {5, "Start to Prog AES Decrypt Key.......", "Start to Check Chip Status......."},
        {7, "Start to Prog MCU Flags.......", "Start to Modify Chip Debug Lock/Unlock Statu......."},
        {1, "Unknow operation......", "Unknow operation......"},
        {0xFF, "Unknow operation......", "Unknow operation......"},
    };
    for (const auto &[aux, prog, check] : cases) {
        log.Clear();
        PutInfo(kCh, 0xE3, aux, 0, 0);
        HandleInfoPacket(kCh);
        PutInfo(kCh, 0xE5, aux, 0, 0);
        HandleInfoPacket(kCh);
        EXPECT_EQ(Trace(), (QStringList{QStringLiteral("C3: ") + prog, QStringLiteral("C3: ") + check}));
    }
    EXPECT_EQ(trace.Progress(), 0);
}

// Step 0xFA takes aux as an event class and the two words as a pair within that class. A known
// class with an unknown pair logs only the bare channel mark, while an unknown class logs "Unknow
// Status". Only the disconnect event also resets progress to 0.
TEST_F(InfoPacketTest, DeviceEvents) {
    const std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, std::vector<const char *>> cases[] = {
        {0, 0x4350, 0x494E, {"C3: Chip is connected!"}},
        {0, 0x4350, 0x5253, {"#P0", "C3: Chip is disconnected!"}},
        {0, 0x4B45, 0x5950, {"C3: Key Press is detected!"}},
        {0, 0x4F4C, 0x4B43, {"C3: Socket is Locked!"}},
        {1, 0x5057, 0x4F4B, {"C3: Power On Self-Checking Is OK!"}},
        {1, 0x5057, 0x4E47, {"C3: Power On Self-Checking Is NG or No data!"}},
        {1, 0x4350, 0x494E, {"C3: "}},  // a class-0 pair under class 1
        {0, 0x5057, 0x4F4B, {"C3: "}},
        {0, 0x1234, 0x5678, {"C3: "}},
        {2, 0x4350, 0x494E, {"C3: Unknow Status......"}},
        {0xFF, 0, 0, {"C3: Unknow Status......"}},
    };
    for (const auto &[aux, w1, w2, lines] : cases) {
        log.Clear();
        PutInfo(kCh, 0xFA, aux, w1, w2);
        HandleInfoPacket(kCh);
        QStringList expected;
        for (const char *line : lines) expected << QString::fromLatin1(line);
        EXPECT_EQ(Trace(), expected) << int(aux) << " " << w1 << " " << w2;
    }
}

// The words travel little-endian: 0x4350 arrives as the bytes 0x50, 0x43.
TEST_F(InfoPacketTest, DeviceEventWordsAreLittleEndian) {
    // The packet is built by hand so that the byte order is fixed here rather than by PutInfo: the
    // low byte of each word comes first.
    const std::uint8_t bytes[8] = {0xFD, 0xFA, 0x00, 0x50, 0x43, 0x4E, 0x49, 0};
    std::uint8_t sum = 0;
    for (int i = 0; i < 7; ++i) sum = std::uint8_t(sum + (gTxFrameBuf[kCh][i] = bytes[i]));
    gTxFrameBuf[kCh][7] = std::uint8_t(0u - sum);
    HandleInfoPacket(kCh);
    EXPECT_EQ(Trace(), QStringList{"C3: Chip is connected!"});
}

// Aux 6 marks success and logs w1/w2 as the sums. Any other aux is a failure whose code is aux,
// and the gauge is turned red before the line is logged. Both kinds fill the bar to 100 and log
// the channel's and the overall OK and NG counts.
TEST_F(InfoPacketTest, CompletionsCountPerChannelAndInTotal) {
    trace.SetProgress(30);
    trace.SetForeColor(kGaugeBlue);
    log.Clear();
    PutInfo(kCh, 0xF0, 6, 0x1234, 0xABCD);
    HandleInfoPacket(kCh);
    EXPECT_EQ(Trace(), (QStringList{"C3: Progrmming Completed : Successed!Sum=0x1234/0xABCD.", "#P100",
                                    "C3: OK=1, NG=0.", "> Total OK Number is : 1, NG is 0"}));
    EXPECT_EQ(trace.ForeColor(), kGaugeBlue);

    log.Clear();
    PutInfo(kCh, 0xF0, 0x31, 0, 0);
    HandleInfoPacket(kCh);
    EXPECT_EQ(Trace(), (QStringList{"#red", "C3: Progrmming Completed : Failed! Error Code=0x31.", "#P100",
                                    "C3: OK=1, NG=1.", "> Total OK Number is : 1, NG is 1"}));

    // Channel 5 has no trace gauge, so its gauge changes leave no log lines. That is why its
    // success line is the third from the end, before its count line and the total line.
    PutInfo(5, 0xF0, 0x0A, 0, 0);
    HandleInfoPacket(5);
    PutInfo(5, 0xF0, 6, 0, 0);
    HandleInfoPacket(5);
    EXPECT_EQ(gChannelOkCount[kCh], 1);
    EXPECT_EQ(gChannelNgCount[kCh], 1);
    EXPECT_EQ(gChannelOkCount[5], 1);
    EXPECT_EQ(gChannelNgCount[5], 1);
    EXPECT_EQ(gTotalOk, 2);
    EXPECT_EQ(gTotalNg, 2);
    // Each of the four completions counts toward the automatic save, whatever the channel or
    // result.
    EXPECT_EQ(gResultsSinceLogSave, 4);
    EXPECT_EQ(log.Lines().last(), QStringLiteral("> Total OK Number is : 2, NG is 2"));
    EXPECT_TRUE(log.Lines()[log.Lines().size() - 3].endsWith(
        QStringLiteral("C6: Progrmming Completed : Successed!Sum=0x0000/0x0000.")));
    EXPECT_EQ(gauges[5].ForeColor(), kGaugeRed);  // a success does not repaint a red gauge
}

TEST_F(InfoPacketTest, CompletionLeavesTheOperationAlone) {
    // A completion packet only reports. The channel's step, busy flag and timeout must still be as
    // set here afterwards.
    gChannelStep[kCh] = stProgram;
    gChannelBusy[kCh] = 1;
    gChannelTimeout[kCh] = 321;
    PutInfo(kCh, 0xF0, 0x31, 0, 0);
    HandleInfoPacket(kCh);
    EXPECT_EQ(gChannelStep[kCh], stProgram);
    EXPECT_EQ(gChannelBusy[kCh], 1);
    EXPECT_EQ(gChannelTimeout[kCh], 321);
}

// The bar-code data write on channel 1 has no reply of its own: the completion packet ends it.
TEST_F(InfoPacketTest, CompletionEndsTheBarcodeWriteOnChannelOne) {
    struct Case {
        int ch;
        std::uint8_t step;
        std::uint8_t busy;
        std::uint8_t aux;
        bool ends;
    };
    // Only channel 0 (marked C1), in stBarcodeWrite and busy, ends the job: the state goes from 2
    // to 3 and the channel becomes idle and not busy. Every case still counts one result, and the
    // colour follows aux alone.
    const Case cases[] = {
        {0, stBarcodeWrite, 1, 6, true},  {0, stBarcodeWrite, 1, 0x31, true}, {0, stProgram, 1, 6, false},
        {0, stBarcodeWrite, 0, 6, false}, {1, stBarcodeWrite, 1, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.ch << " " << int(c.step) << " " << int(c.busy) << " " << int(c.aux));
        gBarcodeJobState = 2;
        gChannelStep[c.ch] = c.step;
        gChannelBusy[c.ch] = c.busy;
        gauges[c.ch].SetForeColor(kGaugeBlue);
        const std::int32_t ok = gTotalOk, ng = gTotalNg;
        PutInfo(c.ch, 0xF0, c.aux, 0, 0);
        HandleInfoPacket(c.ch);
        EXPECT_EQ(gTotalOk + gTotalNg, ok + ng + 1);
        EXPECT_EQ(gBarcodeJobState, c.ends ? 3 : 2);
        EXPECT_EQ(gChannelStep[c.ch], c.ends ? std::uint8_t{stIdle} : c.step);
        EXPECT_EQ(gChannelBusy[c.ch], c.ends ? 0 : c.busy);
        EXPECT_EQ(gauges[c.ch].ForeColor(), c.aux == 6 ? kGaugeBlue : kGaugeRed);
    }
}

// Kind 0x48 prints the data as text and kind 0xA5 as spaced hex bytes. A bad sum, or a length one
// byte short of the packet, logs the error line. An unknown kind logs nothing.
TEST_F(InfoPacketTest, DataInfoPackets) {
    struct Case {
        std::uint8_t kind;
        std::vector<std::uint8_t> data;
        bool badSum;
        int shorten;  // bytes taken off the decoded length
        std::vector<const char *> lines;
    };
    const Case cases[] = {
        {0x48,
         {'S', 'N', '0', '0', '4', '2'},
         false,
         0,
         {"C3: Read Out Current Programmed SN Code Is : SN0042"}},
        {0xA5,
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
         false,
         0,
         {"C3: Read Out Chip UID : 01 23 45 67 89 AB CD EF"}},
        {0xA5, {0x0A}, false, 0, {"C3: Read Out Chip UID : 0A"}},
        {0x48, {}, false, 0, {"C3: Read Out Current Programmed SN Code Is : "}},
        {0x48, {'A', 'B', 'C', 'D', 'E'}, true, 0, {"C3: Received Packet Data Error!"}},
        {0x48, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, false, 1, {"C3: Received Packet Data Error!"}},
        {0x11, {1, 2, 3, 4, 5}, false, 0, {}},
    };
    for (const Case &c : cases) {
        log.Clear();
        const std::uint16_t len = PutDataInfo(kCh, c.kind, c.data, c.badSum);
        HandleDataInfoPacket(std::uint16_t(len - c.shorten), kCh);
        QStringList expected;
        for (const char *line : c.lines) expected << QString::fromLatin1(line);
        EXPECT_EQ(Trace(), expected) << int(c.kind) << " " << c.data.size();
    }
}

// A packet that claims more data than was received is refused, even with stale bytes behind it
// that would make its sum right.
TEST_F(InfoPacketTest, DataInfoLongerThanReceivedIsRefused) {
    // The packet claims 200 data bytes and is written whole with a correct sum, but only 8 bytes
    // are reported as received.
    const std::vector<std::uint8_t> uid(200, 0x5A);
    PutDataInfo(kCh, 0xA5, uid);
    HandleDataInfoPacket(8, kCh);
    EXPECT_EQ(Trace(), QStringList{"C3: Received Packet Data Error!"});
}

class AutoLogSaveTest : public InfoPacketTest {
protected:
    void SetUp() override {
        InfoPacketTest::SetUp();
        // A plain gauge replaces the trace gauge, so the memo holds only the packet handler's
        // lines and a completion adds exactly three.
        gChannelGauge[kCh] = &gauges[kCh];
    }
    void Complete(int times) {
        for (int i = 0; i < times; ++i) {
            // Every third call, from i = 0, is a failure with code 0x31, and the rest succeed.
            PutInfo(kCh, 0xF0, i % 3 == 0 ? 0x31 : 6, 0, 0);
            HandleInfoPacket(kCh);
        }
    }
    static QStringList SavedLogs(const QString &dir) {
        return QDir(dir).entryList({QStringLiteral("*.log")}, QDir::Files);
    }
};

TEST_F(AutoLogSaveTest, EveryFiveHundredResultsSaveTheMemo) {
    // Calls i = 0..498 include 167 multiples of 3, and the 500th call (i = 0 again) fails too.
    // That gives 168 NG and 332 OK, as checked below.
    Complete(499);
    EXPECT_TRUE(SavedLogs(gAppDir).isEmpty());
    Complete(1);
    const QStringList saved = SavedLogs(gAppDir);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^VQx_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.log$"))
                    .match(saved[0])
                    .hasMatch())
        << saved[0].toStdString();
    EXPECT_EQ(gResultsSinceLogSave, 0);

    QFile file(gAppDir + saved[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList memo = log.Lines();
    // The saved file is the memo's lines, each ended by a newline, in UTF-8.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), memo.join(u'\n') + u'\n');
    EXPECT_EQ(memo.last(), QStringLiteral("> Total OK Number is : 332, NG is 168"));

    Complete(1);
    EXPECT_EQ(SavedLogs(gAppDir).size(), 1);
    // The save leaves the memo intact and resets only the counter, so the next completion adds
    // three lines and no file.
    EXPECT_EQ(log.Lines().size(), memo.size() + 3);  // the memo keeps its lines
}

// Two saves in one second (two programs sharing the folder, or 500 results within it) keep both
// logs: the second takes the stamped name with "_2" before the extension.
TEST_F(AutoLogSaveTest, ALogOfTheSameSecondIsKeptBesideTheFirst) {
    const QDateTime moment = QDateTime::currentDateTime();
    QStringList expected;
    // A log of every second the saves below may fall in, so both meet a taken name.
    for (int s = 0; s < 3; ++s) {
        const QString name =
            StampedFileName(QStringLiteral("/VQx_"), QStringLiteral("_"), moment.addSecs(s)).mid(1) + ".log";
        QFile other(gAppDir + name);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another program's log\n");
        expected << name;
    }
    for (int round = 0; round < 2; ++round) {
        // Setting the counter to 499 makes the single completion that follows the 500th result,
        // which triggers a save.
        gResultsSinceLogSave = 499;
        Complete(1);
    }
    QStringList numbered = SavedLogs(gAppDir);
    for (const QString &name : expected) {
        QFile other(gAppDir + name);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll().toStdString(), "another program's log\n") << name.toStdString();
        numbered.removeOne(name);
    }
    ASSERT_EQ(numbered.size(), 2) << numbered.join(", ").toStdString();
    for (const QString &name : numbered) {
        // Both saves met a taken name, so each carries a suffix of 2 or 3, depending on whether
        // they fell in the same second.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^VQx_[\\d_]{19}_[23]\\.log$")).match(name).hasMatch())
            << name.toStdString();
    }
    EXPECT_FALSE(log.Lines().contains(QStringLiteral("Write Log File error!")));
}

TEST_F(AutoLogSaveTest, FailedSaveAddsOneLineAndGoesOn) {
    QFile blocker(gAppDir + QStringLiteral("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Saving must fail in both folders: one does not exist, and the other is a path through an
    // ordinary file.
    for (const QString &dir : {gAppDir + QStringLiteral("missing/"), gAppDir + QStringLiteral("file/")}) {
        SCOPED_TRACE(dir.toStdString());
        const QString appDir = gAppDir;
        gAppDir = dir;
        gResultsSinceLogSave = 499;
        const std::int32_t ok = gTotalOk, ng = gTotalNg;
        const qsizetype before = log.Lines().size();
        Complete(1);
        EXPECT_EQ(log.Lines().count(QStringLiteral("Write Log File error!")), 1);
        EXPECT_EQ(log.Lines().last(), QStringLiteral("Write Log File error!"));
        // The completion adds its three lines, and the failed save adds one more, the error line,
        // last.
        EXPECT_EQ(log.Lines().size(), before + 4);
        EXPECT_EQ(gTotalOk + gTotalNg, ok + ng + 1);
        // The counter is reset even though the save failed, so the next completion neither retries
        // nor logs a second error.
        EXPECT_EQ(gResultsSinceLogSave, 0);
        Complete(1);
        EXPECT_EQ(log.Lines().count(QStringLiteral("Write Log File error!")), 1);
        EXPECT_EQ(gResultsSinceLogSave, 1);
        log.Clear();
        gAppDir = appDir;
    }
    EXPECT_EQ(SavedLogs(gAppDir).size(), 0);
}

}  // namespace
}  // namespace quenby::test
