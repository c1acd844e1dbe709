// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a tty's line settings and modem-control outputs as
// they were before this program changed them.
#pragma once

#include <termios.h>

namespace kvl {

struct SavedLineState {
    bool haveSettings = false;
    termios settings{};
    bool haveOutputs = false;
    int outputs = 0;  // TIOCM_RTS and TIOCM_DTR as found

    // Read right after the open, before anything is changed.
    static SavedLineState read(int fd);
    // Puts back what was read; what cannot be put back (a port without
    // modem lines, an adapter that is gone) is passed over.
    void restore(int fd) const;
};

}  // namespace kvl
