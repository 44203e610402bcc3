// Fresh Device and Find Device against simulated boxes on pseudo-terminals: ports opened in list
// order, the waits, the link checks, failures that do not end the search, and what a new search
// or a fresh list clears.

#include "frontend/DeviceSearch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

#include "frontend/Timers.h"
#include "link/DefinVQX4.h"
#include "link/PortList.h"
#include "link/RxPath.h"
#include "link/SPCOMMA.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/BoxFolder.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PortFailCases.h"
#include "tests/common/RecordingCombo.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

using boxsim::TBoxSim;
using boxsim::TCommand;
using Waits = std::vector<long long>;

constexpr std::chrono::seconds kReplyDeadline{10};
const TCommand kLinkCheck{boxsim::kLinkCheck, 0};
const QString kFound = QStringLiteral("Found Device : Quenby310VQ V2.0 BOX0000001!");

QString Checking(int number, const QString &port) {
    return QStringLiteral("Checking Device %1 In %2............").arg(number).arg(port);
}

class DeviceSearchTest : public ModelFixture, public IDeviceSearchWindow {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(boxFolder_.IsValid());
        for (int ch = 0; ch < kChannelCountMax; ++ch) {
            TComm &comm = comms_[ch];
            comm.SetBaudRate(1000000);
            comm.OnReceiveData = [ch](TComm *, const std::uint8_t *data, std::uint16_t len) {
                HandleChannelRxData(data, len, ch);
            };
            gChannelComm[ch] = &comm;
        }
    }
    void TearDown() override {
        for (TComm &comm : comms_) comm.ClosePort();
        boxFolder_.Clear();
        ModelFixture::TearDown();
    }

    // A box answering on port `name` of the device folder.
    TBoxSim &AddBox(const QString &name) { return boxFolder_.AddBox(name); }
    // The combo as the port list leaves it.
    void ListPorts(const QStringList &ports) {
        combo.Items = ports;
        gChannelCount = static_cast<std::uint8_t>(std::min<qsizetype>(ports.size(), kChannelCountMax));
    }
    // Searches, recording the waits and, as one list, the ports opened and the link checks sent
    // before each wait.
    void Search() {
        events.clear();
        opened_.fill(false);
        for (TTxSlipBuf &slip : gTxSlipBuf) slip.fill(0);
        FindDevice(*this, [this](std::chrono::milliseconds wait) {
            NoteOpensAndSends();
            events.append(QStringLiteral("wait %1").arg(wait.count()));
            waits.push_back(wait.count());
        });
    }
    void NoteOpensAndSends() {
        for (int ch = 0; ch < kChannelCountMax; ++ch) {
            if (opened_[ch] || !Comm(ch).IsOpen()) continue;
            opened_[ch] = true;
            events.append(QStringLiteral("open C%1").arg(ch + 1));
        }
        for (int ch = 0; ch < kChannelCountMax; ++ch) {
            if (gTxSlipBuf[ch][0] == 0) continue;
            gTxSlipBuf[ch].fill(0);
            events.append(QStringLiteral("send C%1").arg(ch + 1));
        }
    }
    bool WaitFound(int count) {
        return WaitUntil([count] { return gFoundCount >= count; }, kReplyDeadline) && gFoundCount == count;
    }
    // The log lines with their "> HH:mm:ss " prefix taken off.
    QStringList Messages() const {
        QStringList out;
        for (const QString &line : log.Lines()) out.append(line.mid(11));
        return out;
    }
    TComm &Comm(int channel) { return comms_[channel]; }

    IPortCombo &PortCombo() override { return combo; }
    void ArrangeChannelGauges() override { arrangedFor.push_back(gChannelCount); }
    void SetInfoPanelCaption(const QString &caption) override { captions.append(caption); }

    TRecordingCombo combo;
    TScriptedPrompts prompts;
    Waits waits;
    QStringList events;
    std::vector<int> arrangedFor;
    QStringList captions;

private:
    std::array<bool, kChannelCountMax> opened_{};
    std::array<TComm, kChannelCountMax> comms_;
    TBoxFolder boxFolder_;
};

