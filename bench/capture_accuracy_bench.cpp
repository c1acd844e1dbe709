// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how true and how fast the running test measures.
//
// Drives the real sampling loop (switchTestOn, runCapture, evaluateCycle,
// drawStrip) with the real clock and the real Qt window on the offscreen
// platform, built by the real start sequence. Only the contact lines are
// simulated: a dial description turned into line levels at the present
// moment of the real monotonic clock, so the dial runs in real time. Sound
// and message boxes are fakes that never hold the loop; no serial device is
// opened.
//
// Run by hand: build/capture_accuracy_bench [--quick] [--detail] [--trace]
// (scripts/bench.sh builds and runs every benchmark headless).
//   --quick   one round of each grid instead of three (under two minutes)
//   --detail  one line per dialled cycle of the grids
//   --trace   every pass longer than 3 ms and every event delivery longer
//             than 2 ms, on stderr
#include <sys/resource.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/draw_strip.h"
#include "app/start_sequence.h"
#include "app/ten_cycle_charts.h"
#include "measure/ideal_dial.h"
#include "platform/catalogue.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/system_clock.h"
#include "strip/strip_export.h"
#include "tests/support/fake_platform.h"
#include "tests/support/offscreen_screen.h"
#include "tests/support/simulated_dial.h"
#include "tests/support/strip_cycles.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace kvl;
using test::Bounce;
using test::DialCycle;
using test::DialDescription;

bool tracing = false;

// ---------------------------------------------------------------- clocks

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double processCpuMs() {
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// The tick SystemClock reads at a monotonic time given in milliseconds.
std::int64_t tickFloor(double ms) {
    return static_cast<std::int64_t>(std::floor(ms));
}

// Wall time from the exec of this process to now, from the kernel's start
// time of the process (in clock ticks of 10 ms) and the boot-time clock.
std::optional<double> msSinceExec() {
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int k = 3; k < 22; ++k) rest >> field;
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks)) return std::nullopt;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = static_cast<double>(boot.tv_sec) * 1e3 + boot.tv_nsec / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// How often the machine itself takes the processor away: a loop that only
// reads the clock, and the gaps it sees. On a quiet machine there are none
// above a millisecond; where there are, every figure below suffers from them.
struct MachineGaps {
    int overOneMs = 0;
    int overFiveMs = 0;
    double worstMs = 0;
};

MachineGaps probeMachine(double forMs) {
    MachineGaps g;
    const double start = monotonicMs();
    double last = start;
    for (double now = start; now - start < forMs; now = monotonicMs()) {
        const double gap = now - last;
        g.overOneMs += gap > 1;
        g.overFiveMs += gap > 5;
        g.worstMs = std::max(g.worstMs, gap);
        last = now;
    }
    return g;
}

// What 1000 wake-ups a second cost this machine by themselves: a bare loop
// of sleeps to absolute 1 ms deadlines. Under a hypervisor this alone can
// take several per cent of a core; the capture cannot do with less.
double bareWakeUpsPercent(int wakeUps) {
    const double cpuBefore = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    const double wallBefore = monotonicMs();
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int i = 0; i < wakeUps; ++i) {
        deadline.tv_nsec += 1000000;
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_nsec -= 1000000000;
            ++deadline.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
    return 100.0 * (clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / (monotonicMs() - wallBefore);
}

// ---------------------------------------------------------------- statistics

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(q * static_cast<double>(values.size()));
    const auto at = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return values[std::min(at, values.size() - 1)];
}

