#pragma once
// Points on a reply's trip through the host, from the read thread's read to the write thread's
// write of the packet that answers it. The turnaround benchmark installs a hook to time-stamp
// them; with no hook installed (always, in the programs) each point costs one relaxed load and a
// branch.

#include <atomic>
#include <cstdint>

namespace quenby {

class TComm;

enum class TTripStage : std::uint8_t {
    ReadReturned,    // read thread: a read gave bytes
    EventPosted,     // read thread: those bytes were posted to the UI thread
    HandlerStarted,  // UI thread: the receive event is about to be handled
    HandlerEnded,    // UI thread: the receive event's handler returned
    PacketBuilt,     // UI thread: a packet body is complete, before its check word and framing
    SendData,        // UI thread: a framed packet is handed to the write thread
    WriteStarted,    // write thread: about to write a block
    WriteEnded,      // write thread: the whole block is written
    Count
};

// Called on the thread that reaches the stage; it must be thread-safe and quick.
using TTripHook = void (*)(const TComm *comm, TTripStage stage);

// The installed hook, or null.
inline std::atomic<TTripHook> gTripHook{nullptr};

// Reports `stage` of `comm` to the installed hook, if any.
inline void StampTrip(const TComm *comm, TTripStage stage) {
    if (const TTripHook hook = gTripHook.load(std::memory_order_relaxed)) hook(comm, stage);
}

}  // namespace quenby
