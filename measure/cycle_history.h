// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the nsi times of the cycles of strips 1 to 10.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "measure/pulse_record.h"

namespace kvl {

// A set is the cycles of strips 1 to 10, side by side.
constexpr int cyclesPerSet = 10;

// The journal's microsecond instants of one stored cycle (monotonic clock,
// absolute): the ticks of cycleTimes are what the charts draw, these are
// what the test protocol computes its figures from, so that its means and
// deviations are not rounded to whole milliseconds.
struct CycleEdges {
    // Openings at even, closings at odd indices, as in cycleTimes.
    std::array<std::int64_t, nsiSlots> nsiUs{};
    std::int32_t nsiCount = 0;
    // nsa closing at the wind-up and opening at rest, where the cycle saw them.
    std::optional<std::int64_t> nsaCloseUs;
    std::optional<std::int64_t> nsaOpenUs;
    // nsi changes the bounce compensation did not take.
    std::int32_t nsiRejected = 0;
    // The bounce compensation the cycle was taken with (bounceDelay, EP1 is 0).
    std::int32_t bounceDelay = 0;
};

// Plain shared data, one instance for the whole run; read by the two
// ten-cycle charts and the test protocol while a set is accepted.
struct CycleHistory {
    // Index 1..10 is the strip slot; index 0 is not used.
    std::array<std::array<std::int32_t, nsiSlots>, cyclesPerSet + 1> cycleTimes{};
    // Made anew when the first cycle of a set is stored, released (empty)
    // when a set is accepted.
    std::optional<std::array<std::int32_t, cyclesPerSet + 1>> cycleCounts;
    // The transition count of the cycle each slot holds, kept for as long as
    // the slot keeps that cycle: an accepted set may mix counts (only their
    // sum is checked), and the charts must know where each cycle's own times
    // end. Index 0 is not used.
    std::array<std::int32_t, cyclesPerSet + 1> slotCounts{};
    // The edges of the cycle each slot holds, beside its ticks. Index 0 is not used.
    std::array<CycleEdges, cyclesPerSet + 1> slotEdges{};
    std::int32_t setCount = 0;
};

// What storing one cycle changed about the set, for the window to follow.
struct StoredCycle {
    // The cycle began a new set: an earlier set is no longer on offer.
    bool setBegun = false;
    // The cycle completed a set that the sum rule accepts.
    bool setAccepted = false;
};

// Keeps the evaluated cycle in `record` under its strip number (stripSlot,
// 1..10) and decides, at the tenth, whether the set is accepted. A slot
// outside 1..10 stores nothing.
StoredCycle keepCycle(CycleHistory &history, const PulseRecord &record);

}  // namespace kvl
