#pragma once
// Line rates that have no B-constant. The kernel's termios2 interface (BOTHER) sets any rate,
// but its header clashes with the C library's <termios.h>, so it lives alone in this unit.

#include <cstdint>
#include <optional>

namespace quenby::platform {

// Sets both directions of the open tty `fd` to `rate` bits per second through termios2/BOTHER,
// keeping every other setting. Returns 0 on success, else the errno of the failing call.
int SetCustomBaudRate(int fd, std::uint32_t rate);

// The output rate the tty `fd` runs at in bits per second, whether set by B-constant or BOTHER;
// nothing when the tty cannot be read.
std::optional<std::uint32_t> CurrentBaudRate(int fd);

}  // namespace quenby::platform
