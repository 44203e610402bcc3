/*
 * Tests the POSIX serial layer in two parts. The first part covers building a port path inside the
 * device folder named by QUENBY_DEV_DIR, turning LineSettings into termios, turning counter
 * snapshots into event bits, and the WakeSignal pair that ends waits. The second part is a fixture
 * that opens a real pseudo-terminal pair, so Open, Configure, WriteAll and ReadAvailable run
 * against a kernel driver while the master end plays the far side of the line. SetUp creates the
 * wake signal before any device call, because WriteAll and ReadAvailable take it as their way to
 * be cut short. DevDirOverride scopes each environment change, so later tests see the variable as
 * it was.
 */
#include "platform/SerialDevice.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <thread>

#include "platform/CustomBaud.h"
#include "tests/common/HeldLine.h"
#include "tests/common/PtyPair.h"

namespace quenby::platform {
namespace {

using test::PtyPair;

// Sets or clears QUENBY_DEV_DIR for one test and puts the old value back.
class DevDirOverride final {
public:
    // had_ is read in the initializer list, before the body can unset the variable, so the
    // destructor knows whether to restore a value or remove it. A null QByteArray asks for the
    // variable to be unset, and any other value is put as given.
    explicit DevDirOverride(const QByteArray &value) : had_(qEnvironmentVariableIsSet("QUENBY_DEV_DIR")) {
        old_ = qgetenv("QUENBY_DEV_DIR");
        if (value.isNull()) {
            qunsetenv("QUENBY_DEV_DIR");
        } else {
            qputenv("QUENBY_DEV_DIR", value);
        }
    }
    // Puts back the state seen at construction: the old value when the variable was set, and
    // removal when it was not. This way a test that changes the folder leaves no trace for the
    // next one.
    ~DevDirOverride() {
        if (had_) {
            qputenv("QUENBY_DEV_DIR", old_);
        } else {
            qunsetenv("QUENBY_DEV_DIR");
        }
    }

private:
    // Presence is kept apart from old_, so restoring does not depend on how qgetenv represents an
    // absent variable.
    bool had_;
    QByteArray old_;
};

// Both sources of the folder are covered: with the variable unset, names resolve under /dev, and
// with it set, they resolve under that folder.
TEST(SerialDevicePath, ResolvesInDeviceFolderAndRefusesNamesThatLeaveIt) {
    {
        // This override sits in its own block so it is undone before the folder override below is
        // made.
        const DevDirOverride unset{QByteArray()};
        EXPECT_EQ(ResolvePortPath("ttyUSB0"), QString("/dev/ttyUSB0"));
    }
    const DevDirOverride folder("/tmp/devs");
    EXPECT_EQ(ResolvePortPath("COM12"), QString("/tmp/devs/COM12"));
    // Each of these must yield no path: empty, parent-relative, containing a slash, absolute,
    // ending in .., or holding a NUL character.
    for (const QString &bad : {QString(), QString("../x"), QString("a/b"), QString(".."), QString("COM1.."),
                               QString("/dev/ttyS0"), QString("COM1") + QChar(0) + "x"}) {
        EXPECT_FALSE(ResolvePortPath(bad).has_value()) << bad.toStdString();
    }
}

// BuildTermios starts from a deliberately dirty termios, so every flag a raw line needs cleared is
// proven cleared rather than merely never set.
TEST(SerialDeviceTermios, BuildsRawLineWithRequestedFramingAndFlow) {
    // size and parityFlags are the expected CSIZE value and the expected set of parity bits for
    // the row's framing.
    struct Case {
        std::uint8_t dataBits;
        SerialParity parity;
        bool check;
        bool twoStop;
        bool cts, xonOut, xonIn;
        tcflag_t size;
        tcflag_t parityFlags;
    };
    // Odd adds PARODD, Mark is PARODD plus CMSPAR, and Space is CMSPAR without PARODD. The last
    // row shows 9 data bits falling back to CS8.
    const Case cases[] = {
        {8, SerialParity::None, false, true, false, false, false, CS8, 0},
        {7, SerialParity::Odd, true, false, true, false, false, CS7, PARENB | PARODD},
        {6, SerialParity::Even, false, true, false, true, false, CS6, PARENB},
        {5, SerialParity::Mark, false, false, false, false, true, CS5, PARENB | PARODD | CMSPAR},
        {8, SerialParity::Space, true, true, true, true, true, CS8, PARENB | CMSPAR},
        // Out of range: 8 bits.
        {9, SerialParity::None, false, true, false, false, false, CS8, 0},
    };
    // Canonical mode, echo, signals, output processing, stripping, flow control and a blocking
    // VMIN/VTIME are all switched on here, so BuildTermios must clear them itself instead of
    // relying on a zeroed input.
    termios dirty{};
    dirty.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | INPCK;
    dirty.c_oflag = OPOST;
    dirty.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    dirty.c_cflag = CRTSCTS | CSTOPB | PARENB;
    dirty.c_cc[VMIN] = 1;
    dirty.c_cc[VTIME] = 5;
    // Start and stop characters that differ from the '0' requested show whether BuildTermios
    // overwrites them or keeps the values it was handed.
    dirty.c_cc[VSTART] = 0x11;
    dirty.c_cc[VSTOP] = 0x13;
    for (const Case &c : cases) {
        LineSettings line;
        line.dataBits = c.dataBits;
        line.parity = c.parity;
        line.parityCheck = c.check;
        line.twoStopBits = c.twoStop;
        line.ctsFlow = c.cts;
        line.xonXoffOut = c.xonOut;
        line.xonXoffIn = c.xonIn;
        line.xonChar = '0';  // equal characters, as the main window sets them
        line.xoffChar = '0';
        // This rate has no standard speed constant, and the speed expectation at the end of the
        // loop depends on that.
        line.baudRate = 250000;
        const termios t = BuildTermios(line, dirty);
        // The row index, taken by pointer difference, names the failing case in the trace.
        SCOPED_TRACE(int(&c - cases));
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.check);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.cts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonOut);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonIn);
        const bool xonXoff = c.xonOut || c.xonIn;  // the characters are set only with XON/XOFF flow
        EXPECT_EQ(t.c_cc[VSTART], xonXoff ? '0' : 0x11);
        EXPECT_EQ(t.c_cc[VSTOP], xonXoff ? '0' : 0x13);
        // CREAD and CLOCAL must be set in every row: the receiver is enabled and modem control
        // lines are ignored.
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(t.c_iflag & (ICRNL | ISTRIP), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        // With VMIN and VTIME both zero, a read never blocks in the driver, so the dirty 1 and 5
        // must not survive.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));  // placeholder until termios2 sets 250000
    }
    // Default LineSettings produce B1000000, so the default rate is one that has a constant.
    const termios standard = BuildTermios(LineSettings{}, dirty);
    EXPECT_EQ(cfgetospeed(&standard), speed_t(B1000000));
}

