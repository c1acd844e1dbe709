// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - wakes the Qt event loop at a moment of the monotonic clock.
#pragma once

#include "platform/linux/monotonic_clock.h"

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace kvl {

// Qt's timers count in whole milliseconds from the moment they start, and
// the kernel may defer their wake-up by the thread's timer slack, so a 1 ms
// timer fires 1.05 to 1.1 ms later and drifts against the tick. The capture
// wants its passes to begin right after each tick starts; a timerfd armed
// for an absolute moment has neither limit and wakes the event loop through
// a socket notifier. Where there is no timerfd, usable() is false.
class MonotonicAlarm {
public:
    MonotonicAlarm();
    ~MonotonicAlarm();
    MonotonicAlarm(const MonotonicAlarm &) = delete;
    MonotonicAlarm &operator=(const MonotonicAlarm &) = delete;

    bool usable() const { return m_fd >= 0; }
    // Rings once the monotonic clock reaches the moment (nanoseconds); a
    // moment already past rings at the next look at the event loop.
    void ringAt(std::int64_t monotonicNs);
    // Takes back an alarm that has not rung yet.
    void cancel();
    // True once the moment of the last ringAt has come.
    bool due() const;

private:
    int m_fd = -1;
    std::int64_t m_moment = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace kvl
