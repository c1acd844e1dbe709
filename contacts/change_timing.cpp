// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - when each change of the contact lines came, from the reads of one look.
#include "contacts/change_timing.h"

#include <algorithm>

namespace kvl {

namespace {

struct LineInfo {
    unsigned levelBit;
    int tiocmBit;
    int ModemCounters::*counter;
    // The off-normal contact stays closed for the whole run-down: no change
    // of it is shorter than a look, so the counters never add pulses to it.
    // Some drivers count RI notices rather than changes (cdc_acm counts every
    // serial-state notice that has RI set) or only one of its edges (8250).
    bool mergedPulsesPossible;
};
constexpr std::array<LineInfo, 3> lineInfos{{
    {levelBit(ModemLine::Dcd), tiocmBit(ModemLine::Dcd), &ModemCounters::dcd, true},
    {levelBit(ModemLine::Dsr), tiocmBit(ModemLine::Dsr), &ModemCounters::dsr, true},
    {levelBit(ModemLine::Ri), tiocmBit(ModemLine::Ri), &ModemCounters::rng, false},
}};

unsigned levelsOf(int tiocmBits) {
    unsigned levels = 0;
    for (const LineInfo &line : lineInfos) {
        if (tiocmBits & line.tiocmBit) levels |= line.levelBit;
    }
    return levels;
}

const LookRead *lastOf(const LookReads &look, LookRead::Kind kind) {
    for (std::size_t i = look.count; i > 0; --i) {
        if (look.reads[i - 1].kind == kind) return &look.reads[i - 1];
    }
    return nullptr;
}

// Changes of a line a counter read holds beyond the baseline.
long long countedSince(const ModemCounters &now, const ModemCounters &base, const LineInfo &line) {
    return std::max(0LL, static_cast<long long>(now.*line.counter) - base.*line.counter);
}

struct Event {
    std::int64_t atUs;
    unsigned bit;
};

}  // namespace

TimingState openingState(const LookReads &look) {
    TimingState state;
    const LookRead *status = lastOf(look, LookRead::Kind::Status);
    const LookRead *counters = lastOf(look, LookRead::Kind::Counters);
    if (status) {
        state.levels = levelsOf(status->bits);
        state.confirmedUs = status->answeredUs;
    }
    if (counters) {
        state.counters = counters->counters;
        state.countersKnown = true;
    }
    return state;
}

// How the changes of one look are timed. The look covers the span from the
// instant last confirmed to its last answer; every change it found lies in
// that span, and every change a later look finds is timed after it. So
// entries never go back in time, and nothing before a confirmed instant is
// ever added.
//
// Each read of the counters splits that span: a change the n-th read counted
// and the one before did not came between the two answers. A change is timed
// at the answer of the first query that revealed it, a counter read that
// counted it or a status read that showed it (from which on the status kept
// showing it): never earlier than it happened, at most one query late.
//
// - A notice of the driver that woke the thread, with only one line changed
//   by the look's first read: that line's first change came at the wake-up
//   (the closest the driver tells); its further changes in that span (a
//   bounce) are spread evenly from the wake-up to the end of the span.
// - Changes the counters report beyond those the levels show came and went
//   within their span: a pulse too short for the looks to see (or a bounce
//   merged into one step). They are kept, in pairs, spread evenly inside
//   their span, before a visible change in it, so that the journal holds
//   both edges of every pulse, in order, each within the span in which it
//   truly happened (or a microsecond past it where that span is too short
//   for them all). Both edges cannot be timed never early without putting
//   them at one instant, where no reader would ever see the pulse.
// - A change the status shows and no counter counts is timed at the status
//   read that showed it; the counters that count it later (ftdi_sio's lag
//   behind its fresh status query) add nothing.
TimedLook timeLook(const TimingState &before, const LookReads &look) {
    TimedLook out;
    out.state = before;
    const std::int64_t previousUs = before.confirmedUs;
    const std::int64_t floorUs = previousUs + 1;
    std::int64_t endUs = floorUs;
    for (std::size_t i = 0; i < look.count; ++i) endUs = std::max(endUs, look.reads[i].answeredUs);

    const LookRead *lastCounters = lastOf(look, LookRead::Kind::Counters);
    const LookRead *lastStatus = lastOf(look, LookRead::Kind::Status);
    const bool useCounters = lastCounters != nullptr && before.trust != CounterTrust::Dropped;
    const ModemCounters &baseline =
        before.countersKnown || !lastCounters ? before.counters : look.reads[0].counters;
    if (lastCounters) {
        out.state.counters = lastCounters->counters;
        out.state.countersKnown = true;
    }
    if (!lastStatus) {
        // Counters alone: they may only confirm what the levels already were.
        if (!useCounters || !before.countersKnown || lastCounters->counters == before.counters) {
            out.state.confirmedUs = endUs;
        }
        return out;
    }
    const unsigned newLevels = levelsOf(lastStatus->bits);

    // The spans between the counters' answers: span j ends at the answer of
    // counter read j.
    std::array<std::int64_t, LookReads::capacity + 1> bounds{};
    std::array<const LookRead *, LookReads::capacity> counterReads{};
    std::size_t spans = 0;
    bounds[0] = previousUs;
    for (std::size_t i = 0; useCounters && i < look.count; ++i) {
        if (look.reads[i].kind != LookRead::Kind::Counters) continue;
        counterReads[spans] = &look.reads[i];
        bounds[spans + 1] = std::max(look.reads[i].answeredUs, bounds[spans] + 1);
        ++spans;
    }

    struct LinePlan {
        std::array<int, LookReads::capacity> perSpan{};
        std::size_t visibleSpan = 0;
        bool countedVisible = false;
        bool uncountedVisible = false;
        std::int64_t shownUs = 0;  // the status read from which on it showed
    };
    std::array<LinePlan, lineInfos.size()> plans{};
    int linesInFirstSpan = 0;
    int linesShown = 0;
    unsigned pendingAfter = before.uncounted;
    bool proven = false;
    for (std::size_t i = 0; i < lineInfos.size(); ++i) {
        const LineInfo &line = lineInfos[i];
        LinePlan &plan = plans[i];
        const bool shown = ((before.levels ^ newLevels) & line.levelBit) != 0;
        if (shown) {
            ++linesShown;
            plan.shownUs = lastStatus->answeredUs;
            for (std::size_t r = look.count; r > 0; --r) {
                const LookRead &read = look.reads[r - 1];
                if (read.kind != LookRead::Kind::Status) continue;
                if (((levelsOf(read.bits) ^ newLevels) & line.levelBit) != 0) break;
                plan.shownUs = read.answeredUs;
            }
        }
        if (spans == 0) {
            plan.uncountedVisible = shown;
            continue;
        }
        // A change shown by an earlier look that the counters count only now.
        const bool pending = (before.uncounted & line.levelBit) != 0;
        const long long total = countedSince(counterReads[spans - 1]->counters, baseline, line);
        const long long catchUp = pending && total >= 1 ? 1 : 0;
        const auto counted = [&](std::size_t j) {
            return std::max(0LL, countedSince(counterReads[j]->counters, baseline, line) - catchUp);
        };
        if (catchUp) {
            pendingAfter &= ~line.levelBit;
            proven = true;
        }
        const long long fresh = counted(spans - 1);
        plan.countedVisible = shown && fresh >= 1;
        plan.uncountedVisible = shown && fresh == 0;
        long long extra = fresh - (plan.countedVisible ? 1 : 0);
        extra = line.mergedPulsesPossible ? extra - extra % 2 : 0;
        const long long kept =
            (plan.countedVisible ? 1 : 0) + std::min<long long>(extra, maxMergedChanges);
        // The latest `kept` counted changes are the ones journalled; change
        // number k lies in the span of the first read that counted k.
        for (long long k = fresh - kept + 1; k <= fresh; ++k) {
            std::size_t j = 0;
            while (j + 1 < spans && counted(j) < k) ++j;
            plan.perSpan[j]++;
            plan.visibleSpan = j;
        }
        if (plan.countedVisible) proven = true;
        if (plan.uncountedVisible) {
            if (pendingAfter == 0) out.state.uncountedSinceUs = plan.shownUs;
            pendingAfter |= line.levelBit;
        }
        if (plan.perSpan[0] > 0) ++linesInFirstSpan;
    }
    if (spans > 0) {
        if (proven && before.trust == CounterTrust::Unproven)
            out.state.trust = CounterTrust::Trusted;
        out.state.uncounted = pendingAfter;
        const std::int64_t lagUs = std::chrono::microseconds(counterLag).count();
        if (pendingAfter != 0 && endUs - out.state.uncountedSinceUs > lagUs) {
            out.state.trust = CounterTrust::Dropped;
            out.state.uncounted = 0;
        }
    }

    std::array<Event, TimedLook::capacity> events{};
    std::size_t count = 0;
    // The edges of one line lie at least a microsecond apart, even where the
    // span they were found in is shorter: a pulse squeezed into one instant
    // would vanish for any reader that asks for the level at an instant.
    std::int64_t lineLastUs = previousUs;
    std::int64_t lastUs = endUs;
    auto add = [&](std::int64_t at, unsigned bit) {
        at = std::max(std::max(at, floorUs), lineLastUs + 1);
        lineLastUs = at;
        lastUs = std::max(lastUs, at);
        if (count < events.size()) events[count++] = {at, bit};
    };
    const auto wokenBy = [&](const LinePlan &plan) {
        if (!look.wakeUs) return false;
        return spans == 0 ? plan.uncountedVisible && linesShown == 1
                          : plan.perSpan[0] > 0 && linesInFirstSpan == 1;
    };
    for (std::size_t i = 0; i < lineInfos.size(); ++i) {
        const LinePlan &plan = plans[i];
        const unsigned bit = lineInfos[i].levelBit;
        lineLastUs = previousUs;
        for (std::size_t j = 0; j < spans; ++j) {
            int m = plan.perSpan[j];
            if (m == 0) continue;
            std::int64_t from = bounds[j];
            std::int64_t to = bounds[j + 1];
            const bool visibleHere = plan.countedVisible && j == plan.visibleSpan;
            // Alone in its span, the visible change may have been shown by a
            // status read before the counters counted it.
            if (visibleHere && m == 1 && plan.shownUs > from) to = std::min(to, plan.shownUs);
            if (j == 0 && wokenBy(plan)) {
                from = std::clamp(*look.wakeUs, floorUs, to);
                add(from, bit);
                if (--m == 0) continue;
            }
            // Merged changes lie strictly inside the span, the visible one at
            // its end.
            const int inside = visibleHere ? m - 1 : m;
            for (int q = 1; q <= inside; ++q) add(from + (to - from) * q / (inside + 1), bit);
            if (visibleHere) add(to, bit);
        }
        if (plan.uncountedVisible) {
            add(wokenBy(plan) ? std::min(*look.wakeUs, plan.shownUs) : plan.shownUs, bit);
        }
    }
    std::stable_sort(events.begin(), events.begin() + count,
                     [](const Event &a, const Event &b) { return a.atUs < b.atUs; });

    // Changes of different lines at one instant share an entry.
    unsigned current = before.levels;
    for (std::size_t k = 0; k < count;) {
        const std::int64_t at = events[k].atUs;
        unsigned toggled = 0;
        while (k < count && events[k].atUs == at) {
            toggled |= events[k].bit;
            ++k;
        }
        current ^= toggled;
        out.entries[out.count++] = {at, current};
    }
    out.state.levels = current;
    out.state.confirmedUs = lastUs;
    return out;
}

}  // namespace kvl
