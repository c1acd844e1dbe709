// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a live test judged against the sampler that never misses a
// tick.
#pragma once

#include <vector>

#include "bench/capture/live_program.h"
#include "bench/support/stall_witness.h"
#include "tests/support/simulated_dial.h"

namespace kvl::bench {

// The figures of the test runs of one grid of dials.
struct GridFigures {
    // Journal time minus the edge's true time, every edge, in milliseconds.
    // Changes of a bouncing contact that came faster than the monitor
    // looked are spread over the span they came in, so some are early.
    std::vector<double> latencyMs;
    // Journal time minus the instant the driver learnt of the edge (its
    // status packet on ftdi_sio, the edge itself elsewhere).
    std::vector<double> latencyAfterNoticeMs;
    // The latencies the target is judged on: those of the driver that
    // waits from its notice, those of the polled one from the edge, less
    // the edges that came late while the witness thread stalled too.
    std::vector<double> latencyJudgedMs;
    // Edges later than the target: while the machine stalled (the witness
    // woke late too), and while it did not (the program).
    int lateWithMachine = 0;
    int lateWithoutMachine = 0;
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

// The latency target of the driver's model: p99 within 0.3 ms quiet and
// 1 ms beside busy processes for a driver that waits, within one status
// query and 0.3 ms for a polled one.
double latencyTargetMs(const test::DriverModel &model, bool busy);

// Adds one test run of the dial (bouncing or not), with the bounce
// compensation it ran with; an edge later than lateMs is told apart by the
// witness.
void judgeRun(const test::SimulatedDial &dial, bool bounced, int bounceDelay, const TestRun &run,
              double lateMs, const StallWitness &witness, Figures &into);

}  // namespace kvl::bench
