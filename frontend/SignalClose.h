#pragma once
// Closing the program on SIGTERM, SIGINT and SIGHUP the way the Exit button does, so the ports
// are closed and the run log is saved. The signal handler only writes the signal number to a
// pipe; the UI thread reads it, closes any open message box or modal dialog, and then runs the
// close action.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace quenby {

class TSignalClose final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; `closeAction` runs on the UI thread once per delivered signal.
    // Only one instance may exist at a time.
    explicit TSignalClose(std::function<void()> closeAction, QObject *parent = nullptr);
    // Restores the previous handlers and closes the pipe.
    ~TSignalClose() override;
    TSignalClose(const TSignalClose &) = delete;
    TSignalClose &operator=(const TSignalClose &) = delete;

    // False when the pipe or a handler could not be set up (the program then runs without).
    bool Installed() const { return installed_; }

private:
    void OnSignalReady();

    std::function<void()> closeAction_;
    QSocketNotifier *notifier_ = nullptr;
    bool installed_ = false;
};

// Closes every open modal widget, top first (message boxes and dialogs are rejected), so their
// nested event loops end. Returns how many were closed.
int CloseModalWidgets();

}  // namespace quenby
