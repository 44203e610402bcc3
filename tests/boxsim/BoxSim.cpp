#include "tests/boxsim/BoxSim.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "tests/boxsim/BoxResponder.h"
#include "tests/boxsim/LineClock.h"

namespace quenby::boxsim {
namespace {

using TClock = std::chrono::steady_clock;

// A split piece waits until the host has read the one before: checked every kPieceSettle, taken
// as read when it was never seen queued after kPieceUnseen, and given up after kPieceLimit.
constexpr auto kPieceSettle = std::chrono::microseconds(200);
constexpr auto kPieceUnseen = std::chrono::milliseconds(2);
constexpr auto kPieceLimit = std::chrono::milliseconds(100);
// On a paced line output goes out this many bytes at a time, each piece when its last byte would
// have been through: small enough that the host's reads follow the wire, large enough to spare
// the box thread a wake-up per byte.
constexpr std::size_t kPacedPiece = 32;
// Bytes written to the master reach the slave's queue a little later: until this long after the
// last write an empty queue does not yet say the host has read everything.
constexpr auto kLandingTime = std::chrono::milliseconds(20);

// The time from now to `at` as a poll time-out (0 when it has passed).
timespec TimeLeft(TClock::time_point at) {
    const auto left = std::max(std::chrono::nanoseconds{0}, at - TClock::now());
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
    return timespec{static_cast<time_t>(secs.count()), static_cast<long>((left - secs).count())};
}

[[noreturn]] void ThrowErrno(const char *what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Owns one file descriptor.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    TFd(TFd &&o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    TFd &operator=(TFd &&o) noexcept {
        Reset();
        fd_ = std::exchange(o.fd_, -1);
        return *this;
    }
    ~TFd() { Reset(); }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

// Decimal, or hexadecimal after "0x" or "$".
std::optional<unsigned long> ParseKeyNumber(std::string text) {
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t\r") + 1);
    int base = 10;
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        text.erase(0, 2);
        base = 16;
    } else if (text.rfind('$', 0) == 0) {
        text.erase(0, 1);
        base = 16;
    }
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const unsigned long v = std::stoul(text, &used, base);
        if (used == text.size()) return v;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// One unit of output: bytes written whole, or `piece` bytes at a time.
struct TOutItem {
    std::vector<std::uint8_t> bytes;
    std::size_t piece = 0;
    TClock::time_point queued = TClock::now();  // a paced line carries it from then on
    std::size_t done = 0;
    std::optional<TClock::time_point> pieceSent{};  // a piece went out and the next one waits
    bool pieceLanded = false;                       // that piece was seen in the slave's queue
};

// The faults that apply to one packet, gathered.
struct TApplied {
    bool silence = false, badCheck = false, badEscape = false;
    std::optional<std::uint8_t> status;
    std::optional<std::size_t> shortPacket, shortReply, split;
    std::optional<std::vector<std::uint8_t>> coalesce, junk;
};

// Bytes read from the host, handed to the frame cutter once the line would have carried them.
struct TInChunk {
    std::vector<std::uint8_t> bytes;
    TClock::time_point due;
};

struct TArmed {
    TFault fault;
    unsigned seen = 0;
};

TPacket ParsePacket(std::span<const std::uint8_t> b) {
    TPacket p;
    p.bytes.assign(b.begin(), b.end());
    if (b.size() == 3 && b[0] == 0xA3 && b[1] == 0xA5 && b[2] == 0x35) {
        p.cmd = kLinkCheck;
        p.checkOk = true;
        return p;
    }
    p.cmd = b[0];
    if (b.size() >= 3) p.param = static_cast<std::uint16_t>(b[1] | (b[2] << 8));
    if (b.size() >= 8) p.dataLen = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    p.checkOk = b.size() >= 10 && CheckWordOk(b);
    return p;
}

std::size_t CountJobReports(const TBoxAnswer &answer) {
    const auto isReport = [](const std::vector<std::uint8_t> &p) {
        return p.size() >= 2 && p[0] == 0xFD && p[1] == 0xF0;
    };
    return static_cast<std::size_t>(std::count_if(answer.before.begin(), answer.before.end(), isReport) +
                                    std::count_if(answer.after.begin(), answer.after.end(), isReport));
}

void ApplyFault(const TFault &f, TApplied &a) {
    switch (f.kind) {
        case TFaultKind::Silence:
            a.silence = true;
            break;
        case TFaultKind::Status:
            a.status = f.status;
            break;
        case TFaultKind::BadCheck:
            a.badCheck = true;
            break;
        case TFaultKind::BadEscape:
            a.badEscape = true;
            break;
        case TFaultKind::ShortPacket:
            a.shortPacket = std::min<std::size_t>(f.count, 7);
            break;
        case TFaultKind::ShortReply:
            a.shortReply = f.count;
            break;
        case TFaultKind::Split:
            a.split = std::max<std::size_t>(f.count, 1);
            break;
        case TFaultKind::Coalesce:
            a.coalesce = f.bytes.empty() ? MakeStatusPacket(0xFA, 0, 0x4350, 0x494E) : f.bytes;
            break;
        case TFaultKind::Junk:
            a.junk = f.bytes.empty() ? std::vector<std::uint8_t>{0x00, 0x11, 0xFF, 0x7E, 0x33} : f.bytes;
            break;
    }
}

// The reply as it goes out, after the faults that change its bytes; returns its frame.
std::vector<std::uint8_t> ReplyFrame(std::vector<std::uint8_t> reply, bool isCommand, const TApplied &a) {
    if (a.shortReply && *a.shortReply < reply.size()) {
        const bool rechecks = isCommand && reply.size() >= 2;
        reply.resize(rechecks ? std::min(*a.shortReply, reply.size() - 2) : *a.shortReply);
        if (rechecks) AppendCheckWord(reply);
    }
    if (a.shortPacket && *a.shortPacket < reply.size()) reply.resize(*a.shortPacket);
    if (a.badCheck && !reply.empty()) reply.back() = static_cast<std::uint8_t>(~reply.back());
    std::vector<std::uint8_t> frame;
    AppendSlipFrame(reply, frame);
    if (a.badEscape) {
        const std::ptrdiff_t at = std::min<std::ptrdiff_t>(5, static_cast<std::ptrdiff_t>(frame.size()) - 1);
        const std::uint8_t bad[2] = {0xDB, 0x41};
        frame.insert(frame.begin() + at, std::begin(bad), std::end(bad));
    }
    return frame;
}

}  // namespace

std::span<const std::uint8_t> TPacket::Data() const {
    if (bytes.size() < 10) return {};
    return std::span<const std::uint8_t>(bytes).subspan(8, std::min<std::size_t>(dataLen, bytes.size() - 10));
}

std::span<const std::uint8_t> TPacket::Settings() const {
    const bool carries =
        cmd == 0x93 || cmd == 0x95 || cmd == 0x96 || cmd == 0x99 || cmd == 0x9B || cmd == 0x9C;
    const auto data = Data();
    if (!carries || data.size() < 64) return {};
    return data.first(64);
}

bool ReadKeysFile(const std::string &iniPath, TBoxConfig &config) {
    std::ifstream in(iniPath);
    if (!in) return false;
    std::string line, section;
    std::optional<unsigned long> mask;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (section == "Keys" && line.rfind("ProjectBlockWireMask", 0) == 0) {
            const auto eq = line.find('=');
            if (eq != std::string::npos && line.find_first_not_of(" \t", 20) == eq) {
                mask = ParseKeyNumber(line.substr(eq + 1));
            }
        }
    }
    config.projectMask = static_cast<std::uint16_t>(mask && *mask <= 0xFFFF ? *mask : 0);
    return ReadFirmwareKeys(iniPath, config);
}

bool ReadFirmwareKeys(const std::string &iniPath, TBoxConfig &config) {
    std::ifstream in(iniPath);
    if (!in) return false;
    std::string line, section, hex;
    const std::string name = "FirmwareKeyTable";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (section == "Keys" && line.rfind(name, 0) == 0) {
            const auto eq = line.find('=');
            if (eq != std::string::npos && line.find_first_not_of(" \t", name.size()) == eq) hex = line.substr(eq + 1);
        }
    }
    hex.erase(0, hex.find_first_not_of(" \t"));
    hex.erase(hex.find_last_not_of(" \t") + 1);
    // Exactly 256 bytes in hex, or all zeros, as the host reads it.
    config.fwKeys.assign(256, 0);
    const bool usable = hex.size() == 512 && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    for (std::size_t i = 0; usable && i < 256; ++i) {
        config.fwKeys[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    }
    return true;
}

struct TBoxSim::TState {
    TFd master, slave, wake;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> bytesIn{0}, bytesOut{0};
    std::atomic<std::size_t> dropped{0};
    // False from the moment input is seen until it is answered and every answer is written.
    std::atomic<bool> settled{true};
    std::atomic<TClock::rep> lastWrite{0};  // TClock ticks since its epoch

