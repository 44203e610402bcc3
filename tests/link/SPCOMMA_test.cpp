#include "link/SPCOMMA.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/TripStamps.h"
#include "platform/CustomBaud.h"
#include "platform/SerialDevice.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/HeldLine.h"
#include "tests/common/PtyPair.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;
using test::WaitUntil;

int ThreadCount() {
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The threads running before a test starts its own. A thread is started and joined first, so a
// helper that starts with a process's first thread (ThreadSanitizer's background thread) already
// counts.
int ThreadBaseline() {
    std::thread([] {}).join();
    return ThreadCount();
}

// True once no more threads run than `baseline`; a joined thread may linger a moment in /proc.
bool NoThreadsBeyond(int baseline) {
    return WaitUntil([&] { return ThreadCount() <= baseline; }, std::chrono::seconds(2));
}

int DescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Lets only the next `allowed` descriptors be opened (the lowest free numbers are handed out
// first), and puts the old limit back when it goes.
class TDescriptorLimit final {
public:
    explicit TDescriptorLimit(int allowed) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        std::vector<int> probes;
        for (int i = 0; i <= allowed; ++i) probes.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        for (const int fd : probes) ::close(fd);
        rlimit lower = saved_;
        lower.rlim_cur = static_cast<rlim_t>(probes.back());  // the first number past the allowed ones
        ok = probes.back() >= 0 && setrlimit(RLIMIT_NOFILE, &lower) == 0;
    }
    ~TDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    TDescriptorLimit(const TDescriptorLimit &) = delete;
    TDescriptorLimit &operator=(const TDescriptorLimit &) = delete;
    bool ok = false;

private:
    rlimit saved_{};
};

QByteArray Pattern(int size, int seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed + i / 251) & 0xFF);
    return bytes;
}

bool Send(TComm &comm, const QByteArray &bytes) {
    return comm.SendData(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                         static_cast<std::uint16_t>(bytes.size()));
}

QString OpenError(TComm &comm) {
    try {
        comm.OpenPort();
    } catch (const ECommsError &e) {
        return e.Message();
    }
    return QStringLiteral("<opened>");
}

std::string OpenError(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ECommsError &e) {
        return e.Message().toStdString();
    } catch (...) {
    }
    return "<not an ECommsError>";
}

// Closes the component just before its first receive event is delivered (and reopens it when
// asked), so that event and every later one of the session arrive after the close.
class TCloseOnFirstData final : public QObject {
public:
    explicit TCloseOnFirstData(TComm &comm, bool reopen = false) : comm_(comm), reopen_(reopen) {
        comm_.installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != static_cast<QEvent::Type>(1025) || closed) return false;
        const auto start = std::chrono::steady_clock::now();
        comm_.ClosePort();
        took = std::chrono::steady_clock::now() - start;
        closed = true;
        if (reopen_) comm_.OpenPort();
        return false;
    }
    bool closed = false;
    std::chrono::steady_clock::duration took{};

private:
    TComm &comm_;
    bool reopen_;
};

// A component on COM1 of a fresh pseudo-terminal, recording every event it fires.
class SPCOMMA : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok()) << pty.Error().toStdString();
        comm.SetCommName(pty.PortName());
        comm.SetBaudRate(1000000);
        comm.OnReceiveData = [this](TComm *sender, const std::uint8_t *buffer, std::uint16_t len) {
            EXPECT_EQ(sender, &comm);
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_GT(len, 0);
            EXPECT_LE(len, 2048);
            EXPECT_EQ(buffer[len], 0);  // the block ends in a 0 after the data
            received.append(reinterpret_cast<const char *>(buffer), len);
            ++chunks;
        };
        comm.OnRequestHangup = [this](TComm *sender) {
            EXPECT_EQ(sender, &comm);
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            ++hangups;
        };
        comm.OnSendDataEmpty = [this](TComm *) { ++sendEmpty; };
    }

    PtyPair pty;
    TComm comm;  // after the pty, so the port is closed before the pty goes
    QByteArray received;
    int chunks = 0;
    int hangups = 0;
    int sendEmpty = 0;
};

