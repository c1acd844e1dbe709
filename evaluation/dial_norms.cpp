// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the norms a dial is judged against, with their limits.
#include "evaluation/dial_norms.h"

namespace kvl {

const std::vector<DialNorm> &dialNorms() {
    // Built once on the first call and kept for the program's life; callers get a reference, so
    // the order of the push_back calls fixes each norm's index, and index 0 must stay the norm
    // that defaultNorm picks.
    static const std::vector<DialNorm> norms = [] {
        std::vector<DialNorm> n;

        DialNorm post;
        post.name = "Deutsche Bundespost";
        post.speedMeasure = SpeedMeasure::PeriodMs;
        post.speed = {90.0, 110.0};
        post.ratioMeasure = RatioMeasure::OpenToClosed;
        post.ratio = Limits{1.3, 1.9};
        post.nominal = "Periode 100 ms (10 Impulse/s), auf : zu = 1,6 : 1";
        post.source = "Grenzwerte der Deutschen Bundespost für Nummernschalter";
        n.push_back(post);

        DialNorm gpo;
        gpo.name = "British Post Office";
        gpo.speedMeasure = SpeedMeasure::PulsesPerSecond;
        gpo.speed = {9.5, 10.5};
        // The accepted window of 7 to 12 wraps the judged 9.5 to 10.5, so a dial at 8 pulses a
        // second fails the norm but is reported as within the accepted window.
        gpo.acceptedSpeed = Limits{7.0, 12.0};
        gpo.ratioMeasure = RatioMeasure::BreakPercent;
        gpo.ratio = Limits{63.0, 67.0};
        gpo.acceptedRatio = Limits{63.0, 72.0};
        gpo.nominal = "10 Impulse/s";
        gpo.source = "Einstell- und Betriebsgrenzen des British Post Office für Nummernschalter";
        n.push_back(gpo);

        DialNorm bell;
        bell.name = "Bell System";
        bell.speedMeasure = SpeedMeasure::PulsesPerSecond;
        bell.speed = {9.5, 10.5};
        bell.acceptedSpeed = Limits{8.0, 11.0};
        // No ratio window is set for this norm, so judge returns NotJudged for the ratio and the
        // ratio can never make a cycle fail under it.
        bell.ratioMeasure = RatioMeasure::BreakPercent;
        bell.nominal = "10 Impulse/s";
        bell.source =
            "Einstell- und Betriebsgrenzen des Bell System für Nummernschalter; für das Verhältnis "
            "ist keine belegte Grenze bekannt";
        n.push_back(bell);
        return n;
    }();
    return norms;
}

}  // namespace kvl
