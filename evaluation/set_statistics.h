// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the figures of the current set of strips, from the
// journal's microsecond edges.
#pragma once

#include <optional>
#include <vector>

#include "measure/cycle_history.h"

namespace kvl {

// One cycle of the set. Frequency and closed share are taken over its
// complete periods only, from the first closing to the last, as the
// evaluation of a cycle takes them, but on microsecond edges.
struct CycleFigures {
    int slot = 0;
    int digit = 0;  // ten pulses dial the digit 0
    int pulses = 0;
    int periods = 0;  // complete periods; without one there is no frequency
    double periodMs = 0.0;
    double frequencyHz = 0.0;
    double closedPercent = 0.0;
    // Open over closed time of the complete periods (the break ratio).
    double openToClosed = 0.0;
    // From the first opening to nsa opening again; without nsa to the last closing.
    double runningMs = 0.0;
    std::optional<double> nsaToFirstOpeningMs;
    std::optional<double> lastClosingToNsaMs;
    // Open time of pulse k + 1 at index k, and the closed time after it
    // (the last pulse has none: its closing ends the run-down).
    std::vector<double> openMs;
    std::vector<double> closedMs;
    int rejected = 0;
};

// Sample standard deviation (n - 1): the ten cycles are a sample of what
// the dial does, not all it will ever do. 0 for fewer than two values.
struct Spread {
    int count = 0;
    double mean = 0.0;
    double deviation = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

Spread spreadOf(const std::vector<double> &values);

// A first or last pulse whose open time stands apart from the pulses between
// them in its cycle.
struct PulseMark {
    int slot = 0;
    int pulse = 0;  // 1, or the cycle's last
    double openMs = 0.0;
    double othersMeanMs = 0.0;
    double othersDeviationMs = 0.0;
};

struct SetStatistics {
    std::vector<CycleFigures> cycles;
    // Over the cycles that have a complete period.
    Spread frequencyHz;
    Spread closedPercent;
    // Pulse position k + 1 at index k, over the cycles that have that pulse.
    std::vector<Spread> openByPulse;
    std::vector<Spread> closedByPulse;
    std::vector<PulseMark> marks;
};

// An odd pulse is marked when its open time differs from the mean of the
// pulses between the first and the last by more than three of their
// standard deviations, and by more than this: a well adjusted dial scatters
// its open times by a few hundredths of a millisecond, so three deviations
// alone would mark a difference no one could adjust away.
constexpr double markFloorMs = 3.0;
constexpr double markDeviations = 3.0;

// The cycles of strips 1 to 10 (a slot without a cycle is left out).
SetStatistics setStatistics(const CycleHistory &history);

// The figures of one stored cycle.
CycleFigures cycleFigures(int slot, const CycleEdges &edges);

}  // namespace kvl
