// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - the program run live on a played serial driver.
#include "bench/capture/live_program.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/dispatch.h"
#include "app/draw_strip.h"
#include "app/start_sequence.h"
#include "app/test_switch.h"
#include "app/window_measurement_display.h"
#include "bench/support/bench_clock.h"
#include "contacts/realtime_priority.h"
#include "contacts/serial_contact_lines.h"
#include "platform/catalogue.h"
#include "platform/linux/system_clock.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_events.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pseudo_terminal.h"

namespace kvl::bench {

namespace {

// Where the evaluations of the running test go.
std::vector<PulseRecord> *evaluationsNow = nullptr;

// The window's display, noting each evaluated cycle before its strip is drawn.
class NotingDisplay : public WindowMeasurementDisplay {
public:
    using WindowMeasurementDisplay::WindowMeasurementDisplay;
    void showCycleStrip(Session &session) override {
        if (evaluationsNow) evaluationsNow->push_back(session.record);
        WindowMeasurementDisplay::showCycleStrip(session);
    }
};

// Stands between the capture and the real event wait. At each look of the
// window thread it notes the processor time at the phase boundaries, and
// once the dial has ended it copies the journal and releases the toggle,
// as a user would.
class Recorder : public EventSource {
public:
    // driver: the one the port's opening made, once the toggle's action opened it.
    Recorder(EventSource &inner, Session &session, const std::shared_ptr<PlayedDriver> &driver)
        : m_inner(inner), m_session(session), m_driver(driver) {}

    WindowEvent waitEvent() override { return m_inner.waitEvent(); }
    WindowEvent waitEvent(int maxMs) override {
        if (m_run) look();
        return m_inner.waitEvent(maxMs);
    }

    void begin(TestRun &run, double restFromMs, double restToMs, double stopMs) {
        m_run = &run;
        m_restFromMs = restFromMs;
        m_restToMs = restToMs;
        m_stopMs = stopMs;
        m_phase = 0;
    }
    // The test is over, even if the capture never ran (nsi read open).
    void end() { m_run = nullptr; }

private:
    void look() {
        const double now = monotonicMs();
        if (m_phase == 0 && now >= m_restFromMs) {
            m_cpuMs = processCpuMs();
            m_monitorNs = threadCpuNs(m_driver->threadId());
            m_wallMs = now;
            m_wakeUps = m_driver->wakeUps();
            m_phase = 1;
        }
        if (m_phase == 1 && now >= m_restToMs) {
            const double cpu = processCpuMs();
            const long long monitorNs = threadCpuNs(m_driver->threadId());
            // A window too short to tell anything (no rest asked for) stays empty.
            if (now - m_wallMs > 100) {
                m_run->restCpuPercent = 100 * (cpu - m_cpuMs) / (now - m_wallMs);
                m_run->restMonitorCpuPercent = (monitorNs - m_monitorNs) / 1e4 / (now - m_wallMs);
                m_run->restWakeUpsPerS =
                    1000.0 * (m_driver->wakeUps() - m_wakeUps) / (now - m_wallMs);
            }
            m_cpuMs = cpu;
            m_monitorNs = monitorNs;
            m_wallMs = now;
            m_phase = 2;
        }
        if (m_phase == 2 && now >= m_stopMs) {
            m_run->dialCpuPercent = 100 * (processCpuMs() - m_cpuMs) / (now - m_wallMs);
            m_run->dialMonitorCpuPercent =
                (threadCpuNs(m_driver->threadId()) - m_monitorNs) / 1e4 / (now - m_wallMs);
            m_run->realtime = threadIsRealtime(m_driver->threadId());
            if (const LineJournal *journal = m_session.platform.lines.journal()) {
                const std::uint64_t written = journal->mark().written;
                for (std::uint64_t i = 0; i < written; ++i) {
                    LineChange c;
                    if (journal->entry(i, c)) m_run->journal.push_back(c);
                }
            }
            m_session.platform.controls.setState(ctl::testToggle, 0);
            m_run = nullptr;
        }
    }