double maximum(const std::vector<double> &values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

double minimum(const std::vector<double> &values) {
    return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

double shareWithin(const std::vector<double> &values, double limit) {
    if (values.empty()) return NAN;
    const auto n = std::count_if(values.begin(), values.end(),
                                 [limit](double v) { return std::fabs(v) <= limit; });
    return 100.0 * static_cast<double>(n) / static_cast<double>(values.size());
}

std::vector<double> magnitudes(std::vector<double> values) {
    for (double &v : values) v = std::fabs(v);
    return values;
}

void append(std::vector<double> &to, const std::vector<double> &from) {
    to.insert(to.end(), from.begin(), from.end());
}

// ---------------------------------------------------------------- the dials

struct DialPoint {
    double hz = 10;
    double closedPercent = 38;
    int pulses = 10;

    double periodMs() const { return 1000.0 / hz; }
    double closedMs() const { return periodMs() * closedPercent / 100.0; }
    double openMs() const { return periodMs() - closedMs(); }
};

// nsa closes at the wind-up this long before the first opening; the quiet
// after nsa opened again must outlast the 100 ms cycle end and the strip.
constexpr double windUpMs = 150;
constexpr double backAtRestMs = 20;
constexpr double quietAfterCycleMs = 300;
// The switch-on waits 100 ms for RTS to settle; the first wind-up comes later.
constexpr double firstWindUpMs = 300;
// nsi unchanged for longer than this ends a cycle: a dial whose open or
// closed time is longer cannot be measured at all.
constexpr double cycleEndQuietMs = 100;

DialCycle cycleOf(const DialPoint &p) {
    DialCycle c;
    c.pulses = p.pulses;
    c.timing.closedMs = p.closedMs();
    c.timing.openMs = p.openMs();
    c.nsaLeadMs = windUpMs;
    c.nsaTrailMs = backAtRestMs;
    const double lastClosing = (p.pulses - 1) * p.periodMs() + p.openMs();
    c.nsrChangesMs = {-windUpMs / 2, lastClosing + backAtRestMs / 2};
    c.restMs = quietAfterCycleMs;
    return c;
}

DialDescription describe(const std::vector<DialPoint> &points, Bounce bounce) {
    DialDescription d;
    d.startMs = firstWindUpMs;
    d.nsiBounce = bounce;
    for (const DialPoint &p : points) d.cycles.push_back(cycleOf(p));
    return d;
}

bool measurable(const DialPoint &p) {
    return p.openMs() <= cycleEndQuietMs && p.closedMs() <= cycleEndQuietMs;
}

// ---------------------------------------------------------------- one test

// Stands between the capture and the real event wait: notes when each pass
// reaches its wait, takes every evaluated cycle as the evaluation left it,
// and releases the toggle once the dial has finished, as a user would.
class PassRecorder : public EventSource {
public:
    PassRecorder(EventSource &inner, Bench &bench) : m_inner(inner), m_bench(bench) {
        // Room for the longest test, so that no pass waits for memory.
        constexpr std::size_t mostPasses = 1u << 20;
        m_passStarts.reserve(mostPasses);
        m_waitEnds.reserve(mostPasses);
        m_passCpu.reserve(mostPasses);
        m_evaluatedIn.reserve(mostPasses);
        m_evaluations.reserve(1024);
    }

    WindowEvent waitEvent() override { return m_inner.waitEvent(); }

    WindowEvent waitEvent(int maxMs) override {
        if (!m_active) return m_inner.waitEvent(maxMs);
        const double now = monotonicMs();
        if (m_passStarts.empty()) m_cpuAtFirstPass = processCpuMs();
        bool evaluated = false;
        const PulseRecord &r = m_bench.record;
        if (r.cycleEvaluated == 1 && !m_taken) {
            m_evaluations.push_back(r);
            m_taken = true;
            evaluated = true;
        } else if (r.cycleEvaluated == 0) {
            m_taken = false;
        }
        m_passStarts.push_back(now);
        m_evaluatedIn.push_back(evaluated);
        if (tracing) m_passCpu.push_back(clockMs(CLOCK_THREAD_CPUTIME_ID));
        if (now >= m_stopAtMs) {
            m_cpuAtStop = processCpuMs();
            m_active = false;
            m_bench.platform.controls.setState(ctl::testToggle, 0);
        }
        const WindowEvent event = m_inner.waitEvent(maxMs);
        m_waitEnds.push_back(monotonicMs());
        return event;
    }

    void begin(double stopAtMs) {
        m_passStarts.clear();
        m_waitEnds.clear();
        m_passCpu.clear();
        m_evaluatedIn.clear();
        m_evaluations.clear();
        m_taken = false;
        m_active = true;
        m_stopAtMs = stopAtMs;
    }

    // When each pass reached its event wait, and when that wait returned.
    const std::vector<double> &passStarts() const { return m_passStarts; }
    const std::vector<double> &waitEnds() const { return m_waitEnds; }
    // The thread's processor time at each pass start (with --trace only).
    const std::vector<double> &passCpu() const { return m_passCpu; }
    const std::vector<bool> &evaluatedIn() const { return m_evaluatedIn; }
    const std::vector<PulseRecord> &evaluations() const { return m_evaluations; }
    double cpuMs() const { return m_cpuAtStop - m_cpuAtFirstPass; }
    double wallMs() const {
        return m_passStarts.size() < 2 ? 0 : m_passStarts.back() - m_passStarts.front();
    }

private:
    EventSource &m_inner;
    Bench &m_bench;
    bool m_active = false;
    bool m_taken = false;
    double m_stopAtMs = 0;
    double m_cpuAtFirstPass = 0;
    double m_cpuAtStop = 0;
    std::vector<double> m_passStarts;
    std::vector<double> m_waitEnds;
    std::vector<double> m_passCpu;
    std::vector<bool> m_evaluatedIn;
    std::vector<PulseRecord> m_evaluations;
};

// The figures the evaluation's arithmetic gives for the given ticks. Fed
// with the ticks in which the true edges fall, it is what a flawless
// sampler reading the same millisecond counter would show.
struct Reading {
    float hz = 0;
    int closedPercent = 0;
};

std::optional<Reading> readingOfTicks(const std::vector<std::int64_t> &t) {
    const std::size_t n = t.size();
    if (n < 4 || n % 2 != 0) return std::nullopt;
    std::int64_t open = 0, closed = 0;
    for (std::size_t i = 2; i + 1 < n; i += 2) {
        open += t[i + 1] - t[i];
        closed += t[i] - t[i - 1];
    }
    if (open + closed <= 0) return std::nullopt;
    const auto periodMs = static_cast<float>((open + closed + 0.0) / (n / 2.0 - 1.0));
    const auto periodS = static_cast<float>(periodMs / 1000.0);
    return Reading{static_cast<float>(1.0 / periodS),
                   static_cast<int>(closed * 100 / (closed + open))};
}

struct CycleResult {
    DialPoint point;
    bool evaluated = false;
    bool countRight = false;
    // A pass inside the cycle lasted far longer than the loop makes it:
    // the machine (or the program) held the capture.
    bool disturbed = false;
    double hzError = NAN;       // against the whole-millisecond truth
    double percentError = NAN;  // against the whole-millisecond truth
    double hzErrorExact = NAN;  // against the dial's exact values
    double percentErrorExact = NAN;
    std::vector<double> edgeErrorsMs;  // nsi, nsa, nsr: tick minus true moment
    std::vector<double> nsiEdgeErrorsMs;
    // Per edge: the recorded tick minus the tick after the one the edge fell
    // in. 0 is a change seen by the first pass of the next tick, -1 one that
    // happened in the moment between a tick's start and its pass's read;
    // anything above 0 was seen late by that many ticks.
    std::vector<double> ticksLate;
};

struct RunResult {
    std::vector<double> passMs;            // every pass
    std::vector<double> plainPassMs;       // passes that did not evaluate a cycle
    std::vector<double> evaluationWorkMs;  // from the end of a wait to the next
    std::vector<CycleResult> cycles;
    double cpuMs = 0;
    double wallMs = 0;
};

struct Rig {
    Bench &bench;
    PassRecorder &recorder;
    test::FakeLines &lines;
};

void compareEdges(const std::vector<double> &truth, const std::int32_t *ticks, int count,
                  double zeroMs, std::vector<double> &errors, std::vector<double> &ticksLate) {
    const std::int64_t zeroTick = tickFloor(zeroMs);
    const auto zeroTick32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(zeroTick));
    for (int i = 0; i < count && i < static_cast<int>(truth.size()); ++i) {
        const std::int64_t recorded = zeroTick + tickDiff(ticks[i], zeroTick32);
        errors.push_back(static_cast<double>(recorded) - (zeroMs + truth[i]));
        ticksLate.push_back(static_cast<double>(recorded - (tickFloor(zeroMs + truth[i]) + 1)));
    }
}

void traceRun(const PassRecorder &recorder, double zeroMs) {
    const auto &starts = recorder.passStarts();
    const auto &cpu = recorder.passCpu();
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double ms = starts[i] - starts[i - 1];
        if (ms <= 3) continue;
        std::fprintf(stderr, "  pass of %.1f ms (own processor %.1f ms) ending at dial %.1f ms%s\n",
                     ms, cpu[i] - cpu[i - 1], starts[i] - zeroMs,
                     recorder.evaluatedIn()[i] ? ", evaluated a cycle" : "");
    }
}

