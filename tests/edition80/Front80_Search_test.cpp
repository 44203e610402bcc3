// Find Device of the 8.0 window against simulated boxes: each port is opened and queried 50 ms
// later before the next one opens, without blocking; a port that does not open is logged and the
// search goes on, its message shown once at the end; a cancelled search sends and opens nothing
// more.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "edition80/FrontEdition80.h"
#include "frontend/DeviceSearch.h"
#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/BoxFolder.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/RecordingCombo.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;
using boxsim::TBoxSim;

// The search's window: the steps it leaves for later are queued here and run by the test.
class Front80Search : public ModelFixture, public IDeviceSearchWindow {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(boxFolder_.IsValid());
        for (int ch = 0; ch < kChannelCountMax; ++ch) gChannelComm[ch] = &comms_[ch];
    }
    void TearDown() override {
        for (TComm &comm : comms_) comm.ClosePort();
        boxFolder_.Clear();
        ModelFixture::TearDown();
    }
    TBoxSim &AddBox(const QString &name) { return boxFolder_.AddBox(name); }
    // Runs the oldest step the search left for later.
    void RunNext() {
        ASSERT_FALSE(pending.empty());
        auto next = std::move(pending.front());
        pending.pop_front();
        next();
    }
    std::vector<bool> OpenPorts() const {
        std::vector<bool> open;
        for (int ch = 0; ch < 3; ++ch) open.push_back(comms_[ch].IsOpen());
        return open;
    }
    static bool LinkChecked(const TBoxSim &box) {
        return box.WaitReceived(1, 10s) && box.Commands().front() == boxsim::TCommand{boxsim::kLinkCheck, 0};
    }

    IPortCombo &PortCombo() override { return combo; }
    void ArrangeChannelGauges() override {}
    void SetInfoPanelCaption(const QString &) override {}
    void After(std::chrono::milliseconds pause, std::function<void()> next) override {
        pauses.push_back(pause.count());
        pending.push_back(std::move(next));
    }

    TFrontEdition80 edition;
    TRecordingCombo combo;
    TScriptedPrompts prompts;
    std::vector<long long> pauses;
    std::deque<std::function<void()>> pending;

private:
    std::array<TComm, kChannelCountMax> comms_;
    TBoxFolder boxFolder_;
};

TEST_F(Front80Search, EachPortIsQueriedBeforeTheNextOpens) {
    std::vector<TBoxSim *> boxes;
    for (const char *port : {"COM1", "COM2", "COM3"}) boxes.push_back(&AddBox(port));
    combo.Items = {"COM1", "COM2", "COM3"};
    gChannelCount = 3;

    edition.FindDevice(*this);
    EXPECT_EQ(gChannelCount, 0);
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<bool> expected(3, false);
        for (int i = 0; i <= ch; ++i) expected[i] = true;
        EXPECT_EQ(OpenPorts(), expected) << "before the query of channel " << ch;
        EXPECT_EQ(boxes[ch]->ReceivedCount(), 0u);
        RunNext();
        EXPECT_TRUE(LinkChecked(*boxes[ch])) << "channel " << ch;
    }
    // The last box gets its wait too before the search ends.
    EXPECT_TRUE(edition.Search().Running());
    RunNext();
    EXPECT_FALSE(edition.Search().Running());
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pauses, (std::vector<long long>{50, 50, 50, 50}));
    EXPECT_TRUE(prompts.Recorded().empty());
}

TEST_F(Front80Search, PortThatDoesNotOpenIsLoggedAndTheSearchGoesOn) {
    TBoxSim &first = AddBox("COM1");
    TBoxSim &third = AddBox("COM3");
    combo.Items = {"COM1", "COM2", "COM3"};

    edition.FindDevice(*this);
    RunNext();
    EXPECT_TRUE(LinkChecked(first));
    EXPECT_EQ(OpenPorts(), (std::vector<bool>{true, false, false}));
    const QString failedLine = log.Lines().last();
    EXPECT_TRUE(failedLine.contains(" C2: ")) << failedLine.toStdString();
    EXPECT_TRUE(prompts.Texts().isEmpty()) << "no box while the search runs";
    RunNext();  // the failed port's slot keeps its wait, then the third port opens
    EXPECT_EQ(OpenPorts(), (std::vector<bool>{true, false, true}));
    RunNext();
    EXPECT_TRUE(LinkChecked(third));
    EXPECT_TRUE(prompts.Texts().isEmpty()) << "no box before the last port's wait";
    RunNext();
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pauses, (std::vector<long long>{50, 50, 50, 50}));
    ASSERT_EQ(prompts.Texts().size(), 1);
    const QString shown = prompts.Texts().front();
    EXPECT_TRUE(shown.startsWith(QString::fromLatin1(kOpenFailedHeading)));
    const QString message = failedLine.mid(failedLine.indexOf(" C2: ") + 5);
    EXPECT_TRUE(shown.contains("COM2: " + message)) << shown.toStdString();
}

TEST_F(Front80Search, CancelledSearchSendsAndOpensNothingMore) {
    TBoxSim &first = AddBox("COM1");
    AddBox("COM2");
    combo.Items = {"COM1", "COM2"};

    edition.FindDevice(*this);
    edition.CancelDeviceSearch();
    RunNext();
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(OpenPorts(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(first.ReceivedCount(), 0u);
}

TEST_F(Front80Search, NothingWithoutPortsAndAtMostTwelve) {
    gChannelCount = 5;
    edition.FindDevice(*this);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(gChannelCount, 5) << "an empty list leaves the count";

    // Channels without a serial component open nothing, so the search walks on without boxes.
    for (int ch = 0; ch < kChannelCountMax; ++ch) gChannelComm[ch] = nullptr;
    for (int i = 1; i <= 13; ++i) combo.Items << QStringLiteral("COM%1").arg(i);
    edition.FindDevice(*this);
    int steps = 0;
    while (!pending.empty()) {
        RunNext();
        ++steps;
    }
    EXPECT_EQ(steps, 12 + 1) << "a query per port, then the end";
}

}  // namespace
}  // namespace quenby::test
