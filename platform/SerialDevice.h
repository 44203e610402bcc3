#pragma once
// A serial line on Linux: a port name becomes a tty in the device folder, which is opened
// exclusively, set to raw mode and driven with waits that a wake signal can always interrupt,
// so the threads that use it can be stopped and joined at any time.

#include <linux/serial.h>
#include <termios.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quenby::platform {

// Why a serial operation failed.
enum class SerialError : std::uint8_t {
    None,
    BadName,        // the port name is empty or could leave the device folder
    OpenFailed,     // the device could not be opened (missing, no permission, ...)
    Busy,           // another user holds the line
    NotCharDevice,  // the name is not a character device
    NotTty,         // a character device that is not a terminal
    ConfigFailed,   // the line settings could not be applied
    EventFailed,    // a wake signal could not be created
};

// Outcome of a platform call: the category and the errno captured at the failure.
struct SerialResult {
    SerialError error = SerialError::None;
    int sysErrno = 0;
    // True when nothing failed.
    bool Ok() const { return error == SerialError::None; }
};

enum class SerialParity : std::uint8_t { None, Odd, Even, Mark, Space };
// The level DTR is driven to.
enum class LineLevel : std::uint8_t { Low, High };
// How RTS is driven: held low or high; raised while there is room to receive and lowered by the
// driver when its input queue fills (CRTSCTS, which also holds output while CTS is low); or
// raised by the driver only while it sends (its RS-485 mode), low otherwise.
enum class RtsMode : std::uint8_t { Low, High, Handshake, Toggle };

// The line as the serial component configures it; flow control only where asked for.
struct LineSettings {
    std::uint32_t baudRate = 1000000;
    std::uint8_t dataBits = 8;  // 5..8
    SerialParity parity = SerialParity::None;
    bool parityCheck = false;  // check received parity (INPCK)
    bool twoStopBits = true;
    bool ctsFlow = false;     // hold output while CTS is low (CRTSCTS)
    bool xonXoffOut = false;  // stop output on XOFF, resume on XON (IXON)
    bool xonXoffIn = false;   // send XOFF/XON as the input queue fills and drains (IXOFF)
    char xonChar = 0x11;      // used only with XON/XOFF flow on
    char xoffChar = 0x13;
    LineLevel dtr = LineLevel::Low;
    RtsMode rts = RtsMode::Low;
};

// The B-constant for `rate`, or nothing when only termios2 can set it.
std::optional<speed_t> StandardSpeed(std::uint32_t rate);
// `base` in raw mode with the data bits, parity, stop bits and flow control of `settings`
// (CRTSCTS for CTS flow or RTS handshake), receiver on, carrier ignored, VMIN = VTIME = 0; the
// speed is the rate's B-constant, or B38400 as a placeholder until termios2 sets a rate that has
// none.
termios BuildTermios(const LineSettings &settings, const termios &base);

// The folder port names are resolved in: $QUENBY_DEV_DIR when set and not empty, else "/dev".
QString DeviceFolder();
// "<device folder>/<name>"; nothing for an empty name or one holding '/', ".." or a NUL.
std::optional<QString> ResolvePortPath(const QString &name);

// Error and modem-line counters of a real serial line (TIOCGICOUNT).
struct LineCounters {
    int dcd = 0, rng = 0, frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
};
// Line-error bits (1 receive-queue overrun, 2 overrun, 4 parity, 8 framing, 0x10 break) and
// modem bits (8 carrier-detect change, 4 ring) for what changed between two readings.
struct LineEvents {
    std::uint32_t errors = 0;
    std::uint32_t modem = 0;
};
// The events behind the difference of two counter readings; nothing set when none changed.
LineEvents CompareLineCounters(const LineCounters &before, const LineCounters &after);