CycleResult judgeCycle(const DialPoint &point, const test::CycleMoments &truth,
                       const PulseRecord *evaluation, double zeroMs) {
    CycleResult c;
    c.point = point;
    if (!evaluation) return c;
    const PulseRecord &r = *evaluation;
    c.evaluated = true;
    c.countRight = r.nsiCount == static_cast<int>(truth.nsi.size());
    c.hzErrorExact = r.pulseFrequency - point.hz;
    c.percentErrorExact = r.closedPercent - point.closedPercent;
    std::vector<std::int64_t> truthTicks;
    for (double e : truth.nsi) truthTicks.push_back(tickFloor(zeroMs + e));
    if (const auto flawless = readingOfTicks(truthTicks)) {
        c.hzError = static_cast<double>(r.pulseFrequency) - flawless->hz;
        c.percentError = r.closedPercent - flawless->closedPercent;
    }
    if (!c.countRight) return c;
    std::vector<std::int32_t> absolute(r.nsiCount);
    for (int i = 0; i < r.nsiCount; ++i)
        absolute[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.nsiTimes[i]) +
                                                static_cast<std::uint32_t>(r.cycleOrigin));
    compareEdges(truth.nsi, absolute.data(), r.nsiCount, zeroMs, c.nsiEdgeErrorsMs, c.ticksLate);
    c.edgeErrorsMs = c.nsiEdgeErrorsMs;
    const std::vector<double> nsa{truth.nsaClose, truth.nsaOpen};
    compareEdges(nsa, r.nsaTimes.data(), r.nsaCount, zeroMs, c.edgeErrorsMs, c.ticksLate);
    compareEdges(truth.nsr, r.nsrTimes.data(), r.nsrCount, zeroMs, c.edgeErrorsMs, c.ticksLate);
    return c;
}

