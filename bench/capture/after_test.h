// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the program when no test runs: idling, drawing, saving.
#pragma once

#include "bench/capture/live_program.h"

namespace kvl::bench {

struct AfterTest {
    // The event loop's unlimited wait, over about 3 s.
    long idleWakeUps = 0;
    double idleCpuMs = 0;
    double idleWallMs = 0;
    bool idleEnded = false;  // the click that ends it came through
    double stripMs = 0;      // drawStrip of a digit 0
    double runningTimeChartMs = 0;
    double pulsePauseChartMs = 0;
    bool chartsDrawn = false;
    double bmpMs = 0;
    double jpegMs = 0;
    bool bothSaved = false;
    double peakMemoryMiB = 0;
};

AfterTest measureAfterTest(LiveProgram &program);

}  // namespace kvl::bench
