// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the contact lines cost and how closely the journal times the edges.
// Run by hand: build/contact_lines_bench [--busy]. Opens only a pseudo-terminal.
// --busy runs two busy processes at normal priority beside it, as a desktop
// that compiles or plays video does.
//
// The monitor thread runs against drivers played in real time: each waits
// in the kernel (an eventfd, woken at the edges, the way TIOCMIWAIT wakes),
// answers every query with a system call, and a slow one sleeps 1 ms per
// status query like a USB round trip. A dial plays digit 0 (ten pulses of
// 62 ms open / 38 ms closed, with nsa and nsr around them); then it rests.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "contacts/modem_monitor.h"
#include "contacts/realtime_priority.h"
#include "contacts/serial_contact_lines.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

class PlayedDriver : public kvl::ModemStatusSource {
public:
    PlayedDriver(bool canWait, std::chrono::microseconds statusQuery)
        : m_canWait(canWait), m_statusQuery(statusQuery), m_event(eventfd(0, EFD_CLOEXEC)) {}
    ~PlayedDriver() override { ::close(m_event); }

    // The lines change; a driver that can wait wakes its waiter.
    void change(int bits) {
        const int changed = m_bits.exchange(bits) ^ bits;
        if (changed & TIOCM_CD) m_dcd++;
        if (changed & TIOCM_DSR) m_dsr++;
        if (changed & TIOCM_RI) m_rng++;
        if (m_canWait) notify();
    }
    long wakeUps() const { return m_wakeUps; }

    bool readStatus(int &bits) override {
        if (m_statusQuery.count() > 0) std::this_thread::sleep_for(m_statusQuery);
        int unused = 0;
        ioctl(m_event, FIONREAD, &unused);  // the query's own system call
        bits = m_bits;
        return true;
    }
    bool readCounters(kvl::ModemCounters &c) override {
        int unused = 0;
        ioctl(m_event, FIONREAD, &unused);
        c.dcd = m_dcd;
        c.dsr = m_dsr;
        c.rng = m_rng;
        return true;
    }
    Wait waitForChange() override {
        if (!m_canWait) return Wait::Unsupported;
        if (m_stop) return Wait::Interrupted;
        pollfd p{m_event, POLLIN, 0};
        const timespec tick{0, static_cast<long>(m_tick.count()) * 1000};
        const int ready = ppoll(&p, 1, m_tick.count() > 0 ? &tick : nullptr, nullptr);
        m_wakeUps++;
        if (ready > 0) {
            std::uint64_t n = 0;
            if (read(m_event, &n, sizeof n) < 0) return Wait::Failed;
            return m_stop ? Wait::Interrupted : Wait::Changed;
        }
        return Wait::Interrupted;
    }
    void beginWaiting(std::chrono::microseconds tick) override { m_tick = tick; }
    void endWaiting() override {}
    void interrupt() override {
        m_stop = true;
        notify();
    }
    void wake() override { notify(); }
    void pause(std::chrono::microseconds d) override {
        if (m_stop) return;
        pollfd p{m_event, POLLIN, 0};
        const timespec t{0, static_cast<long>(d.count()) * 1000};
        if (ppoll(&p, 1, &t, nullptr) > 0) {
            std::uint64_t n = 0;
            if (read(m_event, &n, sizeof n) < 0) return;
        }
        m_wakeUps++;
    }

private:
    void notify() {
        const std::uint64_t one = 1;
        if (write(m_event, &one, sizeof one) < 0) return;
    }
    bool m_canWait;
    std::chrono::microseconds m_statusQuery;
    int m_event;
    std::chrono::microseconds m_tick{0};
    std::atomic<int> m_bits{TIOCM_CD};
    std::atomic<int> m_dcd{0}, m_dsr{0}, m_rng{0};
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_wakeUps{0};
};

// Processor time of one thread, from the scheduler's own accounting.
long long threadCpuNs(pid_t tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
    long long ns = -1;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%lld", &ns) != 1) ns = -1;
        std::fclose(f);
    }
    return ns;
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

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void runDriver(const char *name, bool canWait, std::chrono::microseconds statusQuery) {
    auto driver = std::make_shared<PlayedDriver>(canWait, statusQuery);
    kvl::ModemMonitor monitor(driver);
    monitor.start();
    monitor.setRts(true);
    std::this_thread::sleep_for(50ms);
    const pid_t tid = monitor.threadId();
    const bool realtime = kvl::threadIsRealtime(tid);

    // At rest.
    const long long restCpu0 = threadCpuNs(tid);
    const long restWakes0 = driver->wakeUps();
    const Clock::time_point rest0 = Clock::now();
    std::this_thread::sleep_for(2s);
    const double restSeconds = std::chrono::duration<double>(Clock::now() - rest0).count();
    const double restPercent = (threadCpuNs(tid) - restCpu0) / 1e7 / restSeconds;
    const double restWakes = (driver->wakeUps() - restWakes0) / restSeconds;

    // Dialling: three digits 0 in a row, each edge's true time noted.
    const std::uint64_t from = monitor.journal().mark().written;
    std::vector<std::int64_t> trueUs;
    const long long dialCpu0 = threadCpuNs(tid);
    const Clock::time_point dial0 = Clock::now();
    Clock::time_point next = dial0;
    for (int digit = 0; digit < 3; ++digit) {
        for (const Edge &e : digitZero()) {
            next += e.after;
            std::this_thread::sleep_until(next);
            trueUs.push_back(kvl::monotonicNowUs());
            driver->change(e.bits);
        }
        next += 300ms;
    }
    std::this_thread::sleep_until(next);
    const double dialSeconds = std::chrono::duration<double>(Clock::now() - dial0).count();
    const double dialPercent = (threadCpuNs(tid) - dialCpu0) / 1e7 / dialSeconds;

    const kvl::JournalMark mark = monitor.journal().mark();
    std::vector<double> latencies;
    int wrong = 0;
    for (std::size_t i = 0; i < trueUs.size(); ++i) {
        kvl::LineChange c;
        if (!monitor.journal().entry(from + i, c) || c.atUs < trueUs[i]) {
            ++wrong;
            continue;
        }
        latencies.push_back(static_cast<double>(c.atUs - trueUs[i]));
    }
    monitor.stop();
    std::printf(
        "%-30s %s | rest %5.2f %% cpu, %5.0f wake-ups/s | dialling %5.2f %% cpu | "
        "journal %zu/%zu edges%s, latency median %4.0f us, 99%% %5.0f us, worst %5.0f us\n",
        name, realtime ? "RT " : "   ", restPercent, restWakes, dialPercent,
        static_cast<std::size_t>(mark.written - from), trueUs.size(),
        wrong ? " (some missing or early)" : "", percentile(latencies, 0.5),
        percentile(latencies, 0.99), percentile(latencies, 1.0));
}

void report(const char *what, std::vector<double> &ns) {
    std::sort(ns.begin(), ns.end());
    std::printf("%-44s median %8.0f ns   99%% %8.0f ns   worst %8.0f ns\n", what, ns[ns.size() / 2],
                ns[ns.size() * 99 / 100], ns.back());
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<pid_t> busy;
    if (argc > 1 && std::string(argv[1]) == "--busy") {
        for (int i = 0; i < 2; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (child > 0) busy.push_back(child);
        }
        std::printf("with %zu busy processes beside it\n", busy.size());
    }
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
    runDriver("cheap driver, waits", true, 0us);
    runDriver("slow driver (1 ms query), waits", true, 1000us);
    runDriver("cheap driver, polled", false, 0us);
    runDriver("slow driver (1 ms query), polled", false, 1000us);
    for (const pid_t child : busy) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
