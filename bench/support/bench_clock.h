// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - clocks, processor time and what the machine is doing.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <optional>
#include <string>

namespace kvl::bench {

// Milliseconds of the given clock, with fractions.
double clockMs(clockid_t clock);
// CLOCK_MONOTONIC, the clock the program's ticks and journal use.
double monotonicMs();
// Processor time of all threads of this process.
double processCpuMs();
// Processor time of one thread of this process, from the scheduler's own
// accounting; -1 when it cannot be read.
long long threadCpuNs(pid_t tid);
// Wall time from the exec of this process to now (10 ms steps of the
// kernel's start time), when it can be told.
std::optional<double> msSinceExec();
// Processor time, in per cent of one core, that the given number of bare
// wake-ups at 1 ms take on this machine: sleeps to absolute 1 ms deadlines
// and nothing else. Under a hypervisor this alone can cost several per cent;
// a thread that must look every millisecond cannot do with less.
double bareWakeUpsPercent(int wakeUps);
// The mean wall time of one run of work, in milliseconds.
double timeEach(int runs, const std::function<void()> &work);

// The three load averages, as /proc/loadavg gives them.
std::string loadAverage();
std::string processorName();

}  // namespace kvl::bench