TEST(SPCOMMADefaults, ConstructorSetsTheComponentDefaults) {
    TComm comm;
    EXPECT_EQ(comm.CommName(), QString("COM2"));
    EXPECT_EQ(comm.BaudRate(), 9600u);
    EXPECT_FALSE(comm.ParityCheck() || comm.Outx_CtsFlow() || comm.Outx_DsrFlow() || comm.DsrSensitivity() ||
                 comm.TxContinueOnXoff() || comm.Outx_XonXoffFlow() || comm.Inx_XonXoffFlow() ||
                 comm.ReplaceWhenParityError() || comm.IgnoreNullChar());
    EXPECT_EQ(comm.DtrControl(), TDtrControl::DtrDisable);
    EXPECT_EQ(comm.RtsControl(), TRtsControl::RtsDisable);
    EXPECT_EQ(comm.XonLimit(), 500);
    EXPECT_EQ(comm.XoffLimit(), 500);
    EXPECT_EQ(comm.ByteSize(), TByteSize::_8);
    EXPECT_EQ(comm.Parity(), TParity::None);
    EXPECT_EQ(comm.StopBits(), TStopBits::_2);
    EXPECT_EQ(comm.XonChar(), 0x11);
    EXPECT_EQ(comm.XoffChar(), 0x13);
    EXPECT_EQ(comm.ReplacedChar(), 0);
    EXPECT_EQ(comm.ReadIntervalTimeout(), 5u);
    EXPECT_EQ(comm.ReadTotalTimeoutMultiplier() + comm.ReadTotalTimeoutConstant() +
                  comm.WriteTotalTimeoutMultiplier() + comm.WriteTotalTimeoutConstant(),
              0u);
    EXPECT_FALSE(comm.IsOpen());
}

TEST_F(SPCOMMA, SendDataRefusesClosedPortAndEmptyBuffer) {
    const std::uint8_t byte = 0x5A;
    EXPECT_FALSE(comm.SendData(&byte, 1));
    comm.OpenPort();
    EXPECT_FALSE(comm.SendData(&byte, 0));
    ASSERT_TRUE(comm.SendData(&byte, 1));
    EXPECT_EQ(pty.ReadMaster(1), QByteArray("\x5A"));  // nothing went out before it
}

TEST_F(SPCOMMA, OpenFailuresRaiseTheirMessageAndLeaveThePortClosed) {
    QFile plain(pty.DeviceFolder() + "/PLAIN");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QFile::link("/dev/null", pty.DeviceFolder() + "/NULLDEV"));
    const struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"COM9", "Error opening serial port:COM9"}, {"PLAIN", "File handle is not a comm handle "},
        {"NULLDEV", "Cannot setup comm buffer"},    {"../x", "Error opening serial port:../x"},
        {"a/b", "Error opening serial port:a/b"},   {"%s%n", "Error opening serial port:%s%n"},
    };
    const int threads = ThreadBaseline();
    for (const auto &c : cases) {
        comm.SetCommName(c.name);
        EXPECT_EQ(OpenError(comm), QString(c.message));
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_LE(ThreadCount(), threads);
    }
    comm.SetCommName(pty.PortName());
    EXPECT_EQ(OpenError(comm), QString("<opened>"));
}

