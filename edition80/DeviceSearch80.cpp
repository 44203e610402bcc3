#include "edition80/DeviceSearch80.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

#include "edition80/ParsRxPktRT.h"
#include "frontend/DeviceSearch.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/PortList.h"
#include "link/SPCOMMA.h"

namespace quenby {
namespace {

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

bool PortOpen(int channel) {
    const TComm *comm = gChannelComm[channel];
    return comm && comm->IsOpen();
}

}  // namespace

void TDeviceSearch80::Find(IDeviceSearchWindow &window) {
    RunAfter([this, &window] { Start(window); });
}

void TDeviceSearch80::RunAfter(std::function<void()> action) {
    if (running_) {
        waiting_.push_back(std::move(action));
        return;
    }
    action();
}

// The boxes that have answered still reach the run log, even when their ports have just been
// closed for the exit.
void TDeviceSearch80::Cancel() {
    ++generation_;
    running_ = false;
    waiting_.clear();
    HandleHeldFrames(THeldPorts::All);
}

bool TDeviceSearch80::HoldFrame(std::uint16_t frameLen, int channel) {
    if (!running_ || !IsChannel(channel) || gChannelPresent[channel] == 1) return false;
    const auto &frame = gRxFrameBuf[channel];
    const std::size_t len = std::min<std::size_t>(frameLen, frame.size());
    held_.push_back({channel, std::vector<std::uint8_t>(frame.begin(), frame.begin() + len)});
    return true;
}

void TDeviceSearch80::Start(IDeviceSearchWindow &window) {
    IPortCombo &combo = window.PortCombo();
    if (combo.Count() == 0) return;
    gChannelCount = 0;
    window_ = &window;
    ports_.clear();
    failures_.clear();
    held_.clear();
    ++generation_;
    running_ = true;
    // Every listed channel is absent before the first port opens: no command can reach a box
    // whose port the search is about to close.
    for (int n = 0; n < std::min(combo.Count(), kChannelCountMax); ++n) {
        ports_.append(combo.Item(n));
        ResetSearchChannel(n);
    }
    OpenPort(0);
}

void TDeviceSearch80::OpenPort(int index) {
    if (const std::optional<QString> failure = OpenSearchChannel(index, ports_[index], *window_)) {
        failures_.append(OpenFailureLine(ports_[index], *failure));
    }
    Schedule([this, index] { QueryPort(index); });
}

void TDeviceSearch80::QueryPort(int index) {
    if (PortOpen(index)) SendLinkCheckFrame(index);
    if (index + 1 < ports_.size()) {
        OpenPort(index + 1);
    } else {
        // The last box gets the same time to answer as the others before the search ends.
        Schedule([this] { Finish(); });
    }
}

void TDeviceSearch80::Finish() {
    running_ = false;
    HandleHeldFrames(THeldPorts::StillOpen);
    // The failures are shown once the search is over: nothing may leave the event loop as an
    // exception, and one unusable port must not hide the boxes on the others.
    ShowOpenFailures(std::exchange(failures_, {}));
    RunWaiting();
}

// The answers go to identification in the order they came, as if they had arrived now.
void TDeviceSearch80::HandleHeldFrames(THeldPorts ports) {
    for (THeldFrame &frame : std::exchange(held_, {})) {
        if (ports == THeldPorts::StillOpen && !PortOpen(frame.Channel)) continue;
        std::copy(frame.Bytes.begin(), frame.Bytes.end(), gRxFrameBuf[frame.Channel].begin());
        edition80::HandleRxFrame(static_cast<std::uint16_t>(frame.Bytes.size()), frame.Channel);
    }
}

// An action that starts a new search leaves the rest waiting for that one.
void TDeviceSearch80::RunWaiting() {
    while (!running_ && !waiting_.empty()) {
        std::function<void()> action = std::move(waiting_.front());
        waiting_.pop_front();
        action();
    }
}

void TDeviceSearch80::Schedule(std::function<void()> step) {
    auto guarded = [this, generation = generation_, step = std::move(step)] {
        if (generation == generation_) step();
    };
    if (timer_) {
        timer_(kSearchSettleWait, std::move(guarded));
    } else {
        window_->After(kSearchSettleWait, std::move(guarded));
    }
}

}  // namespace quenby
