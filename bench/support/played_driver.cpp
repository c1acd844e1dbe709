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

std::int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

PlayedDriver::PlayedDriver(Kind kind, int restBits, std::vector<PlayedEdge> script)
    : m_kind(kind),
      m_restBits(restBits),
      m_script(std::move(script)),
      m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    ModemCounters counters;
    int bits = restBits;
    for (const PlayedEdge &e : m_script) {
        const int changed = bits ^ e.bits;
        if (changed & TIOCM_CD) counters.dcd++;
        if (changed & TIOCM_DSR) counters.dsr++;
        if (changed & TIOCM_RI) counters.rng++;
        bits = e.bits;
        m_countersAfter.push_back(counters);
    }
}

PlayedDriver::~PlayedDriver() {
    ::close(m_event);
}

std::size_t PlayedDriver::passed() const {
    const std::int64_t us = nowNs() / 1000;
    return static_cast<std::size_t>(
        std::upper_bound(m_script.begin(), m_script.end(), us,
                         [](std::int64_t t, const PlayedEdge &e) { return t < e.atUs; }) -
        m_script.begin());
}

void PlayedDriver::systemCall() const {
    int unused = 0;
    ioctl(m_event, FIONREAD, &unused);
}

bool PlayedDriver::readStatus(int &bits) {
    if (m_kind.statusQuery.count() > 0) std::this_thread::sleep_for(m_kind.statusQuery);
    systemCall();
    const std::size_t n = passed();
    bits = n == 0 ? m_restBits : m_script[n - 1].bits;
    return true;
}

bool PlayedDriver::readCounters(ModemCounters &counters) {
    systemCall();
    const std::size_t n = passed();
    counters = n == 0 ? ModemCounters{} : m_countersAfter[n - 1];
    return true;
}

bool PlayedDriver::sleepUntil(std::int64_t deadlineNs) {
    const std::int64_t left = std::max<std::int64_t>(deadlineNs - nowNs(), 0);
    const timespec timeout{static_cast<time_t>(left / 1000000000),
                           static_cast<long>(left % 1000000000)};
    pollfd p{m_event, POLLIN, 0};
    const int ready = ppoll(&p, 1, &timeout, nullptr);
    m_wakeUps++;
    if (ready <= 0) return false;
    std::uint64_t n = 0;
    if (read(m_event, &n, sizeof n) < 0) return false;
    return true;
}

ModemStatusSource::Wait PlayedDriver::waitForChange() {
    if (!m_kind.canWait) return Wait::Unsupported;
    if (m_stop) return Wait::Interrupted;
    // A change that came before the wait began is not announced to it, as
    // with TIOCMIWAIT: the monitor's tick finds it.
    const std::size_t before = passed();
    const std::int64_t tickUs = m_tickUs;
    std::int64_t deadline =
        tickUs > 0 ? nowNs() + tickUs * 1000 : std::numeric_limits<std::int64_t>::max();
    if (before < m_script.size()) deadline = std::min(deadline, m_script[before].atUs * 1000);
    const bool noticed = sleepUntil(deadline);
    if (m_stop) return Wait::Interrupted;
    if (!noticed && passed() > before) return Wait::Changed;
    return Wait::Interrupted;
}

void PlayedDriver::beginWaiting(std::chrono::microseconds tick) {
    m_tickUs = tick.count();
}

void PlayedDriver::setTick(std::chrono::microseconds tick) {
    m_tickUs = tick.count();
}

void PlayedDriver::interrupt() {
    m_stop = true;
    notify();
}

void PlayedDriver::wake() {
    notify();
}

void PlayedDriver::pause(std::chrono::microseconds duration) {
    if (m_stop) return;
    sleepUntil(nowNs() + static_cast<std::int64_t>(duration.count()) * 1000);
}

bool PlayedDriver::setRts(bool) {
    systemCall();
    return true;
}

void PlayedDriver::attach() {
    m_tid = static_cast<pid_t>(syscall(SYS_gettid));
    // A driver's wake-up comes from an interrupt, not from a timer: no slack.
    prctl(PR_SET_TIMERSLACK, 1UL);
}

void PlayedDriver::notify() {
    const std::uint64_t one = 1;
    if (write(m_event, &one, sizeof one) < 0) return;
}

}  // namespace kvl::bench