    mutable std::mutex mu;  // everything below
    mutable std::condition_variable changed;
    TBoxConfig config;
    TBoxResponder responder;
    std::vector<TArmed> faults;
    std::vector<TPacket> received;
    std::size_t jobReports = 0;
    std::deque<std::vector<std::uint8_t>> toSend;  // SendPacket/SendRaw, framed
    bool hangUpAsked = false;
    bool hungUp = false;
    bool running = true;  // false once the box thread has ended
    std::vector<std::chrono::nanoseconds> turnarounds;
    std::vector<TTurnStamp> turnStamps;
    TBoxTimes times;

    // Owned by the box thread: when the write that emptied the output queue began and returned,
    // until a frame starts.
    std::optional<TClock::time_point> lastOutDone;
    TClock::time_point lastOutStart;

    // Owned by the box thread.
    TFrameCutter cutter;
    std::deque<TInChunk> in;
    std::deque<TOutItem> out;
    TLineClock inLine, outLine;  // the host's direction and the box's, at config.lineBaud
    bool realtimeAsked = false;  // the box thread asked for a real-time priority

    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake.Get(), &one, sizeof one);
    }
    TApplied TakeFaults(const TPacket &p);
    void Handle(std::span<const std::uint8_t> decoded);
    void Queue(const TBoxAnswer &answer, bool isCommand, const TApplied &a);
    void Arrive(std::span<const std::uint8_t> chunk);
    std::optional<TClock::time_point> Deliver();
    std::optional<TClock::time_point> Flush();
    bool PieceSettled(TOutItem &item) const;
    void TakeRequests();
    void CloseLine();
    void NoteArrival(std::span<const std::uint8_t> chunk);
    void NoteOutDone(TClock::time_point writeStart, std::optional<TClock::time_point> through);
};

