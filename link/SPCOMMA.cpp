#include "link/SPCOMMA.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "link/TextFormat.h"
#include "link/TripStamps.h"
#include "platform/SerialDevice.h"

// Qt's event queue is not built with ThreadSanitizer, so the lock under which it hands an event
// from a thread to the UI thread is invisible to it. Under ThreadSanitizer the post is marked as
// a release of the event and its handling as an acquire; otherwise the marks are empty.
#if defined(__SANITIZE_THREAD__)
#define QUENBY_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUENBY_THREAD_SANITIZER 1
#endif
#endif
#ifdef QUENBY_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace quenby {

namespace {

#ifdef QUENBY_THREAD_SANITIZER
void MarkHandedOver(QEvent *event) { __tsan_release(event); }
void MarkTakenOver(QEvent *event) { __tsan_acquire(event); }
#else
void MarkHandedOver(QEvent *) {}
void MarkTakenOver(QEvent *) {}
#endif

// The component's messages; each becomes an event type of its own.
constexpr int kReceiveData = 1025;
constexpr int kReceiveError = 1026;
constexpr int kRequestHangup = 1027;
constexpr int kModemStateChange = 1028;
constexpr int kSendDataEmpty = 1029;

// Largest block one receive event carries.
constexpr std::size_t kReadChunk = 2048;
// How often the reader samples the error and modem counters of a line that keeps them.
constexpr int kLineSampleMs = 100;

enum class TCommsFault : std::uint8_t {
    AlreadyOpen,
    OpenFailed,
    NotCommHandle,
    CommBuffer,
    CreateEvent,
    CreateReadThread,
    CreateWriteThread,
};

// Indexed by TCommsFault.
constexpr const char *kCommsErrorTexts[] = {
    "This serial port already opened",    // AlreadyOpen
    "Error opening serial port:%s",       // OpenFailed, with the port name
    "File handle is not a comm handle ",  // NotCommHandle
    "Cannot setup comm buffer",           // CommBuffer
    "Unable to create event",             // CreateEvent
    "Unable to create read thread",       // CreateReadThread
    "Unable to create write thread",      // CreateWriteThread
};

ECommsError CommsError(TCommsFault fault, const QString &commName) {
    const char *text = kCommsErrorTexts[static_cast<std::size_t>(fault)];
    if (fault == TCommsFault::OpenFailed) return ECommsError(FormatText(text, OutsideText(commName)));
    return ECommsError(QString::fromLatin1(text));
}

// The open failure a platform category stands for: a character device that is no terminal
// (/dev/null) has no line queues, hence "Cannot setup comm buffer".
TCommsFault OpenFault(platform::SerialError error) {
    switch (error) {
        case platform::SerialError::NotCharDevice:
            return TCommsFault::NotCommHandle;
        case platform::SerialError::NotTty:
            return TCommsFault::CommBuffer;
        case platform::SerialError::EventFailed:
            return TCommsFault::CreateEvent;
        default:
            return TCommsFault::OpenFailed;
    }
}

// Indexed by TDtrControl. A Linux tty has no DTR flow control: handshake raises DTR, the level
// it keeps while there is room to receive, which is all the time here since the reader drains
// the line at once.
constexpr platform::LineLevel kDtrLevels[] = {platform::LineLevel::High, platform::LineLevel::Low,
                                              platform::LineLevel::High};
// Indexed by TRtsControl.
constexpr platform::RtsMode kRtsModes[] = {platform::RtsMode::High, platform::RtsMode::Low,
                                           platform::RtsMode::Handshake, platform::RtsMode::Toggle};
constexpr platform::SerialParity kParities[] = {platform::SerialParity::None, platform::SerialParity::Odd,
                                                platform::SerialParity::Even, platform::SerialParity::Mark,
                                                platform::SerialParity::Space};

}  // namespace

