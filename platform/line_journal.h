// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the changes of the contact lines, timed where they happened.
#pragma once

#include <cstdint>

#include "platform/contact_lines.h"

namespace kvl {

// The three inputs packed into one value, as a journal entry holds them.
enum LineLevelBit : unsigned {
    dcdLevelBit = 1u << 0,
    dsrLevelBit = 1u << 1,
    riLevelBit = 1u << 2,
};

constexpr unsigned levelBit(ModemLine line) {
    switch (line) {
        case ModemLine::Dcd:
            return dcdLevelBit;
        case ModemLine::Dsr:
            return dsrLevelBit;
        case ModemLine::Ri:
            return riLevelBit;
    }
    return 0;
}

constexpr int levelOf(unsigned levels, ModemLine line) {
    return (levels & levelBit(line)) != 0 ? 1 : 0;
}

// One entry: the levels of all three inputs from atUs on. Entry 0 holds the
// levels found when the port was opened.
struct LineChange {
    // Microseconds of the monotonic clock that Clock::monotonicUs() reads.
    std::int64_t atUs = 0;
    unsigned levels = 0;
};

// How far a journal reaches at one look.
struct JournalMark {
    // Entries written since the port was opened; the next one gets this index.
    std::uint64_t written = 0;
    // No change before this instant can still be added: the levels of any
    // instant before it are final.
    std::int64_t completeUntilUs = 0;
    // False once the port stopped answering (adapter unplugged, I/O error,
    // no answer within the bound). Nothing after completeUntilUs is known then.
    bool answering = true;
};

// Written by one thread that follows the port, read by the window thread
// without locks. Entries are kept in a ring; an entry that has been
// overwritten can no longer be read.
class LineJournal {
public:
    virtual ~LineJournal() = default;
    virtual JournalMark mark() const = 0;
    // Copies entry `index`; false when it is not written yet or already
    // overwritten.
    virtual bool entry(std::uint64_t index, LineChange &out) const = 0;
};

}  // namespace kvl
