// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - wakes the Qt event loop at a moment of the monotonic clock.
#include "platform/qt/monotonic_alarm.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <ctime>

namespace kvl {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1000000000;

}  // namespace

MonotonicAlarm::MonotonicAlarm() {
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    // Reading the expiry count makes the descriptor quiet again; otherwise
    // the event loop would see it ready over and over.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [fd = m_fd] {
        std::uint64_t expiries = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd, &expiries, sizeof expiries);
    });
}

MonotonicAlarm::~MonotonicAlarm() {
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
}

void MonotonicAlarm::ringAt(std::int64_t monotonicNs) {
    m_moment = monotonicNs;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(monotonicNs / nanosecondsPerSecond);
    when.it_value.tv_nsec = static_cast<long>(monotonicNs % nanosecondsPerSecond);
    // A zero it_value would disarm the timer instead of ringing at once.
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr);
}

void MonotonicAlarm::cancel() {
    // Setting the timer anew also clears an expiry not yet read.
    const itimerspec off{};
    timerfd_settime(m_fd, 0, &off, nullptr);
}

bool MonotonicAlarm::due() const {
    return monotonicNowNs() >= m_moment;
}

}  // namespace kvl
