// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the test protocol's figures, computed from the
// journal's microsecond edges of dials whose timing is known to the
// microsecond, and the verdict of each norm at the ends of its windows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluation/dial_norms.h"
#include "evaluation/norm_verdict.h"
#include "evaluation/set_statistics.h"
#include "tests/support/capture_rig.h"

namespace kvl {
namespace {

using test::CaptureRig;
using test::DialCycle;
using test::DialDescription;
using test::PulseTiming;

// Times in eighths of a millisecond add up exactly in binary, so every edge
// of the simulated dial lies on a whole microsecond and the figures are
// known exactly, while millisecond ticks would round them.
DialCycle digit(int pulses, double openMs, double closedMs) {
    DialCycle c;
    c.pulses = pulses;
    c.timing = {openMs, closedMs};
    c.nsaLeadMs = 300.5;
    c.nsaTrailMs = 20.25;
    return c;
}

// Runs the real capture over the dial, which stores every cycle in the
// history as the strips are drawn.
SetStatistics capturedSet(const std::vector<DialCycle> &cycles) {
    CaptureRig rig;
    DialDescription d;
    d.cycles = cycles;
    rig.run(d);
    EXPECT_EQ(rig.evaluations.size(), cycles.size());
    return setStatistics(rig.fake.history);
}

const double sampleFactor = std::sqrt(10.0 / 9.0);  // five values each side of the mean

TEST(ProtocolStatistics, TenCyclesOfKnownMicrosecondTimingGiveExactFiguresSpreadsAndPulses) {
    // Cycles alternate between 100 ms and 80 ms periods with open and closed
    // times off the millisecond grid.
    const DialCycle slow = digit(10, 61.625, 38.375);
    const DialCycle fast = digit(10, 49.875, 30.125);
    std::vector<DialCycle> cycles;
    for (int k = 0; k < 10; ++k) cycles.push_back(k % 2 == 0 ? slow : fast);
    const SetStatistics s = capturedSet(cycles);

    ASSERT_EQ(s.cycles.size(), 10u);
    for (const CycleFigures &c : s.cycles) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        const bool isSlow = c.slot % 2 == 1;
        const double open = isSlow ? 61.625 : 49.875;
        const double closed = isSlow ? 38.375 : 30.125;
        EXPECT_EQ(c.digit, 0);
        EXPECT_EQ(c.pulses, 10);
        EXPECT_EQ(c.periods, 9);
        EXPECT_DOUBLE_EQ(c.periodMs, open + closed);
        EXPECT_DOUBLE_EQ(c.frequencyHz, isSlow ? 10.0 : 12.5);
        EXPECT_DOUBLE_EQ(c.closedPercent, 100.0 * closed / (open + closed));
        EXPECT_DOUBLE_EQ(c.openToClosed, open / closed);
        EXPECT_DOUBLE_EQ(c.runningMs, 10 * open + 9 * closed + 20.25);
        ASSERT_TRUE(c.nsaToFirstOpeningMs && c.lastClosingToNsaMs);
        EXPECT_DOUBLE_EQ(*c.nsaToFirstOpeningMs, 300.5);
        EXPECT_DOUBLE_EQ(*c.lastClosingToNsaMs, 20.25);
        ASSERT_EQ(c.openMs.size(), 10u);
        ASSERT_EQ(c.closedMs.size(), 9u);
        for (double o : c.openMs) EXPECT_DOUBLE_EQ(o, open);
        for (double z : c.closedMs) EXPECT_DOUBLE_EQ(z, closed);
        EXPECT_EQ(c.rejected, 0);
    }
    EXPECT_EQ(s.frequencyHz.count, 10);
    EXPECT_DOUBLE_EQ(s.frequencyHz.mean, 11.25);
    EXPECT_NEAR(s.frequencyHz.deviation, 1.25 * sampleFactor, 1e-12);
    EXPECT_DOUBLE_EQ(s.frequencyHz.minimum, 10.0);
    EXPECT_DOUBLE_EQ(s.frequencyHz.maximum, 12.5);
    const double slowClosed = 38.375;
    const double fastClosed = 100.0 * 30.125 / 80.0;  // 37.65625
    EXPECT_NEAR(s.closedPercent.mean, (slowClosed + fastClosed) / 2, 1e-12);
    EXPECT_NEAR(s.closedPercent.deviation, (slowClosed - fastClosed) / 2 * sampleFactor, 1e-12);
    EXPECT_DOUBLE_EQ(s.closedPercent.minimum, fastClosed);
    EXPECT_DOUBLE_EQ(s.closedPercent.maximum, slowClosed);
    ASSERT_EQ(s.openByPulse.size(), 10u);
    ASSERT_EQ(s.closedByPulse.size(), 9u);
    for (const Spread &p : s.openByPulse) {
        EXPECT_NEAR(p.mean, (61.625 + 49.875) / 2, 1e-12);
        EXPECT_NEAR(p.deviation, (61.625 - 49.875) / 2 * sampleFactor, 1e-12);
    }
    for (const Spread &p : s.closedByPulse) {
        EXPECT_NEAR(p.mean, (38.375 + 30.125) / 2, 1e-12);
        EXPECT_NEAR(p.deviation, (38.375 - 30.125) / 2 * sampleFactor, 1e-12);
    }
    EXPECT_TRUE(s.marks.empty());
}

TEST(ProtocolStatistics, NsaTimesOnlyWhereNsaBelongsToTheCycle) {
    struct NsaCase {
        const char *name;
        bool wired;
        double trailMs;
        bool lead, trail;
    };
    const NsaCase cases[] = {
        {"nsa opens 20.25 ms after the last closing", true, 20.25, true, true},
        // The cycle is evaluated 100 ms after its last change, before nsa opens.
        {"nsa opens after the evaluation", true, 150.0, true, false},
        {"nsa not wired", false, 20.25, false, false},
    };
    for (const NsaCase &nc : cases) {
        SCOPED_TRACE(nc.name);
        CaptureRig rig;
        DialDescription d;
        d.nsaWired = nc.wired;
        for (int k = 0; k < 10; ++k) {
            DialCycle c = digit(10, 61.625, 38.375);
            c.nsaTrailMs = nc.trailMs;
            d.cycles.push_back(c);
        }
        rig.run(d);
        const SetStatistics s = setStatistics(rig.fake.history);
        ASSERT_EQ(s.cycles.size(), 10u);
        for (const CycleFigures &c : s.cycles) {
            EXPECT_EQ(c.nsaToFirstOpeningMs.has_value(), nc.lead);
            EXPECT_EQ(c.lastClosingToNsaMs.has_value(), nc.trail);
            if (c.nsaToFirstOpeningMs) {
                EXPECT_DOUBLE_EQ(*c.nsaToFirstOpeningMs, 300.5);
            }
            // Without nsa's return the run ends at the last closing.
            EXPECT_DOUBLE_EQ(c.runningMs, 10 * 61.625 + 9 * 38.375 + (nc.trail ? nc.trailMs : 0.0));
        }
    }
}

TEST(ProtocolStatistics, OnlyAnOddFirstOrLastPulseIsMarked) {
    struct MarkCase {
        const char *name;
        std::map<int, PulseTiming> overrides;  // of the fourth cycle
        std::vector<int> markedPulses;
    };
    const MarkCase cases[] = {
        {"last pulse 8 ms long", {{10, {70.0, 38.0}}}, {10}},
        {"first pulse 5 ms short", {{1, {57.0, 38.0}}}, {1}},
        // Within three milliseconds of the others: no adjustment would change it.
        {"last pulse 2.5 ms long", {{10, {64.5, 38.0}}}, {}},
        // A middle pulse is not the odd first or last one.
        {"a middle pulse 8 ms long", {{5, {70.0, 38.0}}}, {}},
    };
    for (const MarkCase &mc : cases) {
        SCOPED_TRACE(mc.name);
        std::vector<DialCycle> cycles(10, digit(10, 62.0, 38.0));
        cycles[3].pulseOverrides = mc.overrides;
        const SetStatistics s = capturedSet(cycles);
        std::vector<int> marked;
        for (const PulseMark &m : s.marks) {
            EXPECT_EQ(m.slot, 4);
            EXPECT_DOUBLE_EQ(m.othersMeanMs, 62.0);
            marked.push_back(m.pulse);
        }
        EXPECT_EQ(marked, mc.markedPulses);
    }
}

// Ten equal cycles of digit 0 with the given open and closed time (ms), as
// the history keeps them.
SetStatistics tenCycles(double openMs, double closedMs) {
    CycleHistory h;
    const auto openUs = static_cast<std::int64_t>(std::llround(openMs * 1000));
    const auto closedUs = static_cast<std::int64_t>(std::llround(closedMs * 1000));
    for (int slot = 1; slot <= 10; ++slot) {
        CycleEdges &e = h.slotEdges[slot];
        e.nsiCount = 20;
        std::int64_t t = 5'000'000'000 + slot * 3'000'000;
        for (int i = 0; i < 20; ++i) {
            e.nsiUs[i] = t;
            t += i % 2 == 0 ? openUs : closedUs;
        }
        e.nsiRejected = slot - 1;
    }
    return setStatistics(h);
}

TEST(ProtocolVerdict, EachNormJudgesTheEndsOfItsWindows) {
    const DialNorm &post = dialNorms()[0];
    const DialNorm &gpo = dialNorms()[1];
    const DialNorm &bell = dialNorms()[2];
    ASSERT_EQ(post.name, "Deutsche Bundespost");
    ASSERT_EQ(gpo.name, "British Post Office");
    ASSERT_EQ(bell.name, "Bell System");
    using J = Judgement;
    struct NormCase {
        const char *name;
        const DialNorm &norm;
        double openMs, closedMs;
        J speed;
        bool speedAccepted;
        J ratio;
        bool ratioAccepted;
    };
    const NormCase cases[] = {
        // Periods of 89.9, 90, 110 and 110.1 ms at 1.6 : 1.
        {"post 89.9 ms", post, 55.325, 34.575, J::Below, false, J::InNorm, false},
        {"post 90 ms", post, 55.375, 34.625, J::InNorm, false, J::InNorm, false},
        {"post 110 ms", post, 67.7, 42.3, J::InNorm, false, J::InNorm, false},
        {"post 110.1 ms", post, 67.75, 42.35, J::Above, false, J::InNorm, false},
        // open : closed just outside and inside 1.3 : 1 and 1.9 : 1.
        {"post 1.2989 : 1", post, 56.5, 43.5, J::InNorm, false, J::Below, false},
        {"post 1.3 : 1 exactly", post, 52.0, 40.0, J::InNorm, false, J::InNorm, false},
        {"post 1.3055 : 1", post, 56.625, 43.375, J::InNorm, false, J::InNorm, false},
        {"post 1.8986 : 1", post, 65.5, 34.5, J::InNorm, false, J::InNorm, false},
        {"post 1.9 : 1 exactly", post, 66.5, 35.0, J::InNorm, false, J::InNorm, false},
        {"post 1.909 : 1", post, 65.625, 34.375, J::InNorm, false, J::Above, false},
        // 9.5 to 10.5 pulses a second (105.26 to 95.24 ms) at 65 % break, and
        // 63 to 67 % break at 10 pulses a second.
        {"gpo 9.497/s", gpo, 68.445, 36.855, J::Below, true, J::InNorm, false},
        {"gpo 9.506/s", gpo, 68.38, 36.82, J::InNorm, false, J::InNorm, false},
        {"gpo 10.493/s", gpo, 61.945, 33.355, J::InNorm, false, J::InNorm, false},
        {"gpo 10.504/s", gpo, 61.88, 33.32, J::Above, true, J::InNorm, false},
        {"gpo 12.1/s", gpo, 53.719, 28.926, J::Above, false, J::InNorm, false},
        {"gpo 6.9/s", gpo, 94.203, 50.725, J::Below, false, J::InNorm, false},
        {"gpo 62.9 % break", gpo, 62.9, 37.1, J::InNorm, false, J::Below, false},
        {"gpo 63 % break", gpo, 63.0, 37.0, J::InNorm, false, J::InNorm, false},
        {"gpo 67 % break", gpo, 67.0, 33.0, J::InNorm, false, J::InNorm, false},
        {"gpo 67.1 % break", gpo, 67.1, 32.9, J::InNorm, false, J::Above, true},
        {"gpo 72.1 % break", gpo, 72.1, 27.9, J::InNorm, false, J::Above, false},
        // The same speed window, exchanges taking 8 to 11; the break is not judged.
        {"bell 10.504/s", bell, 61.88, 33.32, J::Above, true, J::NotJudged, false},
        {"bell 11.1/s", bell, 58.559, 31.531, J::Above, false, J::NotJudged, false},
        {"bell 7.9/s", bell, 82.278, 44.304, J::Below, false, J::NotJudged, false},
        {"bell 50 % break", bell, 50.0, 50.0, J::InNorm, false, J::NotJudged, false},
    };
    for (const NormCase &nc : cases) {
        SCOPED_TRACE(nc.name);
        const Verdict v = judgeSet(tenCycles(nc.openMs, nc.closedMs), nc.norm);
        ASSERT_EQ(v.cycles.size(), 10u);
        for (const Judged &j : {v.meanSpeed, v.cycles[0].speed, v.cycles[9].speed}) {
            EXPECT_EQ(j.judgement, nc.speed);
            EXPECT_EQ(j.withinAccepted, nc.speedAccepted);
        }
        for (const Judged &j : {v.meanRatio, v.cycles[0].ratio, v.cycles[9].ratio}) {
            EXPECT_EQ(j.judgement, nc.ratio);
            EXPECT_EQ(j.withinAccepted, nc.ratioAccepted);
        }
        const bool passes = nc.speed != J::Below && nc.speed != J::Above && nc.ratio != J::Below &&
                            nc.ratio != J::Above;
        EXPECT_EQ(v.passes, passes);
        EXPECT_EQ(v.failingCycles, passes ? 0 : 10);
        if (nc.speed == J::Below || nc.speed == J::Above) {
            const Limits &w = nc.norm.speed;
            EXPECT_EQ(v.meanSpeed.limit, nc.speed == J::Below ? w.low : w.high);
        }
    }
}

TEST(ProtocolVerdict, ADialPassesOnlyWhenEveryCycleLiesInTheWindowAndCountsRejectedChanges) {
    CycleHistory h;
    const SetStatistics good = tenCycles(62.0, 38.0);
    Verdict v = judgeSet(good, dialNorms()[defaultNorm]);
    EXPECT_TRUE(v.passes);
    for (std::size_t k = 0; k < good.cycles.size(); ++k)
        EXPECT_EQ(good.cycles[k].rejected, static_cast<int>(k));

    // One cycle too slow while the mean stays in the window.
    SetStatistics oneSlow = good;
    oneSlow.cycles[6].periodMs = 111.0;
    v = judgeSet(oneSlow, dialNorms()[defaultNorm]);
    EXPECT_EQ(v.meanSpeed.judgement, Judgement::InNorm);
    EXPECT_EQ(v.cycles[6].speed.judgement, Judgement::Above);
    EXPECT_EQ(v.failingCycles, 1);
    EXPECT_FALSE(v.passes);

    // A cycle without a complete period (the digit 1) cannot be judged, and
    // the dial does not pass on it.
    SetStatistics withDigit1 = good;
    withDigit1.cycles[2].periods = 0;
    v = judgeSet(withDigit1, dialNorms()[defaultNorm]);
    EXPECT_FALSE(v.cycles[2].measurable);
    EXPECT_EQ(v.cycles[2].speed.judgement, Judgement::NotJudged);
    EXPECT_FALSE(v.passes);
}

}  // namespace
}  // namespace kvl
