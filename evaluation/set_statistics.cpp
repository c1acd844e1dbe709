// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the figures of the current set of strips, from the
// journal's microsecond edges.
#include "evaluation/set_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "strip/strip_geometry.h"

namespace kvl {
namespace {

constexpr double usPerMs = 1000.0;

double msBetween(std::int64_t fromUs, std::int64_t toUs) {
    return static_cast<double>(toUs - fromUs) / usPerMs;
}

// Compares the first and the last open time with the mean of the pulses between them. The allowed
// distance is three of their sample deviations, but never under markFloorMs. Example: middle opens
// 60.0, 60.2 and 59.8 give mean 60 and deviation 0.2; 3 × 0.2 = 0.6 is below 3, so 3 ms is
// allowed, and a first open time of 64 ms is marked as pulse 1.
void markOddPulses(const CycleFigures &cycle, std::vector<PulseMark> &marks) {
    const int n = static_cast<int>(cycle.openMs.size());
    if (n < 3) return;  // no pulse between the first and the last to compare with
    const std::vector<double> middle(cycle.openMs.begin() + 1, cycle.openMs.end() - 1);
    const Spread others = spreadOf(middle);
    const double allowed = std::max(markDeviations * others.deviation, markFloorMs);
    for (int index : {0, n - 1}) {
        const double open = cycle.openMs[index];
        if (std::abs(open - others.mean) > allowed)
            marks.push_back({cycle.slot, index + 1, open, others.mean, others.deviation});
    }
}

}  // namespace

Spread spreadOf(const std::vector<double> &values) {
    Spread s;
    s.count = static_cast<int>(values.size());
    // Empty input leaves count 0 and every figure 0.
    if (values.empty()) return s;
    double sum = 0.0;
    for (double v : values) sum += v;
    s.mean = sum / s.count;
    double squares = 0.0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    // Divides by n - 1: {1, 2, 3} gives mean 2, squares 2, deviation 1.
    s.deviation = s.count > 1 ? std::sqrt(squares / (s.count - 1)) : 0.0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    s.minimum = *low;
    s.maximum = *high;
    return s;
}

CycleFigures cycleFigures(int slot, const CycleEdges &e) {
    CycleFigures c;
    // The clamp keeps every index into nsiUs in range and turns a negative count into 0.
    const int count = std::clamp(e.nsiCount, 0, nsiSlots - 1);
    const auto &t = e.nsiUs;
    c.slot = slot;
    // An odd count's last opening has no closing, so integer halving leaves it out of the pulses.
    c.pulses = count / 2;
    c.digit = c.pulses % 10;
    c.rejected = e.nsiRejected;
    // Pulse k opens at k - 1 and closes at k. A closed time follows only when the next opening
    // lies inside the count. Example: count 6 gives three open times but two closed ones.
    for (int k = 1; k < count; k += 2) {
        c.openMs.push_back(msBetween(t[k - 1], t[k]));
        if (k + 1 < count) c.closedMs.push_back(msBetween(t[k], t[k + 1]));
    }
    // The same complete periods as the cycle's evaluation: the opening at
    // i and the closing at i + 1 both inside the cycle.
    std::int64_t openUs = 0;
    std::int64_t closedUs = 0;
    // Example: count 6 takes i = 2 and i = 4, giving two periods from t1 to t5.
    for (int i = 2; i + 1 < count; i += 2) {
        openUs += t[i + 1] - t[i];
        closedUs += t[i] - t[i - 1];
        ++c.periods;
    }
    // Without a period or with no time at all, every derived figure stays 0 rather than dividing
    // by zero.
    if (c.periods > 0 && openUs + closedUs > 0) {
        c.periodMs = static_cast<double>(openUs + closedUs) / usPerMs / c.periods;
        c.frequencyHz = 1000.0 / c.periodMs;
        c.closedPercent =
            100.0 * static_cast<double>(closedUs) / static_cast<double>(openUs + closedUs);
        c.openToClosed =
            closedUs > 0 ? static_cast<double>(openUs) / static_cast<double>(closedUs) : 0.0;
    }
    if (count >= 1) {
        if (e.nsaCloseUs) c.nsaToFirstOpeningMs = msBetween(*e.nsaCloseUs, t[0]);
        if (e.nsaOpenUs) c.lastClosingToNsaMs = msBetween(t[count - 1], *e.nsaOpenUs);
        // Falls back to the last nsi edge when nsa's opening was not seen for this cycle.
        c.runningMs = e.nsaOpenUs ? msBetween(t[0], *e.nsaOpenUs) : msBetween(t[0], t[count - 1]);
    }
    return c;
}

SetStatistics setStatistics(const CycleHistory &history) {
    SetStatistics s;
    std::vector<double> frequencies;
    std::vector<double> closedShares;
    std::vector<std::vector<double>> open;
    std::vector<std::vector<double>> closed;
    for (int slot = 1; slot <= strip::slots; ++slot) {
        const CycleEdges &edges = history.slotEdges[slot];
        // A slot with fewer than two edges holds no pulse and adds no entry, so cycles may number
        // fewer than ten.
        if (edges.nsiCount < 2) continue;
        const CycleFigures &c = s.cycles.emplace_back(cycleFigures(slot, edges));
        if (c.periods > 0) {
            frequencies.push_back(c.frequencyHz);
            closedShares.push_back(c.closedPercent);
        }
        // Columns grow to the longest cycle, so each pulse position collects only the cycles that
        // have it.
        if (open.size() < c.openMs.size()) open.resize(c.openMs.size());
        if (closed.size() < c.closedMs.size()) closed.resize(c.closedMs.size());
        for (std::size_t k = 0; k < c.openMs.size(); ++k) open[k].push_back(c.openMs[k]);
        for (std::size_t k = 0; k < c.closedMs.size(); ++k) closed[k].push_back(c.closedMs[k]);
        markOddPulses(c, s.marks);
    }
    s.frequencyHz = spreadOf(frequencies);
    s.closedPercent = spreadOf(closedShares);
    for (const auto &values : open) s.openByPulse.push_back(spreadOf(values));
    for (const auto &values : closed) s.closedByPulse.push_back(spreadOf(values));
    return s;
}

}  // namespace kvl
