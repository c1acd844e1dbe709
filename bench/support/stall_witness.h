// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a thread that only sleeps 1 ms, to tell the machine's own
// stalls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kvl::bench {

// These machines are shared virtual machines whose host takes the processor
// for milliseconds at times. A real-time thread beside the program that only
// sleeps to absolute 1 ms deadlines shows when that happens: every wake-up
// that comes more than `lateUs` after its deadline is a stall of the
// machine, not of the program. An edge journalled late while the witness
// stalled too came late through the machine.
class StallWitness {
public:
    struct Stall {
        std::int64_t fromUs = 0;  // the missed deadline, monotonic clock
        std::int64_t toUs = 0;    // the wake-up that came instead
    };

    static constexpr std::int64_t lateUs = 300;

    StallWitness();
    ~StallWitness();
    StallWitness(const StallWitness &) = delete;
    StallWitness &operator=(const StallWitness &) = delete;

    // Whether any stall overlaps [fromUs, toUs].
    bool stalledDuring(std::int64_t fromUs, std::int64_t toUs) const;
    // Stalls within [fromUs, toUs]: their number and the longest, in ms.
    struct Summary {
        int count = 0;
        double longestMs = 0;
        bool realtime = false;
    };
    Summary between(std::int64_t fromUs, std::int64_t toUs) const;

private:
    void run();

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_realtime{false};
    mutable std::mutex m_mutex;
    std::vector<Stall> m_stalls;
    std::thread m_thread;
};

}  // namespace kvl::bench
