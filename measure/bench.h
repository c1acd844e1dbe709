// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what every operation of measuring, drawing and
// evaluating works on: the platform, the two shared records and the few
// texts of the start-up.
#pragma once

#include <string>

#include "measure/measurement_display.h"
#include "measure/pulse_record.h"
#include "platform/platform.h"
#include "strip/cycle_history.h"

namespace kvl {

struct Bench {
    Platform &platform;
    PulseRecord &record;
    CycleHistory &history;
    // The serial port chosen at start-up ("COM" and a number), empty when none.
    std::string selectedPort;
    // The working directory at start-up, ending in the path separator.
    std::string startDirectory;
    // drawStrip of the window (app/draw_strip.h): tone, strip, cycle history,
    // strip view and scroll position. The cycle evaluation and the
    // demonstration call it in the middle of their own work, where a cycle's
    // road puts it, but what it shows belongs to the window, which this
    // folder does not know; so whoever assembles the bench sets it.
    void (*drawStrip)(Bench &) = nullptr;
    // The lamps, readouts and toggle of the window, for the same reason.
    MeasurementDisplay *display = nullptr;
};

}  // namespace kvl
