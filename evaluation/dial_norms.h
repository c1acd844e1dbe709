// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the norms a dial is judged against, with their limits.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvl {

// Both ends belong to the window.
struct Limits {
    double low = 0.0;
    double high = 0.0;
    bool contains(double value) const { return value >= low && value <= high; }
};

// What a norm states its speed in: a pulse period, or pulses a second.
enum class SpeedMeasure { PeriodMs, PulsesPerSecond };
// What it states the pulse shape in: open time to closed time, or the open
// (break) time as a share of the period.
enum class RatioMeasure { OpenToClosed, BreakPercent };

struct DialNorm {
    std::string name;
    SpeedMeasure speedMeasure = SpeedMeasure::PulsesPerSecond;
    // The window a dial is adjusted to and judged against.
    Limits speed;
    // A wider window within which exchanges still take the dial, where the
    // norm names one: shown beside the verdict, never judged.
    std::optional<Limits> acceptedSpeed;
    RatioMeasure ratioMeasure = RatioMeasure::BreakPercent;
    // Without a window the ratio is shown without a verdict.
    std::optional<Limits> ratio;
    std::optional<Limits> acceptedRatio;
    // The nominal values, as the protocol states them.
    std::string nominal;
    // Where the figures come from.
    std::string source;
};

// The Deutsche Bundespost first: it is the default.
const std::vector<DialNorm> &dialNorms();
constexpr int defaultNorm = 0;

}  // namespace kvl
