// The operator's day from start to finish through the main window: twelve simulated boxes on
// pseudo-terminals found by the window's own start-up search, a chip chosen from the chip menu, an
// Intel HEX file made by the peer tool loaded through the file dialog, Auto Program on every
// channel, then Read Chip Memory on channel 1 back into a cleared image.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chip/ChipSeltVQ.h"
#include "chip/OptionDialog.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "link/EngineHooks.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/DevDirOverride.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr int kBoxes = 12;
constexpr std::chrono::seconds kSearchDeadline{20};
constexpr std::chrono::seconds kRunDeadline{120};

bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// How many log lines of channel `ch` (0-based) end with `text` after their channel mark.
int ChannelLines(const QStringList &lines, int ch, const QString &text) {
    const QRegularExpression line(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d C%1: ").arg(ch + 1) +
                                  QRegularExpression::escape(text));
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const QString &l) { return line.match(l).hasMatch(); }));
}

class OperatorE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDataModel();
        ASSERT_TRUE(appDir_.isValid());
        ASSERT_TRUE(devDir_.isValid());
        boxsim::TBoxConfig config;
        config.statusPackets = true;  // the job reports that feed the OK counts
        QByteArray ini = "; the line's boxes\n[Connection]\nTOTDEV=" + QByteArray::number(kBoxes) + "\n";
        for (int ch = 0; ch < kBoxes; ++ch) {
            boxes_.push_back(std::make_unique<boxsim::TBoxSim>(config));
            boxes_.back()->LinkAs(devDir_.path().toStdString(), "COM" + std::to_string(ch + 1));
            ini += "DEV" + QByteArray::number(ch + 1) + "=COM" + QByteArray::number(ch + 1) + "\n";
        }
        const QString dir = appDir_.path() + u'/';
        ASSERT_TRUE(WriteFile(dir + "ConfigQbg.ini", ini));
        ASSERT_TRUE(WriteFile(dir + "QuenbyVQX.QFR", "QB2xFmWr"));
        window_ = std::make_unique<TProgrammerVQx>();
        window_->SetAppDir(dir);
        window_->SetArguments({});
        chipForm_ = std::make_unique<TChipSeltForm>(window_.get());
        window_->AttachChipForm(*chipForm_);
        window_->SetChipSeltForm(chipForm_.get());
        SetOptionDialogRunner([](QDialog &) { return int{QDialog::Rejected}; });
    }
    void TearDown() override {
        SetOptionDialogRunner(nullptr);
        if (window_) window_->SpdBtnExitClick();
        chipForm_.reset();
        window_.reset();
        boxes_.clear();
        ResetDataModel();
    }

    // Shows the window and lets start-up and its search run from the event loop.
    bool StartUp() {
        window_->show();
        QTimer::singleShot(0, window_.get(), &TProgrammerVQx::FormShow);
        return WaitUntil([] { return gFoundCount == kBoxes; }, kSearchDeadline);
    }
    // The chip button, with the operator picking `item` from the chip menu.
    void ChooseFromMenu(const char *item) {
        chipForm_->SetPopupRunner([this, item](QMenu &, const QPoint &) {
            if (QAction *action = chipForm_->findChild<QAction *>(QString::fromLatin1(item)))
                action->trigger();
        });
        QTimer deadline;  // a dialog left open fails the test instead of hanging it
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, chipForm_.get(), [this] {
            ADD_FAILURE() << "the chip dialog did not close";
            chipForm_->reject();
        });
        deadline.start(10000);
        window_->DevButtonClick();
    }
    // `data` written from address 0 as Intel HEX by the peer tool; empty when it failed.
    QString MakeHexFile(const TBytes &data) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
        const QString bin = appDir_.path() + "/image.bin";
        const QString hex = appDir_.path() + "/Image.hex";
        if (tool.isEmpty() || !WriteFile(bin, QByteArray(reinterpret_cast<const char *>(data.data()),
                                                         static_cast<qsizetype>(data.size()))))
            return {};
        QProcess peer;
        peer.start(tool, {bin, "-binary", "-o", hex, "-intel"});
        if (!peer.waitForFinished(30000) || peer.exitCode() != 0) return {};
        return hex;
    }
    static bool AllIdle() {
        return std::none_of(gChannelBusy.begin(), gChannelBusy.begin() + kBoxes,
                            [](std::uint8_t b) { return b != 0; });
    }
    // Every channel's box has reported its job, good or bad.
    static bool AllReported() {
        for (int ch = 0; ch < kBoxes; ++ch) {
            if (gChannelOkCount[ch] + gChannelNgCount[ch] == 0) return false;
        }
        return true;
    }
    static QStringList LogLines() { return gLogMemo ? gLogMemo->Lines() : QStringList{}; }

    QTemporaryDir appDir_;
    QTemporaryDir devDir_;
    TDevDirOverride devDirOverride_{devDir_.path()};
    TScriptedPrompts prompts_;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
    std::unique_ptr<TProgrammerVQx> window_;
    std::unique_ptr<TChipSeltForm> chipForm_;
};

