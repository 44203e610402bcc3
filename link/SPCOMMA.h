#pragma once
// The serial component of one channel. It owns one port with a reader and a writer thread and
// turns everything they observe into events that fire on the thread the component lives on (the
// UI thread). The threads never touch the data model; bytes cross only inside posted events.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QEvent;

namespace quenby {

namespace platform {
struct LineSettings;
}

enum class TDtrControl : std::uint8_t { DtrEnable, DtrDisable, DtrHandshake };
enum class TRtsControl : std::uint8_t { RtsEnable, RtsDisable, RtsHandshake, RtsTransmissionAvailable };
enum class TByteSize : std::uint8_t { _5, _6, _7, _8 };
enum class TParity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class TStopBits : std::uint8_t { _1, _1_5, _2 };

// Raised by TComm::OpenPort; what() is one of the component's fixed messages.
class ECommsError : public std::runtime_error {
public:
    explicit ECommsError(const QString &message);
    // The message as the operator sees it.
    QString Message() const;
};

class TComm;
class TReadThread;
class TWriteThread;
struct TCommLink;

using TReceiveDataEvent = std::function<void(TComm *sender, const std::uint8_t *buffer, std::uint16_t len)>;
using TReceiveErrorEvent = std::function<void(TComm *sender, std::uint32_t eventMask)>;
using TModemStateChangeEvent = std::function<void(TComm *sender, std::uint32_t modemEvent)>;
using TNotifyEvent = std::function<void(TComm *sender)>;
using TSendDataEmptyEvent = std::function<void(TComm *sender)>;

class TComm final : public QObject {
    Q_OBJECT
public:
    // Bits of OnModemStateChange.
    static constexpr std::uint32_t kModemCarrierDetect = 8;
    static constexpr std::uint32_t kModemRing = 4;

    // A closed component with the default line settings; it must live on the UI thread.
    explicit TComm(QObject *parent = nullptr);
    // Closes an open port (both threads are stopped and joined).
    ~TComm() override;
    TComm(const TComm &) = delete;
    TComm &operator=(const TComm &) = delete;

    // Opens the device named CommName in the device folder and starts both threads; throws
    // ECommsError and leaves the component closed when any step fails.
    void OpenPort();
    // Stops and joins both threads and closes the port; nothing when closed. Events the closed
    // session had posted are dropped.
    void ClosePort();
    // Queues a copy of `len` bytes for the writer. False when closed, when `len` is 0 or when
    // the writer has ended (after a hang-up); the caller's buffer is free again on return.
    bool SendData(const std::uint8_t *buffer, std::uint16_t len);
    // True while a port is held (between a successful OpenPort and ClosePort).
    bool IsOpen() const;

    // Published properties. Line settings apply at once when the port is open; CommName and
    // Parity are used at the next OpenPort (or with the next applied line setting). The
    // timeouts are kept only: reads are delivered as soon as they arrive.
    QString CommName() const { return commName_; }
    void SetCommName(const QString &value) { commName_ = value; }
    std::uint32_t BaudRate() const { return baudRate_; }
    void SetBaudRate(std::uint32_t value) { SetLineValue(baudRate_, value); }
    bool ParityCheck() const { return parityCheck_; }
    void SetParityCheck(bool value) { SetLineValue(parityCheck_, value); }
    bool Outx_CtsFlow() const { return outxCtsFlow_; }
    void SetOutx_CtsFlow(bool value) { SetLineValue(outxCtsFlow_, value); }
    bool Outx_DsrFlow() const { return outxDsrFlow_; }
    void SetOutx_DsrFlow(bool value) { SetLineValue(outxDsrFlow_, value); }
    TDtrControl DtrControl() const { return dtrControl_; }
    void SetDtrControl(TDtrControl value) { SetLineValue(dtrControl_, value); }
    bool DsrSensitivity() const { return dsrSensitivity_; }
    void SetDsrSensitivity(bool value) { SetLineValue(dsrSensitivity_, value); }
    bool TxContinueOnXoff() const { return txContinueOnXoff_; }
    void SetTxContinueOnXoff(bool value) { SetLineValue(txContinueOnXoff_, value); }
    bool Outx_XonXoffFlow() const { return outxXonXoffFlow_; }
    void SetOutx_XonXoffFlow(bool value) { SetLineValue(outxXonXoffFlow_, value); }
    bool Inx_XonXoffFlow() const { return inxXonXoffFlow_; }
    void SetInx_XonXoffFlow(bool value) { SetLineValue(inxXonXoffFlow_, value); }
    bool ReplaceWhenParityError() const { return replaceWhenParityError_; }
    void SetReplaceWhenParityError(bool value) { SetLineValue(replaceWhenParityError_, value); }
    bool IgnoreNullChar() const { return ignoreNullChar_; }
    void SetIgnoreNullChar(bool value) { SetLineValue(ignoreNullChar_, value); }
    TRtsControl RtsControl() const { return rtsControl_; }
    void SetRtsControl(TRtsControl value) { SetLineValue(rtsControl_, value); }
    std::uint16_t XonLimit() const { return xonLimit_; }
    void SetXonLimit(std::uint16_t value) { SetLineValue(xonLimit_, value); }
    std::uint16_t XoffLimit() const { return xoffLimit_; }
    void SetXoffLimit(std::uint16_t value) { SetLineValue(xoffLimit_, value); }
    TByteSize ByteSize() const { return byteSize_; }
    void SetByteSize(TByteSize value) { SetLineValue(byteSize_, value); }
    TParity Parity() const { return parity_; }
    void SetParity(TParity value) { parity_ = value; }
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits value) { SetLineValue(stopBits_, value); }
    char XonChar() const { return xonChar_; }
    void SetXonChar(char value) { SetLineValue(xonChar_, value); }
    char XoffChar() const { return xoffChar_; }
    void SetXoffChar(char value) { SetLineValue(xoffChar_, value); }
    char ReplacedChar() const { return replacedChar_; }
    void SetReplacedChar(char value) { SetLineValue(replacedChar_, value); }
    std::uint32_t ReadIntervalTimeout() const { return readIntervalTimeout_; }
    void SetReadIntervalTimeout(std::uint32_t value) { readIntervalTimeout_ = value; }
    std::uint32_t ReadTotalTimeoutMultiplier() const { return readTotalTimeoutMultiplier_; }
    void SetReadTotalTimeoutMultiplier(std::uint32_t value) { readTotalTimeoutMultiplier_ = value; }
    std::uint32_t ReadTotalTimeoutConstant() const { return readTotalTimeoutConstant_; }
    void SetReadTotalTimeoutConstant(std::uint32_t value) { readTotalTimeoutConstant_ = value; }
    std::uint32_t WriteTotalTimeoutMultiplier() const { return writeTotalTimeoutMultiplier_; }
    void SetWriteTotalTimeoutMultiplier(std::uint32_t value) { writeTotalTimeoutMultiplier_ = value; }
    std::uint32_t WriteTotalTimeoutConstant() const { return writeTotalTimeoutConstant_; }
    void SetWriteTotalTimeoutConstant(std::uint32_t value) { writeTotalTimeoutConstant_ = value; }

