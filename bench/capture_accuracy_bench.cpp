// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how true and how cheap the running test measures, live.
//
// The real program (start sequence, Qt window offscreen, monitor thread,
// journal, capture and evaluation) runs a test in real time against a
// played serial driver whose lines follow a simulated dial on the real
// clock (bench/capture/live_program.h). Two drivers: one whose waits end at
// the edges (as TIOCMIWAIT does), one that cannot wait and is polled, each
// status query taking 1 ms. Every recorded tick is compared with the ideal
// sampler's, which runs the pass rules at every millisecond of the true
// dial (bench/capture/judge.h). All of it twice: on the machine as it is,
// and with two busy processes beside it. No serial device is opened.
//
// Run by hand: build/capture_accuracy_bench [--quick]
// (scripts/bench.sh capture_accuracy_bench --quick builds and runs it).
//   --quick   9 dials a grid instead of 81, a shorter rest: about 2 minutes
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "bench/capture/after_test.h"
#include "bench/capture/grids.h"
#include "bench/capture/report.h"
#include "bench/support/bench_clock.h"
#include "bench/support/busy_load.h"
#include "tests/support/offscreen_screen.h"

int main(int argc, char **argv) {
    using namespace kvl::bench;
    const double mainEnteredMs = monotonicMs();
    const auto execToMainMs = msSinceExec();
    bool quick = false;
    for (int i = 1; i < argc; ++i) quick = quick || std::strcmp(argv[i], "--quick") == 0;
    // A desktop screen, on which the window has room at its own size.
    const kvl::test::OffscreenScreen screen;
    Conditions conditions{quick, 2, loadAverage(), {}, {}, 0};

    QApplication application(argc, argv);
    LiveProgram program(mainEnteredMs, execToMainMs);
    if (!program.portFound()) {
        std::fprintf(stderr, "the played port was not found at start-up\n");
        return 1;
    }
    conditions.bareWakeUpsPercent = bareWakeUpsPercent(2000);
    std::vector<DriverFigures> drivers{{"waits for changes", {}, {}},
                                       {"polled, 1 ms query", {}, {}}};
    const PlayedDriver::Kind kinds[] = {{true, std::chrono::microseconds(0)},
                                        {false, std::chrono::microseconds(1000)}};
    for (bool busy : {false, true}) {
        const BusyLoad load(busy ? conditions.busyProcesses : 0);
        for (std::size_t k = 0; k < drivers.size(); ++k) {
            std::fprintf(stderr, "%s, %s:\n", drivers[k].name.c_str(),
                         busy ? "beside busy processes" : "quiet");
            (busy ? drivers[k].busy : drivers[k].quiet) = measureDriver(program, kinds[k], quick);
        }
        (busy ? conditions.loadAfterBusy : conditions.loadAfterQuiet) = loadAverage();
    }
    const AfterTest after = measureAfterTest(program);
    printReport(conditions, drivers, program.startUp(), after);
    return 0;
}
