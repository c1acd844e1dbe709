// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the ideal-dial demonstration.
#include "measure/ideal_dial.h"

#include <cstdint>

namespace kvl {

namespace {

// A perfect digit 0: ten pulses opening every 100 ms, each open for 62 ms and
// closed for 38 ms (10 Hz, 38 % closed); nsa and nsr return at 980 ms.
constexpr int idealPulses = 10;
constexpr int idealPeriodMs = 100;
constexpr int idealOpenMs = 62;
constexpr std::int32_t idealRestMs = 980;
constexpr int demoStrips = 10;
// What the readouts show for it: the slider counts half-hertz steps.
constexpr int idealFrequencySlider = 2 * 1000 / idealPeriodMs;
constexpr int idealClosedPercent = (idealPeriodMs - idealOpenMs) * 100 / idealPeriodMs;

void writeIdealCycle(PulseRecord &record) {
    const int count = 2 * idealPulses;
    record.nsiTimes[0] = 0;
    record.nsiTimes[1] = idealOpenMs;
    for (int i = 2; i < count; i += 2) {
        record.nsiTimes[i] = idealPeriodMs / 2 * i;
        record.nsiTimes[i + 1] = record.nsiTimes[i] + idealOpenMs;
    }
    record.nsiTimes[count] = TimeSentinel;
    // Its edges lie on whole milliseconds, so the protocol's figures of the
    // demonstration are the ideal ones too.
    for (int i = 0; i < count; ++i) record.nsiEdgeUs[i] = std::int64_t{record.nsiTimes[i]} * 1000;
    record.nsiRejected = 0;
    record.nsrCount = 2;
    record.nsrTimes[0] = 0;
    record.nsrTimes[1] = idealRestMs;
    record.nsaTimes[0] = 0;
    record.nsaTimes[1] = idealRestMs;
    record.nsaEdgeUs[0] = 0;
    record.nsaEdgeUs[1] = std::int64_t{idealRestMs} * 1000;
    record.nsaAbsent = 0;
    record.nsiCount = count;
}

}  // namespace

void showIdealDial(Session &session) {
    PulseRecord &record = session.record;
    MeasurementDisplay &display = session.display;

    display.disableTenCycleEvaluation();
    record.demoMode = 1;
    record.cycleOrigin = 0;

    for (int n = 1; n <= 10; ++n) display.showDigitLamp(n, true);
    display.showContact(Contact::Nsi, 1);
    display.showContact(Contact::Nsr, 1);
    display.showContact(Contact::Nsa, 0);
    display.showFrequency("10,0", idealFrequencySlider);
    display.showClosedPercent("38", idealClosedPercent);

    writeIdealCycle(record);
    // Each strip waits for its tone (without sound a silent beep of the
    // same length): the window is shown painted before the first wait, not
    // after the last.
    display.repaintWindowNow();

    // No window events are taken between the strips, so each one is painted
    // at once or the user would only ever see the last. The strips are drawn
    // and shown by the window.
    for (int strip = 0; strip < demoStrips; ++strip) {
        display.showCycleStrip(session);
        display.repaintStripNow(record.stripSlot);
    }
    record.demoMode = 0;
}

}  // namespace kvl
