#include "tests/common/EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace quenby::test {

bool WaitUntil(std::function<bool()> done, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The timer wakes the blocking wait below, so the deadline is seen even when nothing else happens.
    QTimer wake;
    wake.start(std::chrono::milliseconds(5));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace quenby::test
