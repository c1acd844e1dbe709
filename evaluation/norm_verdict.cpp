// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - judging the figures of a set against a norm.
#include "evaluation/norm_verdict.h"

namespace kvl {

double speedIn(const CycleFigures &cycle, SpeedMeasure measure) {
    return measure == SpeedMeasure::PeriodMs ? cycle.periodMs : cycle.frequencyHz;
}

double ratioIn(const CycleFigures &cycle, RatioMeasure measure) {
    // BreakPercent is the open share, taken as the rest of the closed share: 35 % closed gives 65
    // % open.
    return measure == RatioMeasure::OpenToClosed ? cycle.openToClosed : 100.0 - cycle.closedPercent;
}

Judged judge(double value, const std::optional<Limits> &window,
             const std::optional<Limits> &accepted) {
    Judged j;
    j.value = value;
    // Without a window the result stays NotJudged, with limit 0 and withinAccepted false.
    if (!window) return j;
    if (value < window->low) {
        j.judgement = Judgement::Below;
        j.limit = window->low;
    } else if (value > window->high) {
        j.judgement = Judgement::Above;
        j.limit = window->high;
    } else {
        j.judgement = Judgement::InNorm;
    }
    // Only a failing value can be within the accepted window; an in-norm value keeps
    // withinAccepted false even when the wider window holds it.
    j.withinAccepted = j.fails() && accepted && accepted->contains(value);
    return j;
}

Verdict judgeSet(const SetStatistics &statistics, const DialNorm &norm) {
    Verdict v;
    double speedSum = 0.0;
    double ratioSum = 0.0;
    int measured = 0;
    for (const CycleFigures &c : statistics.cycles) {
        CycleVerdict cv;
        cv.slot = c.slot;
        // A cycle without a complete period is left out of the means but still counted as failing,
        // since passes() requires measurable.
        cv.measurable = c.periods > 0;
        if (cv.measurable) {
            const double speed = speedIn(c, norm.speedMeasure);
            const double ratio = ratioIn(c, norm.ratioMeasure);
            cv.speed = judge(speed, norm.speed, norm.acceptedSpeed);
            cv.ratio = judge(ratio, norm.ratio, norm.acceptedRatio);
            speedSum += speed;
            ratioSum += ratio;
            ++measured;
        }
        if (!cv.passes()) ++v.failingCycles;
        v.cycles.push_back(cv);
    }
    // With no measurable cycle the means keep their NotJudged defaults instead of dividing by
    // zero.
    if (measured > 0) {
        v.meanSpeed = judge(speedSum / measured, norm.speed, norm.acceptedSpeed);
        v.meanRatio = judge(ratioSum / measured, norm.ratio, norm.acceptedRatio);
    }
    // An empty set never passes.
    v.passes = !v.cycles.empty() && v.failingCycles == 0;
    return v;
}

}  // namespace kvl
