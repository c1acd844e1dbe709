// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - driver calls that a wake-up signal must not cut short.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

namespace kvl {

// The monitor thread's wake-up signal may land in any call it makes on the
// port; only its wait for a line change is meant to end by it.
template <typename Arg>
int retryingIoctl(int fd, unsigned long request, Arg arg) {
    int result = 0;
    do {
        result = ioctl(fd, request, arg);
    } while (result != 0 && errno == EINTR);
    return result;
}

inline int retryingTcsetattr(int fd, int action, const termios *settings) {
    int result = 0;
    do {
        result = tcsetattr(fd, action, settings);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace kvl