TEST_F(DeviceSearchTest, FindsAndLogsEveryListedBox) {
    std::vector<TBoxSim *> boxes;
    for (const char *port : {"COM1", "COM2", "COM3"}) boxes.push_back(&AddBox(port));
    ListPorts({"COM1", "COM2", "COM3"});
    gFoundCount = 9;

    Search();

    EXPECT_EQ(waits, (Waits{50, 30, 30, 30}));
    // Every port open before the settle; then one link check after another, 30 ms apart.
    EXPECT_EQ(events, (QStringList{"open C1", "open C2", "open C3", "wait 50", "send C1", "wait 30",
                                   "send C2", "wait 30", "send C3", "wait 30"}))
        << events.join(", ").toStdString();
    EXPECT_EQ(Messages(), (QStringList{Checking(1, "COM1"), Checking(2, "COM2"), Checking(3, "COM3")}));
    EXPECT_EQ(captions, QStringList(3, "Searching Devices............"));
    EXPECT_EQ(gFoundCount, 0);
    ASSERT_TRUE(WaitFound(3));
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_TRUE(Comm(ch).IsOpen());
        EXPECT_EQ(Comm(ch).CommName(), combo.Items[ch]);
        EXPECT_EQ(gChannelPresent[ch], 1);
        EXPECT_TRUE(Messages().contains(QStringLiteral("C%1: ").arg(ch + 1) + kFound)) << "channel " << ch;
        EXPECT_EQ(boxes[ch]->Commands(), std::vector<TCommand>{kLinkCheck}) << "channel " << ch;
    }
    EXPECT_FALSE(Comm(3).IsOpen());
    EXPECT_TRUE(prompts.Recorded().empty());
}

class DeviceSearchFailTest : public DeviceSearchTest, public ::testing::WithParamInterface<TPortFailCase> {};

// The port in the middle fails: it is logged on its channel, the ports behind it are still opened
// and asked, its wait is still spent, and one message names it.
TEST_P(DeviceSearchFailTest, OtherPortsAreStillSearched) {
    const TPortFailCase &c = GetParam();
    TBoxSim &first = AddBox("COM1");
    TBoxSim &third = AddBox("COM3");
    const THeldBox held = THeldBox::For(c, [this](const QString &port) -> TBoxSim & { return AddBox(port); });
    ListPorts(c.Ports);

    Search();

    EXPECT_EQ(waits, (Waits{50, 30, 30, 30}));
    EXPECT_EQ(events, (QStringList{"open C1", "open C3", "wait 50", "send C1", "wait 30", "wait 30",
                                   "send C3", "wait 30"}))
        << events.join(", ").toStdString();
    EXPECT_EQ(Messages(), (QStringList{Checking(1, c.Ports[0]), Checking(2, c.Ports[1]), "C2: " + c.Reason,
                                       Checking(3, c.Ports[2])}));
    EXPECT_EQ(prompts.Texts(), QStringList{"Cannot open port(s):\n" + c.Ports[1] + ": " + c.Reason});
    ASSERT_TRUE(WaitFound(2));
    EXPECT_EQ(gChannelPresent[0], 1);
    EXPECT_EQ(gChannelPresent[1], 0);
    EXPECT_EQ(gChannelPresent[2], 1);
    EXPECT_FALSE(Comm(1).IsOpen());
    EXPECT_EQ(first.Commands(), std::vector<TCommand>{kLinkCheck});
    EXPECT_EQ(third.Commands(), std::vector<TCommand>{kLinkCheck});
    held.ExpectUntouched();
}

// Started with a project on the command line: the start-up ticks wait for the boxes on the ports
// that opened, not for one behind the port that failed, and the project goes to both.
TEST_P(DeviceSearchFailTest, StartUpDownloadReachesTheBoxesOnThePortsThatOpened) {
    const TPortFailCase &c = GetParam();
    AddBox("COM1");
    AddBox("COM3");
    const THeldBox held = THeldBox::For(c, [this](const QString &port) -> TBoxSim & { return AddBox(port); });
    ListPorts(c.Ports);
    gCmdLineMode = 1;
    gCmdLineProject = appDir.filePath(QStringLiteral("Line 3.TQP"));
    QFile project(gCmdLineProject);
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.close();
    gFirstSearch = 1;
    QStringList events;
    TStartupTickHooks hooks;
    hooks.FindDevice = [this] { Search(); };
    hooks.StopTimer = [&events] { events << QStringLiteral("stop"); };
    hooks.OpenProject = [&events](const QString &) {
        events << QStringLiteral("open");
        return true;
    };
    hooks.StartChannelDownload = [&events](int ch) { events << QStringLiteral("download %1").arg(ch); };
    const auto tick = [&] {
        if (!events.contains(QStringLiteral("stop"))) Timer2Tick(hooks);
        return events.contains(QStringLiteral("stop"));
    };

    ASSERT_TRUE(WaitUntil(tick, kReplyDeadline)) << "found " << int(gFoundCount);
    EXPECT_EQ(events, (QStringList{"stop", "open", "download 0", "download 2"}));
    EXPECT_EQ(gFoundCount, 2);
    held.ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Ports, DeviceSearchFailTest, PortFailCases(), PortFailCaseName);

