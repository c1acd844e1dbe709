// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the dials played in a live test, and one driver's whole share.
#include "bench/capture/grids.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "contacts/line_journal_ring.h"

namespace kvl::bench {

namespace {

using test::Bounce;
using test::DialCycle;
using test::DialDescription;

struct DialPoint {
    double hz = 10;
    double closedPercent = 38;
    int pulses = 10;

    double periodMs() const { return 1000.0 / hz; }
    double closedMs() const { return periodMs() * closedPercent / 100.0; }
    double openMs() const { return periodMs() - closedMs(); }
};

// nsa closes at the wind-up this long before the first opening; the quiet
// after nsa opened again outlasts the 100 ms cycle end and the strip.
constexpr double windUpMs = 150;
constexpr double backAtRestMs = 20;
constexpr double quietAfterCycleMs = 300;
// The toggle's action waits 100 ms for RTS to settle; the dial starts later.
constexpr double firstWindUpMs = 300;
// How long the dial rests, with the test on, before the clean grid starts.
constexpr double restQuickMs = 3000;
constexpr double restFullMs = 6000;
// The start of the rest that is not measured: the switch-on's own work.
constexpr double switchOnMs = 500;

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

// 7, 10 and 13 Hz with 20, 38 and 60 % closed, digits 2, 5 and 0. A slow
// dial with a short closed time stays open longer than the cycle end allows:
// the ideal sampler cuts it as the capture must.
std::vector<DialPoint> grid(bool quick) {
    std::vector<DialPoint> points;
    const int pulses[] = {2, 5, 10};
    const int rounds = quick ? 1 : 3;
    for (int r = 0; r < rounds; ++r)
        for (double hz : {7.0, 10.0, 13.0})
            for (double closed : {20.0, 38.0, 60.0}) {
                if (quick) {
                    points.push_back({hz, closed, pulses[points.size() % 3]});
                    continue;
                }
                for (int p : pulses) points.push_back({hz, closed, p});
            }
    return points;
}

// A real dial's edges come at any moment within a millisecond; a grid in
// whole milliseconds would put them all right on the tick instants. So each
// cycle starts at its own fraction of a millisecond, spread evenly.
test::SimulatedDial dialOf(const std::vector<DialPoint> &points, Bounce bounce, double startMs) {
    constexpr double goldenFraction = 0.6180339887;
    DialDescription d;
    d.startMs = startMs + goldenFraction / 2;
    d.nsiBounce = bounce;
    for (std::size_t k = 0; k < points.size(); ++k) {
        d.cycles.push_back(cycleOf(points[k]));
        d.cycles.back().restMs += std::fmod(static_cast<double>(k + 1) * goldenFraction, 1.0);
    }
    return test::SimulatedDial(d);
}

// Dial time 0 at a tick boundary shortly ahead, before the toggle is pressed.
std::int64_t nextTickUs() {
    return (monotonicNowUs() / 1000 + 2) * 1000;
}

}  // namespace

Figures measureDriver(LiveProgram &program, const test::DriverModel &model, bool quick, bool busy,
                      const StallWitness &witness) {
    const double lateMs = latencyTargetMs(model, busy);
    Figures figures;
    const std::vector<DialPoint> points = grid(quick);
    const double restMs = quick ? restQuickMs : restFullMs;

    std::fprintf(stderr, "  %zu dials with EP1 after %.0f s at rest...\n", points.size(),
                 restMs / 1000);
    const test::SimulatedDial clean = dialOf(points, {}, restMs);
    judgeRun(clean, false, 0, program.runTest(clean, nextTickUs(), model, 0, switchOnMs, restMs),
             lateMs, witness, figures);

    // A 2 ms bounce needs the two reads 2 ms apart: the compensation "EP3".
    constexpr Bounce twoMs{2, 0.5};
    std::fprintf(stderr, "  %zu dials with 2 ms bounce and EP3...\n", points.size());
    const test::SimulatedDial bounced = dialOf(points, twoMs, firstWindUpMs);
    judgeRun(bounced, true, 2, program.runTest(bounced, nextTickUs(), model, 2, 0, 0), lateMs,
             witness, figures);
    return figures;
}

}  // namespace kvl::bench