// Every descriptor an open takes (line, close signal, input signal) is given back when a later
// step fails, and the line is free again at once.
TEST_F(SPCOMMA, FailedOpensAndClosesLeaveNoDescriptorBehind) {
    comm.OpenPort();
    comm.ClosePort();
    const int descriptors = DescriptorCount();
    const int threads = ThreadBaseline();
    const struct {
        int allowed;
        const char *message;
    } cases[] = {
        {0, "Error opening serial port:COM1"},
        {1, "Unable to create event"},  // the close signal cannot be made
        {2, "Unable to create event"},  // the input signal cannot be made
        {3, "<opened>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.allowed);
        std::exception_ptr failure;
        {
            const TDescriptorLimit limit(c.allowed);
            ASSERT_TRUE(limit.ok);
            try {
                comm.OpenPort();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Read only now: the sanitizers' own checks need descriptors too.
        EXPECT_EQ(failure ? OpenError(failure) : std::string("<opened>"), c.message);
        EXPECT_EQ(comm.IsOpen(), c.allowed == 3);
        comm.ClosePort();
        EXPECT_EQ(DescriptorCount(), descriptors);
        EXPECT_TRUE(NoThreadsBeyond(threads));
    }
}

TEST_F(SPCOMMA, SecondOpenRaisesAndTheFirstSessionKeepsWorking) {
    comm.OpenPort();
    EXPECT_EQ(OpenError(comm), QString("This serial port already opened"));
    TComm other;
    other.SetCommName(pty.PortName());
    EXPECT_EQ(OpenError(other), QString("Error opening serial port:COM1"));  // the line is held

    ASSERT_TRUE(pty.WriteMaster("ping"));
    EXPECT_TRUE(WaitUntil([&] { return received == "ping"; }, 5s));
    ASSERT_TRUE(Send(comm, "pong"));
    EXPECT_EQ(pty.ReadMaster(4), QByteArray("pong"));
}

// A terminal program holds the line in exclusive mode without a lock: even root is refused as
// for a line in use, and the holder keeps its mode when the component gives up.
TEST_F(SPCOMMA, LineAnotherProgramHoldsIsInUse) {
    {
        const test::THeldLine holder(pty.SlavePath());
        ASSERT_TRUE(holder.Ok());
        EXPECT_EQ(OpenError(comm), QString("Error opening serial port:COM1"));
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_TRUE(holder.StillExclusive());
    }
    EXPECT_EQ(OpenError(comm), QString("<opened>"));
}

TEST_F(SPCOMMA, BytesPassBothWaysIntactInOrder) {
    comm.OpenPort();
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    // Frames of the largest SLIP size and one larger than a pty holds, so reads and writes split.
    const std::vector<QByteArray> frames = {all, Pattern(8347, 1), Pattern(8347, 2), Pattern(8347, 3),
                                            Pattern(40000, 4)};
    QByteArray expected;
    for (const QByteArray &f : frames) expected += f;

    std::thread box([&] {
        for (const QByteArray &f : frames) ASSERT_TRUE(pty.WriteMaster(f, 10s));
    });
    EXPECT_TRUE(WaitUntil([&] { return received.size() >= expected.size(); }, 10s));
    box.join();
    EXPECT_EQ(received, expected);
    EXPECT_GE(chunks, expected.size() / 2048);

    for (const QByteArray &f : frames) ASSERT_TRUE(Send(comm, f));
    EXPECT_EQ(pty.ReadMaster(static_cast<std::size_t>(expected.size()), 10s), expected);
}

TEST_F(SPCOMMA, SendDataEmptyFiresAfterOpenAndWhenTheQueueRunsDry) {
    comm.OpenPort();
    EXPECT_TRUE(WaitUntil([&] { return sendEmpty == 1; }, 5s));
    // The first block is far more than a pty holds unread, so the writer is still busy with it
    // when the second one is queued and the queue runs dry only once.
    ASSERT_TRUE(Send(comm, Pattern(60000, 5)));
    ASSERT_TRUE(Send(comm, Pattern(100, 6)));
    EXPECT_EQ(pty.ReadMaster(60100).size(), 60100);
    EXPECT_TRUE(WaitUntil([&] { return sendEmpty == 2; }, 5s));
}

TEST_F(SPCOMMA, ClosingTheMasterRaisesOneHangupAndEndsSending) {
    comm.OpenPort();
    pty.CloseMaster();
    EXPECT_TRUE(WaitUntil([&] { return hangups == 1; }, 5s));
    const std::uint8_t byte = 1;
    // The writer ends at its first failed write; from then on nothing is accepted.
    EXPECT_TRUE(WaitUntil([&] { return !comm.SendData(&byte, 1); }, 5s));
    QCoreApplication::processEvents();
    EXPECT_EQ(hangups, 1);
    EXPECT_TRUE(comm.IsOpen());  // a hang-up closes nothing by itself
}

TEST_F(SPCOMMA, HangupHandlerMayCloseThePort) {
    const int threads = ThreadBaseline();
    comm.OnRequestHangup = [this](TComm *sender) {
        ++hangups;
        sender->ClosePort();
    };
    comm.OpenPort();
    EXPECT_GE(ThreadCount(), threads + 1);
    pty.CloseMaster();
    EXPECT_TRUE(WaitUntil([&] { return hangups == 1; }, 5s));
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_TRUE(NoThreadsBeyond(threads));
}

TEST_F(SPCOMMA, CloseWhileDataFlowsJoinsBothThreadsAndDropsPendingEvents) {
    const int threads = ThreadBaseline();
    comm.OpenPort();
    // The box keeps sending and never reads, so the writer is stuck waiting for room.
    std::atomic<bool> stop{false};
    std::thread box([&] {
        const QByteArray chunk = Pattern(4096, 7);
        while (!stop) pty.WriteMaster(chunk, 20ms);
    });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Send(comm, Pattern(60000, i)));

    TCloseOnFirstData closer(comm);
    EXPECT_TRUE(WaitUntil([&] { return closer.closed; }, 5s));
    EXPECT_LT(closer.took, 2s);
    EXPECT_FALSE(comm.IsOpen());
    stop = true;
    box.join();
    EXPECT_TRUE(NoThreadsBeyond(threads));
    QCoreApplication::processEvents();
    EXPECT_EQ(chunks, 0);  // what the closed session read never reaches the handler
}

TEST_F(SPCOMMA, EventsOfAnEarlierSessionDoNotReachTheNextOne) {
    comm.OpenPort();
    TCloseOnFirstData closer(comm, true);
    ASSERT_TRUE(pty.WriteMaster("OLD"));
    EXPECT_TRUE(WaitUntil([&] { return closer.closed; }, 5s));
    ASSERT_TRUE(comm.IsOpen());
    ASSERT_TRUE(pty.WriteMaster("NEW"));
    EXPECT_TRUE(WaitUntil([&] { return received.size() >= 3; }, 5s));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QByteArray("NEW"));
}

TEST_F(SPCOMMA, DestructorClosesAnOpenPort) {
    const int threads = ThreadBaseline();
    {
        TComm owned;
        owned.SetCommName(pty.PortName());
        owned.OpenPort();
        ASSERT_TRUE(Send(owned, Pattern(60000, 8)));  // still queued when the component goes
        EXPECT_GE(ThreadCount(), threads + 1);
    }
    EXPECT_TRUE(NoThreadsBeyond(threads));
    EXPECT_EQ(OpenError(comm), QString("<opened>"));  // lock and exclusive mode were released
}

TEST_F(SPCOMMA, LineSettingsApplyAtOnceWhileOpen) {
    comm.OpenPort();
    termios t{};
    comm.SetBaudRate(115200);
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);

    comm.SetStopBits(TStopBits::_1);
    comm.SetBaudRate(250000);
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(platform::CurrentBaudRate(pty.MasterFd()), std::optional<std::uint32_t>(250000));

    comm.SetXonChar('0');  // the main window's characters, equal on purpose
    comm.SetXoffChar('0');
    comm.SetOutx_CtsFlow(true);
    comm.SetOutx_XonXoffFlow(true);
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON));
    EXPECT_EQ(t.c_cc[VSTART], '0');
    EXPECT_EQ(t.c_cc[VSTOP], '0');
    comm.SetOutx_CtsFlow(false);
    comm.SetOutx_XonXoffFlow(false);
    comm.SetInx_XonXoffFlow(true);
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXOFF));
    comm.SetInx_XonXoffFlow(false);

    comm.ClosePort();
    comm.SetBaudRate(1000000);  // stored while closed, used at the next open
    comm.OpenPort();
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B1000000));
}

