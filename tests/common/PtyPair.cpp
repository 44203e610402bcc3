/*
 * Creates a pseudo-terminal pair, sets the slave raw, links the port name to it in a device folder
 * and points QUENBY_DEV_DIR there. A test then writes and reads the master with deadlines. The
 * constructor saves the variable's old value first; the destructor restores it, removes the link
 * and closes both ends. Every setup failure goes through Fail, whose text makes Ok() false and
 * skips the remaining steps.
 */
#include "tests/common/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenby::test {

namespace {

constexpr const char *kDevDirVariable = "QUENBY_DEV_DIR";

// Zero once the deadline has passed, which the loops below treat as a timeout.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyPair::PtyPair(const QString &portName, const QString &deviceFolder)
    : portName_(portName), folder_(deviceFolder) {
    // Saved before any step can fail, so the destructor restores the variable even after a failed
    // setup.
    hadDevDir_ = qEnvironmentVariableIsSet(kDevDirVariable);
    previousDevDir_ = qgetenv(kDevDirVariable);
    if (folder_.isEmpty()) {
        ownFolder_ = std::make_unique<QTemporaryDir>();
        if (!ownFolder_->isValid()) {
            Fail(QStringLiteral("no temporary device folder"));
            return;
        }
        folder_ = ownFolder_->path();
    }
    if (!OpenPair()) return;
    const QString link = folder_ + u'/' + portName_;
    // An existing file of that name would make QFile::link fail.
    QFile::remove(link);
    if (!QFile::link(slavePath_, link)) {
        Fail(QStringLiteral("cannot link ") + link);
        return;
    }
    // Set last, only once the link exists.
    qputenv(kDevDirVariable, folder_.toLocal8Bit());
}

PtyPair::~PtyPair() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
    // Removes the link even in a caller's folder; a folder of its own goes away with ownFolder_.
    if (!folder_.isEmpty() && !portName_.isEmpty()) QFile::remove(folder_ + u'/' + portName_);
    if (hadDevDir_) {
        qputenv(kDevDirVariable, previousDevDir_);
    } else {
        qunsetenv(kDevDirVariable);
    }
}

bool PtyPair::Fail(const QString &what) {
    // Reads errno, so it must be called straight after the call that failed.
    error_ = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool PtyPair::OpenPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return Fail(QStringLiteral("posix_openpt"));
    char name[128] = {};
    // The slave cannot be opened until grantpt and unlockpt have succeeded.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof(name)) != 0) {
        return Fail(QStringLiteral("pty slave name"));
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // A non-blocking master lets WriteMaster and ReadMaster wait with poll under their own
    // deadlines.
    if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) != 0)
        return Fail(QStringLiteral("fcntl"));
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return Fail(QStringLiteral("open slave"));
    // Raw before anything is written, so the line discipline neither echoes nor translates.
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0) return Fail(QStringLiteral("tcgetattr"));
    cfmakeraw(&tio);
    if (tcsetattr(slave_, TCSANOW, &tio) != 0) return Fail(QStringLiteral("tcsetattr"));
    return true;
}

void PtyPair::CloseMaster() {
    if (master_ < 0) return;
    ::close(master_);
    master_ = -1;
}

bool PtyPair::WriteMaster(const QByteArray &bytes, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    qsizetype done = 0;
    while (done < bytes.size() && master_ >= 0) {
        const ssize_t n =
            ::write(master_, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A zero-byte write, EAGAIN or EINTR falls through to waiting for room; any other error
        // fails at once.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd fd{master_, POLLOUT, 0};
        const int left = MillisecondsLeft(end);
        // EINTR from poll only retries the write.
        if (left == 0 || (::poll(&fd, 1, left) < 0 && errno != EINTR)) return false;
    }
    return done == bytes.size();
}

QByteArray PtyPair::ReadMaster(std::size_t count, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    QByteArray got;
    char chunk[4096];
    while (static_cast<std::size_t>(got.size()) < count && master_ >= 0) {
        // Never asks for more than is still missing: count 10000 reads at most 4096, then 4096,
        // then 1808.
        const std::size_t want = std::min(sizeof(chunk), count - static_cast<std::size_t>(got.size()));
        const ssize_t n = ::read(master_, chunk, want);
        if (n > 0) {
            got.append(chunk, n);
            continue;
        }
        // Errors and timeouts end the loop and return the bytes read so far.
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        pollfd fd{master_, POLLIN, 0};
        const int left = MillisecondsLeft(end);
        if (left == 0 || (::poll(&fd, 1, left) < 0 && errno != EINTR)) break;
    }
    return got;
}

}  // namespace quenby::test
