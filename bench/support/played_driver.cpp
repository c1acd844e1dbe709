// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a serial driver whose modem lines follow a script in real time.
#include "bench/support/played_driver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace kvl::bench {

namespace {

// Monotonic time in nanoseconds. The script's and the notices' atUs are compared against it after
// dividing by 1000.
std::int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

std::int64_t noticeUs(const test::DriverModel &model, std::int64_t edgeUs) {
    const std::int64_t period = model.statusPacketPeriod.count();
    if (period <= 0) return edgeUs;
    // Packets leave the chip on its own latency timer: every period, at
    // some phase; here at the multiples of the period.
    return (edgeUs + period - 1) / period * period;
}

PlayedDriver::PlayedDriver(const test::DriverModel &model, int restBits,
                           std::vector<PlayedEdge> script)
    : m_model(model),
      m_restBits(restBits),
      m_script(std::move(script)),
      m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    using RiEdges = test::DriverModel::RiEdges;
    ModemCounters counters;
    // The changed lines are found with XOR. DCD and DSR count every change. RI counts any change
    // under Both, only a fall under Trailing, and otherwise whenever RI is high after the change.
    // Returns whether any counter moved.
    const auto count = [&](int from, int to) {
        const int changed = from ^ to;
        bool counted = false;
        if (changed & TIOCM_CD) {
            ++counters.dcd;
            counted = true;
        }
        if (changed & TIOCM_DSR) {
            ++counters.dsr;
            counted = true;
        }
        const bool ri = model.ri == RiEdges::Both       ? (changed & TIOCM_RI) != 0
                        : model.ri == RiEdges::Trailing ? (changed & TIOCM_RI) && !(to & TIOCM_RI)
                                                        : (to & TIOCM_RI) != 0;
        if (ri) {
            ++counters.rng;
            counted = true;
        }
        return counted;
    };
    // One notice per edge from an interrupt; from status packets, one per
    // packet that shows other lines than the packet before (edges that come
    // and go between two packets are never seen).
    int known = restBits;
    for (std::size_t i = 0; i < m_script.size(); ++i) {
        const std::int64_t at = noticeUs(model, m_script[i].atUs);
        // When the next edge falls into the same packet, this one is passed over and only the last
        // bits before the packet are shown: with period 1000, edges at 2100 and 2400 both land at
        // 3000, and only the bits of 2400 are kept.
        if (i + 1 < m_script.size() && noticeUs(model, m_script[i + 1].atUs) == at) continue;
        const int bits = m_script[i].bits;
        // A packet that repeats the known bits is dropped. A notice at the edge's own time, from
        // an interrupt or an edge on a packet boundary, is kept even then, with counted false.
        if (bits == known && at != m_script[i].atUs) continue;
        const bool counted = count(known, bits);
        known = bits;
        // noticed() binary-searches the notices by atUs, which rises here as long as the script's
        // edges are in time order.
        m_notices.push_back({at, counters, bits, counted});
    }
}

PlayedDriver::~PlayedDriver() {
    ::close(m_event);
}

// The number of notices that are due by now; with notices at 3000 and 5000 us and the time at 4000
// us, the result is 1.
std::size_t PlayedDriver::noticed() const {
    const std::int64_t us = nowNs() / 1000;
    return static_cast<std::size_t>(
        std::upper_bound(m_notices.begin(), m_notices.end(), us,
                         [](std::int64_t t, const Notice &n) { return t < n.atUs; }) -
        m_notices.begin());
}

std::size_t PlayedDriver::passed() const {
    const std::int64_t us = nowNs() / 1000;
    return static_cast<std::size_t>(
        std::upper_bound(m_script.begin(), m_script.end(), us,
                         [](std::int64_t t, const PlayedEdge &e) { return t < e.atUs; }) -
        m_script.begin());
}

// Makes a real ioctl, so each read costs one entry into the kernel, as a driver call does.
void PlayedDriver::systemCall() const {
    int unused = 0;
    ioctl(m_event, FIONREAD, &unused);
}

bool PlayedDriver::readStatus(int &bits) {
    systemCall();
    // When the status comes from the device, it is read from the script itself after the query
    // delay, with no packet rounding; otherwise the last due notice gives it.
    if (m_model.statusFromDevice) {
        if (m_model.statusQuery.count() > 0) std::this_thread::sleep_for(m_model.statusQuery);
        const std::size_t n = passed();
        bits = n == 0 ? m_restBits : m_script[n - 1].bits;
        return true;
    }
    const std::size_t n = noticed();
    bits = n == 0 ? m_restBits : m_notices[n - 1].bits;
    return true;
}