TEST(SPCOMMALineSettings, ModemLineControlsBecomeLevelsHandshakeOrToggleAndByteSizeDataBits) {
    struct DtrCase {
        TDtrControl control;
        platform::LineLevel level;
    };
    // Linux has no DTR flow control; its handshake keeps DTR raised, ready to receive.
    const DtrCase dtrCases[] = {{TDtrControl::DtrEnable, platform::LineLevel::High},
                               {TDtrControl::DtrDisable, platform::LineLevel::Low},
                               {TDtrControl::DtrHandshake, platform::LineLevel::High}};
    struct RtsCase {
        TRtsControl control;
        platform::RtsMode mode;
    };
    const RtsCase rtsCases[] = {{TRtsControl::RtsEnable, platform::RtsMode::High},
                                {TRtsControl::RtsDisable, platform::RtsMode::Low},
                                {TRtsControl::RtsHandshake, platform::RtsMode::Handshake},
                                {TRtsControl::RtsTransmissionAvailable, platform::RtsMode::Toggle}};
    TComm comm;
    for (const DtrCase &c : dtrCases) {
        comm.SetDtrControl(c.control);
        EXPECT_EQ(CommLineSettings(comm).dtr, c.level) << int(c.control);
    }
    for (const RtsCase &c : rtsCases) {
        comm.SetRtsControl(c.control);
        EXPECT_EQ(CommLineSettings(comm).rts, c.mode) << int(c.control);
    }
    // The component's own defaults keep both lines low.
    const TComm fresh;
    EXPECT_EQ(CommLineSettings(fresh).dtr, platform::LineLevel::Low);
    EXPECT_EQ(CommLineSettings(fresh).rts, platform::RtsMode::Low);
    for (const TByteSize size : {TByteSize::_5, TByteSize::_6, TByteSize::_7, TByteSize::_8}) {
        comm.SetByteSize(size);
        EXPECT_EQ(CommLineSettings(comm).dataBits, int(size) + 5);
    }
}

