// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the last test saw, kept for saving after it
// ended: every line change from switching on to switching off, and every
// evaluated cycle.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/pulse_record.h"
#include "platform/clock.h"
#include "platform/line_journal.h"

namespace kvl {

// One evaluated cycle as the evaluation left it.
struct RecordedCycle {
    // The local time at which it was evaluated, as its strip shows it.
    LocalDateTime evaluatedAt;
    std::int32_t nsiCount = 0;
    // Microseconds of the monotonic clock of the stored nsi changes,
    // openings at even indices.
    std::array<std::int64_t, nsiSlots> nsiEdgeUs{};
    std::int32_t nsaCount = 0;
    std::array<std::int64_t, 2> nsaEdgeUs{};
    float pulseFrequency = 0.0f;
    std::int32_t closedPercent = 0;
};

struct TestRecording {
    // A test was started since the program began: only then is there
    // anything to save.
    bool exists = false;
    // From switching on until switching off or a lost port; while it runs
    // the journal of the open port holds the changes not yet copied.
    bool running = false;

    // Times of the monotonic clock, in microseconds.
    std::int64_t switchedOnUs = 0;
    std::int64_t rtsOnUs = 0;
    // Switching off, or the last look at a port that stopped answering.
    std::int64_t endUs = 0;
    LocalDateTime switchedOnAt;

    std::string program;  // name and version
    std::string port;
    std::string adapterDriver;  // empty when unknown
    // As the bounce button showed it: 1 is the norm, "EP1".
    int bounceSetting = 1;

    // The line changes copied out of the journal, oldest first. The first
    // holds the levels from the start of the recording on.
    std::vector<LineChange> changes;
    // The journal's index of the next entry to copy.
    std::uint64_t nextEntry = 0;
    // The journal went round before the changes were copied: the oldest
    // changes are lost, and the recording begins at the oldest one held.
    bool overran = false;
    std::uint64_t lostChanges = 0;
    // The port stopped answering: nothing is known after endUs.
    bool portLost = false;

    std::vector<RecordedCycle> cycles;
};

struct RecordingStart {
    std::int64_t switchedOnUs = 0;
    std::int64_t rtsOnUs = 0;
    LocalDateTime switchedOnAt;
    std::string program;
    std::string port;
    std::string adapterDriver;
    int bounceSetting = 1;
};

// Starts a new recording in place of the last one.
void beginRecording(TestRecording &recording, const RecordingStart &start);

// Copies the journal's entries written since the last copy. Entries from
// before switching on (a port left open by an earlier test) only give the
// levels at switching on.
void copyJournal(TestRecording &recording, const LineJournal &journal);

// The end of the recording: the journal of the port (nullptr when none is
// open any more) is copied a last time.
void endRecording(TestRecording &recording, const LineJournal *journal, std::int64_t nowUs);

// Keeps the figures of a cycle the evaluation has just finished.
void recordCycle(TestRecording &recording, const PulseRecord &record, const LocalDateTime &at);

}  // namespace kvl
