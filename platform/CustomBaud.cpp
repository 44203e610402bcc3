/*
 * Sets and reads a tty's line rate through the kernel's termios2 ioctls, which carry the rate as a
 * plain number; each ioctl is retried while a signal interrupts it.
 */
#include "platform/CustomBaud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace quenby::platform {

namespace {

// Retries a termios2 ioctl interrupted by a signal; 0 or the errno of the failure.
int Termios2Call(int fd, unsigned long request, termios2 &tio) {
    for (;;) {
        if (ioctl(fd, request, &tio) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

int SetCustomBaudRate(int fd, std::uint32_t rate) {
    termios2 tio{};
    if (const int err = Termios2Call(fd, TCGETS2, tio)) return err;
    // Clears both directions' speed bits before marking each as BOTHER, so c_ispeed and c_ospeed
    // become the rates used.
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    return Termios2Call(fd, TCSETS2, tio);
}

std::optional<std::uint32_t> CurrentBaudRate(int fd) {
    termios2 tio{};
    if (Termios2Call(fd, TCGETS2, tio) != 0) return std::nullopt;
    return tio.c_ospeed;
}

}  // namespace quenby::platform