RunResult runTest(Rig &rig, const std::vector<DialPoint> &points, Bounce bounce, int bounceDelay) {
    const test::SimulatedDial dial(describe(points, bounce));
    rig.bench.record.bounceDelay = bounceDelay;

    const double zeroMs = monotonicMs();
    test::attachDial(rig.lines, dial, [zeroMs] { return monotonicMs() - zeroMs; });
    rig.recorder.begin(zeroMs + dial.endMs());
    // The user presses the toggle: it reads pressed when its action runs,
    // which opens the port, waits for RTS, runs the capture and, once the
    // recorder has released the toggle, switches the test off.
    rig.bench.platform.controls.setState(ctl::testToggle, 1);
    switchTestOnAndDispatch(rig.bench);
    rig.lines.level = nullptr;
    if (tracing) traceRun(rig.recorder, zeroMs);

    RunResult out;
    const auto &starts = rig.recorder.passStarts();
    const auto &waitEnds = rig.recorder.waitEnds();
    const auto &evaluated = rig.recorder.evaluatedIn();
    // A wait for events ends at the next tick, and a pass's own work takes
    // bounceDelay and a few microseconds; a wait or a work that took 2 ms
    // more than that held the sampling up for longer than a tick. Only an
    // evaluation may work longer.
    constexpr double heldUpMs = 2.0;
    std::vector<double> disturbedAtDialMs;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double ms = starts[i] - starts[i - 1];
        out.passMs.push_back(ms);
        const double waitMs = waitEnds[i - 1] - starts[i - 1];
        const double workMs = starts[i] - waitEnds[i - 1];
        if (evaluated[i]) {
            out.evaluationWorkMs.push_back(workMs);
        } else {
            out.plainPassMs.push_back(ms);
        }
        const bool heldUp =
            waitMs > 1 + heldUpMs || (!evaluated[i] && workMs > bounceDelay + heldUpMs);
        if (heldUp) disturbedAtDialMs.push_back(starts[i] - zeroMs);
    }
    out.cpuMs = rig.recorder.cpuMs();
    out.wallMs = rig.recorder.wallMs();

    // Each evaluation belongs to the cycle in whose time its first opening
    // lies, so that a cycle that was lost does not shift all later ones.
    const auto &evaluations = rig.recorder.evaluations();
    const std::int64_t zeroTick = tickFloor(zeroMs);
    const auto zeroTick32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(zeroTick));
    const auto originAtDialMs = [&](const PulseRecord &r) {
        return static_cast<double>(zeroTick + tickDiff(r.cycleOrigin, zeroTick32)) - zeroMs;
    };
    for (std::size_t k = 0; k < dial.cycles().size(); ++k) {
        const test::CycleMoments &truth = dial.cycles()[k];
        const double windowEnd =
            k + 1 < dial.cycles().size() ? dial.cycles()[k + 1].nsaClose : dial.endMs();
        const auto own = std::find_if(evaluations.begin(), evaluations.end(), [&](auto &r) {
            const double at = originAtDialMs(r);
            return at >= truth.nsaClose && at < windowEnd;
        });
        CycleResult c =
            judgeCycle(points[k], truth, own == evaluations.end() ? nullptr : &*own, zeroMs);
        if (tracing && c.evaluated && !c.countRight) {
            std::fprintf(stderr,
                         "  cycle %zu: %d changes recorded, %zu true; ticks after the first:", k,
                         own->nsiCount, truth.nsi.size());
            for (int i = 0; i < own->nsiCount; ++i) std::fprintf(stderr, " %d", own->nsiTimes[i]);
            std::fprintf(stderr, "\n  true:");
            for (double e : truth.nsi) std::fprintf(stderr, " %.1f", e - truth.nsi.front());
            std::fprintf(stderr, "\n");
        }
        const double from = truth.nsaClose, to = truth.lastNsiChange + cycleEndQuietMs;
        c.disturbed = std::any_of(disturbedAtDialMs.begin(), disturbedAtDialMs.end(),
                                  [&](double at) { return at >= from && at <= to; });
        out.cycles.push_back(std::move(c));
    }
    return out;
}

RunResult merged(const std::vector<const RunResult *> &runs) {
    RunResult all;
    for (const RunResult *r : runs) {
        append(all.passMs, r->passMs);
        append(all.plainPassMs, r->plainPassMs);
        append(all.evaluationWorkMs, r->evaluationWorkMs);
        all.cycles.insert(all.cycles.end(), r->cycles.begin(), r->cycles.end());
        all.cpuMs += r->cpuMs;
        all.wallMs += r->wallMs;
    }
    return all;
}

