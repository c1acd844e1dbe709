// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - in-guest check of the contact lines against the kernel's 8250 driver.
// Runs as the init of a throw-away virtual machine, on the guest's own
// emulated UART: the UART is put into loopback, so its modem outputs drive
// its inputs (OUT2 -> DCD, OUT1 -> RI, DTR -> DSR), and a dial is played on
// the outputs while the contact lines must follow.
#include <dirent.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include "contacts/line_journal_ring.h"
#include "contacts/modem_monitor.h"
#include "contacts/serial_contact_lines.h"
#include "contacts/tty_modem_status.h"

// The UART's extra modem outputs and its loopback switch; the kernel's
// values, which the C library's headers leave out.
#ifndef TIOCM_OUT1
#define TIOCM_OUT1 0x2000
#endif
#ifndef TIOCM_OUT2
#define TIOCM_OUT2 0x4000
#endif
#ifndef TIOCM_LOOP
#define TIOCM_LOOP 0x8000
#endif

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A change must be seen this soon after the output was set.
constexpr std::chrono::microseconds allowedDelay = 1000us;
// The dial's pulse: 62 ms open, 38 ms closed, ten pulses (digit 0).
constexpr std::chrono::milliseconds pulseOpenTime = 62ms;
constexpr std::chrono::milliseconds pulseClosedTime = 38ms;
constexpr int pulses = 10;
// The sampling loop's pace while the lines hold still.
constexpr std::chrono::milliseconds samplePace = 1ms;
// How often a change is looked for right after it was made.
constexpr std::chrono::microseconds lookPace = 20us;

struct Levels {
    int nsi = 0;  // DCD, driven by OUT2
    int nsr = 0;  // DSR, driven by DTR
    int nsa = 0;  // RI, driven by OUT1
};

int outputsFor(const Levels &l) {
    return TIOCM_LOOP | (l.nsi ? TIOCM_OUT2 : 0) | (l.nsr ? TIOCM_DTR : 0) |
           (l.nsa ? TIOCM_OUT1 : 0);
}

bool linesShow(kvl::ContactLines &lines, const Levels &l) {
    return lines.readLine(kvl::ModemLine::Dcd) == l.nsi &&
           lines.readLine(kvl::ModemLine::Dsr) == l.nsr &&
           lines.readLine(kvl::ModemLine::Ri) == l.nsa;
}

// The descriptor the contact lines opened for the device. The outputs are
// set through that same descriptor: the port is held exclusively, and a
// second opening would not be the program's situation.
int descriptorOf(const std::string &device) {
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[256] = {};
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && device == target) found = std::atoi(entry->d_name);
    }
    closedir(dir);
    return found;
}

struct Step {
    const char *what;
    Levels levels;
    std::chrono::milliseconds hold;
};

// Without hardware acceleration the emulated machine stalls for many
// milliseconds at a time on a busy host; the dial then runs slower by this
// factor so that each change still comes well before the next one.
int slowdown = 1;

std::vector<Step> dialPattern() {
    std::vector<Step> steps;
    Levels l{1, 0, 0};
    l.nsa = 1;
    steps.push_back({"nsa closes (winding)", l, 80ms * slowdown});
    l.nsr = 1;
    steps.push_back({"nsr closes", l, 60ms * slowdown});
    for (int p = 0; p < pulses; ++p) {
        l.nsi = 0;
        steps.push_back({"nsi opens", l, pulseOpenTime * slowdown});
        l.nsi = 1;
        steps.push_back({"nsi closes", l, pulseClosedTime * slowdown});
    }
    l.nsr = 0;
    steps.push_back({"nsr opens", l, 40ms * slowdown});
    l.nsa = 0;
    steps.push_back({"nsa opens (at rest)", l, 40ms * slowdown});
    return steps;
}

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Processor time of every thread but the main one (the monitor thread), in
// nanoseconds, from the scheduler's own accounting.
long long otherThreadsCpuNs() {
    long long total = 0;
    DIR *dir = opendir("/proc/self/task");
    if (!dir) return -1;
    const std::string self = std::to_string(getpid());
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || self == entry->d_name) continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
        if (FILE *f = std::fopen(path.c_str(), "r")) {
            long long ns = 0;
            if (std::fscanf(f, "%lld", &ns) == 1) total += ns;
            std::fclose(f);
        }
    }
    closedir(dir);
    return total;
}

double percentOf(long long cpuNs, Clock::duration wall) {
    return 100.0 * static_cast<double>(cpuNs) /
           static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count());
}

}  // namespace

