#pragma once
// When bytes put on one direction of a serial line would have been carried through: each byte
// takes kBitsPerByte bit times (start bit, 8 data bits, 2 stop bits), one after the other. The
// simulated box paces its pty with one clock per direction, so that a host talking to it sees a
// real line's timing instead of a pty's memory-speed transfer. A rate of 0 carries at once.

#include <chrono>
#include <cstddef>

namespace quenby::boxsim {

inline constexpr double kBitsPerByte = 11.0;

class TLineClock {
public:
    using TClock = std::chrono::steady_clock;

    // baud = 0: unpaced.
    explicit TLineClock(double baud = 0) { SetBaud(baud); }
    // Changes the rate for bytes put on from now on; 0 or less stops pacing.
    void SetBaud(double baud);
    bool Paced() const { return byteTime_.count() > 0; }
    // Wire time of n bytes (0 when unpaced).
    std::chrono::nanoseconds WireTime(std::size_t n) const;
    // When n bytes handed over at `ready` would be through: they start once the line is free of
    // the bytes carried before them, and not before `ready`. Changes nothing.
    TClock::time_point Through(std::size_t n, TClock::time_point ready) const;
    // Puts n bytes handed over at `ready` on the line; returns when the last one is through.
    TClock::time_point Carry(std::size_t n, TClock::time_point ready);

private:
    std::chrono::nanoseconds byteTime_{0};
    TClock::time_point free_{};  // when the line has carried everything put on it
};

}  // namespace quenby::boxsim
