// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - a live test judged against the sampler that never misses a
// tick.
#include "bench/capture/judge.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "contacts/modem_status_source.h"
#include "measure/cycle_evaluation.h"
#include "tests/support/fake_platform.h"
#include "tests/support/ideal_sampler.h"

namespace kvl::bench {

namespace {

constexpr ModemLine lines[] = {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri};

// One edge of a line: when it truly came and when the journal has it, in
// microseconds of dial time.
struct TimedEdge {
    std::int64_t trueUs = 0;
    std::int64_t journalUs = 0;
};

// The first tick whose pass sees a change at us: the pass of tick T reads
// the lines at the instant T * 1000 us.
std::int64_t firstTickSeeing(std::int64_t us) {
    return us >= 0 ? (us + 999) / 1000 : -((-us) / 1000);
}

// Pairs the k-th change of a line in the journal with its k-th played edge.
std::vector<TimedEdge> pairEdges(ModemLine line, const TestRun &run, double lateMs,
                                 const StallWitness &witness, GridFigures &into) {
    struct Change {
        std::int64_t us;
        bool level;
    };
    std::vector<Change> played;
    int bits = TIOCM_CD;  // the driver's lines at rest
    for (const PlayedEdge &e : run.script) {
        if ((bits ^ e.bits) & tiocmBit(line))
            played.push_back({e.atUs - run.zeroUs, (e.bits & tiocmBit(line)) != 0});
        bits = e.bits;
    }
    std::vector<Change> journalled;
    for (std::size_t i = 1; i < run.journal.size(); ++i)
        if ((run.journal[i].levels ^ run.journal[i - 1].levels) & levelBit(line))
            journalled.push_back(
                {run.journal[i].atUs - run.zeroUs, (run.journal[i].levels & levelBit(line)) != 0});
    // Each journalled change stands for the latest played edge to its level
    // at or before it: flips faster than a driver's status packets or a
    // poll are never seen, and the changes seen are paired with the edges
    // that made them. A change timed before any such edge (flips spread over
    // the span they came in) stands for the next one.
    std::vector<std::pair<std::size_t, std::int64_t>> pairs;
    std::size_t next = 0;
    for (const Change &j : journalled) {
        std::size_t found = played.size();
        for (std::size_t m = next; m < played.size() && played[m].us <= j.us; ++m)
            if (played[m].level == j.level) found = m;
        for (std::size_t m = next; found == played.size() && m < played.size(); ++m)
            if (played[m].level == j.level) found = m;
        if (found == played.size()) continue;
        pairs.push_back({found, j.us});
        next = found + 1;
    }
    std::vector<TimedEdge> edges;
    for (const auto &[k, journalUsFromZero] : pairs) {
        edges.push_back({played[k].us, journalUsFromZero});
        const std::int64_t edgeUs = played[k].us + run.zeroUs;
        const std::int64_t noticedUs = noticeUs(run.model, edgeUs);
        const std::int64_t journalUs = journalUsFromZero + run.zeroUs;
        const double fromEdge = static_cast<double>(journalUs - edgeUs) / 1000.0;
        const double fromNotice = static_cast<double>(journalUs - noticedUs) / 1000.0;
        into.latencyMs.push_back(fromEdge);
        into.latencyAfterNoticeMs.push_back(fromNotice);
        const double judged = run.model.canWait ? fromNotice : fromEdge;
        if (judged <= lateMs) {
            into.latencyJudgedMs.push_back(judged);
        } else if (witness.stalledDuring(noticedUs, journalUs)) {
            into.lateWithMachine++;
        } else {
            into.lateWithoutMachine++;
            into.latencyJudgedMs.push_back(judged);
        }
    }
    into.edgesPlayed += static_cast<int>(played.size());
    into.edgesJournalled += static_cast<int>(edges.size());
    return edges;
}

// Whether an edge of the line that the passes from tick `from` to tick `to`
// read (for nsi also bounceDelay earlier: reach) was journalled in another
// tick than it came in: late by its latency, or early where changes faster
// than the monitor's looks were spread over their span.
bool shiftedByJournal(const std::vector<TimedEdge> &edges, std::int64_t from, std::int64_t to,
                      int reach, bool lateOnly) {
    return std::any_of(edges.begin(), edges.end(), [&](const TimedEdge &e) {
        const std::int64_t seen = firstTickSeeing(e.trueUs);
        const std::int64_t journalled = firstTickSeeing(e.journalUs);
        return seen >= from - reach && seen <= to &&
               (lateOnly ? journalled > seen : journalled != seen);
    });
}

void compareTicks(const std::vector<int> &ideal, const std::vector<std::int64_t> &recorded,
                  const std::vector<TimedEdge> &edges, int reach, GridFigures &into) {
    for (std::size_t i = 0; i < ideal.size() && i < recorded.size(); ++i) {
        const std::int64_t diff = recorded[i] - ideal[i];
        into.tickDiffs.push_back(static_cast<double>(diff));
        if (diff == 0) continue;
        // One tick late is what the target allows, where latency explains it.
        if (diff == 1 && shiftedByJournal(edges, ideal[i], ideal[i], reach, true)) continue;
        into.ticksOff++;
        const std::int64_t from = std::min<std::int64_t>(ideal[i], recorded[i]);
        const std::int64_t to = std::max<std::int64_t>(ideal[i], recorded[i]);
        if (!shiftedByJournal(edges, from - 1, to, reach, false)) into.ticksUnexplained++;
    }
}

// Ticks of the record as dial ticks (0 at zeroUs).
std::vector<std::int64_t> dialTicks(const std::int32_t *ticks, int count, std::int32_t origin,
                                    std::int32_t zeroTick) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < count; ++i) {
        const auto absolute = static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks[i]) +
                                                        static_cast<std::uint32_t>(origin));
        out.push_back(tickDiff(absolute, zeroTick));
    }
    return out;
}

