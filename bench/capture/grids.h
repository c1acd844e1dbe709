// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the dials played in a live test, and one driver's whole share.
#pragma once

#include "bench/capture/judge.h"
#include "bench/capture/live_program.h"

namespace kvl::bench {

// Plays the grid of dials twice through a driver of the kind, as tests of
// their own: clean with "EP1" (bounceDelay 0), after a rest of the dial that
// measures the processor of a test in waiting; and with a 2 ms bounce at
// every nsi edge with "EP3" (bounceDelay 2). quick plays 9 dials a grid,
// the full run 81. Edges are judged against the model's latency target,
// with or without busy processes, the witness telling the machine's stalls.
Figures measureDriver(LiveProgram &program, const test::DriverModel &model, bool quick, bool busy,
                      const StallWitness &witness);

}  // namespace kvl::bench
