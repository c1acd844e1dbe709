// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a thread that only sleeps 1 ms, to tell the machine's own
// stalls.
#include "bench/support/stall_witness.h"

#include <time.h>

#include <algorithm>

#include "contacts/realtime_priority.h"

namespace kvl::bench {

namespace {

std::int64_t nowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The monitor thread's own priority: the witness competes as it does.
constexpr int witnessPriority = 10;

}  // namespace

StallWitness::StallWitness() : m_thread([this] { run(); }) {}

StallWitness::~StallWitness() {
    m_stop = true;
    m_thread.join();
}

void StallWitness::run() {
    m_realtime = raiseThisThreadToRealtime(witnessPriority);
    std::int64_t deadline = nowUs();
    while (!m_stop) {
        deadline += 1000;
        const timespec until{static_cast<time_t>(deadline / 1000000),
                             static_cast<long>(deadline % 1000000) * 1000};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        const std::int64_t woke = nowUs();
        if (woke - deadline > lateUs) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stalls.push_back({deadline, woke});
        }
        // After a long stall the missed deadlines are not made up one by one.
        deadline = std::max(deadline, woke - 1000);
    }
}

bool StallWitness::stalledDuring(std::int64_t fromUs, std::int64_t toUs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_stalls.begin(), m_stalls.end(),
                       [&](const Stall &s) { return s.fromUs <= toUs && s.toUs >= fromUs; });
}

StallWitness::Summary StallWitness::between(std::int64_t fromUs, std::int64_t toUs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    Summary summary;
    summary.realtime = m_realtime;
    for (const Stall &s : m_stalls) {
        if (s.toUs < fromUs || s.fromUs > toUs) continue;
        summary.count++;
        summary.longestMs =
            std::max(summary.longestMs, static_cast<double>(s.toUs - s.fromUs) / 1000.0);
    }
    return summary;
}

}  // namespace kvl::bench