    EventSource &m_inner;
    Session &m_session;
    const std::shared_ptr<PlayedDriver> &m_driver;
    TestRun *m_run = nullptr;
    double m_restFromMs = 0, m_restToMs = 0, m_stopMs = 0;
    int m_phase = 0;
    double m_cpuMs = 0, m_wallMs = 0;
    long long m_monitorNs = 0;
    long m_wakeUps = 0;
};

}  // namespace

struct LiveProgram::Parts {
    // The port the real contact lines open; the played driver stands behind it.
    test::PseudoTerminal pty;
    // What the next opening of the port plays: at rest (nsi closed) while
    // the start-up probes the ports.
    test::DriverModel model = test::ftdiSio;
    std::vector<PlayedEdge> script;
    std::shared_ptr<PlayedDriver> driver;

    MemoryPictureStore pictures;
    QtControls controls{pictures};
    QtEvents qtEvents{controls};
    test::FakeDialogs dialogs;
    test::FakeSound sound;  // works, and neither tone nor beep holds the loop
    SerialContactLines lines{[this](const std::string &port) {
                                 return port == "COM1" && pty.ok() ? std::optional(pty.slavePath())
                                                                   : std::nullopt;
                             },
                             [this](int) {
                                 driver = std::make_shared<PlayedDriver>(model, TIOCM_CD, script);
                                 return driver;
                             }};
    SystemClock clock;
    test::FakeSystem system;
    PulseRecord record;
    CycleHistory history;
    Recorder recorder{qtEvents, session, driver};
    Platform platform{controls, pictures, recorder, dialogs, sound, lines, clock, system};
    NotingDisplay display{controls, dialogs};
    Session session{platform, record, history, {}, {}, display};
    StartUpTimes startUp;
};

LiveProgram::LiveProgram(double mainEnteredMs, std::optional<double> execToMainMs)
    : m(std::make_unique<Parts>()) {
    StartUpTimes &t = m->startUp;
    t.execToMainMs = execToMainMs;
    t.applicationReadyMs = monotonicMs() - mainEnteredMs;
    StartSteps steps = programStartSteps();
    const auto demonstration = steps.showIdealDial;
    steps.showIdealDial = [&](Session &b) {
        t.windowShownMs = monotonicMs() - mainEnteredMs;
        demonstration(b);
    };
    startSequence(m->session, steps);
    t.startSequenceDoneMs = monotonicMs() - mainEnteredMs;
    QCoreApplication::processEvents();
    t.firstPaintDoneMs = monotonicMs() - mainEnteredMs;
}

LiveProgram::~LiveProgram() = default;

bool LiveProgram::portFound() const {
    return m->session.selectedPort == "COM1";
}

const StartUpTimes &LiveProgram::startUp() const {
    return m->startUp;
}

TestRun LiveProgram::runTest(const test::SimulatedDial &dial, std::int64_t zeroUs,
                             const test::DriverModel &model, int bounceDelay, double restFromMs,
                             double restToMs) {
    TestRun run;
    run.zeroUs = zeroUs;
    run.script = scriptOf(dial, zeroUs);
    m->model = model;
    run.model = model;
    m->script = run.script;
    m->record.bounceDelay = bounceDelay;
    const double zeroMs = static_cast<double>(zeroUs) / 1000.0;
    evaluationsNow = &run.evaluations;
    m->recorder.begin(run, zeroMs + restFromMs, zeroMs + restToMs, zeroMs + dial.endMs());
    m->controls.setState(ctl::testToggle, 1);
    switchTestOnAndDispatch(m->session);
    m->recorder.end();
    evaluationsNow = nullptr;
    return run;
}

Session &LiveProgram::session() {
    return m->session;
}
QtControls &LiveProgram::controls() {
    return m->controls;
}
MemoryPictureStore &LiveProgram::pictures() {
    return m->pictures;
}
test::FakeDialogs &LiveProgram::dialogs() {
    return m->dialogs;
}

std::vector<PlayedEdge> scriptOf(const test::SimulatedDial &dial, std::int64_t zeroUs) {
    std::vector<double> moments;
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri}) {
        const auto &c = dial.changes(line);
        moments.insert(moments.end(), c.begin(), c.end());
    }
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    std::vector<PlayedEdge> script;
    for (double ms : moments) {
        int bits = 0;
        if (dial.level(ModemLine::Dcd, ms)) bits |= TIOCM_CD;
        if (dial.level(ModemLine::Dsr, ms)) bits |= TIOCM_DSR;
        if (dial.level(ModemLine::Ri, ms)) bits |= TIOCM_RI;
        script.push_back({zeroUs + static_cast<std::int64_t>(std::ceil(ms * 1000.0 - 1e-6)), bits});
    }
    return script;
}

}  // namespace kvl::bench