// Only the twelve channel slots are used; every port failing still gives a single message.
TEST_F(DeviceSearchTest, UsesAtMostTwelvePorts) {
    QStringList ports;
    for (int i = 1; i <= 13; ++i) ports.append(QStringLiteral("NONE%1").arg(i));
    ListPorts(ports);

    Search();

    EXPECT_EQ(waits, (Waits{50, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}));
    EXPECT_EQ(Messages().filter("Checking Device").size(), 12);
    EXPECT_EQ(Messages().filter("Checking Device 13").size(), 0);
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0].count(u'\n'), 12);
    EXPECT_TRUE(prompts.Texts()[0].endsWith("NONE12: Error opening serial port:NONE12"));
}

TEST_F(DeviceSearchTest, WithoutPortsDoesNothing) {
    gFoundCount = 2;
    gChannelCount = 3;

    Search();

    EXPECT_EQ(waits, Waits{});
    EXPECT_EQ(gFoundCount, 2);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(captions.isEmpty());
}

// A second search drops the bytes of an unfinished frame and reopens the port, so the box's next
// identification reply is read whole.
TEST_F(DeviceSearchTest, SearchingAgainDropsHalfReceivedDataAndReopens) {
    TBoxSim &box = AddBox("COM1");
    ListPorts({"COM1"});
    Search();
    ASSERT_TRUE(WaitFound(1));
    box.SendRaw({0xC0, 0xA3, 0xA5, 0x35});
    ASSERT_TRUE(WaitUntil([] { return gRxAccumLen[0] == 4; }, kReplyDeadline));

    Search();

    EXPECT_EQ(gRxAccumLen[0], 0);
    EXPECT_EQ(gChannelPresent[0], 0);
    EXPECT_EQ(gFoundCount, 0);
    ASSERT_TRUE(WaitFound(1));
    EXPECT_EQ(gChannelPresent[0], 1);
    EXPECT_EQ(Messages().filter(kFound).size(), 2);
    EXPECT_EQ(box.Commands(), (std::vector<TCommand>{kLinkCheck, kLinkCheck}));
}

// Fresh Device closes every port, forgets the boxes, lists the ports anew from the port list file
// and lays the channels out for the new count, sending nothing.
TEST_F(DeviceSearchTest, FreshDeviceClosesClearsAndListsAgain) {
    TBoxSim &first = AddBox("COM1");
    TBoxSim &second = AddBox("COM2");
    ListPorts({"COM1", "COM2"});
    Search();
    ASSERT_TRUE(WaitFound(2));
    gChannelBusy[1] = 1;
    QFile ini(gAppDir + "ConfigQbg.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("x\n[Connection]\nDEV1=COM2\nDEV2=COM1\nDEV3=COM3\n");
    ini.close();

    FreshDevice(*this);

    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        EXPECT_FALSE(Comm(ch).IsOpen()) << "channel " << ch;
        EXPECT_EQ(gChannelPresent[ch], 0) << "channel " << ch;
        EXPECT_EQ(gChannelBusy[ch], 0) << "channel " << ch;
    }
    EXPECT_EQ(gFoundCount, 0);
    EXPECT_EQ(combo.Items, (QStringList{"COM2", "COM1", "COM3"}));
    EXPECT_EQ(gChannelCount, 3);
    EXPECT_EQ(arrangedFor, std::vector<int>{3});
    EXPECT_EQ(Comm(0).CommName(), "COM2");
    EXPECT_EQ(waits, (Waits{50, 30, 30}));
    EXPECT_EQ(first.ReceivedCount() + second.ReceivedCount(), 2u);
}

}  // namespace
}  // namespace quenby::test