// DSR flow and sensitivity, continue-on-XOFF, the XON/XOFF limits and the parity replacement have
// no counterpart on a Linux tty and are kept by the component only.
platform::LineSettings CommLineSettings(const TComm &comm) {
    platform::LineSettings line;
    line.baudRate = comm.BaudRate();
    line.dataBits = static_cast<std::uint8_t>(static_cast<int>(comm.ByteSize()) + 5);
    line.parity = kParities[static_cast<std::size_t>(comm.Parity())];
    line.parityCheck = comm.ParityCheck();
    line.twoStopBits = comm.StopBits() != TStopBits::_1;
    line.ctsFlow = comm.Outx_CtsFlow();
    line.xonXoffOut = comm.Outx_XonXoffFlow();
    line.xonXoffIn = comm.Inx_XonXoffFlow();
    line.xonChar = comm.XonChar();
    line.xoffChar = comm.XoffChar();
    line.dtr = kDtrLevels[static_cast<std::size_t>(comm.DtrControl())];
    line.rts = kRtsModes[static_cast<std::size_t>(comm.RtsControl())];
    return line;
}

namespace {

// One message from a thread; it owns its bytes, so they are freed after delivery or when the
// component goes away with the event still queued.
class TCommEvent final : public QEvent {
public:
    TCommEvent(int type, std::uint32_t session, std::uint32_t value, QByteArray bytes)
        : QEvent(static_cast<Type>(type)), session_(session), value_(value), bytes_(std::move(bytes)) {}
    // An event dropped undelivered is freed on the UI thread too.
    ~TCommEvent() override { MarkTakenOver(this); }
    TCommEvent(const TCommEvent &) = delete;
    TCommEvent &operator=(const TCommEvent &) = delete;
    std::uint32_t Session() const { return session_; }
    std::uint32_t Value() const { return value_; }
    const QByteArray &Bytes() const { return bytes_; }

private:
    std::uint32_t session_;
    std::uint32_t value_;
    QByteArray bytes_;
};

}  // namespace

// A block waiting for the writer; a continuation is the rest of a block the UI thread began.
struct TQueuedBlock {
    QByteArray bytes;
    bool continuation = false;
};

// What the threads of one open session share with the component. Only the write queue and who
// writes are locked; everything else is fixed while the threads run or atomic.
struct TCommLink {
    TCommLink(TComm *receiver, std::uint32_t session) : receiver_(receiver), session_(session) {}

    void Post(int type, std::uint32_t value = 0, QByteArray bytes = {}) {
        auto *event = new TCommEvent(type, session_, value, std::move(bytes));
        MarkHandedOver(event);
        QCoreApplication::postEvent(receiver_, event);
    }
    // Reader and writer may both see the line go; the component hears of it once.
    void PostHangup() {
        if (!hangupPosted.exchange(true)) Post(kRequestHangup);
    }
    // Queues a block for the writer (the UI thread is the only one that queues).
    void Push(QByteArray block, bool continuation = false) {
        {
            const std::lock_guard<std::mutex> hold(queueLock);
            queue.push_back(TQueuedBlock{std::move(block), continuation});
        }
        input.Raise();
    }
    // True when nothing is queued and the writer is not writing. As only the UI thread queues,
    // it stays true until that thread queues again, so the UI thread may write meanwhile.
    bool LineIdle() {
        const std::lock_guard<std::mutex> hold(queueLock);
        return queue.empty() && !writerBusy;
    }
    // The component the threads report to.
    const TComm *Comm() const { return receiver_; }
    // The writer's next block; the writer counts as writing from here until Pop() finds none.
    std::optional<TQueuedBlock> Pop() {
        const std::lock_guard<std::mutex> hold(queueLock);
        writerBusy = !queue.empty();
        if (queue.empty()) return std::nullopt;
        TQueuedBlock block = std::move(queue.front());
        queue.pop_front();
        return block;
    }

    platform::SerialDevice device;
    platform::WakeSignal closing;  // raised once to stop both threads
    platform::WakeSignal input;    // raised when the queue gets a block
    std::atomic<bool> writerAlive{false};
    std::atomic<bool> hangupPosted{false};
    std::atomic<bool> ignoreNullChar{false};

private:
    TComm *const receiver_;  // outlives the threads: the component joins them before it goes
    const std::uint32_t session_;
    std::mutex queueLock;
    std::deque<TQueuedBlock> queue;
    bool writerBusy = false;  // the writer took a block and has not yet found the queue empty
};

