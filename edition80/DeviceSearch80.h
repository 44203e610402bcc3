#pragma once
// Find Device of the 8.0 program: the listed ports are opened one at a time and each is queried
// 50 ms after it opened, before the next one opens, without blocking the event loop. For the
// operator the search is still one step: every listed channel is reset before the first port
// opens, the boxes' answers are kept back until the last port has had its wait, and Fresh Device,
// Find Device, the off-line monitor and the commands clicked meanwhile run after it, in their
// order. So the log shows every "Checking Device" line before the boxes found, and the info
// panel ends on the last box found.

#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace quenby {

class IDeviceSearchWindow;

class TDeviceSearch80 final {
public:
    // Runs a step of the search once `pause` has passed.
    using TStepTimer = std::function<void(std::chrono::milliseconds pause, std::function<void()> step)>;

    // Find Device, once a search still running has ended. Nothing happens without ports.
    void Find(IDeviceSearchWindow &window);
    // Runs `action` now, or after the running search and the boxes it found.
    void RunAfter(std::function<void()> action);
    // Ends the running search at once: the answers it kept back are handled, the ports it has not
    // reached and the waiting actions are dropped (the window is closing).
    void Cancel();
    // Whether a search has opened its first port and not yet ended.
    bool Running() const { return running_; }
    // Keeps back the raw frame of `frameLen` bytes just cut on `channel` when it comes from a box
    // not yet identified while a search runs; true when it was kept.
    bool HoldFrame(std::uint16_t frameLen, int channel);
    // Where the steps wait (default: the window's own timer); tests run them by hand.
    void SetStepTimer(TStepTimer timer) { timer_ = std::move(timer); }

private:
    struct THeldFrame {
        int Channel;
        std::vector<std::uint8_t> Bytes;
    };
    void Start(IDeviceSearchWindow &window);
    void OpenPort(int index);
    void QueryPort(int index);
    void Finish();
    // Which kept answers are handled: all, or those whose port is still open (a port that hung
    // up meanwhile has lost its box).
    enum class THeldPorts { All, StillOpen };
    void HandleHeldFrames(THeldPorts ports);
    void RunWaiting();
    void Schedule(std::function<void()> step);

    IDeviceSearchWindow *window_ = nullptr;
    QStringList ports_;
    QStringList failures_;
    unsigned generation_ = 0;
    bool running_ = false;
    std::vector<THeldFrame> held_;
    std::deque<std::function<void()>> waiting_;
    TStepTimer timer_;
};

}  // namespace quenby
