// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the capture benchmark's table.
#include "bench/capture/report.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "bench/support/bench_clock.h"
#include "bench/support/stats.h"
#include "bench/support/table.h"

namespace kvl::bench {

namespace {

// The one processor bound for every driver and both loads: the highest rest share and the highest
// dialling share must each stay strictly below it, and the target column prints it as "< 3 % of a
// core".
constexpr double mostCpuPercent = 3.0;

// One judged table cell. text goes in a figure column, and verdict goes in the unnamed column
// beside it.
struct Cell {
    std::string text;
    std::string verdict;
};

// Reports median, p99 and max of the edge-to-journal latency. The verdict stays empty only if
// every played edge was journalled, at least one was played, and no latency is negative (an edge
// journalled before it was played).
Cell latency(const GridFigures &f) {
    const double p99 = quantile(f.latencyMs, 0.99);
    const bool all = f.edgesJournalled == f.edgesPlayed && f.edgesPlayed > 0;
    return {fmt("%.3f / %.3f / %.3f ms (%d of %d edges)", quantile(f.latencyMs, 0.5), p99,
                maximum(f.latencyMs), f.edgesJournalled, f.edgesPlayed),
            all && minimum(f.latencyMs) >= 0 ? "" : "missed: early or missing edges"};
}

// What the target is judged on, and the late edges told apart.
Cell judgedLatency(const GridFigures &f, double p99Limit) {
    // The p99 judged against the limit comes from latencyJudgedMs, while the median and max in
    // brackets come from latencyAfterNoticeMs. The never-early check still uses the raw latencyMs,
    // so one early edge fails the cell even when the p99 is within the limit.
    const double p99 = quantile(f.latencyJudgedMs, 0.99);
    const bool all = f.edgesJournalled == f.edgesPlayed && f.edgesPlayed > 0;
    return {fmt("p99 %.3f ms (after the notice: median %.3f, max %.3f); late %d by the machine, "
                "%d by the program",
                p99, quantile(f.latencyAfterNoticeMs, 0.5), maximum(f.latencyAfterNoticeMs),
                f.lateWithMachine, f.lateWithoutMachine),
            verdict(all && p99 <= p99Limit && minimum(f.latencyMs) >= 0)};
}

// Bounced runs are only reported, never judged: the verdict is always empty.
Cell bouncedLatency(const GridFigures &f) {
    const auto &l = f.latencyMs;
    return {fmt("%.3f / %.3f / %.3f ms (%d of %d edges)", minimum(l), quantile(l, 0.5), maximum(l),
                f.edgesJournalled, f.edgesPlayed),
            ""};
}

Cell ticks(const GridFigures &f) {
    const auto &d = f.tickDiffs;
    double worst = 0;
    // Keeps the signed difference with the largest magnitude, and on equal magnitudes the first
    // one seen. For example, diffs {1, -2, 2} give -2, printed as "-2" by %+.0f.
    for (double v : d) worst = std::fabs(v) > std::fabs(worst) ? v : worst;
    // Shows the shares of ticks exactly equal to the ideal and exactly one late. It passes only if
    // there is at least one tick and none was counted off.
    return {fmt("%.1f %% / %.1f %% / %+.0f; %d other (%d unexplained) of %zu",
                sharePercent(d, [](double v) { return v == 0; }),
                sharePercent(d, [](double v) { return v == 1; }), worst, f.ticksOff,
                f.ticksUnexplained, d.size()),
            verdict(!d.empty() && f.ticksOff == 0)};
}

Cell cycles(const Figures &f) {
    // A grid is right only if it had ideal cycles and the evaluated, correctly counted and
    // equal-figure counts all match that number. Zero ideal cycles therefore fails it.
    const auto right = [](const GridFigures &g) {
        const int n = g.cyclesIdeal;
        return n > 0 && g.cyclesEvaluated == n && g.cyclesCountedRight == n &&
               g.cyclesFiguresEqual == n;
    };
    const auto text = [](const GridFigures &g) {
        return fmt("%d/%d/%d of %d", g.cyclesEvaluated, g.cyclesCountedRight, g.cyclesFiguresEqual,
                   g.cyclesIdeal);
    };
    // Both the clean and the bounced grid must be right for the cell to pass.
    return {text(f.clean) + "; bounce " + text(f.bounced),
            verdict(right(f.clean) && right(f.bounced))};
}

Cell processor(const Figures &f) {
    // Takes the worst run of each series. Only the whole-program rest and dialling shares are
    // judged; the monitor thread's shares are printed beside them without a verdict.
    const double rest = maximum(f.restCpuPercent), dialling = maximum(f.dialCpuPercent);
    return {fmt("%.2f %% / %.2f %% (monitor %.2f / %.2f)", rest, dialling,
                maximum(f.restMonitorCpuPercent), maximum(f.dialMonitorCpuPercent)),
            verdict(rest < mostCpuPercent && dialling < mostCpuPercent)};
}

void judgedRow(Table &t, const std::string &what, const std::string &target, const Cell &quiet,
               const Cell &busy) {
    // Column order is quiet text, quiet verdict, busy text, busy verdict, after the figure and
    // target columns.
    t.row({what, target, quiet.text, quiet.verdict, busy.text, busy.verdict});
}

}  // namespace

void printReport(const Conditions &c, const std::vector<DriverFigures> &drivers,
                 const StartUpTimes &s, const AfterTest &a) {
    std::printf("\nCapture on the journal, live (%s mode)\n", c.quick ? "quick" : "full");
    std::printf(
        "machine: %s, %ld cores; load average before %s, after the quiet runs %s, "
        "after the busy runs %s\n\n",
        processorName().c_str(), sysconf(_SC_NPROCESSORS_ONLN), c.loadBefore.c_str(),
        c.loadAfterQuiet.c_str(), c.loadAfterBusy.c_str());
    // The two unnamed columns hold the verdicts of the quiet and busy columns to their left.
    Table t({"figure", "target", "quiet", "", fmt("%d busy processes", c.busyProcesses), ""});
    for (const DriverFigures &d : drivers) {
        const std::string n = std::string(d.model.name) + ": ";
        // Each driver model has its own p99 limit, and a looser or equal one may apply beside the
        // busy processes.
        const double quietLimit = latencyTargetMs(d.model, false);
        const double busyLimit = latencyTargetMs(d.model, true);
        judgedRow(t, n + "journal latency from the edge: median / p99 / max", "never early",
                  latency(d.quiet.clean), latency(d.busy.clean));
        // Drivers that can wait are judged from their notice of the edge, and the others from the
        // edge itself.
        judgedRow(t,
                  n + (d.model.canWait ? "latency from the driver's notice, judged"
                                       : "latency from the edge, judged"),
                  fmt("p99 <= %.1f ms quiet, <= %.1f ms busy", quietLimit, busyLimit),
                  judgedLatency(d.quiet.clean, quietLimit), judgedLatency(d.busy.clean, busyLimit));
        judgedRow(t, n + "  2 ms bounce: min / median / max", "", bouncedLatency(d.quiet.bounced),
                  bouncedLatency(d.busy.bounced));
        const std::string tickTarget = "equal, or 1 late by latency";
        judgedRow(t, n + "tick - ideal (EP1): equal / 1 late / worst", tickTarget,
                  ticks(d.quiet.clean), ticks(d.busy.clean));
        judgedRow(t, n + "tick - ideal (EP3, 2 ms bounce)", tickTarget, ticks(d.quiet.bounced),
                  ticks(d.busy.bounced));
        judgedRow(t, n + "cycles evaluated / counted / figures = ideal", "all", cycles(d.quiet),
                  cycles(d.busy));
        judgedRow(t, n + "processor, dial at rest / dialling",
                  fmt("< %.0f %% of a core", mostCpuPercent), processor(d.quiet),
                  processor(d.busy));
        // Wake-ups at rest are shown as the median over the runs, not the worst, with no verdict.
        t.row({n + "monitor wake-ups a second at rest", "",
               fmt("%.0f", quantile(d.quiet.restWakeUpsPerS, 0.5)), "",
               fmt("%.0f", quantile(d.busy.restWakeUpsPerS, 0.5))});
        t.row({n + "monitor thread real-time", "", d.quiet.realtime ? "yes" : "no", "",
               d.busy.realtime ? "yes" : "no"});
    }
    t.row({"machine: 1000 bare wake-ups a second alone", "",
           fmt("%.2f %% of a core", c.bareWakeUpsPercent)});
    // A witness that did not get real-time priority is flagged, since its stalls then also show
    // its own scheduling.
    const auto stalls = [](const StallWitness::Summary &s, double seconds) {
        return fmt("%d stalls over 0.3 ms in %.0f s, longest %.2f ms%s", s.count, seconds,
                   s.longestMs, s.realtime ? "" : " (witness not real-time)");
    };
    t.row({"machine: witness thread sleeping 1 ms", "", stalls(c.quietStalls, c.quietSeconds), "",
           stalls(c.busyStalls, c.busySeconds)});
    // The target reads 0, but the verdict tolerates a single wake-up. It also requires that the
    // idle measurement ended.
    t.row({"idle (test off): window thread wake-ups", "0",
           fmt("%ld in %.1f s, %.2f ms processor%s", a.idleWakeUps, a.idleWallMs / 1000,
               a.idleCpuMs, a.idleEnded ? "" : " (not ended)"),
           verdict(a.idleEnded && a.idleWakeUps <= 1)});
    // Printed only when the time from exec to main could be measured.
    if (s.execToMainMs) t.row({"exec to main (10 ms steps)", "", fmt("%.0f ms", *s.execToMainMs)});
    t.row({"main to QApplication ready", "", fmt("%.1f ms", s.applicationReadyMs)});
    t.row({"main to the window shown (sound faked)", "", fmt("%.1f ms", s.windowShownMs)});
    t.row({"main to demonstration drawn and painted", "", fmt("%.1f ms", s.firstPaintDoneMs)});
    t.row({"drawStrip, digit 0", "", fmt("%.2f ms", a.stripMs)});
    // One flag covers both chart rows, so a failure marks each of them.
    const char *charts = a.chartsDrawn ? "" : " (not drawn!)";
    t.row({"running-time chart", "", fmt("%.2f ms%s", a.runningTimeChartMs, charts)});
    t.row({"pulse/pause chart", "", fmt("%.2f ms%s", a.pulsePauseChartMs, charts)});
    const char *saved = a.bothSaved ? "" : " (file missing!)";
    t.row({"save strips as BMP (1400 x 1600)", "", fmt("%.1f ms%s", a.bmpMs, saved)});
    t.row({"save strips as JPEG (quality 100)", "", fmt("%.1f ms%s", a.jpegMs, saved)});
    t.row({"peak memory (ru_maxrss)", "", fmt("%.1f MiB", a.peakMemoryMiB)});
    t.print();
}

}  // namespace kvl::bench