// CRTSCTS is set when CTS flow is requested or when RTS is in Handshake mode. Low, High and Toggle
// without CTS flow leave it clear.
TEST(SerialDeviceTermios, RtsHandshakeAndCtsFlowBothTakeCrtscts) {
    struct Case {
        bool ctsFlow;
        RtsMode rts;
        bool crtscts;
    };
    const Case cases[] = {
        {false, RtsMode::Low, false},       {false, RtsMode::High, false}, {false, RtsMode::Toggle, false},
        {false, RtsMode::Handshake, true},  {true, RtsMode::Low, true},    {true, RtsMode::Handshake, true},
    };
    for (const Case &c : cases) {
        LineSettings line;
        line.ctsFlow = c.ctsFlow;
        line.rts = c.rts;
        // A zeroed base is enough here because only CRTSCTS is examined.
        const termios t = BuildTermios(line, termios{});
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts) << int(&c - cases);
    }
}

// Each counter that grew raises one bit. The five error counters map to 0x01 through 0x10, dcd
// maps to modem 8 and rng to modem 4. Growing all of them ORs the errors to 0x1F and the modem
// bits to 12.
TEST(SerialDeviceCounters, ChangedCountersBecomeErrorAndModemBits) {
    struct Case {
        // A pointer to member lets one table drive every counter field.
        int LineCounters::*counter;
        std::uint32_t errors;
        std::uint32_t modem;
    };
    const Case cases[] = {
        {&LineCounters::bufOverrun, 0x01, 0}, {&LineCounters::overrun, 0x02, 0},
        {&LineCounters::parity, 0x04, 0},     {&LineCounters::frame, 0x08, 0},
        {&LineCounters::brk, 0x10, 0},        {&LineCounters::dcd, 0, 8},
        {&LineCounters::rng, 0, 4},
    };
    // The starting values are nonzero and distinct, and equal snapshots must give no bits at all,
    // so only a change can raise a bit.
    const LineCounters before{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(CompareLineCounters(before, before).errors | CompareLineCounters(before, before).modem, 0u);
    LineCounters all = before;
    for (const Case &c : cases) {
        LineCounters after = before;
        // Each case changes one field of a fresh copy, so exactly one bit may appear. all gathers
        // every change for the combined check after the loop.
        after.*c.counter += 3;
        all.*c.counter += 1;
        const LineEvents events = CompareLineCounters(before, after);
        EXPECT_EQ(events.errors, c.errors);
        EXPECT_EQ(events.modem, c.modem);
    }
    const LineEvents events = CompareLineCounters(before, all);
    EXPECT_EQ(events.errors, 0x1Fu);
    EXPECT_EQ(events.modem, 12u);
}

// Raising twice leaves a single raised state, which lasts until Drain. When both signals are
// raised, WaitForSignal returns Stop.
TEST(SerialDeviceWakeSignal, RaisedUntilDrainedAndStopWinsOverInput) {
    WakeSignal input, stop;
    ASSERT_TRUE(input.Create().Ok());
    ASSERT_TRUE(stop.Create().Ok());
    EXPECT_FALSE(input.Raised());
    input.Raise();
    input.Raise();
    EXPECT_TRUE(input.Raised());
    EXPECT_EQ(WaitForSignal(input, stop), SignalWait::Input);
    stop.Raise();
    // Both signals are raised at this point, and Stop takes precedence over the pending input.
    EXPECT_EQ(WaitForSignal(input, stop), SignalWait::Stop);
    input.Drain();
    EXPECT_FALSE(input.Raised());
}

// Every test gets a fresh pty pair, a created wake signal, a closed device and default
// LineSettings. Members are destroyed in reverse order, so the device closes before the pty pair
// goes away.
class SerialDeviceTest : public ::testing::Test {
protected:
    // If the pty could not be made, the test aborts and prints the pair's own error text.
    void SetUp() override {
        ASSERT_TRUE(pty.Ok()) << pty.Error().toStdString();
        ASSERT_TRUE(wake.Create().Ok());
    }

    PtyPair pty;
    WakeSignal wake;
    SerialDevice device;
    LineSettings line;
};

// Each failure is told apart by its kind and errno: a missing file, a regular file, a character
// device that is not a terminal, and names refused before any open. The device must stay closed
// after each one, and a valid port must still open afterwards.
TEST_F(SerialDeviceTest, OpenFailuresNameTheirCause) {
    QFile plain(pty.DeviceFolder() + "/PLAIN");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A link to /dev/null supplies a character device that is not a terminal.
    ASSERT_TRUE(QFile::link("/dev/null", pty.DeviceFolder() + "/NULLDEV"));
    struct Case {
        const char *name;
        SerialError error;
        int sysErrno;
    };
    const Case cases[] = {
        {"COM9", SerialError::OpenFailed, ENOENT}, {"PLAIN", SerialError::NotCharDevice, ENOTTY},
        {"NULLDEV", SerialError::NotTty, ENOTTY},  {"../x", SerialError::BadName, EINVAL},
        {"a/b", SerialError::BadName, EINVAL},
    };
    for (const Case &c : cases) {
        const SerialResult result = device.Open(c.name, line);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.sysErrno, c.sysErrno) << c.name;
        EXPECT_FALSE(device.IsOpen()) << c.name;
    }
    EXPECT_TRUE(device.Open(pty.PortName(), line).Ok());
}

