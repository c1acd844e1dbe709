// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the rule that times each line change from the reads of one look.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/ioctl.h>

#include "contacts/change_timing.h"

namespace kvl {
namespace {

constexpr int resting = TIOCM_CD;             // nsi closed, nsa open
constexpr int winding = TIOCM_CD | TIOCM_RI;  // nsa closed
constexpr int nsiOpen = 0;                    // a pulse, nsa not wired
constexpr int bothOpen = TIOCM_DSR;           // nsi opened and nsr closed together
constexpr unsigned restingLevels = dcdLevelBit;

ModemCounters counts(int dcd, int dsr = 0, int rng = 0) {
    ModemCounters c;
    c.dcd = dcd;
    c.dsr = dsr;
    c.rng = rng;
    return c;
}

// One read of a look: counters or status, answered at atUs.
struct Read {
    bool status;
    std::int64_t atUs;
    ModemCounters counters;
    int bits;
};
Read C(std::int64_t atUs, const ModemCounters &c) {
    return {false, atUs, c, 0};
}
Read S(std::int64_t atUs, int bits) {
    return {true, atUs, {}, bits};
}

LookReads lookOf(const std::vector<Read> &reads, std::optional<std::int64_t> wakeUs) {
    LookReads look;
    look.wakeUs = wakeUs;
    for (const Read &r : reads) {
        if (r.status) {
            look.addStatus(r.atUs, r.bits);
        } else {
            look.addCounters(r.atUs, r.counters);
        }
    }
    return look;
}

TimingState restingAt(std::int64_t confirmedUs, CounterTrust trust, bool countersKnown = true) {
    TimingState s;
    s.levels = restingLevels;
    s.counters = counts(0);
    s.countersKnown = countersKnown;
    s.confirmedUs = confirmedUs;
    s.trust = trust;
    return s;
}

struct TimingCase {
    const char *name;
    TimingState before;
    std::vector<Read> reads;
    std::optional<std::int64_t> wakeUs;
    // The entries the look must give, and the state after it.
    std::vector<LineChange> entries;
    std::int64_t confirmedUs;
    CounterTrust trust;
    unsigned uncounted;
};

class ChangeTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ChangeTiming, TimesEveryChangeWhereItCouldFirstHaveBeenSeen) {
    const TimingCase &c = GetParam();
    const TimedLook timed = timeLook(c.before, lookOf(c.reads, c.wakeUs));
    ASSERT_EQ(timed.count, c.entries.size());
    for (std::size_t i = 0; i < timed.count; ++i) {
        EXPECT_EQ(timed.entries[i].atUs, c.entries[i].atUs) << "entry " << i;
        EXPECT_EQ(timed.entries[i].levels, c.entries[i].levels) << "entry " << i;
        EXPECT_GT(timed.entries[i].atUs, c.before.confirmedUs) << "entry " << i;
    }
    EXPECT_EQ(timed.state.confirmedUs, c.confirmedUs);
    EXPECT_EQ(timed.state.trust, c.trust);
    EXPECT_EQ(timed.state.uncounted, c.uncounted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTiming,
    ::testing::Values(
        // The counters read before the status counted the change: it had
        // come by their answer. Counting a change the status shows proves them.
        TimingCase{"counted",
                   restingAt(500, CounterTrust::Unproven),
                   {C(1000, counts(1)), S(1500, nsiOpen), C(1600, counts(1))},
                   std::nullopt,
                   {{1000, 0}},
                   1600,
                   CounterTrust::Trusted,
                   0},
        // ftdi_sio: its fresh status query shows the change before its
        // status packet counts it. Timed at that status answer, not at the
        // counters read before the query, which may be before it came.
        TimingCase{"countedOneReadLateFirstLook",
                   restingAt(500, CounterTrust::Trusted),
                   {C(1000, counts(0)), S(1500, nsiOpen), C(1600, counts(0))},
                   std::nullopt,
                   {{1500, 0}},
                   1600,
                   CounterTrust::Trusted,
                   dcdLevelBit},
        // ... and the count that follows adds nothing: the change is in.
        TimingCase{"countedOneReadLateNextLook",
                   [] {
                       TimingState s = restingAt(1600, CounterTrust::Trusted);
                       s.levels = 0;
                       s.uncounted = dcdLevelBit;
                       s.uncountedSinceUs = 1500;
                       return s;
                   }(),
                   {C(2600, counts(1)), S(3000, nsiOpen), C(3100, counts(1))},
                   2500,
                   {},
                   3100,
                   CounterTrust::Trusted,
                   0},
        // cp210x: counters that answer and never count. The change is timed
        // at the status; still uncounted after counterLag, they are dropped.
        TimingCase{"frozenFirstLook",
                   restingAt(500, CounterTrust::Unproven),
                   {C(1000, counts(0)), S(1500, nsiOpen), C(1600, counts(0))},
                   std::nullopt,
                   {{1500, 0}},
                   1600,
                   CounterTrust::Unproven,
                   dcdLevelBit},
        TimingCase{"frozenDropped",
                   [] {
                       TimingState s = restingAt(41000, CounterTrust::Unproven);
                       s.levels = 0;
                       s.uncounted = dcdLevelBit;
                       s.uncountedSinceUs = 1500;
                       return s;
                   }(),
                   {C(42000, counts(0)), S(42500, resting), C(42600, counts(0))},
                   std::nullopt,
                   {{42500, restingLevels}},
                   42600,
                   CounterTrust::Dropped,
                   0},
        // ch341: no counters; the wake-up is the driver's notice of the one
        // line that changed.
        TimingCase{"absentWokenByOneLine",
                   restingAt(500, CounterTrust::Unproven, false),
                   {S(1500, nsiOpen)},
                   1200,
                   {{1200, 0}},
                   1500,
                   CounterTrust::Unproven,
                   0},
        // Two lines: which one woke the thread is not known, and the other
        // may have come after the wake-up: both at the status answer.
        TimingCase{"absentWokenByTwoLines",
                   restingAt(500, CounterTrust::Unproven, false),
                   {S(1500, bothOpen)},
                   1200,
                   {{1500, dsrLevelBit}},
                   1500,
                   CounterTrust::Unproven,
                   0},
        TimingCase{"countedWokenByOneLine",
                   restingAt(500, CounterTrust::Trusted),
                   {C(1000, counts(1)), S(1500, nsiOpen), C(1600, counts(1))},
                   800,
                   {{800, 0}},
                   1600,
                   CounterTrust::Trusted,
                   0},
        // A pulse shorter than a look: only the counters saw it; both edges
        // are kept strictly inside the span that counted them.
        TimingCase{"mergedPulse",
                   restingAt(400, CounterTrust::Trusted),
                   {C(1000, counts(2)), S(1500, resting), C(1600, counts(2))},
                   std::nullopt,
                   {{600, 0}, {800, restingLevels}},
                   1600,
                   CounterTrust::Trusted,
                   0},
        // A bounce before the visible step: the merged pulse first, the step
        // at the answer that counted it.
        TimingCase{"bounceBeforeTheStep",
                   restingAt(400, CounterTrust::Trusted),
                   {C(1000, counts(3)), S(1500, nsiOpen), C(1600, counts(3))},
                   std::nullopt,
                   {{600, 0}, {800, restingLevels}, {1000, 0}},
                   1600,
                   CounterTrust::Trusted,
                   0},
        // nsi opened while a slow status query ran: the counters before it
        // had not counted it, the status at its end showed it. Timed at that
        // answer, never at the counters' answer before the query.
        TimingCase{"changeDuringASlowQuery",
                   restingAt(500, CounterTrust::Trusted),
                   {C(1000, counts(0)), S(2000, nsiOpen), C(2100, counts(1)), S(2600, nsiOpen),
                    C(2700, counts(1))},
                   std::nullopt,
                   {{2000, 0}},
                   2700,
                   CounterTrust::Trusted,
                   0},
        // cdc_acm counts every notice that has RI set: counts of nsa beyond
        // what the status shows are no pulses.
        TimingCase{"riNoticesAreNoPulses",
                   [] {
                       TimingState s = restingAt(500, CounterTrust::Trusted);
                       s.levels = dcdLevelBit | riLevelBit;
                       return s;
                   }(),
                   {C(1000, counts(0, 0, 2)), S(1500, winding), C(1600, counts(0, 0, 2))},
                   std::nullopt,
                   {},
                   1600,
                   CounterTrust::Trusted,
                   0},
        // Counters alone that show nothing new confirm the journal.
        TimingCase{"countersAloneUnchanged",
                   restingAt(500, CounterTrust::Trusted),
                   {C(1000, counts(0))},
                   std::nullopt,
                   {},
                   1000,
                   CounterTrust::Trusted,
                   0}),
    [](const auto &info) { return std::string(info.param.name); });

// Counters alone that moved cannot tell the levels: the look does not
// confirm anything, so the status read that follows still may time the change.
TEST(ChangeTimingAlone, MovedCountersConfirmNothing) {
    const TimingState before = restingAt(500, CounterTrust::Trusted);
    LookReads look;
    look.addCounters(1000, counts(1));
    const TimedLook timed = timeLook(before, look);
    EXPECT_EQ(timed.count, 0u);
    EXPECT_EQ(timed.state.confirmedUs, 500);
}

// Squeezed between two confirmed instants a microsecond apart, the edges of
// a pulse still lie apart and after the earlier one, so a reader asking for
// the level at an instant can see the pulse.
TEST(ChangeTimingAlone, EdgesOfOneLineNeverShareAnInstant) {
    const TimingState before = restingAt(999, CounterTrust::Trusted);
    LookReads look;
    look.addCounters(1000, counts(4));
    look.addStatus(1000, resting);
    look.addCounters(1000, counts(4));
    const TimedLook timed = timeLook(before, look);
    ASSERT_EQ(timed.count, 4u);
    for (std::size_t i = 0; i < timed.count; ++i) {
        EXPECT_GT(timed.entries[i].atUs, 999);
        if (i > 0) {
            EXPECT_GT(timed.entries[i].atUs, timed.entries[i - 1].atUs);
        }
    }
    EXPECT_GE(timed.state.confirmedUs, timed.entries[3].atUs);
    EXPECT_EQ(timed.entries[3].levels, restingLevels);
}

}  // namespace
}  // namespace kvl