TEST_F(SPCOMMA, RtsHandshakeAppliesAtOnceAndStopsWithItsControl) {
    comm.OpenPort();
    termios t{};
    comm.SetRtsControl(TRtsControl::RtsHandshake);
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    comm.SetRtsControl(TRtsControl::RtsTransmissionAvailable);  // refused by the pty, not an error
    comm.SetDtrControl(TDtrControl::DtrHandshake);
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    const QByteArray bytes = Pattern(300, 5);  // the line still carries data both ways
    ASSERT_TRUE(Send(comm, bytes));
    EXPECT_EQ(pty.ReadMaster(300), bytes);
    ASSERT_TRUE(pty.WriteMaster("ok"));
    EXPECT_TRUE(WaitUntil([&] { return received == "ok"; }, 5s));
}

TEST_F(SPCOMMA, IgnoreNullCharDropsNulBytes) {
    comm.OpenPort();
    comm.SetIgnoreNullChar(true);
    ASSERT_TRUE(pty.WriteMaster(QByteArray("\0a\0\0b\0", 6)));
    ASSERT_TRUE(pty.WriteMaster(QByteArray("c", 1)));
    EXPECT_TRUE(WaitUntil([&] { return received.size() >= 3; }, 5s));
    EXPECT_EQ(received, QByteArray("abc"));
}

// Which thread reached which write stage, in order, while it is installed.
class TWriteStages final {
public:
    struct TStage {
        TTripStage stage;
        std::thread::id thread;
        bool operator==(const TStage &) const = default;
    };
    // Starts empty: a writer goes on reaching stages after a test's last look, and those would
    // open the next test's record.
    TWriteStages() {
        Take();
        gTripHook = &Hook;
    }
    ~TWriteStages() { gTripHook = nullptr; }
    TWriteStages(const TWriteStages &) = delete;
    TWriteStages &operator=(const TWriteStages &) = delete;
    static std::vector<TStage> Take() {
        const std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(stages_, {});
    }

private:
    static void Hook(const TComm *, TTripStage stage) {
        if (stage != TTripStage::SendData && stage != TTripStage::WriteStarted && stage != TTripStage::WriteEnded) return;
        const std::lock_guard<std::mutex> hold(lock_);
        stages_.push_back({stage, std::this_thread::get_id()});
    }
    static inline std::mutex lock_;
    static inline std::vector<TStage> stages_;
};