// ---------------------------------------------------------------- judging

struct CycleErrors {
    std::vector<double> hz, percent, hzExact, percentExact, edges, nsiEdges, ticksLate;
    int total = 0, evaluatedRight = 0, disturbed = 0, unmeasurable = 0;
};

// Cycles that cannot be measured by design are counted apart; with
// undisturbedOnly, cycles that a long pass held up are left out.
CycleErrors errorsOf(const std::vector<CycleResult> &cycles, bool undisturbedOnly) {
    CycleErrors e;
    for (const CycleResult &c : cycles) {
        if (!measurable(c.point)) {
            ++e.unmeasurable;
            continue;
        }
        e.disturbed += c.disturbed;
        if (undisturbedOnly && c.disturbed) continue;
        ++e.total;
        if (!c.evaluated || !c.countRight) continue;
        ++e.evaluatedRight;
        e.hz.push_back(std::fabs(c.hzError));
        e.percent.push_back(std::fabs(c.percentError));
        e.hzExact.push_back(std::fabs(c.hzErrorExact));
        e.percentExact.push_back(std::fabs(c.percentErrorExact));
        append(e.edges, c.edgeErrorsMs);
        append(e.nsiEdges, c.nsiEdgeErrorsMs);
        append(e.ticksLate, c.ticksLate);
    }
    return e;
}

// ---------------------------------------------------------------- printing

std::string loadNow() {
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

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

const char *verdict(bool met) {
    return met ? "met" : "MISSED";
}

void row(const std::string &what, const std::string &figure, const std::string &target = "",
         const char *judged = "") {
    std::printf("| %-44s | %-52s | %-20s | %-6s |\n", what.c_str(), figure.c_str(), target.c_str(),
                judged);
}

double timeEach(int runs, const std::function<void()> &work) {
    const double start = monotonicMs();
    for (int i = 0; i < runs; ++i) work();
    return (monotonicMs() - start) / runs;
}

void passRow(const std::string &what, const std::vector<double> &ms, bool judge) {
    const double median = quantile(ms, 0.5), p99 = quantile(ms, 0.99);
    row(what, fmt("median %.3f, p99 %.3f, max %.1f ms (%zu)", median, p99, maximum(ms), ms.size()),
        judge ? "med<=1.1, p99<=1.5" : "", judge ? verdict(median <= 1.1 && p99 <= 1.5) : "");
}

void edgeRow(const std::string &what, const std::vector<double> &err, bool judge) {
    const auto mag = magnitudes(err);
    const bool met = maximum(mag) <= 2.0 && quantile(mag, 0.99) <= 1.2;
    row(what,
        fmt("%.2f..%.2f, med %.2f, |p99| %.2f ms (%zu)", minimum(err), maximum(err),
            quantile(err, 0.5), quantile(mag, 0.99), err.size()),
        judge ? "all<=2, 99%<=1.2" : "", judge ? verdict(met) : "");
}

void gridRows(const std::string &name, const std::vector<CycleResult> &cycles, bool judge) {
    const CycleErrors all = errorsOf(cycles, false);
    const CycleErrors quiet = errorsOf(cycles, true);
    row(name + ": cycles evaluated right",
        fmt("%d of %d (undisturbed %d of %d); %d not measurable", all.evaluatedRight, all.total,
            quiet.evaluatedRight, quiet.total, all.unmeasurable),
        judge ? "all" : "", judge ? verdict(all.evaluatedRight == all.total) : "");
    const auto errorRow = [&](const std::string &what, const std::vector<double> &a,
                              const std::vector<double> &q, const char *unit,
                              std::optional<double> limit) {
        const bool judged = judge && limit;
        row(what,
            fmt("%.3f / %.3f %s; undisturbed %.3f / %.3f", maximum(a), quantile(a, 0.5), unit,
                maximum(q), quantile(q, 0.5)),
            judged ? fmt("<= %g %s", *limit, unit) : "",
            judged ? verdict(maximum(a) <= *limit) : "");
    };
    errorRow("  Hz error, worst / median", all.hz, quiet.hz, "Hz", 0.02);
    errorRow("  closed % error, worst / median", all.percent, quiet.percent, "pt", 0.5);
    errorRow("  vs exact dial: Hz, worst / median", all.hzExact, quiet.hzExact, "Hz", std::nullopt);
    errorRow("  vs exact dial: %, worst / median", all.percentExact, quiet.percentExact, "pt",
             std::nullopt);
}

void printDetail(const char *title, const std::vector<CycleResult> &cycles) {
    std::printf("\n%s (truth: the ticks the true edges fall in; exact: the dial's values)\n",
                title);
    std::printf("   Hz  closed digit  count  disturbed   dHz      d%%   dHz exact  d%% exact\n");
    for (const CycleResult &c : cycles)
        std::printf("  %4.1f  %5.1f    %d    %-5s  %-9s %+8.4f  %+3.0f   %+8.4f  %+6.2f%s\n",
                    c.point.hz, c.point.closedPercent, c.point.pulses % 10,
                    c.evaluated ? (c.countRight ? "ok" : "WRONG") : "none",
                    c.disturbed ? "yes" : "", c.hzError, c.percentError, c.hzErrorExact,
                    c.percentErrorExact, measurable(c.point) ? "" : "  (interval > 100 ms)");
}

// Diagnosis with --trace: which event deliveries take long.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (!tracing) return QApplication::notify(receiver, event);
        const double start = monotonicMs();
        const int type = event->type();
        const bool result = QApplication::notify(receiver, event);
        const double ms = monotonicMs() - start;
        if (ms > 2)
            std::fprintf(stderr, "  event type %d to a %s took %.1f ms\n", type,
                         receiver->metaObject()->className(), ms);
        return result;
    }
};

}  // namespace

