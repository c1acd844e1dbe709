// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a tty's line settings and modem-control outputs as
// they were before this program changed them.
#include "contacts/saved_line_state.h"

#include "contacts/retrying_call.h"

#include <sys/ioctl.h>

#include <initializer_list>

namespace kvl {

SavedLineState SavedLineState::read(int fd) {
    SavedLineState saved;
    saved.haveSettings = tcgetattr(fd, &saved.settings) == 0;
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) == 0) {
        saved.haveOutputs = true;
        saved.outputs = bits & (TIOCM_RTS | TIOCM_DTR);
    }
    return saved;
}

void SavedLineState::restore(int fd) const {
    // This runs on the monitor thread when it gives the port back, where a
    // late wake-up signal may still arrive.
    // Settings first: a driver raises DTR and RTS when the speed comes back
    // from 0, so the outputs are set after it.
    if (haveSettings) retryingTcsetattr(fd, TCSANOW, &settings);
    if (!haveOutputs) return;
    int now = 0;
    if (retryingIoctl(fd, TIOCMGET, &now) != 0) return;
    // Only a line that differs is touched: each change is a request to a USB
    // adapter, and a device on the line may react to every edge.
    for (const int line : {TIOCM_RTS, TIOCM_DTR}) {
        if ((now & line) == (outputs & line)) continue;
        retryingIoctl(fd, (outputs & line) != 0 ? TIOCMBIS : TIOCMBIC, &line);
    }
}

}  // namespace kvl
