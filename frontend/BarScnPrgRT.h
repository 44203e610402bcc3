#pragma once
// "Bar Code programing-X1": in bar-code mode each scanned text is written, byte for byte, at a
// fixed chip address by the box on channel 1 through the data-write command, while the box runs
// on its own. The dialog disables its input while a job runs and shows progress dots until the
// engine reports the end of the write (gBarcodeJobState 3). Created for each use.

#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quenby {

// gBarcodeJobState values.
inline constexpr std::uint8_t kBarcodeIdle = 0;
inline constexpr std::uint8_t kBarcodeSent = 2;
inline constexpr std::uint8_t kBarcodeDone = 3;
// Settings byte 0 while the dialog is open.
inline constexpr std::uint8_t kBarcodeSettingsMode = 0x33;
// Shortest text taken as a bar code, and the room for one.
inline constexpr int kBarcodeMinChars = 7;
inline constexpr int kBarcodeMaxChars = 255;
// Reply time-out of the data write, in 10 ms ticks.
inline constexpr std::uint16_t kBarcodeWriteTimeout = 300;

class TBarSnPrgFrmX final : public QDialog {
    Q_OBJECT

public:
    explicit TBarSnPrgFrmX(QWidget *parent = nullptr);

    // Creates the dialog, shows it modally through the option-dialog runner and frees it.
    static void Execute(QWidget *parent);

    QLineEdit *EditDatBCSN() const { return editDatBCSN_; }
    QSpinBox *SpinEditLEN() const { return spinEditLEN_; }
    QLineEdit *AdrEditBSN() const { return adrEditBSN_; }
    QPushButton *ButtonSTRP() const { return buttonSTRP_; }
    QPushButton *ButtonEXT() const { return buttonEXT_; }
    QPlainTextEdit *MemInfDP() const { return memInfDP_; }
    QTimer *Timer1() const { return timer1_; }
    // Runs while the rest of a scan refused at its set length is kept out of the edit.
    QTimer *ScanRestTimer() const { return scanRestTimer_; }

    // Bar-code settings mode, job idle, the captions.
    void FormShow();
    // A text as long as SpinEditLEN starts a job (a scanner needs no Enter).
    void EditDatBCSNChange();
    // Enter starts a job at any length.
    void EditDatBCSNKeyPress(int key);
    // Starts a job when the text is as long as SpinEditLEN.
    void ButtonSTRPClick();
    // Asks before closing the dialog.
    void ButtonEXTClick();
    // Every 50 ms while a job runs: the end of the job, or a progress dot.
    void Timer1Timer();
    // Writes the text at the address on channel 1; a text under 7 characters or an address that
    // is no integer is refused with a message and nothing is sent, and nothing starts while
    // channel 1 is busy (a log line says so). While the job runs the focus rests on the memo.
    void StartBarcodeProgramming();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TStartResult { Started, Refused, ChannelBusy };

    TStartResult StartJob();
    bool AtSetLength() const;
    void HoldRestOfScan();
    void AddMemoLine(const QString &line);
    void SetInputEnabled(bool enabled);

    QLabel *label1_ = nullptr;
    QLabel *label2_ = nullptr;
    QLabel *label3_ = nullptr;
    QLineEdit *editDatBCSN_ = nullptr;
    QSpinBox *spinEditLEN_ = nullptr;
    QLineEdit *adrEditBSN_ = nullptr;
    QPushButton *buttonSTRP_ = nullptr;
    QPushButton *buttonEXT_ = nullptr;
    QPlainTextEdit *memInfDP_ = nullptr;
    QTimer *timer1_ = nullptr;
    QTimer *scanRestTimer_ = nullptr;
    std::array<std::uint8_t, kBarcodeMaxChars> barcodeBuf_{};
    int dotCounter_ = 0;
};

}  // namespace quenby
