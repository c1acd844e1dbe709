// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a serial driver whose modem lines follow a script in real time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "contacts/modem_status_source.h"

namespace kvl::bench {

// From atUs on (microseconds of CLOCK_MONOTONIC) the inputs show the TIOCM_*
// bits `bits`.
struct PlayedEdge {
    std::int64_t atUs = 0;
    int bits = 0;
};

// The lines are a function of the real clock, so the true instant of every
// edge is known exactly, whatever the machine does to the threads. A driver
// that can wait ends the monitor's wait at the edge itself, as the
// interrupt of a real driver ends TIOCMIWAIT; a driver that cannot must be
// asked again and again. Every query is a system call, and a slow one takes
// its query time (a USB round trip) before it answers with the lines as
// they are then. The change counters are the driver's, kept in its
// interrupt handler: cheap on every kind.
class PlayedDriver : public ModemStatusSource {
public:
    struct Kind {
        bool canWait = true;
        std::chrono::microseconds statusQuery{0};
    };

    // script in time order; before its first edge the lines show restBits.
    PlayedDriver(Kind kind, int restBits, std::vector<PlayedEdge> script);
    ~PlayedDriver() override;
    PlayedDriver(const PlayedDriver &) = delete;
    PlayedDriver &operator=(const PlayedDriver &) = delete;

    // Times the monitor thread woke from a wait or a pause.
    long wakeUps() const { return m_wakeUps; }
    // The kernel's id of the thread that follows the lines, 0 before it came.
    pid_t threadId() const { return m_tid; }

    bool readStatus(int &bits) override;
    bool readCounters(ModemCounters &counters) override;
    Wait waitForChange() override;
    void beginWaiting(std::chrono::microseconds tick) override;
    void endWaiting() override {}
    void setTick(std::chrono::microseconds tick) override;
    void interrupt() override;
    void pause(std::chrono::microseconds duration) override;
    void wake() override;
    bool setRts(bool on) override;
    void attach() override;

private:
    // Edges of the script that have happened by now.
    std::size_t passed() const;
    // Sleeps until deadlineNs of CLOCK_MONOTONIC or a notice; true for a notice.
    bool sleepUntil(std::int64_t deadlineNs);
    void notify();
    void systemCall() const;

    Kind m_kind;
    int m_restBits;
    std::vector<PlayedEdge> m_script;
    std::vector<ModemCounters> m_countersAfter;  // after each edge
    int m_event;
    std::atomic<std::int64_t> m_tickUs{0};
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_wakeUps{0};
    std::atomic<pid_t> m_tid{0};
};

}  // namespace kvl::bench