// The output queue ran empty with a write that began at writeStart; on a paced line its last
// piece was due at `through`.
void TBoxSim::TState::NoteOutDone(TClock::time_point writeStart, std::optional<TClock::time_point> through) {
    lastOutStart = writeStart;
    lastOutDone = TClock::now();
    if (!through) return;
    std::lock_guard lock(mu);
    times.answerLate.push_back(writeStart - *through);
}

// The host's frame trailer (0xFF bytes) may still arrive after the reply went out, so only a
// chunk that opens a frame ends the turnaround.
void TBoxSim::TState::NoteArrival(std::span<const std::uint8_t> chunk) {
    if (!lastOutDone || std::find(chunk.begin(), chunk.end(), 0xC0) == chunk.end()) return;
    const auto now = TClock::now();
    const auto gap = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *lastOutDone);
    std::lock_guard lock(mu);
    turnarounds.push_back(gap);
    turnStamps.push_back(TTurnStamp{lastOutStart, *lastOutDone, now});
    lastOutDone.reset();
}

TApplied TBoxSim::TState::TakeFaults(const TPacket &p) {
    TApplied a;
    for (auto it = faults.begin(); it != faults.end();) {
        const TFault &f = it->fault;
        const bool matches = (f.cmd == kAny || f.cmd == p.cmd) && (f.param == kAny || f.param == p.param);
        bool used = false;
        if (matches && ++it->seen >= f.nth && (f.repeat || it->seen == f.nth)) {
            ApplyFault(f, a);
            used = !f.repeat;
        }
        it = used ? faults.erase(it) : it + 1;
    }
    return a;
}

