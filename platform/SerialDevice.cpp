#include "platform/SerialDevice.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/CustomBaud.h"

namespace quenby::platform {

namespace {

struct SpeedEntry {
    std::uint32_t rate;
    speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

constexpr tcflag_t kDataBits[] = {CS5, CS6, CS7, CS8};

constexpr tcflag_t kParityFlags[] = {
    0,                         // None
    PARENB | PARODD,           // Odd
    PARENB,                    // Even
    PARENB | PARODD | CMSPAR,  // Mark
    PARENB | CMSPAR,           // Space
};

// The one place an errno becomes a category: a held lock or exclusive line is Busy, anything
// else is charged to the step that failed.
SerialResult Failure(SerialError step, int err) {
    if (err == EBUSY || err == EWOULDBLOCK) return {SerialError::Busy, err};
    return {step, err};
}

// Owns a descriptor until it is handed on, so every early return closes it.
class UniqueFd final {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int OpenLine(const QString &path) {
    const QByteArray native = path.toLocal8Bit();
    for (;;) {
        const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// An ioctl retried when a signal interrupts it, asking for `on`; what the driver made of it.
DriverRequest Request(int fd, unsigned long request, void *arg, bool on) {
    for (;;) {
        if (ioctl(fd, request, arg) == 0) return {true, on, 0};
        if (errno != EINTR) return {true, on, errno};
    }
}

// Raises or lowers one modem line (TIOCM_DTR or TIOCM_RTS).
DriverRequest SetModemLine(int fd, int line, bool high) {
    return Request(fd, high ? TIOCMBIS : TIOCMBIC, &line, high);
}

// poll() that retries when a signal interrupts it; the result of the last call.
int PollRetry(pollfd *fds, nfds_t count, int timeoutMs) {
    for (;;) {
        const int n = ::poll(fds, count, timeoutMs);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// True when the line is already in exclusive mode; a kernel without TIOCGEXCL cannot tell.
bool HeldExclusively(int fd) {
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

constexpr short kLineDown = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

std::optional<speed_t> StandardSpeed(std::uint32_t rate) {
    for (const SpeedEntry &entry : kSpeeds) {
        if (entry.rate == rate) return entry.code;
    }
    return std::nullopt;
}

termios BuildTermios(const LineSettings &settings, const termios &base) {
    termios tio = base;
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR);
    if (settings.parityCheck) tio.c_iflag |= INPCK;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    const unsigned bitsIndex = settings.dataBits >= 5 && settings.dataBits <= 8 ? settings.dataBits - 5u : 3u;
    tio.c_cflag |= kDataBits[bitsIndex] | kParityFlags[static_cast<std::size_t>(settings.parity)];
    // CRTSCTS is both directions at once: a Linux tty cannot lower RTS on a full input queue
    // without also holding its output while CTS is low.
    const bool rtsCts = settings.ctsFlow || settings.rts == RtsMode::Handshake;
    tio.c_cflag |= CREAD | CLOCAL | (settings.twoStopBits ? CSTOPB : 0) | (rtsCts ? CRTSCTS : 0);
    tio.c_iflag |= (settings.xonXoffOut ? IXON : 0) | (settings.xonXoffIn ? IXOFF : 0);
    // The flow characters may be equal (both '0' by default in the main window); they matter
    // only while XON/XOFF flow is on, so the driver's own ones stay otherwise.
    if (settings.xonXoffOut || settings.xonXoffIn) {
        tio.c_cc[VSTART] = static_cast<cc_t>(settings.xonChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(settings.xoffChar);
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = StandardSpeed(settings.baudRate).value_or(B38400);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tio;
}

QString DeviceFolder() {
    const QString folder = qEnvironmentVariable("QUENBY_DEV_DIR");
    return folder.isEmpty() ? QStringLiteral("/dev") : folder;
}

std::optional<QString> ResolvePortPath(const QString &name) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(QStringLiteral("..")) ||
        name.contains(QChar(0))) {
        return std::nullopt;
    }
    return DeviceFolder() + u'/' + name;
}

LineEvents CompareLineCounters(const LineCounters &before, const LineCounters &after) {
    struct Bit {
        int LineCounters::*counter;
        std::uint32_t LineEvents::*set;
        std::uint32_t bit;
    };
    static constexpr Bit kBits[] = {
        {&LineCounters::bufOverrun, &LineEvents::errors, 0x01},
        {&LineCounters::overrun, &LineEvents::errors, 0x02},
        {&LineCounters::parity, &LineEvents::errors, 0x04},
        {&LineCounters::frame, &LineEvents::errors, 0x08},
        {&LineCounters::brk, &LineEvents::errors, 0x10},
        {&LineCounters::dcd, &LineEvents::modem, 0x08},
        {&LineCounters::rng, &LineEvents::modem, 0x04},
    };
    LineEvents events;
    for (const Bit &b : kBits) {
        if (after.*b.counter != before.*b.counter) events.*b.set |= b.bit;
    }
    return events;
}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

SerialResult WakeSignal::Create() {
    if (fd_ >= 0) return {};
    fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0) return {SerialError::EventFailed, errno};
    return {};
}

void WakeSignal::Raise() {
    const std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

void WakeSignal::Drain() {
    std::uint64_t count = 0;
    while (::read(fd_, &count, sizeof(count)) < 0 && errno == EINTR) {
    }
}

bool WakeSignal::Raised() const {
    pollfd fd{fd_, POLLIN, 0};
    return PollRetry(&fd, 1, 0) > 0;
}

SignalWait WaitForSignal(const WakeSignal &input, const WakeSignal &stop) {
    pollfd fds[2] = {{input.Fd(), POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    if (PollRetry(fds, 2, -1) < 0) return SignalWait::Failed;
    if (fds[1].revents != 0) return SignalWait::Stop;
    return fds[0].revents == POLLIN ? SignalWait::Input : SignalWait::Failed;
}

SerialDevice::~SerialDevice() { Close(); }

SerialResult SerialDevice::Open(const QString &name, const LineSettings &settings) {
    if (IsOpen()) return {SerialError::Busy, EBUSY};
    const std::optional<QString> path = ResolvePortPath(name);
    if (!path) return {SerialError::BadName, EINVAL};
    UniqueFd fd(OpenLine(*path));
    if (fd.Get() < 0) return Failure(SerialError::OpenFailed, errno);
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0) return Failure(SerialError::OpenFailed, errno);
    if (!S_ISCHR(info.st_mode)) return {SerialError::NotCharDevice, ENOTTY};
    termios current{};
    if (tcgetattr(fd.Get(), &current) != 0) return {SerialError::NotTty, errno};
    // Root opens a line another program holds in exclusive mode as if it were free: that line is
    // left at once, its mode untouched, and nothing is written to it.
    if (HeldExclusively(fd.Get())) return {SerialError::Busy, EBUSY};
    // The lock comes first: it also keeps out root, whom TIOCEXCL lets through, and a failed
    // lock must not clear the exclusive mode another user holds.
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return Failure(SerialError::OpenFailed, errno);
    if (ioctl(fd.Get(), TIOCEXCL) != 0) return Failure(SerialError::OpenFailed, errno);
    fd_ = fd.Release();
    Configure(settings);  // a refused line setting does not fail the open; the line keeps what it had
    Purge(true, true);
    return {};
}

void SerialDevice::Close() {
    if (fd_ < 0) return;
    SetRtsToggle(false);  // the RS-485 mode outlives the descriptor; the next user gets it as it was
    // Exclusive mode outlives this descriptor while another one is open on the tty.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

SerialResult SerialDevice::Configure(const LineSettings &settings) {
    termios base{};
    if (tcgetattr(fd_, &base) != 0) return {SerialError::ConfigFailed, errno};
    const termios tio = BuildTermios(settings, base);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return {SerialError::ConfigFailed, errno};
    if (!StandardSpeed(settings.baudRate)) {
        if (const int err = SetCustomBaudRate(fd_, settings.baudRate))
            return {SerialError::ConfigFailed, err};
    }
    DriveModemLines(settings);
    return {};
}

void SerialDevice::DriveModemLines(const LineSettings &settings) {
    modemRequests_ = {};
    modemRequests_.dtr = SetModemLine(fd_, TIOCM_DTR, settings.dtr == LineLevel::High);
    const bool toggling = settings.rts == RtsMode::Toggle && SetRtsToggle(true);
    if (settings.rts != RtsMode::Toggle) SetRtsToggle(false);
    // While the driver toggles RTS it owns the line. Without that mode RTS rests at the level a
    // toggling line has between sends; with handshake it starts raised (room to receive) and the
    // driver lowers it when its input queue fills.
    if (!toggling) {
        const bool high = settings.rts == RtsMode::High || settings.rts == RtsMode::Handshake;
        modemRequests_.rts = SetModemLine(fd_, TIOCM_RTS, high);
    }
}

bool SerialDevice::SetRtsToggle(bool on) {
    if (on == savedRs485_.has_value()) return on;
    serial_rs485 rs485{};
    if (!on) {
        rs485 = *savedRs485_;
        savedRs485_.reset();
        modemRequests_.rtsToggle = Request(fd_, TIOCSRS485, &rs485, false);
        return false;
    }
    modemRequests_.rtsToggle = Request(fd_, TIOCGRS485, &rs485, true);
    if (modemRequests_.rtsToggle.sysErrno != 0) return false;
    const serial_rs485 before = rs485;
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs485.flags &= ~static_cast<__u32>(SER_RS485_RTS_AFTER_SEND);
    modemRequests_.rtsToggle = Request(fd_, TIOCSRS485, &rs485, true);
    if (modemRequests_.rtsToggle.sysErrno != 0) return false;
    savedRs485_ = before;
    return true;
}

void SerialDevice::Purge(bool input, bool output) {
    if (fd_ < 0 || (!input && !output)) return;
    tcflush(fd_, input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH));
}

ReadOutcome SerialDevice::ReadAvailable(std::uint8_t *buffer, std::size_t capacity, const WakeSignal &wake,
                                        int timeoutMs) {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
        const int ready = PollRetry(fds, 2, timeoutMs);
        if (ready < 0) return {ReadOutcome::HungUp, 0, errno};
        if (fds[1].revents != 0) return {ReadOutcome::Woken};
        if (ready == 0) return {ReadOutcome::TimedOut};
        const bool lineDown = (fds[0].revents & kLineDown) != 0;
        if ((fds[0].revents & POLLIN) == 0) return {ReadOutcome::HungUp};
        const ssize_t got = ::read(fd_, buffer, capacity);
        if (got > 0) return {ReadOutcome::Data, static_cast<std::size_t>(got)};
        // With VMIN = VTIME = 0 a readable line that gives nothing has hung up.
        if (got == 0) return {ReadOutcome::HungUp};
        if ((errno == EAGAIN || errno == EINTR) && !lineDown) continue;
        return {ReadOutcome::HungUp, 0, errno};
    }
}

WriteOutcome SerialDevice::WriteAll(const std::uint8_t *data, std::size_t len, const WakeSignal &wake,
                                    int &failure) {
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, len - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            failure = errno;
            return WriteOutcome::Failed;
        }
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake.Fd(), POLLIN, 0}};
        if (PollRetry(fds, 2, -1) < 0) {
            failure = errno;
            return WriteOutcome::Failed;
        }
        if (fds[1].revents != 0) return WriteOutcome::Woken;
        if ((fds[0].revents & kLineDown) != 0) {
            failure = EIO;
            return WriteOutcome::Failed;
        }
    }
    return WriteOutcome::Done;
}

std::optional<LineCounters> SerialDevice::ReadLineCounters() const {
    serial_icounter_struct counts{};
    if (fd_ < 0 || ioctl(fd_, TIOCGICOUNT, &counts) != 0) return std::nullopt;
    return LineCounters{counts.dcd,    counts.rng, counts.frame,      counts.overrun,
                        counts.parity, counts.brk, counts.buf_overrun};
}

}  // namespace quenby::platform
