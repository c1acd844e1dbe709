// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - clocks, processor time and what the machine is doing.
#include "bench/support/bench_clock.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kvl::bench {

// Adds the seconds and nanoseconds together as milliseconds; for example, 2 s and 500 000 ns give
// 2000.5.
double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double monotonicMs() {
    return clockMs(CLOCK_MONOTONIC);
}

double processCpuMs() {
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// The first number in a task's schedstat is its time on the processor, in nanoseconds. The result
// stays -1 when the file cannot be opened or that number cannot be read.
long long threadCpuNs(pid_t tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
    long long ns = -1;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%lld", &ns) != 1) ns = -1;
        std::fclose(f);
    }
    return ns;
}

std::optional<double> msSinceExec() {
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The process name sits in parentheses and may itself hold spaces or ')', so the last ')' is
    // searched for. Skipping the ") " that follows it starts the stream at field 3.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int k = 3; k < 22; ++k) rest >> field;
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks)) return std::nullopt;
    const double nowMs = clockMs(CLOCK_BOOTTIME);
    // The start time counts clock ticks since boot, so it is turned into milliseconds and
    // subtracted from CLOCK_BOOTTIME, which also counts from boot. At 100 ticks per second, 4500
    // ticks are 45 000 ms.
    return nowMs - static_cast<double>(startTicks) * 1000.0 / sysconf(_SC_CLK_TCK);
}

double bareWakeUpsPercent(int wakeUps) {
    const double cpuBefore = clockMs(CLOCK_THREAD_CPUTIME_ID);
    const double wallBefore = monotonicMs();
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Each deadline is 1 ms after the one before, not after the actual wake-up, so a late wake-up
    // does not push the later ones back.
    for (int i = 0; i < wakeUps; ++i) {
        deadline.tv_nsec += 1000000;
        // Carries whole seconds over from the nanoseconds: 999 500 000 ns plus 1 000 000 ns
        // becomes one more second and 500 000 ns.
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_nsec -= 1000000000;
            ++deadline.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
    // Thread processor time over wall time, in per cent; for example, 30 ms of processor time in
    // 1000 ms of wall time give 3.
    return 100.0 * (clockMs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore) / (monotonicMs() - wallBefore);
}

double timeEach(int runs, const std::function<void()> &work) {
    const double start = monotonicMs();
    for (int i = 0; i < runs; ++i) work();
    return (monotonicMs() - start) / runs;
}

std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::string processorName() {
    std::ifstream f("/proc/cpuinfo");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown processor";
}

}  // namespace kvl::bench
