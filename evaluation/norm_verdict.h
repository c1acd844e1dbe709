// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - judging the figures of a set against a norm.
#pragma once

#include <vector>

#include "evaluation/dial_norms.h"
#include "evaluation/set_statistics.h"

namespace kvl {

enum class Judgement {
    InNorm,
    Below,      // under the window's low end
    Above,      // over its high end
    NotJudged,  // the norm names no window, or the cycle has no complete period
};

struct Judged {
    double value = 0.0;  // in the norm's own measure
    Judgement judgement = Judgement::NotJudged;
    // The end of the window that was crossed (Below: low, Above: high).
    double limit = 0.0;
    // Outside the window but inside the norm's wider accepted one.
    bool withinAccepted = false;
    bool fails() const { return judgement == Judgement::Below || judgement == Judgement::Above; }
};

struct CycleVerdict {
    int slot = 0;
    Judged speed;
    Judged ratio;
    // No complete period: nothing to judge, and the dial cannot pass on it.
    bool measurable = true;
    bool passes() const { return measurable && !speed.fails() && !ratio.fails(); }
};

struct Verdict {
    Judged meanSpeed;
    Judged meanRatio;
    std::vector<CycleVerdict> cycles;
    int failingCycles = 0;
    // Every cycle lies within the window.
    bool passes = false;
};

// The cycle's speed and ratio in the norm's measures.
double speedIn(const CycleFigures &cycle, SpeedMeasure measure);
double ratioIn(const CycleFigures &cycle, RatioMeasure measure);

Judged judge(double value, const std::optional<Limits> &window,
             const std::optional<Limits> &accepted);

Verdict judgeSet(const SetStatistics &statistics, const DialNorm &norm);

}  // namespace kvl