// A level-triggered wake-up flag on an eventfd that poll() can watch.
class WakeSignal final {
public:
    WakeSignal() = default;
    ~WakeSignal();
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    // Creates the eventfd; EventFailed with its errno on failure.
    SerialResult Create();
    // Raises the flag; it stays raised until Drain().
    void Raise();
    // Lowers the flag.
    void Drain();
    // True while raised.
    bool Raised() const;
    // The descriptor to poll for POLLIN; -1 before Create().
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Which of two signals woke a wait.
enum class SignalWait : std::uint8_t { Input, Stop, Failed };
// Blocks until `input` or `stop` is raised; `stop` wins when both are.
SignalWait WaitForSignal(const WakeSignal &input, const WakeSignal &stop);

// Outcome of one wait-and-read on the line.
struct ReadOutcome {
    enum Kind : std::uint8_t { Data, Woken, TimedOut, HungUp } kind = Data;
    std::size_t count = 0;  // bytes read for Data
    int sysErrno = 0;       // the errno behind HungUp, 0 for a hang-up without one
};

// What became of one request to the line driver.
struct DriverRequest {
    bool made = false;  // the request was passed to the driver
    bool on = false;    // what was asked: the line raised, or the mode turned on
    int sysErrno = 0;   // 0 when the driver took it, else its refusal (ENOTTY on a pseudo-terminal)
};

// The modem-line requests one Configure made.
struct ModemLineRequests {
    DriverRequest dtr;        // DTR level (TIOCMBIS/TIOCMBIC)
    DriverRequest rts;        // RTS level (TIOCMBIS/TIOCMBIC)
    DriverRequest rtsToggle;  // RTS raised only while sending, or that mode ended (TIOCSRS485)
};

// Outcome of writing a whole block.
enum class WriteOutcome : std::uint8_t { Done, Woken, Failed };

// One open tty; the descriptor, its exclusive mode and its lock are released together.
class SerialDevice final {
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;

    // Opens `name` in the device folder (non-blocking, no controlling terminal, close-on-exec),
    // requires a tty, takes it exclusively (TIOCEXCL and flock), applies `settings` (their own
    // failures are ignored) and purges both queues. All or nothing; fails if already open. A line
    // already in exclusive mode is Busy, also for root, and keeps that mode.
    SerialResult Open(const QString &name, const LineSettings &settings);
    // Releases exclusivity and the lock and closes the line; nothing when closed.
    void Close();
    // True while a line is held.
    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, -1 when closed.
    int Fd() const { return fd_; }

    // Applies `settings` at once. Modem-line requests the driver refuses (a pseudo-terminal has
    // no modem lines) are skipped and do not fail the call; LastModemRequests() tells them.
    SerialResult Configure(const LineSettings &settings);
    // The modem-line requests of the last Configure (or Open).
    const ModemLineRequests &LastModemRequests() const { return modemRequests_; }
    // Discards what the input and/or output queue holds.
    void Purge(bool input, bool output);

    // Waits up to `timeoutMs` (-1 without limit) until bytes arrive or `wake` is raised, then
    // reads at most `capacity` bytes. A hang-up, an error condition, a read of 0 bytes after
    // readiness or a read error other than EAGAIN/EINTR gives HungUp.
    ReadOutcome ReadAvailable(std::uint8_t *buffer, std::size_t capacity, const WakeSignal &wake,
                              int timeoutMs);
    // Writes all `len` bytes, waiting for room as often as needed, until done or `wake` is raised.
    // `failure` receives the errno of a failed write (EIO for a hang-up seen by poll).
    WriteOutcome WriteAll(const std::uint8_t *data, std::size_t len, const WakeSignal &wake, int &failure);
    // Reads the line's error and modem counters; nothing when the driver has none (pseudo-terminal).
    std::optional<LineCounters> ReadLineCounters() const;

private:
    void DriveModemLines(const LineSettings &settings);
    bool SetRtsToggle(bool on);

    int fd_ = -1;
    ModemLineRequests modemRequests_;
    // The driver's RS-485 settings from before this line turned its RTS toggling on, kept so that
    // leaving the mode or closing puts them back; empty while the mode is off.
    std::optional<serial_rs485> savedRs485_;
};

}  // namespace quenby::platform
