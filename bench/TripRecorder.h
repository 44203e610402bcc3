#pragma once
// Where a turnaround's time goes: records the host's trip stamps (link/TripStamps.h) of every
// channel and lines them up with the simulated box's own stamps of each turnaround, stage by
// stage: the box's last write, the read thread's read, the posted event, the UI handler, the
// packet built and handed over, the write thread's write, and the box's read of the next frame.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "link/DefinVQX4.h"
#include "link/TripStamps.h"
#include "tests/boxsim/BoxSim.h"

namespace quenby::bench {

using TStamp = std::chrono::steady_clock::time_point;

// The stamps of every channel's stages. One thread writes each (channel, stage) list, so a list
// is an array with an atomic length; the lists are read once the run is over.
class TTripRecorder final {
public:
    static constexpr std::size_t kCapacity = 1 << 16;
    static constexpr std::size_t kStages = static_cast<std::size_t>(TTripStage::Count);

    // Records the stages of the channels' components from now until the recorder goes.
    TTripRecorder() {
        for (int ch = 0; ch < kChannelCountMax; ++ch) comms_[ch] = gChannelComm[ch];
        for (auto &list : lists_) list = std::make_unique<TList>();
        active_.store(this, std::memory_order_release);
        gTripHook.store(&Hook, std::memory_order_release);
    }
    ~TTripRecorder() {
        gTripHook.store(nullptr, std::memory_order_release);
        active_.store(nullptr, std::memory_order_release);
    }
    TTripRecorder(const TTripRecorder &) = delete;
    TTripRecorder &operator=(const TTripRecorder &) = delete;

    // The stamps of one stage of a channel, in order.
    std::vector<TStamp> Stamps(int ch, TTripStage stage) const {
        const TList &list = *lists_[Index(ch, stage)];
        const std::size_t n = std::min(list.size.load(std::memory_order_acquire), kCapacity);
        return {list.at.begin(), list.at.begin() + static_cast<std::ptrdiff_t>(n)};
    }

private:
    struct TList {
        std::array<TStamp, kCapacity> at{};
        std::atomic<std::size_t> size{0};
    };
    static std::size_t Index(int ch, TTripStage stage) {
        return static_cast<std::size_t>(ch) * kStages + static_cast<std::size_t>(stage);
    }
    static void Hook(const TComm *comm, TTripStage stage) {
        const TStamp now = std::chrono::steady_clock::now();
        TTripRecorder *self = active_.load(std::memory_order_acquire);
        if (self == nullptr) return;
        const auto it = std::find(self->comms_.begin(), self->comms_.end(), comm);
        if (it == self->comms_.end() || comm == nullptr) return;
        TList &list = *self->lists_[Index(static_cast<int>(it - self->comms_.begin()), stage)];
        const std::size_t n = list.size.load(std::memory_order_relaxed);
        if (n < kCapacity) list.at[n] = now;
        list.size.store(n + 1, std::memory_order_release);
    }

    static inline std::atomic<TTripRecorder *> active_{nullptr};
    std::array<const TComm *, kChannelCountMax> comms_{};
    std::array<std::unique_ptr<TList>, kChannelCountMax * kStages> lists_{};
};

// The stages of one turnaround, each from the end of the one before.
enum class TLeg : std::uint8_t {
    BoxToRead,       // box's last write returned -> read thread's read returned (pty, read thread wake-up)
    ReadToPosted,    // -> event posted
    PostedToHandler, // -> UI handler starts (UI thread wake-up, events queued ahead)
    HandlerToBuilt,  // -> next packet body built (engine)
    BuiltToSend,     // -> SendData (check word, framing)
    SendToWrite,     // -> write thread starts its write (write thread wake-up)
    Write,           // -> write returned
    WriteToBox,      // -> box read the frame's first chunk (pty, box thread wake-up)
    Count
};

inline constexpr const char *kLegNames[] = {
    "box write -> host read returns", "read -> event posted",       "posted -> UI handler starts",
    "handler -> packet built",        "built -> SendData",          "SendData -> write starts",
    "write starts -> write ends",     "write ends -> box reads it",
};

using TLegTimes = std::array<std::chrono::nanoseconds, static_cast<std::size_t>(TLeg::Count)>;

// The stamps of one channel, taken out of the recorder.
struct TChannelTrips {
    std::array<std::vector<TStamp>, TTripRecorder::kStages> at;
    const std::vector<TStamp> &Of(TTripStage s) const { return at[static_cast<std::size_t>(s)]; }
};

inline TChannelTrips TakeTrips(const TTripRecorder &rec, int ch) {
    TChannelTrips trips;
    for (std::size_t s = 0; s < TTripRecorder::kStages; ++s) trips.at[s] = rec.Stamps(ch, static_cast<TTripStage>(s));
    return trips;
}

// Index of the first stamp at or after t, or nothing.
inline std::optional<std::size_t> FirstFrom(const std::vector<TStamp> &list, TStamp t) {
    const auto it = std::lower_bound(list.begin(), list.end(), t);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}

// The legs of one box turnaround, or nothing when the host's stamps do not line up with it (the
// next packet did not come from the handler of the read that carried the reply's end). Reads,
// posts and handler calls pair by order, as do hand-overs and writes.
inline std::optional<TLegTimes> LegsOf(const TChannelTrips &c, const boxsim::TTurnStamp &turn) {
    using S = TTripStage;
    const auto k = FirstFrom(c.Of(S::ReadReturned), turn.lastWriteStart);
    if (!k || *k >= c.Of(S::EventPosted).size() || *k >= c.Of(S::HandlerEnded).size()) return std::nullopt;
    const TStamp read = c.Of(S::ReadReturned)[*k], posted = c.Of(S::EventPosted)[*k];
    const TStamp handler = c.Of(S::HandlerStarted)[*k], handlerEnd = c.Of(S::HandlerEnded)[*k];
    const auto j = FirstFrom(c.Of(S::SendData), handler);
    if (!j || c.Of(S::SendData)[*j] > handlerEnd || *j >= c.Of(S::WriteEnded).size()) return std::nullopt;
    const TStamp send = c.Of(S::SendData)[*j];
    const auto b = FirstFrom(c.Of(S::PacketBuilt), handler);
    const TStamp built = b && c.Of(S::PacketBuilt)[*b] <= send ? c.Of(S::PacketBuilt)[*b] : send;
    const TStamp wStart = c.Of(S::WriteStarted)[*j], wEnd = c.Of(S::WriteEnded)[*j];
    const std::array<TStamp, 9> at = {turn.lastWriteDone, read, posted, handler, built, send, wStart, wEnd, turn.frameRead};
    TLegTimes legs{};
    for (std::size_t i = 0; i < legs.size(); ++i) legs[i] = at[i + 1] - at[i];
    return legs;
}

}  // namespace quenby::bench