// After Open, the driver reports raw settings, two stop bits, no hardware flow and 1000000 baud,
// which are the LineSettings defaults, and the exclusive flag is on.
TEST_F(SerialDeviceTest, OpensRawExclusiveAndReleasesOnClose) {
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    termios t{};
    ASSERT_EQ(tcgetattr(device.Fd(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B1000000));
    int exclusive = 0;
    ASSERT_EQ(ioctl(device.Fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);

    // Exclusive mode makes a second device's open fail as Busy. Opening an already open device is
    // also refused as Busy instead of reopening it.
    SerialDevice second;
    EXPECT_EQ(second.Open(pty.PortName(), line).error, SerialError::Busy);
    EXPECT_EQ(device.Open(pty.PortName(), line).error, SerialError::Busy);  // already open

    device.Close();
    // The exclusive flag is read through the pair's own slave descriptor, and it must be clear
    // after Close before another device can open the line.
    ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_TRUE(second.Open(pty.PortName(), line).Ok());
}

// Another program holds the line in exclusive mode without a lock. Root may open it all the same,
// but the line is left at once: its mode stays, its settings stay, nothing is written or read.
TEST_F(SerialDeviceTest, LineAnotherProgramHoldsExclusivelyIsBusyAndKeepsItsMode) {
    // The line is not at this rate yet, so any setting written during the refused open would show
    // as a changed speed.
    line.baudRate = 115200;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.SlaveFd(), &before), 0);
    ASSERT_NE(cfgetospeed(&before), speed_t(B115200));
    {
        // The holder keeps the line exclusively for this block and releases it when the block
        // ends.
        const test::THeldLine holder(pty.SlavePath());
        ASSERT_TRUE(holder.Ok());
        const SerialResult result = device.Open(pty.PortName(), line);
        EXPECT_EQ(result.error, SerialError::Busy);
        EXPECT_EQ(result.sysErrno, EBUSY);
        EXPECT_FALSE(device.IsOpen());
        EXPECT_TRUE(holder.StillExclusive());
        termios after{};
        ASSERT_EQ(tcgetattr(pty.SlaveFd(), &after), 0);
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    }
    EXPECT_TRUE(device.Open(pty.PortName(), line).Ok());  // free again once the holder lets go
}

