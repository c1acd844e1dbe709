// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - when each change of the contact lines came, from the reads of one look.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "contacts/modem_status_source.h"
#include "platform/line_journal.h"

namespace kvl {

// Changes of one line that the counters report beyond what the levels show,
// at most, per look. More can only be electrical noise, and a 1 ms reader
// cannot tell them apart anyway; this keeps noise from flooding the journal.
constexpr int maxMergedChanges = 16;
// A change counted while the status was being read may or may not be in
// what was read: a look asks again, but not forever on a line that chatters.
constexpr int maxStatusReads = 4;

// How far the driver's change counters may be believed. Many drivers answer
// TIOCGICOUNT without ever counting a modem line (cp210x counts only line
// errors), count only one edge of a line (8250: RI only when it goes
// inactive) or count later than their status query shows a change (ftdi_sio
// counts from the status bytes of its bulk-in packets, while TIOCMGET asks
// the chip afresh). So the counters are believed only once they have counted
// a change the status showed too, and never again in this test once the
// status has shown a change they did not count within counterLag.
enum class CounterTrust { Unproven, Trusted, Dropped };

// ftdi_sio's counters follow the chip's status packets, every 16 ms without
// the low-latency flag; a change still uncounted after twice that is one the
// counters will never count.
constexpr std::chrono::milliseconds counterLag{40};

// One answered query of a look, in the order the queries were asked.
struct LookRead {
    enum class Kind { Counters, Status } kind = Kind::Status;
    // When the query's answer was in hand (microseconds of the monotonic clock).
    std::int64_t answeredUs = 0;
    ModemCounters counters;  // Counters
    int bits = 0;            // Status: the TIOCM_* bits
};

// Everything one look learnt: its reads, and the instant the driver's notice
// of a change woke the thread, when a notice began the look.
struct LookReads {
    static constexpr std::size_t capacity = 2 * maxStatusReads + 1;

    std::optional<std::int64_t> wakeUs;
    std::array<LookRead, capacity> reads{};
    std::size_t count = 0;

    void addCounters(std::int64_t answeredUs, const ModemCounters &counters) {
        if (count < capacity) reads[count++] = {LookRead::Kind::Counters, answeredUs, counters, 0};
    }
    void addStatus(std::int64_t answeredUs, int bits) {
        if (count < capacity) reads[count++] = {LookRead::Kind::Status, answeredUs, {}, bits};
    }
};

// What the journal knew after the previous look.
struct TimingState {
    unsigned levels = 0;  // LineLevelBit of the latest status
    // The counters as last read; countersKnown is false until a read answered.
    ModemCounters counters;
    bool countersKnown = false;
    // Nothing can be added before this instant any more.
    std::int64_t confirmedUs = 0;
    CounterTrust trust = CounterTrust::Unproven;
    // Lines whose latest change the status showed and no counter has counted
    // yet, and the instant the first of them was seen.
    unsigned uncounted = 0;
    std::int64_t uncountedSinceUs = 0;
};

// The journal entries of one look (in time order, each the levels of all
// three lines from its instant on) and the state after it.
struct TimedLook {
    static constexpr std::size_t capacity = 3 * (maxMergedChanges + 1);

    std::array<LineChange, capacity> entries{};
    std::size_t count = 0;
    TimingState state;
};

// The state after the first look at an opened port: its levels are entry 0.
TimingState openingState(const LookReads &look);

// Times the changes one look found. Every change is timed within the span
// between the answers of the last query that did not show it and the first
// that did, never before it could first have been seen (the wake-up, or the
// answer of the query that showed it) and never before or at the previous
// confirmed instant. A look of counters alone that found them unchanged
// only confirms the journal up to its answer.
TimedLook timeLook(const TimingState &before, const LookReads &look);

}  // namespace kvl
