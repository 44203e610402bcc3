#pragma once
// A serial line another program holds the way a terminal program does: exclusive mode (TIOCEXCL)
// on a descriptor of its own, without a lock. The kernel still lets root open such a line.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QString>

namespace quenby::test {

class THeldLine final {
public:
    // Opens `path` and puts the line in exclusive mode. Check Ok().
    explicit THeldLine(const QString &path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        ok_ = fd_ >= 0 && ioctl(fd_, TIOCEXCL) == 0;
    }
    // Lets the line go as its holder would.
    ~THeldLine() {
        if (fd_ < 0) return;
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    THeldLine(const THeldLine &) = delete;
    THeldLine &operator=(const THeldLine &) = delete;

    bool Ok() const { return ok_; }
    // True while the line is still in exclusive mode (false when that cannot be read).
    bool StillExclusive() const {
        int on = 0;
        return fd_ >= 0 && ioctl(fd_, TIOCGEXCL, &on) == 0 && on != 0;
    }

private:
    int fd_;
    bool ok_ = false;
};

}  // namespace quenby::test