// The port opens at a rate with no constant and is then reconfigured to one that has a constant.
// CurrentBaudRate must read back both rates, and the stop bit setting must follow each change.
TEST_F(SerialDeviceTest, RateWithoutConstantGoesThroughTermios2AndBack) {
    line.baudRate = 250000;
    line.twoStopBits = false;
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    EXPECT_EQ(CurrentBaudRate(device.Fd()), std::optional<std::uint32_t>(250000));
    termios t{};
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);  // the master sees the slave's settings
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);

    line.baudRate = 1000000;
    line.twoStopBits = true;
    ASSERT_TRUE(device.Configure(line).Ok());
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B1000000));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(CurrentBaudRate(device.Fd()), std::optional<std::uint32_t>(1000000));
}

// A pseudo-terminal has no modem lines and refuses every request for them: each request must
// still reach the driver, and its refusal must not fail the open or the change.
TEST_F(SerialDeviceTest, ModemLineRequestsReachTheDriverAndARefusalIsNoError) {
    // Each row states what Configure is expected to ask of the driver and whether CRTSCTS ends up
    // set.
    struct Case {
        LineLevel dtr;
        RtsMode rts;
        bool rtsHigh;      // the RTS level asked for
        bool toggleAsked;  // the driver was asked for its send-time RTS
        bool crtscts;
    };
    const Case cases[] = {
        {LineLevel::Low, RtsMode::Low, false, false, false},
        {LineLevel::High, RtsMode::High, true, false, false},
        {LineLevel::Low, RtsMode::Handshake, true, false, true},  // raised: room to receive
        {LineLevel::High, RtsMode::Toggle, false, true, false},   // low between sends
    };
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(int(&c - cases));
        line.dtr = c.dtr;
        line.rts = c.rts;
        ASSERT_TRUE(device.Configure(line).Ok());
        // Each request is recorded with the errno the driver gave. ENOTTY shows the request was
        // made and refused, and Configure still reported success.
        const ModemLineRequests &asked = device.LastModemRequests();
        EXPECT_TRUE(asked.dtr.made);
        EXPECT_EQ(asked.dtr.on, c.dtr == LineLevel::High);
        EXPECT_EQ(asked.dtr.sysErrno, ENOTTY);
        // Refused toggling leaves RTS at the level it has between sends, which is asked for too.
        EXPECT_TRUE(asked.rts.made);
        EXPECT_EQ(asked.rts.on, c.rtsHigh);
        EXPECT_EQ(asked.rts.sysErrno, ENOTTY);
        // Toggling is requested only in Toggle mode. When it is not requested, its errno stays 0.
        EXPECT_EQ(asked.rtsToggle.made, c.toggleAsked);
        EXPECT_EQ(asked.rtsToggle.on, c.toggleAsked);
        EXPECT_EQ(asked.rtsToggle.sysErrno, c.toggleAsked ? ENOTTY : 0);
        termios t{};
        ASSERT_EQ(tcgetattr(pty.MasterFd(), &t), 0);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts);
    }
    // Reopening in Toggle mode shows that Open itself, and not only Configure, requests toggling.
    device.Close();
    line.rts = RtsMode::Toggle;
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    EXPECT_TRUE(device.LastModemRequests().rtsToggle.made);
}

