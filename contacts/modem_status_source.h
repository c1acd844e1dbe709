// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the modem-status queries the line monitor needs of a port.
#pragma once

#include <sys/ioctl.h>

#include <chrono>
#include <optional>

#include "platform/contact_lines.h"

namespace kvl {

// The bit of a contact line in the driver's modem status (TIOCMGET).
constexpr int tiocmBit(ModemLine line) {
    switch (line) {
        case ModemLine::Dcd:
            return TIOCM_CD;
        case ModemLine::Dsr:
            return TIOCM_DSR;
        case ModemLine::Ri:
            return TIOCM_RI;
    }
    return 0;
}

// Per-line transition counters, as the driver counts them.
struct ModemCounters {
    int cts = 0;
    int dsr = 0;
    int rng = 0;
    int dcd = 0;

    bool operator==(const ModemCounters &o) const {
        return cts == o.cts && dsr == o.dsr && rng == o.rng && dcd == o.dcd;
    }
    bool operator!=(const ModemCounters &o) const { return !(*this == o); }
};

// One open port's modem status as seen from the monitor thread. The real
// one talks to a tty's driver; tests script one.
class ModemStatusSource {
public:
    enum class Wait {
        Changed,      // one of DCD, DSR, RI changed
        Interrupted,  // the wake-up tick or a stop request ended the wait
        Unsupported,  // the driver cannot wait for changes: poll instead
        Failed,       // the port stopped answering (e.g. adapter unplugged)
    };

    virtual ~ModemStatusSource() = default;

    // The TIOCM_* bits now; false when they cannot be read.
    virtual bool readStatus(int &bits) = 0;
    // false when the driver keeps no counters or they cannot be read.
    virtual bool readCounters(ModemCounters &counters) = 0;
    // Blocks until DCD, DSR or RI changes, the wake-up tick fires or
    // interrupt() is called.
    virtual Wait waitForChange() = 0;

    // Called on the monitor thread before its first and after its last
    // wait. A tick > 0 makes waitForChange return Interrupted at least that
    // often, so that the monitor can look again even if the driver's own
    // notice of a change never comes.
    virtual void beginWaiting(std::chrono::microseconds tick) = 0;
    virtual void endWaiting() = 0;
    // Between beginWaiting and endWaiting: the wake-up tick from now on.
    virtual void setTick(std::chrono::microseconds tick) = 0;

    // From any thread: ends the monitor thread's present wait or sleep
    // soon. May be called again if the first call came too early to count.
    virtual void interrupt() = 0;
    // Sleeps on the monitor thread between two polls; interrupt() may end
    // it early.
    virtual void pause(std::chrono::microseconds duration) = 0;

    // From any thread: ends the present wait or pause soon, like a tick,
    // so that the monitor takes up work it was given. Without it that work
    // waits for the next tick.
    virtual void wake() {}
    // On the monitor thread: drives RTS; false when it cannot. A source
    // that only reads the inputs has no output to drive.
    virtual bool setRts(bool /*on*/) { return false; }
    // On the monitor thread, before its first query and after its last:
    // what the driver should do differently while the lines are followed,
    // and putting it back.
    virtual void attach() {}
    virtual void detach() {}
    // From any thread, after attach(): whether the driver's low-latency
    // flag is set while the lines are followed, for a driver that has one
    // that matters (ftdi_sio); nothing for any other.
    virtual std::optional<bool> lowLatency() const { return std::nullopt; }
};

}  // namespace kvl
