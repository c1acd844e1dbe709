// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - starting and ending the recording of a test.
#include "app/test_recording_switch.h"

#include "app/version.h"

namespace kvl {

void startTestRecording(Session &session, std::int64_t switchedOnUs, std::int64_t rtsOnUs) {
    RecordingStart start;
    start.switchedOnUs = switchedOnUs;
    start.rtsOnUs = rtsOnUs;
    start.switchedOnAt = session.platform.clock.localDateTime();
    start.program = "Korvalin " KVL_VERSION;
    start.port = session.selectedPort;
    start.adapterDriver = session.platform.lines.adapterIdentity(session.selectedPort).driver;
    // The button shows the setting, one more than the delay between the two reads.
    start.bounceSetting = session.record.bounceDelay + 1;
    beginRecording(session.recording, start);
}

void endTestRecording(Session &session) {
    endRecording(session.recording, session.platform.lines.journal(),
                 session.platform.clock.monotonicUs());
}

}  // namespace kvl
