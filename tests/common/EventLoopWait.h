#pragma once
// Waiting in tests without fixed sleeps: the Qt event loop runs (so posted events such as the
// serial component's are delivered) until a condition holds or a deadline passes.

#include <chrono>
#include <functional>

namespace quenby::test {

// Runs the calling thread's event loop until `done()` returns true or `deadline` has passed;
// returns the last value of `done()`. Needs a QCoreApplication.
bool WaitUntil(std::function<bool()> done, std::chrono::milliseconds deadline);

}  // namespace quenby::test
