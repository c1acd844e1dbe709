// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the journal of line changes: a ring one thread writes and others read
// without locks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/line_journal.h"
#include "platform/linux/monotonic_clock.h"

namespace kvl {

// One writer (the thread that follows the port) appends and confirms; any
// number of readers copy entries and marks at any time, without locks and
// without ever waiting for the writer.
//
// Each slot carries the index of the entry it holds, so a reader can tell an
// entry that has been overwritten (or is being overwritten) from the one it
// asked for: it reads the slot's tag, the time, then the tag again, and
// takes the entry only when both tags name its index and no write was under
// way. Every field is an atomic, so there is no data race even while a
// writer laps a slow reader.
class LineJournalRing : public LineJournal {
public:
    // 2^20 entries of 16 bytes: 16 MiB of address space, of which only the
    // pages written so far take memory (the ring comes zeroed from the
    // system, page by page). A dial cycle of a bouncing digit 0 writes a few
    // hundred entries; a contact that chatters at 1 kHz without pause
    // fills the ring in 17 minutes, and a reader is never more than one
    // warning box behind.
    static constexpr unsigned defaultCapacityLog2 = 20;
    // A query that has not answered after this long makes the port count as
    // not answering, even while it still hangs. Far above a USB round trip
    // (1 to 2 ms) and a normal thread's scheduling delays on a busy desktop.
    static constexpr std::chrono::milliseconds answerBound{200};

    using NowUs = std::int64_t (*)();

    explicit LineJournalRing(unsigned capacityLog2 = defaultCapacityLog2,
                             NowUs now = monotonicNowUs);
    ~LineJournalRing() override;
    LineJournalRing(const LineJournalRing &) = delete;
    LineJournalRing &operator=(const LineJournalRing &) = delete;

    std::uint64_t capacity() const { return m_mask + 1; }

    // Writer side. Times must not decrease from one entry to the next, and
    // an entry's time must lie after every instant confirmed so far.
    void append(const LineChange &change);
    // All changes before usUntil are in the journal.
    void confirm(std::int64_t usUntil);
    // A query of the port begins or ends; one that lasts longer than
    // answerBound makes the port count as not answering from then on.
    void queryBegins(std::int64_t atUs);
    void queryEnds();
    void setNotAnswering();

    // Reader side.
    JournalMark mark() const override;
    bool entry(std::uint64_t index, LineChange &out) const override;
    // Answering and at least one entry written: the levels of the latest
    // entry; otherwise -1.
    int latestLevels() const;

private:
    struct Slot {
        // (index + 1) << tagShift | levels, or with writingFlag while the
        // writer fills the slot; 0 for a slot never written.
        std::atomic<std::uint64_t> tag;
        std::atomic<std::int64_t> atUs;
    };
    bool answering() const;
    std::size_t bytes() const { return static_cast<std::size_t>(capacity()) * sizeof(Slot); }

    Slot *m_slots = nullptr;
    std::uint64_t m_mask = 0;
    NowUs m_now;
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::int64_t> m_completeUntilUs{0};
    std::atomic<std::int64_t> m_queryStartedUs{0};
    std::atomic<int> m_latestLevels{-1};
    // Set by the writer, or by a reader that finds a query overdue: once a
    // reader was told the port does not answer, it stays that way.
    mutable std::atomic<bool> m_notAnswering{false};
};

}  // namespace kvl