// Receives from the line and posts what it reads, line errors, modem changes and hang-ups.
class TReadThread final {
public:
    explicit TReadThread(TCommLink &link) : link_(link), thread_([this] { Run(); }) {}
    ~TReadThread() { thread_.join(); }
    TReadThread(const TReadThread &) = delete;
    TReadThread &operator=(const TReadThread &) = delete;

private:
    void Run();
    void Deliver(const std::uint8_t *bytes, std::size_t count);
    void ReportLineEvents(platform::LineCounters &last);

    TCommLink &link_;
    std::thread thread_;
};

void TReadThread::Run() {
    std::array<std::uint8_t, kReadChunk> buffer{};
    std::optional<platform::LineCounters> counters = link_.device.ReadLineCounters();
    const int timeoutMs = counters ? kLineSampleMs : -1;
    for (;;) {
        const platform::ReadOutcome got =
            link_.device.ReadAvailable(buffer.data(), buffer.size(), link_.closing, timeoutMs);
        if (got.kind == platform::ReadOutcome::Woken) return;
        if (got.kind == platform::ReadOutcome::HungUp) {
            link_.PostHangup();
            return;
        }
        if (got.kind == platform::ReadOutcome::Data) {
            StampTrip(link_.Comm(), TTripStage::ReadReturned);
            Deliver(buffer.data(), got.count);
        }
        if (counters) ReportLineEvents(*counters);
    }
}

void TReadThread::Deliver(const std::uint8_t *bytes, std::size_t count) {
    QByteArray block(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(count));
    if (link_.ignoreNullChar) block.removeIf([](char c) { return c == '\0'; });
    if (block.isEmpty()) return;
    const auto size = static_cast<std::uint32_t>(block.size());
    link_.Post(kReceiveData, size, std::move(block));
    StampTrip(link_.Comm(), TTripStage::EventPosted);
}

void TReadThread::ReportLineEvents(platform::LineCounters &last) {
    const std::optional<platform::LineCounters> now = link_.device.ReadLineCounters();
    if (!now) return;
    const platform::LineEvents events = platform::CompareLineCounters(last, *now);
    last = *now;
    if (events.errors != 0) link_.Post(kReceiveError, events.errors);
    if (events.modem != 0) link_.Post(kModemStateChange, events.modem);
}

// Writes the queued blocks in order and reports each time the queue runs dry.
class TWriteThread final {
public:
    explicit TWriteThread(TCommLink &link) : link_(link), thread_([this] { Run(); }) {}
    ~TWriteThread() { thread_.join(); }
    TWriteThread(const TWriteThread &) = delete;
    TWriteThread &operator=(const TWriteThread &) = delete;

private:
    void Run();

    TCommLink &link_;
    std::thread thread_;
};

void TWriteThread::Run() {
    bool writtenSinceNotice = true;  // so the first idle moment after opening is reported
    for (;;) {
        const std::optional<TQueuedBlock> block = link_.Pop();
        if (!block) {
            if (writtenSinceNotice) link_.Post(kSendDataEmpty);
            writtenSinceNotice = false;
            const platform::SignalWait wait = platform::WaitForSignal(link_.input, link_.closing);
            if (wait == platform::SignalWait::Stop) break;
            if (wait == platform::SignalWait::Failed) {
                link_.PostHangup();
                break;
            }
            link_.input.Drain();
            continue;
        }
        if (link_.closing.Raised()) break;
        int failure = 0;
        const auto *data = reinterpret_cast<const std::uint8_t *>(block->bytes.constData());
        if (!block->continuation) StampTrip(link_.Comm(), TTripStage::WriteStarted);
        const platform::WriteOutcome out =
            link_.device.WriteAll(data, static_cast<std::size_t>(block->bytes.size()), link_.closing, failure);
        if (out == platform::WriteOutcome::Done) StampTrip(link_.Comm(), TTripStage::WriteEnded);
        if (out == platform::WriteOutcome::Woken) break;
        if (out == platform::WriteOutcome::Failed) {
            link_.PostHangup();
            break;
        }
        writtenSinceNotice = true;
    }
    link_.writerAlive = false;
}

ECommsError::ECommsError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ECommsError::Message() const { return QString::fromUtf8(what()); }