void TBoxSim::TState::Handle(std::span<const std::uint8_t> decoded) {
    TPacket packet = ParsePacket(decoded);
    const bool isCommand = packet.cmd != kLinkCheck;
    TApplied applied;
    TBoxAnswer answer;
    {
        std::lock_guard lock(mu);
        applied = TakeFaults(packet);
        if (!applied.silence) {
            answer = responder.Answer(packet, config, isCommand ? applied.status : std::nullopt);
            jobReports += CountJobReports(answer);
        }
        received.push_back(std::move(packet));
    }
    changed.notify_all();
    if (!applied.silence) Queue(answer, isCommand, applied);
}

void TBoxSim::TState::Queue(const TBoxAnswer &answer, bool isCommand, const TApplied &a) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto &p : answer.before) AppendSlipFrame(p, frames.emplace_back());
    if (!answer.reply.empty()) frames.push_back(ReplyFrame(answer.reply, isCommand, a));
    for (const auto &p : answer.after) AppendSlipFrame(p, frames.emplace_back());
    if (frames.empty()) return;
    if (a.coalesce) AppendSlipFrame(*a.coalesce, frames.emplace_back());
    if (a.junk) frames.front().insert(frames.front().begin(), a.junk->begin(), a.junk->end());
    if (a.coalesce) {
        for (std::size_t i = 1; i < frames.size(); ++i) {
            frames.front().insert(frames.front().end(), frames[i].begin(), frames[i].end());
        }
        frames.resize(1);
    }
    for (auto &f : frames) out.push_back(TOutItem{std::move(f), a.split.value_or(0)});
}

bool TBoxSim::TState::PieceSettled(TOutItem &item) const {
    if (!item.pieceSent) return true;
    const auto waited = TClock::now() - *item.pieceSent;
    int queued = 0;
    if (::ioctl(slave.Get(), FIONREAD, &queued) != 0) queued = 0;
    if (queued > 0) item.pieceLanded = true;
    // Written bytes reach the slave's queue a little later; once they were seen there, an empty
    // queue means the host has read them.
    const bool read = queued == 0 && (item.pieceLanded || waited >= kPieceUnseen);
    if (!read && waited < kPieceLimit) return false;
    item.pieceSent.reset();
    item.pieceLanded = false;
    return true;
}

// Bytes just read: each lot is through once the host's direction has carried it, counted from
// its arrival or from the end of the bytes before it, whichever is later. The host ends a frame
// with a run of 0xFF, so a lot ends in front of a flag that follows one: a packet then counts
// once its own trailer is through, not when a packet read with it behind it is.
void TBoxSim::TState::Arrive(std::span<const std::uint8_t> chunk) {
    const auto now = TClock::now();
    std::size_t from = 0;
    for (std::size_t i = 1; i <= chunk.size(); ++i) {
        if (i < chunk.size() && !(chunk[i] == 0xC0 && chunk[i - 1] == 0xFF)) continue;
        const auto lot = chunk.subspan(from, i - from);
        in.push_back(TInChunk{{lot.begin(), lot.end()}, inLine.Carry(lot.size(), now)});
        from = i;
    }
}

