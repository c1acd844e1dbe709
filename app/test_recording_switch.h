// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - starting and ending the recording of a test.
#pragma once

#include <cstdint>

#include "measure/session.h"

namespace kvl {

// The test has started: its port was opened at switchedOnUs and RTS driven
// at rtsOnUs (monotonic microseconds). Replaces the last test's recording.
void startTestRecording(Session &session, std::int64_t switchedOnUs, std::int64_t rtsOnUs);

// Copies what the port's journal still holds; called before the port is
// closed. Does nothing when no test is being recorded.
void endTestRecording(Session &session);

}  // namespace kvl