TComm::TComm(QObject *parent) : QObject(parent) {}

TComm::~TComm() { ClosePort(); }

void TComm::OpenPort() {
    if (link_) throw CommsError(TCommsFault::AlreadyOpen, commName_);
    auto link = std::make_unique<TCommLink>(this, session_);
    const platform::SerialResult opened = link->device.Open(commName_, CommLineSettings(*this));
    if (!opened.Ok()) throw CommsError(OpenFault(opened.error), commName_);
    if (!link->closing.Create().Ok() || !link->input.Create().Ok()) {
        throw CommsError(TCommsFault::CreateEvent, commName_);
    }
    link->ignoreNullChar = ignoreNullChar_;
    link_ = std::move(link);
    StartThreads();
}

void TComm::StartThreads() {
    try {
        reader_ = std::make_unique<TReadThread>(*link_);
    } catch (const std::exception &) {
        ClosePort();
        throw CommsError(TCommsFault::CreateReadThread, commName_);
    }
    try {
        link_->writerAlive = true;
        writer_ = std::make_unique<TWriteThread>(*link_);
    } catch (const std::exception &) {
        ClosePort();
        throw CommsError(TCommsFault::CreateWriteThread, commName_);
    }
}

void TComm::ClosePort() {
    if (!link_) return;
    StopReadThread();
    StopWriteThread();
    link_.reset();
    ++session_;
}

void TComm::StopReadThread() {
    if (!reader_) return;
    link_->closing.Raise();
    link_->device.Purge(true, false);
    reader_.reset();
}

void TComm::StopWriteThread() {
    if (!writer_) return;
    link_->closing.Raise();
    link_->device.Purge(false, true);
    writer_.reset();
}

bool TComm::SendData(const std::uint8_t *buffer, std::uint16_t len) {
    if (!link_ || !writer_ || !link_->writerAlive || buffer == nullptr || len == 0) return false;
    StampTrip(this, TTripStage::SendData);
    if (!link_->LineIdle()) {
        link_->Push(QByteArray(reinterpret_cast<const char *>(buffer), len));
        return true;
    }
    // Nothing is queued or being written, so the line takes the block now: a reply's next packet
    // then leaves without waiting for the writer to wake. The writer gets what does not fit, and
    // meets and reports a failed line as it would have.
    StampTrip(this, TTripStage::WriteStarted);
    const std::size_t done = link_->device.WriteNow(buffer, len);
    if (done < len) {
        link_->Push(QByteArray(reinterpret_cast<const char *>(buffer + done), static_cast<qsizetype>(len - done)),
                    true);
        return true;
    }
    StampTrip(this, TTripStage::WriteEnded);
    if (OnSendDataEmpty) link_->Post(kSendDataEmpty);
    return true;
}

bool TComm::IsOpen() const { return link_ != nullptr; }

void TComm::ApplyCommState() {
    if (!link_) return;
    link_->ignoreNullChar = ignoreNullChar_;
    link_->device.Configure(CommLineSettings(*this));  // a refused setting is ignored, as at open
}

void TComm::customEvent(QEvent *event) {
    MarkTakenOver(event);
    const auto *message = dynamic_cast<const TCommEvent *>(event);
    if (message == nullptr || !link_ || message->Session() != session_) return;
    switch (static_cast<int>(message->type())) {
        case kReceiveData:
            if (OnReceiveData) {
                const QByteArray &bytes = message->Bytes();
                StampTrip(this, TTripStage::HandlerStarted);
                OnReceiveData(this, reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                              static_cast<std::uint16_t>(bytes.size()));
                StampTrip(this, TTripStage::HandlerEnded);
            }
            break;
        case kReceiveError:
            if (OnReceiveError) OnReceiveError(this, message->Value());
            break;
        case kRequestHangup:
            if (OnRequestHangup) OnRequestHangup(this);
            break;
        case kModemStateChange:
            if (OnModemStateChange) OnModemStateChange(this, message->Value());
            break;
        case kSendDataEmpty:
            if (OnSendDataEmpty) OnSendDataEmpty(this);
            break;
        default:
            break;
    }
}

}  // namespace quenby