// Cuts and answers what the line has carried by now; returns when the next bytes will be through.
std::optional<TClock::time_point> TBoxSim::TState::Deliver() {
    const auto now = TClock::now();
    while (!in.empty() && in.front().due <= now) {
        const std::vector<std::uint8_t> bytes = std::move(in.front().bytes);
        const auto due = in.front().due;
        in.pop_front();
        cutter.Feed(std::span<const std::uint8_t>(bytes), [&](std::span<const std::uint8_t> packet) {
            const auto start = TClock::now();
            Handle(packet);
            std::lock_guard lock(mu);
            times.handling += TClock::now() - start;
            times.packetLate.push_back(start - due);
            times.lastHandled = start;
        });
        dropped = cutter.Dropped();
    }
    if (in.empty()) return std::nullopt;
    return in.front().due;
}

// Writes what the line lets through now; returns when to try again (nothing: once the pty takes
// more, or when all is out). The last written byte of an answer is its "last byte out" stamp.
std::optional<TClock::time_point> TBoxSim::TState::Flush() {
    while (!out.empty() && master.Get() >= 0) {
        TOutItem &item = out.front();
        if (!PieceSettled(item)) return TClock::now() + kPieceSettle;
        const std::size_t left = item.bytes.size() - item.done;
        std::size_t n = item.piece ? std::min(item.piece, left) : left;
        std::optional<TClock::time_point> through;
        if (outLine.Paced()) {
            n = std::min(n, kPacedPiece);
            through = outLine.Through(n, item.queued);
            if (TClock::now() < *through) return through;
        }
        const auto writeStart = TClock::now();
        const ssize_t w = ::write(master.Get(), item.bytes.data() + item.done, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return std::nullopt;
            out.clear();  // the line is gone; nothing more can go out
            return std::nullopt;
        }
        outLine.Carry(static_cast<std::size_t>(w), item.queued);
        bytesOut += static_cast<std::uint64_t>(w);
        lastWrite = TClock::now().time_since_epoch().count();
        item.done += static_cast<std::size_t>(w);
        if (item.done == item.bytes.size()) {
            out.pop_front();
            if (out.empty()) NoteOutDone(writeStart, through);
        } else if (item.piece) {
            item.pieceSent = TClock::now();
        }
    }
    return std::nullopt;
}

void TBoxSim::TState::TakeRequests() {
    std::deque<std::vector<std::uint8_t>> sends;
    bool hangUp = false;
    double baud = 0;
    bool wantRealtime = false;
    {
        std::lock_guard lock(mu);
        sends.swap(toSend);
        hangUp = hangUpAsked && !hungUp;
        baud = config.lineBaud;
        wantRealtime = config.realtimeThread;
    }
    inLine.SetBaud(baud);
    outLine.SetBaud(baud);
    if (wantRealtime != realtimeAsked) {
        realtimeAsked = wantRealtime;
        const sched_param param{wantRealtime ? 1 : 0};
        // Refused without the privilege: the box then runs as an ordinary thread.
        pthread_setschedparam(pthread_self(), wantRealtime ? SCHED_FIFO : SCHED_OTHER, &param);
    }
    if (master.Get() < 0) return;  // hung up: nothing goes out any more
    for (auto &s : sends) out.push_back(TOutItem{std::move(s)});
    if (hangUp) CloseLine();
}

void TBoxSim::TState::CloseLine() {
    in.clear();
    out.clear();
    {
        std::lock_guard lock(mu);
        master.Reset();
        slave.Reset();
        hungUp = true;
    }
    changed.notify_all();
}

