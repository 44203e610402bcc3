#include "tests/boxsim/LineClock.h"

#include <algorithm>
#include <cmath>

namespace quenby::boxsim {

void TLineClock::SetBaud(double baud) {
    byteTime_ = baud > 0 ? std::chrono::nanoseconds(std::llround(kBitsPerByte * 1e9 / baud))
                         : std::chrono::nanoseconds{0};
}

std::chrono::nanoseconds TLineClock::WireTime(std::size_t n) const {
    return byteTime_ * static_cast<long long>(n);
}

TLineClock::TClock::time_point TLineClock::Through(std::size_t n, TClock::time_point ready) const {
    // Unpaced, what was carried before holds nothing back, even when paced bytes went before.
    if (!Paced()) return ready;
    return std::max(free_, ready) + WireTime(n);
}

TLineClock::TClock::time_point TLineClock::Carry(std::size_t n, TClock::time_point ready) {
    free_ = Through(n, ready);
    return free_;
}

}  // namespace quenby::boxsim
