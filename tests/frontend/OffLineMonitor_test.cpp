// Start Off-Line Monitor against simulated boxes on pseudo-terminals: every channel reset, busy
// ones included; each listed port opened, marked present and restarted once after the settle
// wait; ports that fail are logged and do not stop the others; an empty list opens nothing.

#include "frontend/OffLineMonitor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "frontend/MainVQX4.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/PortList.h"
#include "link/RxPath.h"
#include "link/SPCOMMA.h"
#include "platform/SysfsPorts.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/DevDirOverride.h"
#include "tests/common/FakeSysfs.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PortFailCases.h"
#include "tests/common/RecordingCombo.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

using boxsim::TBoxSim;
using Waits = std::vector<long long>;

constexpr std::chrono::seconds kPacketDeadline{10};
constexpr std::uint32_t kRed = 0x0000FF;

class OffLineMonitorTest : public ModelFixture, public IOffLineMonitorWindow {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(devDir_.isValid());
        ASSERT_TRUE(sysfs.Ok());
        platform::SetSysfsRoot(sysfs.Root());
        for (int ch = 0; ch < kChannelCountMax; ++ch) {
            comms_[ch].SetBaudRate(1000000);
            comms_[ch].OnReceiveData = [ch](TComm *, const std::uint8_t *data, std::uint16_t len) {
                HandleChannelRxData(data, len, ch);
            };
            gChannelComm[ch] = &comms_[ch];
        }
    }
    void TearDown() override {
        for (TComm &comm : comms_) comm.ClosePort();
        boxes_.clear();
        platform::SetSysfsRoot(QString());
        ModelFixture::TearDown();
    }

    // A box answering on port `name` of the device folder.
    TBoxSim &AddBox(const QString &name) {
        boxes_.push_back(std::make_unique<TBoxSim>());
        boxes_.back()->LinkAs(devDir_.path().toStdString(), name.toStdString());
        return *boxes_.back();
    }
    // A USB adapter of the system's list with a box behind it.
    TBoxSim &AddAdapter(const QString &tty) {
        sysfs.AddTty(tty, QStringLiteral("ftdi_sio"));
        return AddBox(tty);
    }
    void WritePortFile(const QStringList &ports) {
        QByteArray ini = "; ports\n[Connection]\n";
        for (int i = 0; i < ports.size(); ++i)
            ini += "DEV" + QByteArray::number(i + 1) + "=" + ports[i].toUtf8() + "\n";
        QFile file(gAppDir + QStringLiteral("ConfigQbg.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    // Channel `channel` busy in the middle of a program step on a box of its own.
    void BusyOnOwnBox(int channel, const QString &port) {
        AddBox(port);
        Comm(channel).SetCommName(port);
        Comm(channel).OpenPort();
        gChannelPresent[channel] = 1;
        gChannelBusy[channel] = 1;
        gChannelStep[channel] = stProgram;
        gRxAccumLen[channel] = 100;
        gauges[channel].SetProgress(40);
        gauges[channel].SetForeColor(kRed);
    }
    void Monitor() {
        StartOffLineMonitor(*this, [this](std::chrono::milliseconds wait) {
            waits.push_back(wait.count());
            for (int ch = 0; ch < kChannelCountMax; ++ch) openAtWait.push_back(Comm(ch).IsOpen());
        });
    }
    // Waits until `box` has one packet, then expects exactly one restart command.
    static void ExpectOneRestart(const TBoxSim &box, const char *what) {
        ASSERT_TRUE(box.WaitReceived(1, kPacketDeadline)) << what;
        const auto commands = box.Commands();
        ASSERT_EQ(commands.size(), 1u) << what;
        EXPECT_EQ(commands[0].cmd, cmdBoxRestart) << what;
    }
    void ExpectReset(int channel) {
        EXPECT_EQ(gChannelStep[channel], stIdle) << "channel " << channel;
        EXPECT_EQ(gChannelBusy[channel], 0) << "channel " << channel;
        EXPECT_EQ(gRxAccumLen[channel], 0) << "channel " << channel;
        EXPECT_EQ(gauges[channel].Progress(), 0) << "channel " << channel;
        EXPECT_EQ(gauges[channel].ForeColor(), kGaugeBlue) << "channel " << channel;
        EXPECT_EQ(disabled.count(channel), 1u) << "channel " << channel;
    }
    void ExpectClosedAndAbsent(int channel) {
        ExpectReset(channel);
        EXPECT_FALSE(Comm(channel).IsOpen()) << "channel " << channel;
        EXPECT_EQ(gChannelPresent[channel], 0) << "channel " << channel;
    }
    // The log lines with their "> HH:mm:ss " prefix taken off.
    QStringList Messages() const {
        QStringList out;
        for (const QString &line : log.Lines()) out.append(line.mid(11));
        return out;
    }
    TComm &Comm(int channel) { return comms_[channel]; }

    IPortCombo &PortCombo() override { return combo; }
    void DisableGauge(int channel) override { disabled.insert(channel); }

    TFakeSysfs sysfs;
    TRecordingCombo combo;
    TScriptedPrompts prompts;
    Waits waits;
    std::vector<bool> openAtWait;
    std::multiset<int> disabled;

private:
    std::array<TComm, kChannelCountMax> comms_;
    std::vector<std::unique_ptr<TBoxSim>> boxes_;
    QTemporaryDir devDir_;
    TDevDirOverride devDirOverride_{devDir_.path()};
};

// The system lists three adapters: they become channels 1 to 3, open before the wait, and each
// box gets one restart after it. A busy channel outside the list is reset, closed and forgotten.
TEST_F(OffLineMonitorTest, ThreeListedPortsArePresentAndRestartedOnce) {
    std::vector<TBoxSim *> boxes;
    for (const char *tty : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) boxes.push_back(&AddAdapter(tty));
    BusyOnOwnBox(5, "OLD6");
    gFoundCount = 9;

    Monitor();

    EXPECT_EQ(waits, Waits{100});
    EXPECT_EQ(openAtWait, (std::vector<bool>{true, true, true, false, false, false, false, false, false,
                                             false, false, false}));
    EXPECT_EQ(combo.Items, (QStringList{"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
    EXPECT_EQ(gFoundCount, 3);
    for (int ch = 0; ch < 3; ++ch) {
        ExpectReset(ch);
        EXPECT_TRUE(Comm(ch).IsOpen()) << "channel " << ch;
        EXPECT_EQ(Comm(ch).CommName(), combo.Items[ch]);
        EXPECT_EQ(gChannelPresent[ch], 1) << "channel " << ch;
        ExpectOneRestart(*boxes[ch], "listed box");
    }
    for (int ch = 3; ch < kChannelCountMax; ++ch) ExpectClosedAndAbsent(ch);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(prompts.Recorded().empty());
}

// A listed channel that was busy is reset like the others before its port is opened again.
TEST_F(OffLineMonitorTest, BusyListedChannelIsResetThenRestarted) {
    sysfs.AddTty(QStringLiteral("ttyUSB0"), QStringLiteral("ftdi_sio"));
    TBoxSim &box = AddBox("ttyUSB0");
    BusyOnOwnBox(0, "OLD1");

    Monitor();

    ExpectReset(0);
    EXPECT_EQ(Comm(0).CommName(), "ttyUSB0");
    EXPECT_EQ(gChannelPresent[0], 1);
    ExpectOneRestart(box, "listed box");
}

// Without ports every channel is still reset and closed, and nothing is waited for or sent.
TEST_F(OffLineMonitorTest, EmptyListResetsEverythingAndOpensNothing) {
    TBoxSim &old = AddBox("OLD1");
    BusyOnOwnBox(2, "OLD3");
    Comm(0).SetCommName("OLD1");
    Comm(0).OpenPort();
    gChannelPresent[0] = 1;
    gFoundCount = 2;

    Monitor();

    EXPECT_EQ(waits, Waits{});
    EXPECT_EQ(combo.Text, "No Device Availiable!");
    EXPECT_EQ(gFoundCount, 0);
    for (int ch = 0; ch < kChannelCountMax; ++ch) ExpectClosedAndAbsent(ch);
    EXPECT_EQ(old.ReceivedCount(), 0u);
    EXPECT_TRUE(prompts.Recorded().empty());
}

class OffLineMonitorFailTest : public OffLineMonitorTest,
                               public ::testing::WithParamInterface<TPortFailCase> {};

// The port in the middle fails: it is logged on its channel and stays absent, the port behind it
// is still opened and restarted, only the opened ones are counted, and one message names it.
TEST_P(OffLineMonitorFailTest, OtherPortsAreStillOpenedAndRestarted) {
    const TPortFailCase &c = GetParam();
    TBoxSim &first = AddBox("COM1");
    TBoxSim &third = AddBox("COM3");
    const THeldBox held = THeldBox::For(c, [this](const QString &port) -> TBoxSim & { return AddBox(port); });
    WritePortFile(c.Ports);

    Monitor();

    EXPECT_EQ(waits, Waits{100});
    EXPECT_EQ(Messages(), QStringList{"C2: " + c.Reason});
    EXPECT_EQ(prompts.Texts(), QStringList{"Cannot open port(s):\n" + c.Ports[1] + ": " + c.Reason});
    EXPECT_EQ(gFoundCount, 2);
    EXPECT_EQ(gChannelPresent[0], 1);
    EXPECT_EQ(gChannelPresent[1], 0);
    EXPECT_EQ(gChannelPresent[2], 1);
    EXPECT_FALSE(Comm(1).IsOpen());
    ExpectOneRestart(first, "first box");
    ExpectOneRestart(third, "third box");
    held.ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Ports, OffLineMonitorFailTest, PortFailCases(), PortFailCaseName);

// The menu item runs the monitor on the window's own channels and gauges.
TEST_F(OffLineMonitorTest, MenuItemResetsTheWindowsChannels) {
    WritePortFile({});
    TProgrammerVQx window;
    gChannelComm[3] = window.Form().Comms()[3];
    gChannelBusy[3] = 1;
    gChannelStep[3] = stProgram;
    window.Form().Gauges()[3]->setEnabled(true);

    window.Form().StartOffLineMonitor1->trigger();

    EXPECT_EQ(gChannelBusy[3], 0);
    EXPECT_EQ(gChannelStep[3], stIdle);
    EXPECT_FALSE(window.Form().Gauges()[3]->isEnabled());
}

}  // namespace
}  // namespace quenby::test