TBoxSim::TBoxSim(TBoxConfig config) : state_(std::make_unique<TState>()) {
    int m = -1, s = -1;
    if (::openpty(&m, &s, nullptr, nullptr, nullptr) != 0) ThrowErrno("openpty");
    TFd master(m), slave(s);
    termios tio{};
    if (::tcgetattr(s, &tio) != 0) ThrowErrno("tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(s, TCSANOW, &tio) != 0) ThrowErrno("tcsetattr");
    char name[128] = {};
    if (::ptsname_r(m, name, sizeof name) != 0) ThrowErrno("ptsname_r");
    if (::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK) != 0) ThrowErrno("fcntl");
    if (::fcntl(m, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(s, F_SETFD, FD_CLOEXEC) != 0) ThrowErrno("fcntl");
    TFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.Get() < 0) ThrowErrno("eventfd");
    slavePath_ = name;
    state_->config = std::move(config);
    state_->master = std::move(master);
    state_->slave = std::move(slave);
    state_->wake = std::move(wake);
    thread_ = std::thread(&TBoxSim::Run, this);
}

TBoxSim::~TBoxSim() {
    state_->stop = true;
    state_->Wake();
    if (thread_.joinable()) thread_.join();
}

void TBoxSim::Run() {
    TState &st = *state_;
    // The line's moments are the poll's time-outs: without the default slack of 50 us the box
    // hands packets on and puts answers out when the line would have, not up to 50 us later.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    std::vector<std::uint8_t> buf(65536);
    std::optional<TClock::time_point> inDue, outDue;  // when held input or output may move on
    while (!st.stop) {
        pollfd fds[2] = {{st.wake.Get(), POLLIN, 0}, {st.master.Get(), POLLIN, 0}};
        if (!st.out.empty() && !outDue) fds[1].events |= POLLOUT;
        const int nfds = st.master.Get() >= 0 ? 2 : 1;
        // Waiting on the line is the poll's time-out, so the box goes on reading meanwhile.
        const auto wakeAt = inDue && outDue ? std::min(*inDue, *outDue) : inDue ? inDue : outDue;
        const timespec wait = TimeLeft(wakeAt.value_or(TClock::time_point{}));
        if (::ppoll(fds, nfds, wakeAt ? &wait : nullptr, nullptr) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto n = ::read(st.wake.Get(), &count, sizeof count);
        }
        st.TakeRequests();
        if (nfds == 2 && st.master.Get() >= 0 && (fds[1].revents & POLLIN)) {
            st.settled = false;
            const ssize_t n = ::read(st.master.Get(), buf.data(), buf.size());
            if (n > 0) {
                const std::span<const std::uint8_t> chunk(buf.data(), static_cast<std::size_t>(n));
                st.bytesIn += static_cast<std::uint64_t>(n);
                st.NoteArrival(chunk);
                st.Arrive(chunk);
            }
        } else if (nfds == 2 && (fds[1].revents & (POLLHUP | POLLERR))) {
            st.CloseLine();  // cannot happen while the box holds the slave; never spin on it
        }
        inDue = st.Deliver();
        outDue = st.Flush();
        st.settled = st.in.empty() && st.out.empty();
    }
    {
        std::lock_guard lock(st.mu);
        st.running = false;
    }
    st.changed.notify_all();
}

std::string TBoxSim::LinkAs(const std::string &dir, const std::string &name) const {
    const std::filesystem::path link = std::filesystem::path(dir) / name;
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(slavePath_, link, ec);
    if (ec) throw std::system_error(ec, "symlink " + link.string());
    return link.string();
}

TBoxConfig TBoxSim::Config() const {
    std::lock_guard lock(state_->mu);
    return state_->config;
}

void TBoxSim::SetConfig(const TBoxConfig &config) {
    std::lock_guard lock(state_->mu);
    state_->config = config;
}

void TBoxSim::InjectFault(const TFault &fault) {
    std::lock_guard lock(state_->mu);
    state_->faults.push_back(TArmed{fault, 0});
}

void TBoxSim::ClearFaults() {
    std::lock_guard lock(state_->mu);
    state_->faults.clear();
}

std::size_t TBoxSim::PendingFaults() const {
    std::lock_guard lock(state_->mu);
    return state_->faults.size();
}