// What the program's own evaluation makes of the ideal sampler's ticks.
PulseRecord evaluatedIdeal(const test::IdealCycle &cycle) {
    // The figures alone: no strip is drawn.
    struct FiguresOnly : WindowMeasurementDisplay {
        using WindowMeasurementDisplay::WindowMeasurementDisplay;
        void showCycleStrip(Session &) override {}
    };
    static test::FakePlatform fake;
    static FiguresOnly display{fake.controls, fake.dialogs};
    static Session session{fake.platform, fake.record, fake.history, "", "", display};
    PulseRecord &r = fake.record;
    r.nsiCount = static_cast<int>(cycle.nsi.size());
    for (int i = 0; i < r.nsiCount; ++i) r.nsiTimes[i] = cycle.nsi[i];
    r.openSum = 0;
    r.closedSum = 0;
    r.cycleEvaluated = 0;
    evaluateCycle(session);
    return r;
}

}  // namespace

double latencyTargetMs(const test::DriverModel &model, bool busy) {
    if (!model.canWait) return static_cast<double>(model.statusQuery.count()) / 1000.0 + 0.3;
    return busy ? 1.0 : 0.3;
}

void judgeRun(const test::SimulatedDial &dial, bool bounced, int bounceDelay, const TestRun &run,
              double lateMs, const StallWitness &witness, Figures &figures) {
    GridFigures &into = bounced ? figures.bounced : figures.clean;
    std::vector<TimedEdge> edges[3];
    for (int l = 0; l < 3; ++l) edges[l] = pairEdges(lines[l], run, lateMs, witness, into);

    const int lastTick = static_cast<int>(dial.endMs()) - 1;
    const test::IdealRun ideal = test::sampleEveryMillisecond(dial, bounceDelay, lastTick);
    const auto zeroTick = static_cast<std::int32_t>(static_cast<std::uint32_t>(run.zeroUs / 1000));
    into.cyclesIdeal += static_cast<int>(ideal.cycles.size());
    into.cyclesEvaluated += static_cast<int>(run.evaluations.size());
    for (std::size_t k = 0; k < ideal.cycles.size() && k < run.evaluations.size(); ++k) {
        const test::IdealCycle &want = ideal.cycles[k];
        const PulseRecord &got = run.evaluations[k];
        compareTicks(want.nsi,
                     dialTicks(got.nsiTimes.data(), got.nsiCount, got.cycleOrigin, zeroTick),
                     edges[0], bounceDelay, into);
        compareTicks(want.nsr, dialTicks(got.nsrTimes.data(), got.nsrCount, 0, zeroTick), edges[1],
                     0, into);
        compareTicks(want.nsa, dialTicks(got.nsaTimes.data(), got.nsaCount, 0, zeroTick), edges[2],
                     0, into);
        const bool countRight = got.nsiCount == static_cast<int>(want.nsi.size()) &&
                                got.nsrCount == static_cast<int>(want.nsr.size()) &&
                                got.nsaCount == static_cast<int>(want.nsa.size());
        into.cyclesCountedRight += countRight;
        const PulseRecord flawless = evaluatedIdeal(want);
        into.cyclesFiguresEqual += countRight && got.pulseFrequency == flawless.pulseFrequency &&
                                   got.closedPercent == flawless.closedPercent;
    }
    Figures &f = figures;
    if (!std::isnan(run.restCpuPercent)) f.restCpuPercent.push_back(run.restCpuPercent);
    if (!std::isnan(run.restWakeUpsPerS)) f.restWakeUpsPerS.push_back(run.restWakeUpsPerS);
    if (!std::isnan(run.dialCpuPercent)) f.dialCpuPercent.push_back(run.dialCpuPercent);
    if (!std::isnan(run.restMonitorCpuPercent))
        f.restMonitorCpuPercent.push_back(run.restMonitorCpuPercent);
    if (!std::isnan(run.dialMonitorCpuPercent))
        f.dialMonitorCpuPercent.push_back(run.dialMonitorCpuPercent);
    f.realtime = f.realtime && run.realtime;
}

}  // namespace kvl::bench
