// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the program when no test runs: idling, drawing, saving.
#include "bench/capture/after_test.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include "app/draw_strip.h"
#include "app/save_strips.h"
#include "app/ten_cycle_charts.h"
#include "bench/support/bench_clock.h"
#include "measure/ideal_dial.h"
#include "platform/catalogue.h"
#include "platform/qt/qt_controls.h"
#include "tests/support/fake_platform.h"
#include "tests/support/strip_cycles.h"
#include "tests/support/temp_folder.h"

namespace kvl::bench {

namespace {

// The event loop's unlimited wait, ended after a while by a click, once the
// window has repainted what the end of the test changed. Every time the
// loop's thread slept and was woken counts as a wake-up; the timer that
// ends the idling is the one expected.
void measureIdle(LiveProgram &program, AfterTest &out) {
    QCoreApplication::processEvents();
    usleep(200000);
    QCoreApplication::processEvents();
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    const double cpuBefore = processCpuMs();
    const double wallBefore = monotonicMs();
    QtControls &controls = program.controls();
    QTimer::singleShot(3000, [&] {
        // Taken before the click, whose own handling is not idling.
        out.idleCpuMs = processCpuMs() - cpuBefore;
        out.idleWallMs = monotonicMs() - wallBefore;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        out.idleWakeUps = after.ru_nvcsw - before.ru_nvcsw;
        if (auto *b = qobject_cast<QAbstractButton *>(controls.widget(ctl::helpButton))) b->click();
    });
    const WindowEvent end = program.session().platform.events.waitEvent();
    out.idleEnded = end.kind == WindowEvent::Kind::Control;
}

}  // namespace

AfterTest measureAfterTest(LiveProgram &program) {
    AfterTest out;
    measureIdle(program, out);
    Session &session = program.session();

    // The charts need an accepted set of ten cycles: the demonstration's.
    session.record.stripSlot = 0;
    showIdealDial(session);
    out.runningTimeChartMs = timeEach(10, [&] { drawRunningTimeChart(session); });
    out.pulsePauseChartMs = timeEach(10, [&] { drawPulsePauseChart(session); });
    out.chartsDrawn = program.pictures().find(pic::runningTimeChart) != nullptr &&
                      program.pictures().find(pic::pulsePauseChart) != nullptr;

    session.record.soundAvailable = 1;
    test::fillMeasuredCycle(session.record, test::idealPulses(10), 1000000, 980);
    out.stripMs = timeEach(50, [&] { drawStrip(session); });
    test::TempFolder folder;
    out.bmpMs = timeEach(3, [&] {
        program.dialogs().saveAnswers.push_back({folder.file("strips"), 0});
        saveStrips(session.platform, session.record, session.recording, session.startDirectory);
    });
    out.jpegMs = timeEach(3, [&] {
        program.dialogs().saveAnswers.push_back({folder.file("strips"), 1});
        saveStrips(session.platform, session.record, session.recording, session.startDirectory);
    });
    const auto names = folder.names();
    out.bothSaved = std::count(names.begin(), names.end(), "strips.bmp") == 1 &&
                    std::count(names.begin(), names.end(), "strips.jpg") == 1;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out.peakMemoryMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return out;
}

}  // namespace kvl::bench
