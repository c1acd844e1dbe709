// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the one record of the current dialling cycle.
#pragma once

#include <array>
#include <cstdint>

namespace kvl {

// Written after the last valid relative nsi time of an evaluated cycle.
constexpr std::int32_t TimeSentinel = 9999;

constexpr int nsiSlots = 31;  // 15 pulses of two transitions and the sentinel
constexpr int nsaSlots = 11;
constexpr int nsrSlots = 11;

// Plain shared data: the capture fills it, the evaluation converts it, the
// strip renderer and the cycle history read it. Exactly one instance exists.
struct PulseRecord {
    std::array<std::int32_t, nsiSlots> nsiTimes{};
    std::array<std::int32_t, nsaSlots> nsaTimes{};
    std::array<std::int32_t, nsrSlots> nsrTimes{};
    // The instant of the edge behind each stored change, in microseconds of
    // the monotonic clock: the ticks above are what the strips and charts
    // draw, these are what the journal of line changes saw. Without a
    // journal an edge is taken at the moment the lines were read.
    std::array<std::int64_t, nsiSlots> nsiEdgeUs{};
    std::array<std::int64_t, nsaSlots> nsaEdgeUs{};
    std::array<std::int64_t, nsrSlots> nsrEdgeUs{};
    std::int32_t nsiCount = 0;
    std::int32_t nsaCount = 0;
    std::int32_t nsrCount = 0;
    std::int32_t cycleOrigin = 0;
    std::int32_t openSum = 0;
    std::int32_t closedSum = 0;
    float pulseFrequency = 0.0f;
    std::int32_t closedPercent = 0;
    // nsi changes of the evaluated cycle that came and went without being
    // taken: those the bounce compensation rejected, and flips too short
    // for any tick to see. Only known with a journal; 0 without.
    std::int32_t nsiRejected = 0;
    int cycleEvaluated = 0;
    int nsaAbsent = 0;
    int nsiState = 0;
    int nsaState = 0;
    int nsrState = 0;
    std::int32_t stripSlot = 0;
    std::int32_t bounceDelay = 0;
    int demoMode = 0;
    int soundAvailable = 0;
};

}  // namespace kvl