    // Events; each fires on the UI thread, in the order the threads observed them. An unset
    // event does nothing. `buffer` of OnReceiveData holds `len` bytes followed by a 0 and is
    // valid only during the call.
    TReceiveDataEvent OnReceiveData;
    TReceiveErrorEvent OnReceiveError;
    TModemStateChangeEvent OnModemStateChange;
    TNotifyEvent OnRequestHangup;
    TSendDataEmptyEvent OnSendDataEmpty;

protected:
    void customEvent(QEvent *event) override;

private:
    template <class T>
    void SetLineValue(T &field, T value) {
        if (field == value) return;
        field = value;
        ApplyCommState();
    }
    void ApplyCommState();
    void StartThreads();
    void StopReadThread();
    void StopWriteThread();

    QString commName_ = QStringLiteral("COM2");
    std::uint32_t baudRate_ = 9600;
    bool parityCheck_ = false;
    bool outxCtsFlow_ = false;
    bool outxDsrFlow_ = false;
    TDtrControl dtrControl_ = TDtrControl::DtrDisable;
    bool dsrSensitivity_ = false;
    bool txContinueOnXoff_ = false;
    bool outxXonXoffFlow_ = false;
    bool inxXonXoffFlow_ = false;
    bool replaceWhenParityError_ = false;
    bool ignoreNullChar_ = false;
    TRtsControl rtsControl_ = TRtsControl::RtsDisable;
    std::uint16_t xonLimit_ = 500;
    std::uint16_t xoffLimit_ = 500;
    TByteSize byteSize_ = TByteSize::_8;
    TParity parity_ = TParity::None;
    TStopBits stopBits_ = TStopBits::_2;
    char xonChar_ = 0x11;
    char xoffChar_ = 0x13;
    char replacedChar_ = 0x00;
    std::uint32_t readIntervalTimeout_ = 5;
    std::uint32_t readTotalTimeoutMultiplier_ = 0;
    std::uint32_t readTotalTimeoutConstant_ = 0;
    std::uint32_t writeTotalTimeoutMultiplier_ = 0;
    std::uint32_t writeTotalTimeoutConstant_ = 0;

    // What the threads share with the component while a port is open; null when closed.
    std::unique_ptr<TCommLink> link_;
    std::unique_ptr<TReadThread> reader_;
    std::unique_ptr<TWriteThread> writer_;
    // Counts closes; events from an earlier session are dropped.
    std::uint32_t session_ = 0;
};

// The tty settings the component's properties stand for: DTR and RTS levels, RTS handshake as
// CRTSCTS, RTS toggling as the driver's send-time RTS, framing and flow as set.
platform::LineSettings CommLineSettings(const TComm &comm);

}  // namespace quenby
