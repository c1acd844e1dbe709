// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - routes a test program's ioctl(), tcsetattr() and
// open() through the fake adapters. Include it in exactly one file of a test
// program: it defines the three functions, which then stand in for the C
// library's.
#pragma once

#include <fcntl.h>
#include <termios.h>

#include <cstdarg>

#include "tests/support/fake_adapter.h"

// The contact lines' ioctl(), tcsetattr() and open() calls in this program
// reach the fake adapters' modem lines and driver; all others go to the
// system.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    return kvl::test::FakeAdapter::ioctlCall(fd, request, argument);
}

extern "C" int tcsetattr(int fd, int action, const termios *settings) noexcept {
    return kvl::test::FakeAdapter::tcsetattrCall(fd, action, settings);
}

extern "C" int open(const char *path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return kvl::test::FakeAdapter::openCall(path, flags, mode);
}