TEST_F(OperatorE2E, AutoProgramOnTwelveBoxesThenReadBackChannelOne) {
    if (QStandardPaths::findExecutable(QStringLiteral("srec_cat")).isEmpty())
        GTEST_SKIP() << "srec_cat not found (Debian package srecord)";
    const TMainVQX4Form &f = window_->Form();
    ASSERT_TRUE(StartUp()) << "found " << int{gFoundCount} << " of " << kBoxes;

    ChooseFromMenu("NRF52832QFAA1");
    ASSERT_EQ(gChipSelected, 1);

    std::mt19937 random(310);
    TBytes data(160 * 1024 + 77);  // a last block that is not full
    for (std::uint8_t &b : data) b = static_cast<std::uint8_t>(random());
    const QString hex = MakeHexFile(data);
    ASSERT_FALSE(hex.isEmpty());
    prompts_.QueueFileName(hex);
    f.SpdBtnOpen->click();
    ASSERT_EQ(gFileLoaded, 1);
    ASSERT_TRUE(std::equal(data.begin(), data.end(), gImageBuf.begin()));

    ASSERT_TRUE(f.AutoProgram1->isEnabled());
    f.AutoProgram1->trigger();
    EXPECT_FALSE(AllIdle());  // every channel started
    ASSERT_TRUE(WaitUntil([] { return AllIdle() && AllReported(); }, kRunDeadline));

    const QStringList lines = LogLines();
    for (int ch = 0; ch < kBoxes; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch + 1));
        EXPECT_EQ(boxes_[ch]->Read(boxsim::TArea::Flash, 0, data.size()), data);
        EXPECT_EQ(ChannelLines(lines, ch, "Main Flash Programming Success!"), 1);
        EXPECT_EQ(ChannelLines(lines, ch, "Data verify success!"), 1);
        EXPECT_EQ(ChannelLines(lines, ch, "Progrmming Completed : Successed!"), 1);
        EXPECT_EQ(ChannelLines(lines, ch, "OK=1, NG=0."), 1);
        EXPECT_EQ(gChannelOkCount[ch], 1);
        EXPECT_EQ(gChannelNgCount[ch], 0);
    }
    EXPECT_EQ(gTotalOk, kBoxes);
    EXPECT_EQ(gTotalNg, 0);
    EXPECT_EQ(gOnlineCounter, kBoxes);

    // Channel 1's chip read back into an image cleared first: only the box can fill it.
    std::fill(gImageBuf.begin(), gImageBuf.end(), std::uint8_t{0});
    std::vector<std::size_t> received;
    for (const auto &box : boxes_) received.push_back(box->ReceivedCount());
    f.ReadFlash1->trigger();
    EXPECT_EQ(gChannelBusy[0], 1);
    ASSERT_TRUE(WaitUntil([] { return AllIdle(); }, kRunDeadline));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), gImageBuf.begin()));
    EXPECT_GT(boxes_[0]->ReceivedCount(), received[0]);
    for (int ch = 1; ch < kBoxes; ++ch)
        EXPECT_EQ(boxes_[ch]->ReceivedCount(), received[ch]) << "channel " << ch + 1;
    EXPECT_TRUE(prompts_.Texts().isEmpty()) << prompts_.Texts().join(" | ").toStdString();
}

}  // namespace
}  // namespace quenby::test
