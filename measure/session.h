// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - one run of the program as the operations of the
// measuring and of the window see it: the platform, the two shared records
// and the few texts of the start-up. The strips, charts, reference and
// contact lines take only the parts they use.
#pragma once

#include <string>

#include "measure/cycle_history.h"
#include "measure/measurement_display.h"
#include "measure/pulse_record.h"
#include "measure/test_recording.h"
#include "platform/platform.h"

namespace kvl {

struct Session {
    Platform &platform;
    PulseRecord &record;
    CycleHistory &history;
    // The serial port chosen at start-up ("COM" and a number), empty when none.
    std::string selectedPort;
    // The working directory at start-up, ending in the path separator.
    std::string startDirectory;
    // What the measuring shows goes to the window, which this folder does not
    // know: lamps, readouts, the toggle and a finished cycle's strip.
    MeasurementDisplay &display;
    // The norm the test protocol is judged against (an index into
    // dialNorms()); the user's choice lasts until the program ends.
    int protocolNorm = 0;
    // What the last test saw, for saving after it ended.
    TestRecording recording{};
};

}  // namespace kvl