std::vector<TPacket> TBoxSim::Received() const {
    std::lock_guard lock(state_->mu);
    return state_->received;
}

std::vector<TCommand> TBoxSim::Commands() const {
    std::lock_guard lock(state_->mu);
    std::vector<TCommand> list;
    list.reserve(state_->received.size());
    for (const auto &p : state_->received) list.push_back(TCommand{p.cmd, p.param});
    return list;
}

std::size_t TBoxSim::ReceivedCount() const {
    std::lock_guard lock(state_->mu);
    return state_->received.size();
}

bool TBoxSim::WaitReceived(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mu);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->received.size() >= count; });
}

void TBoxSim::ClearReceived() {
    std::lock_guard lock(state_->mu);
    state_->received.clear();
    state_->jobReports = 0;
}

std::size_t TBoxSim::JobReports() const {
    std::lock_guard lock(state_->mu);
    return state_->jobReports;
}

std::size_t TBoxSim::DroppedFrames() const { return state_->dropped; }
std::vector<std::chrono::nanoseconds> TBoxSim::Turnarounds() const {
    std::lock_guard lock(state_->mu);
    return state_->turnarounds;
}

std::vector<TTurnStamp> TBoxSim::TurnStamps() const {
    std::lock_guard lock(state_->mu);
    return state_->turnStamps;
}

TBoxTimes TBoxSim::BoxTimes() const {
    std::lock_guard lock(state_->mu);
    return state_->times;
}

void TBoxSim::ClearTurnarounds() {
    std::lock_guard lock(state_->mu);
    state_->turnarounds.clear();
    state_->turnStamps.clear();
    state_->times = TBoxTimes{};
}

std::uint64_t TBoxSim::BytesIn() const { return state_->bytesIn; }

bool TBoxSim::Quiet() const {
    std::lock_guard lock(state_->mu);
    if (state_->master.Get() < 0) return true;
    // Settled before and after the queues were seen empty: input read in between has cleared it.
    const auto queued = [](int fd) {
        int n = 0;
        return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 1;
    };
    const bool before = state_->settled;
    const bool empty = queued(state_->master.Get()) == 0 && queued(state_->slave.Get()) == 0;
    const TClock::time_point written{TClock::duration{state_->lastWrite.load()}};
    const bool landed = TClock::now() - written >= kLandingTime;
    return before && empty && landed && state_->settled && state_->toSend.empty();
}
std::uint64_t TBoxSim::BytesOut() const { return state_->bytesOut; }

std::vector<std::uint8_t> TBoxSim::Read(TArea area, std::size_t offset, std::size_t len) const {
    std::lock_guard lock(state_->mu);
    return state_->responder.Read(area, offset, len);
}

void TBoxSim::Write(TArea area, std::size_t offset, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(state_->mu);
    state_->responder.Write(area, offset, bytes);
}

void TBoxSim::SetChipProtected(bool isProtected) {
    std::lock_guard lock(state_->mu);
    state_->responder.SetProtected(isProtected);
}

void TBoxSim::SendPacket(std::vector<std::uint8_t> packet) {
    std::vector<std::uint8_t> frame;
    AppendSlipFrame(packet, frame);
    SendRaw(std::move(frame));
}

void TBoxSim::SendRaw(std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard lock(state_->mu);
        state_->toSend.push_back(std::move(bytes));
    }
    state_->Wake();
}

void TBoxSim::HangUp() {
    std::unique_lock lock(state_->mu);
    state_->hangUpAsked = true;
    state_->Wake();
    state_->changed.wait(lock, [&] { return state_->hungUp || !state_->running; });
}

bool TBoxSim::IsHungUp() const {
    std::lock_guard lock(state_->mu);
    return state_->hungUp;
}

void TBoxSim::ClearExclusive() {
    std::lock_guard lock(state_->mu);
    if (state_->slave.Get() >= 0) ::ioctl(state_->slave.Get(), TIOCNXCL);
}

}  // namespace quenby::boxsim
