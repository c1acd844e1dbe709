// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the last test saw, kept for saving after it ended.
#include "measure/test_recording.h"

#include <algorithm>

#include "measure/journal_cursor.h"

namespace kvl {

namespace {

// A change at or after switching on; one from before gives the levels at it.
void keepChange(TestRecording &recording, LineChange change) {
    change.atUs = std::max(change.atUs, recording.switchedOnUs);
    std::vector<LineChange> &changes = recording.changes;
    if (!changes.empty() && changes.back().atUs == change.atUs) {
        // Two entries of one microsecond (RTS rising right after the open):
        // the later levels hold from it on.
        changes.back().levels = change.levels;
        if (changes.size() > 1 && changes[changes.size() - 2].levels == change.levels)
            changes.pop_back();
        return;
    }
    if (!changes.empty() && changes.back().levels == change.levels) return;
    changes.push_back(change);
}

JournalMark copyEntries(TestRecording &recording, const LineJournal &journal) {
    const JournalMark mark = journal.mark();
    std::uint64_t index = recording.nextEntry;
    if (mark.written > index)
        recording.changes.reserve(recording.changes.size() + (mark.written - index));
    while (index < mark.written) {
        LineChange change;
        if (journal.entry(index, change)) {
            keepChange(recording, change);
            ++index;
            continue;
        }
        // The ring went round since the last copy: what came before the
        // oldest entry it still holds is lost, and the levels in between
        // are unknown. The recording begins again at that entry.
        std::uint64_t oldest = 0;
        if (!oldestReadableEntry(journal, index, mark.written, oldest, change)) break;
        // Changes lost from before switching on (a port an earlier test left
        // open) cost nothing: the oldest held still gives the levels then.
        if (change.atUs > recording.switchedOnUs) {
            recording.overran = true;
            recording.lostChanges += oldest - index;
        }
        recording.changes.clear();
        keepChange(recording, change);
        index = oldest + 1;
    }
    recording.nextEntry = index;
    return mark;
}

}  // namespace

void beginRecording(TestRecording &recording, const RecordingStart &start) {
    recording = TestRecording{};
    recording.exists = true;
    recording.running = true;
    recording.switchedOnUs = start.switchedOnUs;
    recording.rtsOnUs = start.rtsOnUs;
    recording.endUs = start.switchedOnUs;
    recording.switchedOnAt = start.switchedOnAt;
    recording.program = start.program;
    recording.port = start.port;
    recording.adapterDriver = start.adapterDriver;
    recording.bounceSetting = start.bounceSetting;
}

void copyJournal(TestRecording &recording, const LineJournal &journal) {
    if (!recording.running) return;
    const JournalMark mark = copyEntries(recording, journal);
    if (!mark.answering) recording.portLost = true;
}

void endRecording(TestRecording &recording, const LineJournal *journal, std::int64_t nowUs) {
    if (!recording.running) return;
    std::int64_t endUs = nowUs;
    if (journal) {
        const JournalMark mark = copyEntries(recording, *journal);
        if (!mark.answering) {
            recording.portLost = true;
            // Nothing is known of the lines after the last instant the
            // journal was complete for.
            endUs = std::min(endUs, mark.completeUntilUs);
        }
    }
    // The end lies after every change, so that each has a length.
    if (!recording.changes.empty()) endUs = std::max(endUs, recording.changes.back().atUs + 1);
    recording.endUs = std::max(endUs, recording.switchedOnUs);
    recording.running = false;
}

void recordCycle(TestRecording &recording, const PulseRecord &record, const LocalDateTime &at) {
    if (!recording.running) return;
    RecordedCycle cycle;
    cycle.evaluatedAt = at;
    cycle.nsiCount = std::clamp(record.nsiCount, 0, nsiSlots);
    cycle.nsiEdgeUs = record.nsiEdgeUs;
    cycle.nsaCount = std::clamp(record.nsaCount, 0, 2);
    for (int i = 0; i < cycle.nsaCount; ++i) cycle.nsaEdgeUs[i] = record.nsaEdgeUs[i];
    cycle.pulseFrequency = record.pulseFrequency;
    cycle.closedPercent = record.closedPercent;
    recording.cycles.push_back(cycle);
}

}  // namespace kvl
