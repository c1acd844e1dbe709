// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - walking forward through the journal of line changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/line_journal.h"

namespace kvl {

// The levels of the three inputs at ever later instants, read from a journal
// that the thread following the port keeps writing meanwhile.
class JournalCursor {
public:
    explicit JournalCursor(const LineJournal &journal) : m_journal(journal) {}

    // The levels at instant `us`; the instants asked of one cursor never go
    // back. `written` is the count of a mark whose completeUntilUs is not
    // before `us`, so every change up to `us` is among those entries. Empty
    // when an entry it needs has been overwritten: the reader fell behind
    // the ring by a whole turn.
    std::optional<unsigned> levelsAt(std::int64_t us, std::uint64_t written);

    // Goes on from entry `index`, whose content is `change`, as if it had
    // just been read.
    void restartAt(std::uint64_t index, const LineChange &change);

    // The index of the first entry not read yet.
    std::uint64_t next() const { return m_next; }

    // The instant of the latest change of `line` the cursor has passed, so
    // that a change the passes accept at a tick keeps the microsecond at
    // which it came; the instant of entry 0 before any change.
    std::int64_t lastChangeUs(ModemLine line) const { return m_lastChangeUs[indexOf(line)]; }
    // How many changes of `line` the cursor has passed.
    std::uint64_t changesPassed(ModemLine line) const { return m_changes[indexOf(line)]; }

private:
    static constexpr std::size_t indexOf(ModemLine line) { return static_cast<std::size_t>(line); }

    const LineJournal &m_journal;
    std::uint64_t m_next = 0;
    unsigned m_levels = 0;
    std::array<std::int64_t, 3> m_lastChangeUs{};
    std::array<std::uint64_t, 3> m_changes{};
};

// The oldest entry at or after `from` that the ring still holds, with its
// content; false when none of the `written` entries from `from` on can be read.
bool oldestReadableEntry(const LineJournal &journal, std::uint64_t from, std::uint64_t written,
                         std::uint64_t &index, LineChange &change);

}  // namespace kvl
