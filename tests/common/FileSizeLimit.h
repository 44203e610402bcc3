#pragma once
// A full disk without privileges: while this lives, no file of the test process may grow past
// `bytes`, and a write that would is refused (EFBIG) instead of killing the process. Both the
// limit and the signal's handler are put back when it goes. Each test runs in its own process,
// so nothing else is writing meanwhile.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace quenby::test {

class TFileSizeLimit final {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~TFileSizeLimit() {
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved_), 0);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace quenby::test