int main(int argc, char **argv) {
    const double mainEnteredMs = monotonicMs();
    const std::optional<double> execToMainMs = msSinceExec();
    bool quick = false, detail = false;
    for (int i = 1; i < argc; ++i) {
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
        detail = detail || std::strcmp(argv[i], "--detail") == 0;
        tracing = tracing || std::strcmp(argv[i], "--trace") == 0;
    }
    // A desktop screen, on which the window has room at its own size.
    test::OffscreenScreen screen;
    const std::string loadBefore = loadNow();

    // ------------------------------------------------------------ start-up
    TimedApplication application(argc, argv);
    const double applicationReadyMs = monotonicMs();

    MemoryPictureStore pictures;
    QtControls controls(pictures);
    QtEvents qtEvents(controls);
    test::FakeDialogs dialogs;
    test::FakeSound sound;  // works, and neither tone nor beep holds the loop
    test::FakeLines lines;
    lines.usable.insert("COM1");
    SystemClock clock;
    test::FakeSystem system;
    PulseRecord record;
    CycleHistory history;
    // The recorder needs the bench and the bench its event source: the
    // platform takes this forwarder, which is pointed at the recorder.
    struct Forwarder : EventSource {
        EventSource *target = nullptr;
        WindowEvent waitEvent() override { return target->waitEvent(); }
        WindowEvent waitEvent(int maxMs) override { return target->waitEvent(maxMs); }
    } events;
    Platform platform{controls, pictures, events, dialogs, sound, lines, clock, system};
    Bench bench{platform, record, history, {}, {}, drawStrip};
    PassRecorder recorder(qtEvents, bench);
    events.target = &recorder;

    double windowShownMs = 0;
    StartSteps steps = programStartSteps();
    const auto demonstration = steps.showIdealDial;
    steps.showIdealDial = [&](Bench &b) {
        windowShownMs = monotonicMs();
        demonstration(b);
    };
    startSequence(bench, steps);
    const double startSequenceDoneMs = monotonicMs();
    QCoreApplication::processEvents();
    const double firstPaintDoneMs = monotonicMs();
    if (bench.selectedPort.empty()) {
        std::fprintf(stderr, "the simulated port was not found at start-up\n");
        return 1;
    }

    const MachineGaps machineBefore = probeMachine(2000);
    const double wakeUpFloor = bareWakeUpsPercent(2000);
    Rig rig{bench, recorder, lines};

    // ------------------------------------------------------------ EP1 and EP5
    // A multiple of ten cycles of one digit, so that the set is accepted.
    const std::vector<DialPoint> normDial(quick ? 10 : 20, DialPoint{10, 38, 10});
    std::fprintf(stderr, "EP1: %zu cycles of a 10 Hz dial (digit 0)...\n", normDial.size());
    const RunResult ep1 = runTest(rig, normDial, {}, 0);

    // The ten-cycle charts need an accepted set. The EP1 run normally gives
    // one; when the machine held up one of its cycles, the demonstration's
    // set stands in, so the chart figures never depend on the machine's noise.
    const auto setIsAccepted = [&] { return !history.cycleCounts && history.setCount == 20; };
    const bool capturedSetAccepted = setIsAccepted();
    if (!capturedSetAccepted) {
        bench.record.stripSlot = 0;
        showIdealDial(bench);
    }
    const bool setAccepted = setIsAccepted();
    const double runningTimeChartMs = timeEach(10, [&] { drawRunningTimeChart(bench); });
    const bool runningTimeChartDrawn = pictures.find(pic::runningTimeChart) != nullptr;
    const double pulsePauseChartMs = timeEach(10, [&] { drawPulsePauseChart(bench); });
    const bool pulsePauseChartDrawn = pictures.find(pic::pulsePauseChart) != nullptr;

    const std::vector<DialPoint> ep5Dial(quick ? 4 : 8, DialPoint{10, 38, 10});
    std::fprintf(stderr, "EP5: %zu cycles...\n", ep5Dial.size());
    const RunResult ep5 = runTest(rig, ep5Dial, {}, 4);

    // ------------------------------------------------------------ the grid
    const int rounds = quick ? 1 : 3;
    std::vector<DialPoint> grid;
    for (int r = 0; r < rounds; ++r)
        for (double hz : {7.0, 10.0, 13.0})
            for (double closed : {20.0, 38.0, 60.0})
                for (int pulses : {2, 5, 10}) grid.push_back({hz, closed, pulses});
    std::fprintf(stderr, "grid without bounce (EP1): %zu cycles...\n", grid.size());
    const RunResult clean = runTest(rig, grid, {}, 0);
    // A 2 ms bounce needs the two reads 2 ms apart: the compensation "EP3".
    // With "EP1" every bounce that a pass happens to see counts as pulses.
    constexpr Bounce twoMs{2, 0.5};
    std::fprintf(stderr, "grid with 2 ms bounce (EP3): %zu cycles...\n", grid.size());
    const RunResult bounced = runTest(rig, grid, twoMs, 2);
    const MachineGaps machineAfter = probeMachine(2000);

    // ------------------------------------------------------------ idle
    // The event loop's unlimited wait, ended after a while by a click, once
    // the window has repainted what the end of the test changed.
    QCoreApplication::processEvents();
    usleep(200000);
    QCoreApplication::processEvents();
    rusage idleUsageBefore{};
    getrusage(RUSAGE_THREAD, &idleUsageBefore);
    const double idleCpuBefore = processCpuMs();
    const double idleThreadCpuBefore = clockMs(CLOCK_THREAD_CPUTIME_ID);
    const double idleWallBefore = monotonicMs();
    double idleCpuMs = 0, idleThreadCpuMs = 0, idleWallMs = 0;
    long idleWakeUps = 0;
    QTimer::singleShot(3000, [&] {
        // Taken before the click, whose own handling is not idling. Every
        // time the loop's thread slept and was woken counts as a wake-up;
        // the timer that ends the idling is the one expected.
        idleCpuMs = processCpuMs() - idleCpuBefore;
        idleThreadCpuMs = clockMs(CLOCK_THREAD_CPUTIME_ID) - idleThreadCpuBefore;
        idleWallMs = monotonicMs() - idleWallBefore;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        idleWakeUps = after.ru_nvcsw - idleUsageBefore.ru_nvcsw;
        if (auto *b = qobject_cast<QAbstractButton *>(controls.widget(ctl::helpButton))) b->click();
    });
    const WindowEvent idleEnd = events.waitEvent();

    // ------------------------------------------------------------ drawing and saving
    record.soundAvailable = 1;
    test::fillMeasuredCycle(record, test::idealPulses(10), 1000000, 980);
    const double stripMs = timeEach(50, [&] { drawStrip(bench); });
    test::TempFolder folder;
    const double bmpMs = timeEach(3, [&] {
        dialogs.saveAnswers.push_back({folder.file("strips"), 0});
        saveStrips(bench);
    });
    const double jpegMs = timeEach(3, [&] {
        dialogs.saveAnswers.push_back({folder.file("strips"), 1});
        saveStrips(bench);
    });
    const auto names = folder.names();
    const bool bothSaved = std::count(names.begin(), names.end(), "strips.bmp") == 1 &&
                           std::count(names.begin(), names.end(), "strips.jpg") == 1;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const std::string loadAfter = loadNow();

    // ------------------------------------------------------------ the table
    const RunResult allEp1 = merged({&ep1, &clean});
    std::printf("\nCapture accuracy and speed (%s mode)\n", quick ? "quick" : "full");
    std::printf("machine: %s, %ld cores; load average before %s, after %s\n",
                processorName().c_str(), sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(),
                loadAfter.c_str());
    std::printf("| %-44s | %-52s | %-20s | %-6s |\n", "figure", "measured", "target", "");
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(54, '-').c_str(),
                std::string(22, '-').c_str(), std::string(8, '-').c_str());

    const auto gapText = [](const MachineGaps &g) {
        return fmt("%d gaps > 1 ms, %d > 5 ms, worst %.1f ms", g.overOneMs, g.overFiveMs,
                   g.worstMs);
    };
    row("machine: busy loop 2 s before the runs", gapText(machineBefore), "none", "");
    row("machine: busy loop 2 s after the runs", gapText(machineAfter), "none", "");
    row("machine: 1000 bare wake-ups a second", fmt("%.2f %% of one core", wakeUpFloor));

    passRow("pass period EP1, all passes", allEp1.passMs, true);
    passRow("pass period EP1, not evaluating", allEp1.plainPassMs, false);
    passRow("pass period EP5", ep5.passMs, false);
    row("work of a pass that evaluates a cycle (EP1)",
        fmt("median %.1f, max %.1f ms (%zu)", quantile(allEp1.evaluationWorkMs, 0.5),
            maximum(allEp1.evaluationWorkMs), allEp1.evaluationWorkMs.size()));

    const CycleErrors ep1Edges = errorsOf(allEp1.cycles, false);
    const CycleErrors ep1QuietEdges = errorsOf(allEp1.cycles, true);
    edgeRow("edge error EP1, nsi nsa nsr (tick - true)", ep1Edges.edges, true);
    edgeRow("  in undisturbed cycles", ep1QuietEdges.edges, false);
    edgeRow("  nsi only", ep1Edges.nsiEdges, false);
    row("  share within 1.2 ms / 2 ms", fmt("%.2f %% / %.2f %%", shareWithin(ep1Edges.edges, 1.2),
                                            shareWithin(ep1Edges.edges, 2.0)));
    const auto lateCount = [](const std::vector<double> &late, double from, double to) {
        return std::count_if(late.begin(), late.end(),
                             [&](double d) { return d >= from && d <= to; });
    };
    row("  edges in the next tick / own tick / later",
        fmt("%ld / %ld / %ld (undisturbed: later %ld)", lateCount(ep1Edges.ticksLate, 0, 0),
            lateCount(ep1Edges.ticksLate, -1, -1), lateCount(ep1Edges.ticksLate, 1, 1e9),
            lateCount(ep1QuietEdges.ticksLate, 1, 1e9)),
        "later: none", verdict(lateCount(ep1Edges.ticksLate, 1, 1e9) == 0));
    edgeRow("edge error EP5, nsi (tick after 2nd read)", errorsOf(ep5.cycles, false).nsiEdges,
            false);

    gridRows("grid EP1 no bounce", clean.cycles, true);
    gridRows("grid EP3 2 ms bounce", bounced.cycles, false);

    const double captureCpu = 100.0 * allEp1.cpuMs / allEp1.wallMs;
    row("processor during a test (EP1)",
        fmt("%.2f %% of one core (%.0f ms in %.1f s)", captureCpu, allEp1.cpuMs,
            allEp1.wallMs / 1000),
        "< 10 %", verdict(captureCpu < 10));
    row("processor during a test (EP5)",
        fmt("%.2f %% of one core", 100.0 * ep5.cpuMs / ep5.wallMs));
    const bool idleEnded = idleEnd.kind == WindowEvent::Kind::Control;
    row("processor while idle (event loop waits)",
        fmt("%ld wake-ups, %.2f ms (loop's thread %.2f ms) in %.1f s%s", idleWakeUps, idleCpuMs,
            idleThreadCpuMs, idleWallMs / 1000, idleEnded ? "" : " (not ended)"),
        "0", verdict(idleEnded && idleWakeUps <= 1));

    if (execToMainMs) row("exec to main (10 ms steps)", fmt("%.0f ms", *execToMainMs));
    row("main to QApplication ready", fmt("%.1f ms", applicationReadyMs - mainEnteredMs));
    row("main to the window shown (sound faked)", fmt("%.1f ms", windowShownMs - mainEnteredMs));
    row("main to demonstration drawn and painted",
        fmt("%.1f ms (start sequence done at %.1f)", firstPaintDoneMs - mainEnteredMs,
            startSequenceDoneMs - mainEnteredMs));
    row("drawStrip, digit 0", fmt("%.2f ms", stripMs));
    const auto chartRow = [&](const char *what, double ms, bool drawn) {
        row(what, drawn && setAccepted
                      ? fmt("%.2f ms%s", ms, capturedSetAccepted ? "" : " (demonstration set)")
                      : fmt("%.3f ms: pending (%s)", ms,
                            drawn ? "no accepted set" : "draws nothing yet"));
    };
    chartRow("running-time chart", runningTimeChartMs, runningTimeChartDrawn);
    chartRow("pulse/pause chart", pulsePauseChartMs, pulsePauseChartDrawn);
    row("save strips as BMP (1400 x 1600)",
        fmt("%.1f ms%s", bmpMs, bothSaved ? "" : " (file missing!)"));
    row("save strips as JPEG (quality 100)",
        fmt("%.1f ms%s", jpegMs, bothSaved ? "" : " (file missing!)"));
    row("peak memory (ru_maxrss)", fmt("%.1f MiB", usage.ru_maxrss / 1024.0));

    if (detail) {
        printDetail("grid without bounce, EP1", clean.cycles);
        printDetail("grid with 2 ms bounce, EP3", bounced.cycles);
        printDetail("norm dial, EP5", ep5.cycles);
    }
    return 0;
}
