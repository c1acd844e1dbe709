// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a live test judged against the sampler that never misses a
// tick.
#pragma once

#include <vector>

#include "bench/capture/live_program.h"
#include "tests/support/simulated_dial.h"

namespace kvl::bench {

// The figures of the test runs of one grid of dials.
struct GridFigures {
    // Journal time minus the edge's true time, every edge, in milliseconds.
    // Changes of a bouncing contact that came faster than the monitor
    // looked are spread over the span they came in, so some are early.
    std::vector<double> latencyMs;
    int edgesPlayed = 0;
    int edgesJournalled = 0;  // matched to a played edge of their line
    // Every recorded tick (nsi, nsa, nsr) minus the ideal sampler's tick.
    std::vector<double> tickDiffs;
    // Differences other than one tick late where the journal's latency
    // carried the edge past a tick boundary: all of them, and those for
    // which no edge of the line read then was journalled in another tick
    // than it came in.
    int ticksOff = 0;
    int ticksUnexplained = 0;
    int cyclesIdeal = 0;
    int cyclesEvaluated = 0;
    int cyclesCountedRight = 0;
    int cyclesFiguresEqual = 0;
};

// Everything measured with one driver under one load.
struct Figures {
    GridFigures clean;    // no bounce, "EP1"
    GridFigures bounced;  // 2 ms bounce, "EP3"
    std::vector<double> restCpuPercent;
    std::vector<double> dialCpuPercent;
    std::vector<double> restMonitorCpuPercent;
    std::vector<double> dialMonitorCpuPercent;
    std::vector<double> restWakeUpsPerS;
    bool realtime = true;  // every run's monitor thread ran real-time
};

// Adds one test run of the dial (bouncing or not), with the bounce
// compensation it ran with.
void judgeRun(const test::SimulatedDial &dial, bool bounced, int bounceDelay, const TestRun &run,
              Figures &into);

}  // namespace kvl::bench
