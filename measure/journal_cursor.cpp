// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - walking forward through the journal of line changes.
#include "measure/journal_cursor.h"

namespace kvl {

std::optional<unsigned> JournalCursor::levelsAt(std::int64_t us, std::uint64_t written) {
    while (m_next < written) {
        LineChange change;
        if (!m_journal.entry(m_next, change)) return std::nullopt;
        // Entry 0 holds the levels found at the open: they are the best
        // there is for any instant before it too.
        if (change.atUs > us && m_next != 0) break;
        if (m_next == 0) m_lastChangeUs.fill(change.atUs);
        for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri}) {
            if (m_next == 0 || levelOf(change.levels ^ m_levels, line) == 0) continue;
            m_lastChangeUs[indexOf(line)] = change.atUs;
            ++m_changes[indexOf(line)];
        }
        m_levels = change.levels;
        ++m_next;
    }
    return m_levels;
}

void JournalCursor::restartAt(std::uint64_t index, const LineChange &change) {
    m_next = index + 1;
    // The changes lost in between are not known: the oldest one held stands
    // for all of them.
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri}) {
        if (levelOf(change.levels ^ m_levels, line) != 0) {
            m_lastChangeUs[indexOf(line)] = change.atUs;
            ++m_changes[indexOf(line)];
        }
    }
    m_levels = change.levels;
}

bool oldestReadableEntry(const LineJournal &journal, std::uint64_t from, std::uint64_t written,
                         std::uint64_t &index, LineChange &change) {
    // The ring holds a run of the latest entries; the writer drops the
    // oldest ones meanwhile, so an entry found may be gone when it is read,
    // and the search starts again from there.
    while (from < written) {
        std::uint64_t lo = from;
        std::uint64_t hi = written - 1;
        LineChange probe;
        if (!journal.entry(hi, probe)) return false;
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (journal.entry(mid, probe))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (journal.entry(lo, change)) {
            index = lo;
            return true;
        }
        from = lo + 1;
    }
    return false;
}

}  // namespace kvl
