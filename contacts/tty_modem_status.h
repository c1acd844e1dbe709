// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the modem status of a POSIX tty through its driver's ioctls.
// Linux only: the tick needs a timer that signals one thread.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include <pthread.h>
#include <time.h>

#include "contacts/modem_status_source.h"

namespace kvl {

// Serves one monitor thread on one open descriptor, which it does not own.
class TtyModemStatus : public ModemStatusSource {
public:
    explicit TtyModemStatus(int fd) : m_fd(fd) {}
    ~TtyModemStatus() override { endWaiting(); }

    bool readStatus(int &bits) override;
    bool readCounters(ModemCounters &counters) override;
    Wait waitForChange() override;
    void beginWaiting(std::chrono::microseconds tick) override;
    void endWaiting() override;
    void setTick(std::chrono::microseconds tick) override;
    // After this, waits and pauses return at once until the next attach():
    // it is only used to stop a run of the monitor.
    void interrupt() override;
    void pause(std::chrono::microseconds duration) override;
    void wake() override;
    bool setRts(bool on) override;
    // On FTDI adapters: the driver's low-latency flag, and back.
    void attach() override;
    void detach() override;
    std::optional<bool> lowLatency() const override;

    // The kernel driver behind a tty device node, by the node's device
    // number ("ftdi_sio", "serial8250", ...); empty when unknown. sysRoot
    // is "/sys" but for tests.
    static std::string driverOf(unsigned major, unsigned minor,
                                const std::string &sysRoot = "/sys");

private:
    int m_fd = -1;
    bool m_lowLatencySet = false;
    // What lowLatency() tells: -1 not an FTDI adapter, else 0 or 1.
    std::atomic<int> m_lowLatency{-1};
    int m_savedSerialFlags = 0;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_haveThread{false};
    pthread_t m_thread{};
    bool m_haveTimer = false;
    timer_t m_timer{};
};

}  // namespace kvl
