// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how true and how cheap the running test measures, live.
//
// The real program (start sequence, Qt window offscreen, monitor thread,
// journal, capture and evaluation) runs a test in real time against a
// played serial driver whose lines follow a simulated dial on the real
// clock (bench/capture/live_program.h). Four drivers, each answering as its
// kernel driver does (tests/support/driver_models.h): ftdi_sio with 1 ms
// status packets, ch341 (waits, no counters), cp210x (polled, frozen
// counters, 0.5 ms status query) and the 8250. Every recorded tick is
// compared with the ideal sampler's, which runs the pass rules at every
// millisecond of the true dial (bench/capture/judge.h). All of it twice: on
// the machine as it is, and with two busy processes beside it, with a
// witness thread beside every run that tells the machine's own stalls from
// the program's. No serial device is opened.
//
// Run by hand: build/capture_accuracy_bench [--quick]
// (scripts/bench.sh capture_accuracy_bench --quick builds and runs it).
//   --quick   9 dials a grid instead of 81, a shorter rest: about 4 minutes
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "bench/capture/after_test.h"
#include "bench/capture/grids.h"
#include "bench/capture/report.h"
#include "bench/support/bench_clock.h"
#include "bench/support/busy_load.h"
#include "bench/support/stall_witness.h"
#include "tests/support/offscreen_screen.h"

int main(int argc, char **argv) {
    using namespace kvl::bench;
    const double mainEnteredMs = monotonicMs();
    const auto execToMainMs = msSinceExec();
    bool quick = false;
    for (int i = 1; i < argc; ++i) quick = quick || std::strcmp(argv[i], "--quick") == 0;
    // A desktop screen, on which the window has room at its own size.
    const kvl::test::OffscreenScreen screen;
    Conditions conditions;
    conditions.quick = quick;
    conditions.busyProcesses = 2;
    conditions.loadBefore = loadAverage();

    QApplication application(argc, argv);
    LiveProgram program(mainEnteredMs, execToMainMs);
    if (!program.portFound()) {
        std::fprintf(stderr, "the played port was not found at start-up\n");
        return 1;
    }
    conditions.bareWakeUpsPercent = bareWakeUpsPercent(2000);
    std::vector<DriverFigures> drivers{{kvl::test::ftdiSio, {}, {}},
                                       {kvl::test::ch341, {}, {}},
                                       {kvl::test::cp210x, {}, {}},
                                       {kvl::test::uart8250, {}, {}}};
    const StallWitness witness;
    for (bool busy : {false, true}) {
        const BusyLoad load(busy ? conditions.busyProcesses : 0);
        const double fromMs = monotonicMs();
        for (DriverFigures &d : drivers) {
            std::fprintf(stderr, "%s, %s:\n", d.model.name,
                         busy ? "beside busy processes" : "quiet");
            (busy ? d.busy : d.quiet) = measureDriver(program, d.model, quick, busy, witness);
        }
        const double toMs = monotonicMs();
        const auto summary = witness.between(static_cast<std::int64_t>(fromMs * 1000),
                                             static_cast<std::int64_t>(toMs * 1000));
        (busy ? conditions.busyStalls : conditions.quietStalls) = summary;
        (busy ? conditions.busySeconds : conditions.quietSeconds) = (toMs - fromMs) / 1000;
        (busy ? conditions.loadAfterBusy : conditions.loadAfterQuiet) = loadAverage();
    }
    const AfterTest after = measureAfterTest(program);
    printReport(conditions, drivers, program.startUp(), after);
    return 0;
}