TEST_F(SPCOMMA, AnIdleLineTakesABlockAtOnceAndABusyOneGetsItInOrder) {
    comm.OpenPort();
    ASSERT_TRUE(WaitUntil([&] { return sendEmpty == 1; }, 5s));  // the writer waits for work
    const TWriteStages stages;
    const auto ui = std::this_thread::get_id();
    using S = TTripStage;

    // Nothing queued: the block is written before SendData returns, without the writer.
    ASSERT_TRUE(Send(comm, Pattern(300, 8)));
    EXPECT_EQ(TWriteStages::Take(), (std::vector<TWriteStages::TStage>{
                                        {S::SendData, ui}, {S::WriteStarted, ui}, {S::WriteEnded, ui}}));
    EXPECT_TRUE(WaitUntil([&] { return sendEmpty == 2; }, 5s));

    // More than the pty holds: the writer finishes the block, and one sent meanwhile follows it.
    ASSERT_TRUE(Send(comm, Pattern(60000, 9)));
    ASSERT_TRUE(Send(comm, Pattern(100, 10)));
    EXPECT_EQ(pty.ReadMaster(300 + 60000 + 100, 10s), Pattern(300, 8) + Pattern(60000, 9) + Pattern(100, 10));
    EXPECT_TRUE(WaitUntil([&] { return sendEmpty == 3; }, 5s));
    const std::vector<TWriteStages::TStage> later = TWriteStages::Take();
    ASSERT_EQ(later.size(), 6u);
    EXPECT_EQ(later[0], (TWriteStages::TStage{S::SendData, ui}));
    EXPECT_EQ(later[1], (TWriteStages::TStage{S::WriteStarted, ui}));
    EXPECT_EQ(later[2].stage, S::SendData);
    EXPECT_EQ(later[3].stage, S::WriteEnded);  // the writer ends the first block ...
    EXPECT_NE(later[3].thread, ui);
    EXPECT_EQ(later[4], (TWriteStages::TStage{S::WriteStarted, later[3].thread}));  // ... then writes the second
    EXPECT_EQ(later[5], (TWriteStages::TStage{S::WriteEnded, later[3].thread}));
}

// The writer has taken the last queued block and is still writing it: the queue is empty, yet a
// block sent now must wait for the writer, or its bytes would cut into the other block's.
TEST_F(SPCOMMA, ABlockSentWhileTheWriterWritesWaitsForIt) {
    comm.OpenPort();
    ASSERT_TRUE(WaitUntil([&] { return sendEmpty == 1; }, 5s));
    const TWriteStages stages;
    const auto ui = std::this_thread::get_id();
    ASSERT_TRUE(Send(comm, Pattern(60000, 11)));  // fills the pty; the writer gets the rest
    ASSERT_TRUE(Send(comm, Pattern(60000, 12)));  // queued behind it
    // Reading the first block lets the writer finish it and start the second, more than the
    // pty holds, so it stays in that write until the rest is read.
    ASSERT_EQ(pty.ReadMaster(60000, 10s), Pattern(60000, 11));
    const auto writerStarted = [&] {
        const std::vector<TWriteStages::TStage> seen = TWriteStages::Take();
        return std::any_of(seen.begin(), seen.end(), [&](const TWriteStages::TStage &s) {
            return s.stage == TTripStage::WriteStarted && s.thread != ui;
        });
    };
    ASSERT_TRUE(WaitUntil(writerStarted, 5s));
    ASSERT_TRUE(Send(comm, Pattern(100, 13)));
    EXPECT_EQ(TWriteStages::Take(), (std::vector<TWriteStages::TStage>{{TTripStage::SendData, ui}}));
    EXPECT_EQ(pty.ReadMaster(60100, 10s), Pattern(60000, 12) + Pattern(100, 13));
}

}  // namespace
}  // namespace quenby
