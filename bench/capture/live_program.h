// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the program run live on a played serial driver.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bench/support/played_driver.h"
#include "measure/session.h"
#include "platform/line_journal.h"
#include "tests/support/simulated_dial.h"

namespace kvl {
class QtControls;
class MemoryPictureStore;
namespace test {
class FakeDialogs;
}
}  // namespace kvl

namespace kvl::bench {

// What one test, switched on before the dial starts and off after it ends,
// leaves behind.
struct TestRun {
    // Dial time 0 in microseconds of the monotonic clock: a tick boundary.
    std::int64_t zeroUs = 0;
    // The edges as the driver played them (bench/support/played_driver.h),
    // and how that driver answered.
    std::vector<PlayedEdge> script;
    test::DriverModel model = test::ftdiSio;
    // Every journal entry from the port's opening to the end of the test.
    std::vector<LineChange> journal;
    // The record as each cycle's evaluation left it, before the strip.
    std::vector<PulseRecord> evaluations;
    // Processor time of the whole program (window and monitor thread) in
    // per cent of one core, with the dial at rest and while dialling.
    double restCpuPercent = NAN;
    double dialCpuPercent = NAN;
    // The monitor thread's share of it.
    double restMonitorCpuPercent = NAN;
    double dialMonitorCpuPercent = NAN;
    // Wake-ups of the monitor thread per second, dial at rest.
    double restWakeUpsPerS = NAN;
    bool realtime = false;
};

struct StartUpTimes {
    std::optional<double> execToMainMs;
    double applicationReadyMs = 0;  // all from entering main
    double windowShownMs = 0;
    double startSequenceDoneMs = 0;
    double firstPaintDoneMs = 0;
};

// The real program, built by its own start sequence, with the Qt window on
// the offscreen platform and the real contact lines (monitor thread and
// journal) on a pseudo-terminal whose modem status comes from a played
// driver. Sound and message boxes are fakes that never hold the window
// thread. A QApplication must exist.
class LiveProgram {
public:
    LiveProgram(double mainEnteredMs, std::optional<double> execToMainMs);
    ~LiveProgram();

    bool portFound() const;
    const StartUpTimes &startUp() const;

    // Presses the toggle, lets the dial (its time 0 at zeroUs, a tick
    // boundary at least 100 ms ahead) play through a driver of the kind,
    // and releases the toggle when it has ended. The processor is measured
    // at rest over [restFromMs, restToMs) of dial time, dialling after.
    TestRun runTest(const test::SimulatedDial &dial, std::int64_t zeroUs,
                    const test::DriverModel &model, int bounceDelay, double restFromMs,
                    double restToMs);

    Session &session();
    QtControls &controls();
    MemoryPictureStore &pictures();
    test::FakeDialogs &dialogs();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

// The dial's edges as a driver plays them: each at the first microsecond
// at or after its true moment, so that an edge falls before a tick's
// instant exactly when it does on the dial.
std::vector<PlayedEdge> scriptOf(const test::SimulatedDial &dial, std::int64_t zeroUs);

}  // namespace kvl::bench
