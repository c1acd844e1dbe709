// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the contact lines cost and how closely the journal times the edges.
// Run by hand: build/contact_lines_bench [--busy]. Opens only a pseudo-terminal.
// --busy runs two busy processes at normal priority beside it, as a desktop
// that compiles or plays video does.
//
// The monitor thread runs against drivers played in real time
// (bench/support/played_driver.h): the lines follow a script on the real
// clock, and each driver answers as its kernel driver does
// (tests/support/driver_models.h): waits or not, counts or not, learns of
// the edges at once or from status packets, and asks the device for the
// status or answers from its copy. A dial plays digit 0 (ten pulses of
// 62 ms open / 38 ms closed, with nsa and nsr around them); then it rests.
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_clock.h"
#include "bench/support/busy_load.h"
#include "bench/support/played_driver.h"
#include "bench/support/stats.h"
#include "contacts/modem_monitor.h"
#include "contacts/realtime_priority.h"
#include "contacts/serial_contact_lines.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using kvl::bench::PlayedDriver;
using kvl::bench::PlayedEdge;
using kvl::bench::quantile;

double nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

struct Edge {
    std::chrono::milliseconds after;  // since the previous edge
    int bits;
};

std::vector<Edge> digitZero() {
    constexpr int rest = TIOCM_CD;
    std::vector<Edge> edges{{0ms, rest | TIOCM_RI}, {150ms, rest | TIOCM_RI | TIOCM_DSR}};
    for (int p = 0; p < 10; ++p) {
        edges.push_back({p == 0 ? 60ms : 38ms, TIOCM_RI | TIOCM_DSR});
        edges.push_back({62ms, rest | TIOCM_RI | TIOCM_DSR});
    }
    edges.push_back({40ms, rest | TIOCM_RI});
    edges.push_back({30ms, rest});
    return edges;
}

// Three digits 0 in a row from startUs on, 300 ms apart.
std::vector<PlayedEdge> threeDigits(std::int64_t startUs) {
    std::vector<PlayedEdge> script;
    std::int64_t at = startUs;
    for (int digit = 0; digit < 3; ++digit) {
        for (const Edge &e : digitZero()) {
            at += std::chrono::microseconds(e.after).count();
            script.push_back({at, e.bits});
        }
        at += 300000;
    }
    return script;
}

void runDriver(const kvl::test::DriverModel &model) {
    const char *name = model.name;
    constexpr auto restTime = 2s;
    constexpr std::int64_t settleUs = 50000;
    const std::int64_t restFromUs = kvl::monotonicNowUs() + settleUs;
    const std::int64_t dialFromUs = restFromUs + std::chrono::microseconds(restTime).count();
    const std::vector<PlayedEdge> script = threeDigits(dialFromUs);
    auto driver = std::make_shared<PlayedDriver>(model, TIOCM_CD, script);
    kvl::ModemMonitor monitor(driver);
    monitor.start();
    monitor.setRts(true);
    const pid_t tid = monitor.threadId();
    const bool realtime = kvl::threadIsRealtime(tid);
    // The dial's first edge comes right at the end of the rest: count from here.
    const std::uint64_t from = monitor.journal().mark().written;

    // At rest.
    std::this_thread::sleep_until(Clock::time_point(std::chrono::microseconds(restFromUs)));
    const long long restCpu0 = kvl::bench::threadCpuNs(tid);
    const long restWakes0 = driver->wakeUps();
    const double rest0 = kvl::bench::monotonicMs();
    std::this_thread::sleep_until(Clock::time_point(std::chrono::microseconds(dialFromUs)));
    const double restSeconds = (kvl::bench::monotonicMs() - rest0) / 1000;
    const double restPercent = (kvl::bench::threadCpuNs(tid) - restCpu0) / 1e7 / restSeconds;
    const double restWakes = (driver->wakeUps() - restWakes0) / restSeconds;

    // Dialling: the script plays three digits 0.
    const long long dialCpu0 = kvl::bench::threadCpuNs(tid);
    const double dial0 = kvl::bench::monotonicMs();
    const std::int64_t endUs = script.back().atUs + 300000;
    std::this_thread::sleep_until(Clock::time_point(std::chrono::microseconds(endUs)));
    const double dialSeconds = (kvl::bench::monotonicMs() - dial0) / 1000;
    const double dialPercent = (kvl::bench::threadCpuNs(tid) - dialCpu0) / 1e7 / dialSeconds;

    const kvl::JournalMark mark = monitor.journal().mark();
    std::vector<double> latencies;
    int wrong = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        kvl::LineChange c;
        if (!monitor.journal().entry(from + i, c) || c.atUs < script[i].atUs) {
            ++wrong;
            continue;
        }
        latencies.push_back(static_cast<double>(c.atUs - script[i].atUs));
    }
    monitor.stop();
    std::printf(
        "%-30s %s | rest %5.2f %% cpu, %5.0f wake-ups/s | dialling %5.2f %% cpu | "
        "journal %zu/%zu edges%s, latency median %4.0f us, 99%% %5.0f us, worst %5.0f us\n",
        name, realtime ? "RT " : "   ", restPercent, restWakes, dialPercent,
        static_cast<std::size_t>(mark.written - from), script.size(),
        wrong ? " (some missing or early)" : "", quantile(latencies, 0.5),
        quantile(latencies, 0.99), quantile(latencies, 1.0));
}

void report(const char *what, const std::vector<double> &ns) {
    std::printf("%-44s median %8.0f ns   99%% %8.0f ns   worst %8.0f ns\n", what, quantile(ns, 0.5),
                quantile(ns, 0.99), quantile(ns, 1.0));
}

}  // namespace

int main(int argc, char **argv) {
    const bool busy = argc > 1 && std::string(argv[1]) == "--busy";
    const kvl::bench::BusyLoad load(busy ? 2 : 0);
    if (busy) std::printf("with %d busy processes beside it\n", load.running());
    constexpr int rounds = 100000;
    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
    ::close(slave);
    const std::string path = name;
    kvl::SerialContactLines lines([&](const std::string &) { return std::optional(path); });
    if (!lines.openContactPort("COM1")) return 1;
    std::vector<double> ns;
    ns.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const auto a = Clock::now();
        lines.readLine(kvl::ModemLine::Dcd);
        ns.push_back(nanoseconds(Clock::now() - a));
    }
    report("readLine, port open (pseudo-terminal)", ns);
    std::vector<double> marks;
    for (int i = 0; i < rounds; ++i) {
        const auto a = Clock::now();
        if (const kvl::LineJournal *j = lines.journal()) j->mark();
        marks.push_back(nanoseconds(Clock::now() - a));
    }
    report("journal mark", marks);
    lines.closeContactPort();
    ::close(master);

    std::printf("\nmonitor thread against played drivers (digit 0 three times, then rest):\n");
    for (const kvl::test::DriverModel &model : kvl::test::driverModels) runDriver(model);
    return 0;
}
