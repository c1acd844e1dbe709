// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a serial driver whose modem lines follow a script in real time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "contacts/modem_status_source.h"
#include "tests/support/driver_models.h"

namespace kvl::bench {

// From atUs on (microseconds of CLOCK_MONOTONIC) the inputs show the TIOCM_*
// bits `bits`.
struct PlayedEdge {
    std::int64_t atUs = 0;
    int bits = 0;
};

// The instant a driver of the model learns of an edge at edgeUs: at once
// from an interrupt, or with its next status packet (ftdi_sio).
std::int64_t noticeUs(const test::DriverModel &model, std::int64_t edgeUs);

// The lines are a function of the real clock, so the true instant of every
// edge is known exactly, whatever the machine does to the threads. The
// driver answers as its model (tests/support/driver_models.h) says: it
// learns of the edges from its interrupt or its status packets, counts them
// by its own rules (or keeps no counters, or counters that never move), ends
// the monitor's wait when its counters move, as TIOCMIWAIT does, or cannot
// wait at all. Every query is a system call; a status query that asks the
// device takes its query time (a USB round trip) before it answers with the
// lines as they are then, one answered from the driver's copy is the status
// of its last notice.
class PlayedDriver : public ModemStatusSource {
public:
    // script in time order; before its first edge the lines show restBits.
    PlayedDriver(const test::DriverModel &model, int restBits, std::vector<PlayedEdge> script);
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
    // What the driver learnt at one instant: its counters and its copy of
    // the status from then on, and whether the counters moved (which ends a
    // wait).
    struct Notice {
        std::int64_t atUs = 0;
        ModemCounters counters;
        int bits = 0;
        bool counted = false;
    };

    // Edges of the script that have happened by now.
    std::size_t passed() const;
    // Notices the driver has had by now.
    std::size_t noticed() const;
    // Sleeps until deadlineNs of CLOCK_MONOTONIC or a notice; true for a notice.
    bool sleepUntil(std::int64_t deadlineNs);
    void notify();
    void systemCall() const;

    test::DriverModel m_model;
    int m_restBits;
    std::vector<PlayedEdge> m_script;
    std::vector<Notice> m_notices;
    int m_event;
    std::atomic<std::int64_t> m_tickUs{0};
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_wakeUps{0};
    std::atomic<pid_t> m_tid{0};
};

}  // namespace kvl::bench
