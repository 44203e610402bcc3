#include "frontend/SignalClose.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <cerrno>

namespace quenby {
namespace {

constexpr std::array<int, 3> kCloseSignals{SIGTERM, SIGINT, SIGHUP};

// Written only before the handlers are installed and after they are removed.
int gSignalPipe[2] = {-1, -1};
std::array<struct sigaction, kCloseSignals.size()> gPreviousActions{};

// Async-signal-safe: one write to a non-blocking pipe, errno kept for the interrupted code.
extern "C" void OnCloseSignal(int sig) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = write(gSignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void ClosePipe() {
    for (int &fd : gSignalPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

int CloseModalWidgets() {
    int closed = 0;
    // Each widget leaves the modal stack as it hides; the bound only guards against one that
    // refuses to close.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) break;
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
        if (w->isVisible()) w->hide();
        ++closed;
    }
    return closed;
}

TSignalClose::TSignalClose(std::function<void()> closeAction, QObject *parent)
    : QObject(parent), closeAction_(std::move(closeAction)) {
    if (gSignalPipe[0] >= 0 || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kCloseSignals.size(); ++i) sigaction(kCloseSignals[i], &action, &gPreviousActions[i]);
    notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalClose::OnSignalReady);
    installed_ = true;
}

TSignalClose::~TSignalClose() {
    if (!installed_) return;
    for (std::size_t i = 0; i < kCloseSignals.size(); ++i) sigaction(kCloseSignals[i], &gPreviousActions[i], nullptr);
    delete notifier_;
    ClosePipe();
}

void TSignalClose::OnSignalReady() {
    char bytes[16];
    bool any = false;
    while (read(gSignalPipe[0], bytes, sizeof(bytes)) > 0) any = true;
    if (!any) return;
    // A signal that arrives while a box or dialog is open closes it first, so the handler that
    // opened it goes on and the window can close.
    CloseModalWidgets();
    if (closeAction_) closeAction_();
}

}  // namespace quenby