// The 64 KiB frame exceeds what the pty buffers, so WriteAll must loop over partial writes. The
// writer runs on its own thread while this thread drains the master; otherwise the write could not
// finish.
TEST_F(SerialDeviceTest, WriteAllGetsALargeFrameThroughPartialWrites) {
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    QByteArray frame(64 * 1024, '\0');
    // Adding i/256 shifts the pattern for each 256-byte block, so a lost, repeated or reordered
    // block shows up in the comparison.
    for (int i = 0; i < frame.size(); ++i) frame[i] = static_cast<char>(i * 7 + i / 256);
    // outcome starts at Failed, so only WriteAll's own result can make the check pass.
    WriteOutcome outcome = WriteOutcome::Failed;
    int failure = 0;
    std::thread writer([&] {
        outcome = device.WriteAll(reinterpret_cast<const std::uint8_t *>(frame.constData()),
                                  static_cast<std::size_t>(frame.size()), wake, failure);
    });
    const QByteArray got = pty.ReadMaster(static_cast<std::size_t>(frame.size()));
    // The thread is joined before outcome is read, because the writer thread sets it.
    writer.join();
    EXPECT_EQ(outcome, WriteOutcome::Done);
    EXPECT_EQ(got, frame);
}

// A write that cannot complete ends as Woken when the wake is raised. After the wake is drained
// and the master is closed, the next write fails and reports EIO in failure.
TEST_F(SerialDeviceTest, BlockedWriteEndsWhenWokenAndFailsAfterHangup) {
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    const QByteArray frame(64 * 1024, 'x');  // more than a pty holds while nobody reads
    const auto *data = reinterpret_cast<const std::uint8_t *>(frame.constData());
    int failure = 0;
    // Raising the wake before the call cuts the write short without needing a second thread.
    wake.Raise();
    EXPECT_EQ(device.WriteAll(data, static_cast<std::size_t>(frame.size()), wake, failure),
              WriteOutcome::Woken);
    wake.Drain();
    pty.CloseMaster();
    EXPECT_EQ(device.WriteAll(data, 16, wake, failure), WriteOutcome::Failed);
    EXPECT_EQ(failure, EIO);
}

// The four outcomes are covered in turn: timeout with a 0 ms limit and nothing to read, data, a
// raised wake, and hangup after the master closes.
TEST_F(SerialDeviceTest, ReadAvailableReportsDataWakeTimeoutAndHangup) {
    ASSERT_TRUE(device.Open(pty.PortName(), line).Ok());
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(device.ReadAvailable(buffer, sizeof(buffer), wake, 0).kind, ReadOutcome::TimedOut);

    // The payload holds a NUL, two control bytes and CR LF, which a line without raw input
    // settings could alter. They must arrive exactly as written.
    ASSERT_TRUE(pty.WriteMaster(QByteArray("\x00\x11\x13\r\n", 5)));
    std::size_t got = 0;
    // Data may arrive in more than one piece, so reads are summed until all five bytes are in.
    while (got < 5) {
        const ReadOutcome r = device.ReadAvailable(buffer + got, sizeof(buffer) - got, wake, 5000);
        ASSERT_EQ(r.kind, ReadOutcome::Data);
        got += r.count;
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 5), QByteArray("\x00\x11\x13\r\n", 5));

    ASSERT_TRUE(pty.WriteMaster("z"));
    wake.Raise();  // a raised wake wins over waiting data
    EXPECT_EQ(device.ReadAvailable(buffer, sizeof(buffer), wake, 5000).kind, ReadOutcome::Woken);
    wake.Drain();

    EXPECT_EQ(device.ReadLineCounters(), std::nullopt);  // a pty keeps no line counters
    pty.CloseMaster();
    ReadOutcome r = device.ReadAvailable(buffer, sizeof(buffer), wake, 5000);
    // The 'z' left unread by the woken call may come back first, so one further read is allowed
    // before the hangup must show.
    if (r.kind == ReadOutcome::Data) r = device.ReadAvailable(buffer, sizeof(buffer), wake, 5000);
    EXPECT_EQ(r.kind, ReadOutcome::HungUp);
}

}  // namespace
}  // namespace quenby::platform