bool PlayedDriver::readCounters(ModemCounters &counters) {
    systemCall();
    // Absent reports no counters and Frozen always reports zeros; only Count gives the counters of
    // the last due notice.
    switch (m_model.counters) {
        case test::DriverModel::Counters::Absent:
            return false;
        case test::DriverModel::Counters::Frozen:
            counters = ModemCounters{};
            return true;
        case test::DriverModel::Counters::Count:
            break;
    }
    const std::size_t n = noticed();
    counters = n == 0 ? ModemCounters{} : m_notices[n - 1].counters;
    return true;
}

bool PlayedDriver::sleepUntil(std::int64_t deadlineNs) {
    // A deadline that has already passed becomes a zero timeout, so ppoll returns at once.
    const std::int64_t left = std::max<std::int64_t>(deadlineNs - nowNs(), 0);
    const timespec timeout{static_cast<time_t>(left / 1000000000),
                           static_cast<long>(left % 1000000000)};
    pollfd p{m_event, POLLIN, 0};
    const int ready = ppoll(&p, 1, &timeout, nullptr);
    m_wakeUps++;
    // Every return counts as a wake-up. The result is false on a timeout or an error, and true
    // only when the eventfd was written; the read also clears it for the next sleep.
    if (ready <= 0) return false;
    std::uint64_t n = 0;
    if (read(m_event, &n, sizeof n) < 0) return false;
    return true;
}

ModemStatusSource::Wait PlayedDriver::waitForChange() {
    if (!m_model.canWait) return Wait::Unsupported;
    if (m_stop) return Wait::Interrupted;
    // A change that came before the wait began is not announced to it, as
    // with TIOCMIWAIT: the monitor's tick finds it. The wait ends at the
    // first notice that moves the counters.
    const std::size_t before = noticed();
    // Finds the first counted notice that is not yet due. The sleep ends at that notice or at the
    // tick, whichever comes first; with no tick and no such notice, it lasts until a notify.
    std::size_t next = before;
    while (next < m_notices.size() && !m_notices[next].counted) ++next;
    const std::int64_t tickUs = m_tickUs;
    std::int64_t deadline =
        tickUs > 0 ? nowNs() + tickUs * 1000 : std::numeric_limits<std::int64_t>::max();
    if (next < m_notices.size()) deadline = std::min(deadline, m_notices[next].atUs * 1000);
    const bool interrupted = sleepUntil(deadline);
    if (m_stop) return Wait::Interrupted;
    const std::size_t now = noticed();
    // Changed is returned only when a counted notice came due during the sleep and no notify cut
    // the sleep short, so a wake() gives Interrupted.
    for (std::size_t i = before; !interrupted && i < now; ++i) {
        if (m_notices[i].counted) return Wait::Changed;
    }
    return Wait::Interrupted;
}

void PlayedDriver::beginWaiting(std::chrono::microseconds tick) {
    m_tickUs = tick.count();
}

void PlayedDriver::setTick(std::chrono::microseconds tick) {
    m_tickUs = tick.count();
}

// m_stop is set before notify, so the woken wait sees it; later waits and pauses then return at
// once.
void PlayedDriver::interrupt() {
    m_stop = true;
    notify();
}

void PlayedDriver::wake() {
    notify();
}

// Sleeps for the given time but ends early on a notify.
void PlayedDriver::pause(std::chrono::microseconds duration) {
    if (m_stop) return;
    sleepUntil(nowNs() + static_cast<std::int64_t>(duration.count()) * 1000);
}

bool PlayedDriver::setRts(bool) {
    systemCall();
    return true;
}

void PlayedDriver::attach() {
    // Must be called on the thread that waits, since both the id kept here and the timer slack
    // belong to the calling thread.
    m_tid = static_cast<pid_t>(syscall(SYS_gettid));
    // A driver's wake-up comes from an interrupt, not from a timer: no slack.
    prctl(PR_SET_TIMERSLACK, 1UL);
}

// Adds one to the eventfd's counter, which wakes a ppoll in sleepUntil.
void PlayedDriver::notify() {
    const std::uint64_t one = 1;
    if (write(m_event, &one, sizeof one) < 0) return;
}

}  // namespace kvl::bench
