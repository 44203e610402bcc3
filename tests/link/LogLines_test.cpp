/*
 * Checks the log helpers and the per-channel operation bookkeeping on ModelFixture's globals.
 * LogLine and LogChannelLine add a line with a "> HH:mm:ss" prefix and, for a channel, a one-based
 * "Cn: " mark. ResultCodeMessage and ReportResultCode turn result codes into text and beeps.
 * BeginChannelOp arms a channel's timeout, block count, busy flag and gauge from its current step,
 * and EndChannelOp undoes this and calls the edition's hook. SaveLogMemo writes the memo to a
 * file.
 */
#include "link/LogLines.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/TextFormat.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {
namespace {

class LogLinesTest : public ModelFixture {
protected:
    // The last memo line with its "> HH:mm:ss" prefix checked against the clock and removed.
    QString LastLineAfterTime(const QDateTime &before, const QDateTime &after) {
        // The clock is read before and after the logging call, and the stamp may match either
        // reading. This covers a second boundary passing in between. The returned rest starts with
        // the space after the time.
        const QStringList lines = log.Lines();
        EXPECT_FALSE(lines.isEmpty());
        if (lines.isEmpty()) return {};
        const QString line = lines.last();
        static const QRegularExpression prefix(QStringLiteral("^> (\\d\\d:\\d\\d:\\d\\d)"));
        const QRegularExpressionMatch m = prefix.match(line);
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        const QString time = m.captured(1);
        EXPECT_TRUE(time == TimeText(before) || time == TimeText(after)) << time.toStdString();
        return line.mid(m.capturedLength());
    }
};

TEST_F(LogLinesTest, LinesCarryTimeAndChannelMark) {
    struct Case {
        int channel;  // -1: LogLine
        const char *msg;
        const char *rest;
    };
    const Case cases[] = {
        {-1, "Please connect the device first!", " Please connect the device first!"},
        {0, "Found Device", " C1: Found Device"},
        {2, "x", " C3: x"},
        {11, "Operation Time Out!", " C12: Operation Time Out!"},
        {4, "", " C5: "},
    };
    for (const Case &c : cases) {
        const QDateTime before = QDateTime::currentDateTime();
        if (c.channel < 0) {
            LogLine(QString::fromLatin1(c.msg));
        } else {
            LogChannelLine(QString::fromLatin1(c.msg), c.channel);
        }
        EXPECT_EQ(LastLineAfterTime(before, QDateTime::currentDateTime()), QString::fromLatin1(c.rest));
    }
    EXPECT_EQ(log.Lines().size(), 5);
}

TEST_F(LogLinesTest, LoggingWithoutMemoDoesNothing) {
    // With no memo, the logging calls and ReportResultCode must return and add nothing.
    gLogMemo = nullptr;
    LogLine(QStringLiteral("a"));
    LogChannelLine(QStringLiteral("b"), 0);
    ReportResultCode(0x31, 0);
    EXPECT_TRUE(log.Lines().isEmpty());
}

// The texts with the operator's own spelling, and the fallback for codes without a text.
TEST_F(LogLinesTest, ResultCodeMessages) {
    // Codes without a text give "0x" and two hex digits, then "/0" and the decimal value. For
    // example, 0x41 is 65 and prints as "0x41/065", and 0x01 prints as "0x01/01".
    const std::pair<TResultCode, const char *> cases[] = {
        {0x00, "Operation Success!"},
        {0x06, "Operation Success!"},
        {0x10, "Chip read protected!"},
        {0x13, "Chip read protected"},
        {0x25, "Unknow command!"},
        {0x2A, "Data packet error"},
        {0x60, "Interfact Error!"},
        {0x41, "Operation error! Error Code = 0x41/065"},
        {0x01, "Operation error! Error Code = 0x01/01"},
        {0x15, "Operation error! Error Code = 0x15/021"},
        {0xFF, "Operation error! Error Code = 0xFF/0255"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(ResultCodeMessage(code), QString::fromLatin1(text)) << int(code);
}

TEST_F(LogLinesTest, ReportResultCodeBeepsOnSuccessOnlyAndChangesNoState) {
    gChannelStep[2] = stVerify;
    gChannelBusy[2] = 1;
    gauges[2].SetMaxValue(100);
    gauges[2].SetProgress(40);
    // Beep counts add up over the loop: 0x41 does not beep, 0x06 and 0x00 beep once each, and 0x34
    // adds none, so the count goes 0, 1, 2, 2.
    const std::tuple<TResultCode, int, const char *> cases[] = {
        {0x41, 0, " C3: Operation error! Error Code = 0x41/065"},
        {0x06, 1, " C3: Operation Success!"},
        {0x00, 2, " C3: Operation Success!"},
        {0x34, 2, " C3: Chip checksum error!"},
    };
    for (const auto &[code, beeps, rest] : cases) {
        const QDateTime before = QDateTime::currentDateTime();
        ReportResultCode(code, 2);
        EXPECT_EQ(LastLineAfterTime(before, QDateTime::currentDateTime()), QString::fromLatin1(rest));
        EXPECT_EQ(beep.Count, beeps);
    }
    EXPECT_EQ(gChannelStep[2], stVerify);
    EXPECT_EQ(gChannelBusy[2], 1);
    EXPECT_EQ(gauges[2].Progress(), 40);
    EXPECT_EQ(gauges[2].ForeColor(), kGaugeBlue);
}

TEST_F(LogLinesTest, BeginChannelOpArmsByStep) {
    struct Case {
        std::uint8_t step;
        std::uint16_t gaugeMax;
        std::uint16_t flashKB;
        std::uint16_t timeout;
        std::uint16_t blockTotal;
        int progress;
    };
    // The expected timeout follows from the step. For stVerify and stBlankCheck it is gaugeMax +
    // flashKB, so 2000 + 512 = 2512. For stErase it is gaugeMax, and for the other steps here it
    // is 1000. The block total is flashKB, with a minimum of 1.
    const Case cases[] = {
        {stVerify, 2000, 512, 2512, 512, 1},  {stBlankCheck, 300, 256, 556, 256, 1},
        {stProgram, 2000, 512, 1000, 512, 1}, {stErase, 2000, 512, 2000, 512, 1},
        {stDownload, 500, 64, 1000, 64, 1},   {stBlankCheck, 0, 0, 0, 1, 0},
        {stReadChipId, 100, 0, 1000, 1, 0},   {stErase, 500, 1, 500, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " max " << c.gaugeMax);
        const int ch = 7;
        gFlashSizeKB = c.flashKB;
        gChannelStep[ch] = c.step;
        // Phase, index, busy flag and gauge are set to values the call must overwrite, while
        // gRxAccumLen must survive it.
        gChannelDownloadPhase[ch] = 2;
        gChannelBlockIndex[ch] = 96;
        gChannelBusy[ch] = 0;
        gRxAccumLen[ch] = 17;
        gauges[ch].SetMaxValue(5000);
        gauges[ch].SetProgress(4000);
        gauges[ch].SetForeColor(kGaugeRed);

        BeginChannelOp(c.gaugeMax, ch);

        EXPECT_EQ(gChannelTimeout[ch], c.timeout);
        EXPECT_EQ(gChannelBlockTotal[ch], c.blockTotal);
        EXPECT_EQ(gChannelBusy[ch], 1);
        EXPECT_EQ(gChannelDownloadPhase[ch], 0);
        EXPECT_EQ(gChannelBlockIndex[ch], 0);
        EXPECT_EQ(gChannelStep[ch], c.step);
        EXPECT_EQ(gRxAccumLen[ch], 17);  // the current program keeps what arrived
        // The expected starting progress is capped at the new maximum, because a gauge with
        // maximum 0 cannot hold 1.
        EXPECT_EQ(gauges[ch].Progress(), std::min<int>(c.progress, c.gaugeMax));
        EXPECT_EQ(gauges[ch].MaxValue(), c.gaugeMax);
        EXPECT_EQ(gauges[ch].ForeColor(), kGaugeBlue);
    }
}

TEST_F(LogLinesTest, EndChannelOpLeavesFullBarIdle) {
    // Both outcomes end with the bar full at the maximum set by BeginChannelOp. Only the colour
    // tells failure (red) from success (blue).
    for (const bool failed : {true, false}) {
        const int ch = 4;
        gChannelStep[ch] = stProgram;
        BeginChannelOp(2000, ch);
        gauges[ch].SetProgress(300);
        EndChannelOp(failed, ch);
        EXPECT_EQ(gChannelBusy[ch], 0);
        EXPECT_EQ(gChannelStep[ch], stIdle);
        EXPECT_EQ(gauges[ch].Progress(), 2000);
        EXPECT_EQ(gauges[ch].ForeColor(), failed ? kGaugeRed : kGaugeBlue);
    }
    EXPECT_EQ(gBarcodeJobState, 0);
}

TEST_F(LogLinesTest, ChannelOpsWithoutGaugeOrOutsideTheChannels) {
    // With no gauge, the timer and step state are still kept. Channel 12 and -1 must be accepted
    // without the test failing.
    gChannelGauge[3] = nullptr;
    gChannelStep[3] = stErase;
    BeginChannelOp(500, 3);
    EXPECT_EQ(gChannelTimeout[3], 500);
    EndChannelOp(true, 3);
    EXPECT_EQ(gChannelStep[3], stIdle);
    BeginChannelOp(500, 12);
    BeginChannelOp(500, -1);
    EndChannelOp(true, 12);
    EXPECT_EQ(gChannelBusy[12], 0);
}

// Ending channel 1's bar-code data write, whichever way, tells the bar-code dialog it is done.
TEST_F(LogLinesTest, EndOfBarcodeWriteMarksJobDone) {
    // Only channel 0 in stBarcodeWrite moves the job state from 2 to 3. The failed flag passed to
    // EndChannelOp has no effect on this.
    const std::tuple<int, std::uint8_t, std::uint8_t> cases[] = {
        {0, stBarcodeWrite, 3}, {0, stProgram, 2}, {1, stBarcodeWrite, 2}};
    for (const auto &[ch, step, state] : cases) {
        gBarcodeJobState = 2;
        gChannelStep[ch] = step;
        gChannelBusy[ch] = 1;
        EndChannelOp(true, ch);
        EXPECT_EQ(gBarcodeJobState, state) << ch << " " << int(step);
    }
}

// Records the busy flag and step that each end hook sees. ClearRxOnBegin returns true, so
// BeginChannelOp is expected to zero gRxAccumLen under this edition.
class TRecordingEdition final : public IEngineEdition {
public:
    std::uint8_t SettingsModeByte() const override { return 0; }
    bool ClearRxOnBegin() const override { return true; }
    bool WriteUicrAfterProgram() const override { return false; }
    void OnChannelOpEnded(int channel) override {
        ended.push_back({channel, gChannelBusy[channel], gChannelStep[channel]});
    }
    struct End {
        int channel;
        std::uint8_t busy;
        std::uint8_t step;
    };
    std::vector<End> ended;
};

TEST_F(LogLinesTest, EditionHooksRunInsideBeginAndEnd) {
    TRecordingEdition edition;
    SetEdition(&edition);
    gRxAccumLen[5] = 100;
    gChannelStep[5] = stVerify;
    BeginChannelOp(2000, 5);
    EXPECT_EQ(gRxAccumLen[5], 0);
    EndChannelOp(false, 5);
    // The edition is removed before any ASSERT can return early, so the global never keeps
    // pointing at this local object.
    SetEdition(nullptr);
    ASSERT_EQ(edition.ended.size(), 1u);
    EXPECT_EQ(edition.ended[0].channel, 5);
    EXPECT_EQ(edition.ended[0].busy, 0);  // called once the channel is no longer busy
}

TEST_F(LogLinesTest, SaveLogMemoWritesEveryLineAndReportsFailure) {
    log.AddLine(QStringLiteral("> first"));
    log.AddLine(QStringLiteral("second \u00e4"));
    const QString path = gAppDir + QStringLiteral("out.log");
    // Each line is written as UTF-8 and ended with a newline. A missing folder or a null memo must
    // make the call return false.
    ASSERT_TRUE(SaveLogMemo(path, platform::SaveMode::Replace));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("> first\nsecond \u00e4\n"));
    EXPECT_FALSE(SaveLogMemo(gAppDir + QStringLiteral("missing/out.log"), platform::SaveMode::Replace));
    gLogMemo = nullptr;
    EXPECT_FALSE(SaveLogMemo(path, platform::SaveMode::Replace));
}

}  // namespace
}  // namespace quenby::test
