// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the capture benchmark's table.
#pragma once

#include <string>
#include <vector>

#include "bench/capture/after_test.h"
#include "bench/capture/judge.h"
#include "bench/capture/live_program.h"

namespace kvl::bench {

struct DriverFigures {
    test::DriverModel model;
    Figures quiet;  // the machine as it is
    Figures busy;   // with the busy processes beside it
};

struct Conditions {
    bool quick = false;
    int busyProcesses = 0;
    // Load averages before the runs, after the quiet ones, after the busy ones.
    std::string loadBefore, loadAfterQuiet, loadAfterBusy;
    // What 1000 bare wake-ups a second cost this machine (bareWakeUpsPercent).
    double bareWakeUpsPercent = 0;
    // The witness thread's stalls during the quiet and the busy runs, and
    // how long those ran.
    StallWitness::Summary quietStalls, busyStalls;
    double quietSeconds = 0, busySeconds = 0;
};

void printReport(const Conditions &conditions, const std::vector<DriverFigures> &drivers,
                 const StartUpTimes &startUp, const AfterTest &after);

}  // namespace kvl::bench