// The monitor on its own, to show how it follows this driver and that a
// stop ends a wait inside the real driver.
void reportMonitor(const std::string &device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    {
        kvl::TtyModemStatus source(fd);
        kvl::ModemMonitor monitor(source);
        monitor.start();
        std::this_thread::sleep_for(50ms);
        const bool waiting = monitor.mode() == kvl::ModemMonitor::Mode::Waiting;
        const Clock::time_point begin = Clock::now();
        monitor.stop();
        std::printf("KVL-QEMU monitor: %s; stop took %.0f us\n",
                    waiting ? "waits with TIOCMIWAIT" : "polls (no TIOCMIWAIT)",
                    microseconds(Clock::now() - begin));
    }
    ::close(fd);
}

int main(int argc, char **argv) {
    const std::string device = argc > 1 ? argv[1] : "/dev/ttyS1";
    const bool strictTiming = argc > 2 && std::string(argv[2]) == "kvm";
    if (!strictTiming) slowdown = 4;
    reportMonitor(device);
    kvl::SerialContactLines lines([&](const std::string &name) -> std::optional<std::string> {
        if (name == "COM2") return device;
        return std::nullopt;
    });
    if (!lines.openContactPort("COM2")) {
        std::printf("KVL-QEMU FAIL: openContactPort of %s failed\n", device.c_str());
        return 1;
    }
    const int fd = descriptorOf(device);
    if (fd < 0) {
        std::printf("KVL-QEMU FAIL: descriptor of %s not found\n", device.c_str());
        return 1;
    }

    Levels rest{1, 0, 0};
    int outputs = outputsFor(rest);
    if (ioctl(fd, TIOCMSET, &outputs) != 0) {
        std::printf("KVL-QEMU FAIL: TIOCMSET loopback: %s\n", std::strerror(errno));
        return 1;
    }
    std::this_thread::sleep_for(20ms);
    int status = 0;
    ioctl(fd, TIOCMGET, &status);
    if ((status & TIOCM_CD) == 0 || (status & TIOCM_LOOP) == 0) {
        std::printf("KVL-QEMU FAIL: the UART's loopback does not drive DCD (status 0x%x)\n",
                    status);
        return 1;
    }
    // The monitor thread sets the port up and takes its first look after
    // openContactPort has returned; in a software-emulated guest that can
    // take a good part of a second.
    const auto restDeadline = Clock::now() + 2s;
    while (!linesShow(lines, rest) && Clock::now() < restDeadline) std::this_thread::sleep_for(5ms);
    if (!linesShow(lines, rest)) {
        std::printf("KVL-QEMU FAIL: readLine does not show the resting dial\n");
        return 1;
    }

    // What the guest itself allows: the cost of one status query and how
    // late a short sleep wakes up (an emulated machine on a busy host can be
    // far off real time).
    std::vector<double> queryCost, wakeDelay;
    for (int i = 0; i < 200; ++i) {
        const Clock::time_point a = Clock::now();
        int bits = 0;
        ioctl(fd, TIOCMGET, &bits);
        const Clock::time_point b = Clock::now();
        std::this_thread::sleep_for(200us);
        const Clock::time_point c = Clock::now();
        queryCost.push_back(microseconds(b - a));
        wakeDelay.push_back(microseconds(c - b) - 200);
    }
    std::sort(queryCost.begin(), queryCost.end());
    std::sort(wakeDelay.begin(), wakeDelay.end());
    std::printf(
        "KVL-QEMU guest: status query median %.1f us; 200 us sleep wakes late by median %.0f us, "
        "95%% %.0f us, worst %.0f us\n",
        queryCost[100], wakeDelay[100], wakeDelay[190], wakeDelay.back());

    serial_icounter_struct before{};
    const bool counted = ioctl(fd, TIOCGICOUNT, &before) == 0;

    // The processor the monitor takes while the dial rests.
    const long long restCpuBefore = otherThreadsCpuNs();
    const Clock::time_point restBegin = Clock::now();
    std::this_thread::sleep_for(1s);
    const double restPercent =
        percentOf(otherThreadsCpuNs() - restCpuBefore, Clock::now() - restBegin);

    const kvl::LineJournal *journal = lines.journal();
    const std::uint64_t journalFrom = journal ? journal->mark().written : 0;
    std::vector<std::int64_t> setAtUs;
    const long long dialCpuBefore = otherThreadsCpuNs();
    const Clock::time_point dialBegin = Clock::now();

    std::vector<double> delays;
    std::vector<std::string> lateSteps;
    int missed = 0, wrongWhileHeld = 0;
    for (const Step &step : dialPattern()) {
        outputs = outputsFor(step.levels);
        setAtUs.push_back(kvl::monotonicNowUs());
        const Clock::time_point set = Clock::now();
        ioctl(fd, TIOCMSET, &outputs);
        Clock::time_point seen = set;
        bool shown = false;
        // Not seen before the next change would come: a lost pulse.
        while (Clock::now() - set < step.hold) {
            if (linesShow(lines, step.levels)) {
                seen = Clock::now();
                shown = true;
                break;
            }
            // Leave the processor to the monitor: a reader that never
            // sleeps can keep it off its own CPU.
            std::this_thread::sleep_for(lookPace);
        }
        if (!shown) {
            ++missed;
            std::printf("KVL-QEMU missed: %s\n", step.what);
        } else {
            delays.push_back(microseconds(seen - set));
            if (seen - set > allowedDelay) lateSteps.push_back(step.what);
        }
        // While the outputs hold still the lines must not move either.
        const Clock::time_point end = set + step.hold;
        while (Clock::now() < end) {
            if (!linesShow(lines, step.levels)) ++wrongWhileHeld;
            std::this_thread::sleep_for(samplePace);
        }
    }

    const double dialPercent =
        percentOf(otherThreadsCpuNs() - dialCpuBefore, Clock::now() - dialBegin);
    serial_icounter_struct after{};
    if (counted) ioctl(fd, TIOCGICOUNT, &after);

    // The journal must hold every step, in order, timed after the output
    // was set (never early) and soon after it.
    const std::vector<Step> steps = dialPattern();
    std::vector<double> journalDelays;
    int journalWrong = 0;
    const kvl::JournalMark mark = journal ? journal->mark() : kvl::JournalMark{};
    if (!journal || mark.written - journalFrom != steps.size() || !mark.answering) {
        std::printf("KVL-QEMU journal: %llu entries for %zu steps%s\n",
                    static_cast<unsigned long long>(mark.written - journalFrom), steps.size(),
                    mark.answering ? "" : ", port not answering");
        ++journalWrong;
    } else {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            kvl::LineChange change;
            const Levels &l = steps[i].levels;
            const unsigned want = (l.nsi ? kvl::dcdLevelBit : 0) | (l.nsr ? kvl::dsrLevelBit : 0) |
                                  (l.nsa ? kvl::riLevelBit : 0);
            if (!journal->entry(journalFrom + i, change) || change.levels != want ||
                change.atUs < setAtUs[i]) {
                std::printf("KVL-QEMU journal wrong at: %s\n", steps[i].what);
                ++journalWrong;
                continue;
            }
            journalDelays.push_back(static_cast<double>(change.atUs - setAtUs[i]));
        }
    }
    lines.closeContactPort();
    std::sort(journalDelays.begin(), journalDelays.end());
    if (!journalDelays.empty()) {
        std::printf(
            "KVL-QEMU journal latency: median %.0f us, 99%% %.0f us, worst %.0f us over %zu "
            "edges\n",
            journalDelays[journalDelays.size() / 2], journalDelays[journalDelays.size() * 99 / 100],
            journalDelays.back(), journalDelays.size());
    }
    std::printf("KVL-QEMU monitor processor use: %.2f %% of a core at rest, %.2f %% dialling\n",
                restPercent, dialPercent);

    for (const std::string &what : lateSteps) std::printf("KVL-QEMU late: %s\n", what.c_str());
    std::sort(delays.begin(), delays.end());
    const double median = delays.empty() ? 0 : delays[delays.size() / 2];
    const double worst = delays.empty() ? 0 : delays.back();
    const int late = static_cast<int>(std::count_if(delays.begin(), delays.end(), [](double d) {
        return d > std::chrono::duration<double, std::micro>(allowedDelay).count();
    }));
    std::printf(
        "KVL-QEMU changes: %zu seen, %d missed, %d late; delay median %.0f us, worst %.0f us\n",
        delays.size(), missed, late, median, worst);
    if (counted)
        std::printf("KVL-QEMU driver counted: dcd %d, dsr %d, rng %d\n", after.dcd - before.dcd,
                    after.dsr - before.dsr, after.rng - before.rng);
    std::printf("KVL-QEMU readings off while the lines held still: %d\n", wrongWhileHeld);
    if (!strictTiming)
        std::printf(
            "KVL-QEMU software emulation: dial slowed %dx, the 1 ms bound reported but "
            "not enforced\n",
            slowdown);
    const bool pass =
        missed == 0 && (late == 0 || !strictTiming) && wrongWhileHeld == 0 && journalWrong == 0;
    std::printf("KVL-QEMU %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
