// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the line monitor and its journal against a driver the test plays.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/ioctl.h>

#include "contacts/modem_monitor.h"
#include "tests/support/scripted_modem_status.h"

namespace kvl {
namespace {

using namespace std::chrono_literals;
using test::ScriptedModemStatus;

// Liveness only: how long a test waits for the monitor thread before it
// calls the behaviour missing. Not a speed requirement.
constexpr auto patience = 5s;
// What "returns at once" is held to where a driver hangs: the monitor
// waits callerPatience (20 ms); the margin covers a loaded machine.
constexpr auto callerBound = 50ms;

bool eventually(const std::function<bool()> &condition) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(100us);
    }
    return condition();
}

// Plays one driver event and returns once the monitor has dealt with it and
// waits again.
void andWaitAgain(ScriptedModemStatus &source, const std::function<void()> &event) {
    const int waits = source.waitsBegun();
    event();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > waits; }));
}

std::chrono::steady_clock::duration timeOf(const std::function<void()> &call) {
    const auto begin = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - begin;
}

std::vector<LineChange> entriesOf(const LineJournal &journal) {
    std::vector<LineChange> all;
    const JournalMark mark = journal.mark();
    for (std::uint64_t i = 0; i < mark.written; ++i) {
        LineChange change;
        EXPECT_TRUE(journal.entry(i, change)) << i;
        all.push_back(change);
    }
    return all;
}

constexpr int restingDial = TIOCM_CD;             // nsi closed, nsa open
constexpr int windingDial = TIOCM_CD | TIOCM_RI;  // nsa closed
constexpr int pulseOpen = TIOCM_RI;               // nsi open during a pulse
constexpr int sixWire = TIOCM_CD | TIOCM_DSR;     // nsr closed as well
constexpr int nsiOnlyOpen = 0;                    // a pulse with nsa open

constexpr unsigned restingLevels = dcdLevelBit;
constexpr unsigned windingLevels = dcdLevelBit | riLevelBit;
constexpr unsigned pulseOpenLevels = riLevelBit;

unsigned levelsOf(int bits) {
    return ((bits & TIOCM_CD) ? dcdLevelBit : 0u) | ((bits & TIOCM_DSR) ? dsrLevelBit : 0u) |
           ((bits & TIOCM_RI) ? riLevelBit : 0u);
}

// Counters are believed only once they have counted a change that the
// status showed too: two announced changes, and the dial rests again.
void proveCounters(ScriptedModemStatus &source) {
    andWaitAgain(source, [&] { source.announce(windingDial); });
    andWaitAgain(source, [&] { source.announce(restingDial); });
}

TEST(ModemMonitorStart, FirstLookIsEntryZeroAndAnUnreadablePortDoesNotAnswer) {
    ScriptedModemStatus source;
    source.set(sixWire);
    ModemMonitor monitor(source);
    EXPECT_EQ(monitor.latest(), -1) << "before start";
    const std::int64_t before = monotonicNowUs();
    monitor.start();
    // start() waits for the first look, though only so long.
    EXPECT_TRUE(eventually([&] { return monitor.latest() == sixWire; }));
    const JournalMark mark = monitor.journal().mark();
    EXPECT_TRUE(mark.answering);
    ASSERT_EQ(mark.written, 1u);
    LineChange first;
    ASSERT_TRUE(monitor.journal().entry(0, first));
    EXPECT_EQ(first.levels, dcdLevelBit | dsrLevelBit);
    EXPECT_GE(first.atUs, before);
    EXPECT_GE(mark.completeUntilUs, first.atUs);

    ScriptedModemStatus mute;
    mute.setReadable(false);
    ModemMonitor silent(mute);
    silent.start();
    EXPECT_TRUE(eventually([&] { return !silent.journal().mark().answering; }));
    EXPECT_EQ(silent.latest(), -1);
    EXPECT_EQ(silent.journal().mark().written, 0u);
}

TEST(ModemMonitorWaiting, JournalsEveryAnnouncedChangeAtItsWakeUp) {
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    EXPECT_EQ(monitor.mode(), ModemMonitor::Mode::Waiting);
    EXPECT_EQ(source.tickAsked(), ModemMonitor::tick);
    const int steps[] = {windingDial, pulseOpen, windingDial, sixWire | TIOCM_RI, restingDial};
    std::vector<std::int64_t> announcedAt;
    std::vector<std::int64_t> seenBy;
    for (int bits : steps) {
        announcedAt.push_back(monotonicNowUs());
        andWaitAgain(source, [&] { source.announce(bits); });
        ASSERT_EQ(monitor.latest(), bits);
        seenBy.push_back(monotonicNowUs());
    }
    const std::vector<LineChange> all = entriesOf(monitor.journal());
    ASSERT_EQ(all.size(), 1 + std::size(steps));
    EXPECT_EQ(all[0].levels, restingLevels);
    const unsigned expected[] = {windingLevels, pulseOpenLevels, windingLevels,
                                 dcdLevelBit | dsrLevelBit | riLevelBit, restingLevels};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const LineChange &c = all[i + 1];
        EXPECT_EQ(c.levels, expected[i]) << "change " << i;
        // Timed between the change and the moment the monitor showed it.
        EXPECT_GE(c.atUs, announcedAt[i]) << "change " << i;
        EXPECT_LE(c.atUs, seenBy[i]) << "change " << i;
    }
    EXPECT_GE(monitor.journal().mark().completeUntilUs, all.back().atUs);
}

// The reader acts on the levels up to completeUntilUs: whatever comes later
// must be timed after it, or a level already used would be revised.
TEST(ModemMonitorJournal, LaterEntriesNeverReachBackBeforeAConfirmedInstant) {
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    std::vector<JournalMark> marks;
    for (int i = 0; i < 40; ++i) {
        marks.push_back(monitor.journal().mark());
        switch (i % 4) {
            case 0:  // announced
                andWaitAgain(source, [&] { source.announce(pulseOpen); });
                break;
            case 1:  // unannounced, found by the tick's counters
                andWaitAgain(source, [&] {
                    source.set(restingDial);
                    source.tick();
                });
                break;
            case 2:  // a merged nsa pulse: both edges between two looks
                andWaitAgain(source, [&] {
                    source.set(windingDial);
                    source.set(restingDial);
                    source.tick();
                });
                break;
            default:  // nothing at all
                andWaitAgain(source, [&] { source.tick(); });
        }
    }
    marks.push_back(monitor.journal().mark());
    const std::vector<LineChange> all = entriesOf(monitor.journal());
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_GE(all[i].atUs, all[i - 1].atUs) << "entry " << i;
    }
    for (std::size_t m = 1; m < marks.size(); ++m) {
        EXPECT_GE(marks[m].completeUntilUs, marks[m - 1].completeUntilUs) << "mark " << m;
        for (std::uint64_t i = marks[m - 1].written; i < all.size(); ++i) {
            EXPECT_GT(all[i].atUs, marks[m - 1].completeUntilUs) << "entry " << i << " mark " << m;
        }
    }
}

// The capture moves on only as far as the journal is confirmed: while the
// dial rests, the ticks must keep confirming it, without adding entries.
TEST(ModemMonitorJournal, TicksConfirmTheJournalWhileTheLinesHoldStill) {
    ScriptedModemStatus source;
    source.realTicks = true;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    ASSERT_NO_FATAL_FAILURE(proveCounters(source));
    const int waitsBefore = source.waitsBegun();
    const JournalMark first = monitor.journal().mark();
    const int readsBefore = source.statusReads();
    EXPECT_TRUE(eventually(
        [&] { return monitor.journal().mark().completeUntilUs > first.completeUntilUs + 20000; }));
    EXPECT_TRUE(eventually([&] { return source.waitsBegun() > waitsBefore + 20; }));
    EXPECT_EQ(monitor.journal().mark().written, first.written);
    // The counters said nothing moved: the status is read only for the
    // occasional check that the adapter still answers.
    EXPECT_LT(source.statusReads() - readsBefore, (source.waitsBegun() - waitsBefore) / 4);
}

TEST(ModemMonitorPolling, DriverWithoutWaitIsPolledUntilItFails) {
    ScriptedModemStatus source;
    source.waitSupported = false;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return monitor.mode() == ModemMonitor::Mode::Polling; }));
    // Nothing announces these: only asking again finds them.
    source.set(pulseOpen);
    EXPECT_TRUE(eventually([&] { return monitor.latest() == pulseOpen; }));
    source.set(windingDial);
    EXPECT_TRUE(eventually([&] { return monitor.latest() == windingDial; }));
    const std::int64_t confirmed = monitor.journal().mark().completeUntilUs;
    EXPECT_TRUE(eventually([&] { return monitor.journal().mark().completeUntilUs > confirmed; }))
        << "polls must confirm the journal while the lines hold still";
    // A port that stops answering stays so: what comes after is unknown.
    source.setReadable(false);
    EXPECT_TRUE(eventually([&] { return !monitor.journal().mark().answering; }));
    EXPECT_EQ(monitor.latest(), -1);
    source.setReadable(true);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(monitor.journal().mark().answering);
    EXPECT_EQ(monitor.latest(), -1);
}

TEST(ModemMonitorFailure, UnpluggedDuringAWaitStopsAnswering) {
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    const std::uint64_t written = monitor.journal().mark().written;
    source.unplug();
    EXPECT_TRUE(eventually([&] { return !monitor.journal().mark().answering; }));
    EXPECT_EQ(monitor.latest(), -1);
    // A dead port is not a contact that opened.
    EXPECT_EQ(monitor.journal().mark().written, written);
    EXPECT_TRUE(eventually([&] { return monitor.mode() == ModemMonitor::Mode::Idle; }));
}

struct TickCase {
    const char *name;
    std::chrono::microseconds readDelay;
    bool countersSupported;
    // The counters have counted changes the status showed before.
    bool proven;
    bool countChange;
    bool expectReread;
};

class ModemMonitorTick : public ::testing::TestWithParam<TickCase> {};

// A change that falls between the monitor's last query and the start of its
// next wait is never announced to that wait; the tick must find it, through
// the counters where the driver keeps them and they have proved that they
// count (without reading the status when they did not move), and by reading
// the status elsewhere: counters that answer but have never counted a change
// may be frozen (cp210x).
TEST_P(ModemMonitorTick, UnannouncedChangeIsFoundAtTheTick) {
    const TickCase &c = GetParam();
    ScriptedModemStatus source;
    source.readDelay = c.readDelay;
    source.countersSupported = c.countersSupported;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    if (c.proven) {
        ASSERT_NO_FATAL_FAILURE(proveCounters(source));
    }
    const int readsBefore = source.statusReads();
    const JournalMark before = monitor.journal().mark();

    andWaitAgain(source, [&] {
        source.set(pulseOpen, c.countChange);
        source.tick();
    });
    const JournalMark after = monitor.journal().mark();
    EXPECT_GT(after.completeUntilUs, before.completeUntilUs);
    if (c.expectReread) {
        EXPECT_EQ(monitor.latest(), pulseOpen);
        ASSERT_EQ(after.written, before.written + 1);
        LineChange change;
        ASSERT_TRUE(monitor.journal().entry(before.written, change));
        EXPECT_EQ(change.levels, pulseOpenLevels);
        EXPECT_GT(change.atUs, before.completeUntilUs);
        EXPECT_LE(change.atUs, after.completeUntilUs);
    } else {
        EXPECT_EQ(source.statusReads(), readsBefore);
        EXPECT_EQ(monitor.latest(), restingDial);
        EXPECT_EQ(after.written, before.written);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemMonitorTick,
    ::testing::Values(TickCase{"cheapCounted", 0us, true, true, true, true},
                      TickCase{"slowCounted", 300us, true, true, true, true},
                      TickCase{"slowQuietCounters", 300us, true, true, false, false},
                      TickCase{"slowUnprovenQuietCounters", 300us, true, false, false, true},
                      TickCase{"cheapNoCounters", 0us, false, false, false, true},
                      TickCase{"slowNoCounters", 300us, false, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

struct MergedCase {
    const char *name;
    // Played between two looks; every step is counted by the driver.
    std::vector<int> steps;
    bool announced;  // the first step wakes the monitor; the rest follow during its look
    std::vector<unsigned> expected;
};

class ModemMonitorMerged : public ::testing::TestWithParam<MergedCase> {};

// Pulses too short for the looks: the levels show nothing (or one step), the
// counters show them all. The journal must still hold every edge, in order,
// within the span of the look that found them.
TEST_P(ModemMonitorMerged, CountedChangesKeepBothEdgesOfEveryPulse) {
    const MergedCase &c = GetParam();
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    const JournalMark before = monitor.journal().mark();
    const std::int64_t playedFrom = monotonicNowUs();
    andWaitAgain(source, [&] {
        for (int bits : c.steps) source.set(bits);
        if (c.announced) {
            source.announce(c.steps.back());
        } else {
            source.tick();
        }
    });
    const JournalMark after = monitor.journal().mark();
    ASSERT_EQ(after.written - before.written, c.expected.size());
    std::int64_t previous = before.completeUntilUs;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        LineChange change;
        ASSERT_TRUE(monitor.journal().entry(before.written + i, change));
        EXPECT_EQ(change.levels, c.expected[i]) << "edge " << i;
        EXPECT_GT(change.atUs, before.completeUntilUs) << "edge " << i;
        EXPECT_GE(change.atUs, previous) << "edge " << i;
        EXPECT_LE(change.atUs, after.completeUntilUs) << "edge " << i;
        previous = change.atUs;
    }
    if (c.announced) {
        LineChange first;
        ASSERT_TRUE(monitor.journal().entry(before.written, first));
        EXPECT_GE(first.atUs, playedFrom) << "the wake-up times the first edge";
    }
    // A pulse must not collapse into one instant, or a sampler could never
    // see it: its two edges lie apart.
    LineChange a, b;
    ASSERT_TRUE(monitor.journal().entry(before.written, a));
    ASSERT_TRUE(monitor.journal().entry(before.written + 1, b));
    EXPECT_LT(a.atUs, b.atUs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemMonitorMerged,
    ::testing::Values(
        MergedCase{"shortPulseAtATick", {nsiOnlyOpen, restingDial}, false, {0, restingLevels}},
        MergedCase{"twoPulses",
                   {nsiOnlyOpen, restingDial, nsiOnlyOpen, restingDial},
                   false,
                   {0, restingLevels, 0, restingLevels}},
        MergedCase{"bounceBeforeAVisibleStep",
                   {nsiOnlyOpen, restingDial, nsiOnlyOpen},
                   false,
                   {0, restingLevels, 0}},
        MergedCase{"bounceAfterTheWakeUp",
                   {nsiOnlyOpen, restingDial, nsiOnlyOpen},
                   true,
                   {0, restingLevels, 0}},
        // nsa is never closed for less than a look: its counters may count
        // notices rather than changes (cdc_acm), so they add no pulse to it.
        MergedCase{"nsiPulseBesideAnNsaBlip", {pulseOpen, restingDial}, false, {0, restingLevels}},
        MergedCase{"nsrBlipBesideNsa",
                   {restingDial | TIOCM_DSR, restingDial, windingDial},
                   false,
                   {restingLevels | dsrLevelBit, restingLevels, windingLevels}}),
    [](const auto &info) { return std::string(info.param.name); });

enum class LookStart { Refresh, WakeUp, Tick };

struct SpanCase {
    const char *name;
    bool waits;
    // What makes the monitor read the counters and then the status: a
    // fresh look asked for (the counters show nothing yet), an announced
    // nsa change, or an nsa change its tick finds.
    LookStart start;
};

class ModemMonitorSpan : public ::testing::TestWithParam<SpanCase> {};

// A slow status query (a USB round trip) answers with the lines as they are
// at its end. A change that comes while it runs was not in the counters read
// before it: it must not be timed at their answer, before it happened, but
// within the span from that answer to the first query that showed it. The
// pass that reads the lines at a tick's start would otherwise see the edge a
// tick early.
TEST_P(ModemMonitorSpan, ChangeDuringASlowStatusQueryIsNeverTimedBeforeIt) {
    const SpanCase &c = GetParam();
    ScriptedModemStatus source;
    source.waitSupported = c.waits;
    source.sampleAtAnswer = true;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    if (c.waits) {
        ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    } else {
        ASSERT_TRUE(eventually([&] { return monitor.mode() == ModemMonitor::Mode::Polling; }));
    }
    const JournalMark before = monitor.journal().mark();
    const int base = c.start == LookStart::Refresh ? restingDial : windingDial;
    const int nsiOpen = base & ~TIOCM_CD;

    source.holdThreadReads();
    const std::int64_t playedFrom = monotonicNowUs();
    std::thread refresher;
    switch (c.start) {
        case LookStart::Refresh:
            refresher = std::thread([&] { monitor.refreshNow(); });
            break;
        case LookStart::WakeUp:
            source.announce(windingDial);
            break;
        case LookStart::Tick:
            source.set(windingDial);
            source.tick();
            break;
    }
    // The counters have answered; the status query is under way.
    ASSERT_NO_FATAL_FAILURE(source.waitUntilHeld());
    const std::int64_t changedAt = monotonicNowUs();
    source.set(nsiOpen);
    // And a short nsr pulse the levels never show.
    source.set(nsiOpen | TIOCM_DSR);
    source.set(nsiOpen);
    std::this_thread::sleep_for(1ms);
    source.release();
    const std::size_t expected = c.start == LookStart::Refresh ? 3 : 4;
    EXPECT_TRUE(
        eventually([&] { return monitor.journal().mark().written >= before.written + expected; }));
    const std::int64_t seenBy = monotonicNowUs();
    if (refresher.joinable()) refresher.join();

    const std::vector<LineChange> all = entriesOf(monitor.journal());
    ASSERT_EQ(all.size(), before.written + expected);
    EXPECT_EQ(all.back().levels, levelsOf(nsiOpen));
    std::vector<std::int64_t> nsa, nsi, nsr;
    for (std::size_t i = before.written; i < all.size(); ++i) {
        const unsigned toggled = all[i].levels ^ all[i - 1].levels;
        EXPECT_GT(all[i].atUs, before.completeUntilUs) << "entry " << i;
        EXPECT_LE(all[i].atUs, seenBy) << "entry " << i;
        if (toggled & riLevelBit) nsa.push_back(all[i].atUs);
        if (toggled & dcdLevelBit) nsi.push_back(all[i].atUs);
        if (toggled & dsrLevelBit) nsr.push_back(all[i].atUs);
    }
    ASSERT_EQ(nsi.size(), 1u);
    EXPECT_GE(nsi[0], changedAt) << "nsi opened during the status query, not before";
    ASSERT_EQ(nsr.size(), 2u);
    EXPECT_LT(nsr[0], nsr[1]);
    std::int64_t spanFrom = playedFrom;
    if (c.start != LookStart::Refresh) {
        // nsa was revealed before the status query began: timed then.
        ASSERT_EQ(nsa.size(), 1u);
        EXPECT_GE(nsa[0], playedFrom);
        EXPECT_LE(nsa[0], changedAt);
        spanFrom = nsa[0];
    }
    // The pulse came after the counters' answer that did not show it.
    EXPECT_GT(nsr[0], spanFrom);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModemMonitorSpan,
                         ::testing::Values(SpanCase{"refreshWaiting", true, LookStart::Refresh},
                                           SpanCase{"refreshPolled", false, LookStart::Refresh},
                                           SpanCase{"wakeUp", true, LookStart::WakeUp},
                                           SpanCase{"tick", true, LookStart::Tick}),
                         [](const auto &info) { return std::string(info.param.name); });

// With a driver that announces changes, a look every millisecond at rest
// would cost most of the processor a running test may take: once the lines
// have held still for some ticks the monitor asks for the longer tick, and
// any change, announced or found at a tick, brings the short one back.
TEST(ModemMonitorWaiting, TickIsShortWhileTheLinesChangeAndLongAtRest) {
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    EXPECT_EQ(source.tickAsked(), ModemMonitor::tick);
    ASSERT_NO_FATAL_FAILURE(proveCounters(source));
    const auto restUntilLongTick = [&] {
        for (int i = 0; i < ModemMonitor::quietTicksBeforeRest - 1; ++i) {
            andWaitAgain(source, [&] { source.tick(); });
            ASSERT_EQ(source.tickAsked(), ModemMonitor::tick) << "quiet tick " << i;
        }
        andWaitAgain(source, [&] { source.tick(); });
        EXPECT_EQ(source.tickAsked(), ModemMonitor::restTick);
    };
    ASSERT_NO_FATAL_FAILURE(restUntilLongTick());
    const JournalMark atRest = monitor.journal().mark();
    andWaitAgain(source, [&] { source.tick(); });
    EXPECT_GT(monitor.journal().mark().completeUntilUs, atRest.completeUntilUs)
        << "the long tick still confirms the journal";
    andWaitAgain(source, [&] { source.announce(windingDial); });
    EXPECT_EQ(source.tickAsked(), ModemMonitor::tick) << "after an announced change";
    ASSERT_NO_FATAL_FAILURE(restUntilLongTick());
    andWaitAgain(source, [&] {
        source.set(restingDial);
        source.tick();
    });
    EXPECT_EQ(source.tickAsked(), ModemMonitor::tick) << "after a change found at a tick";
    EXPECT_EQ(monitor.latest(), restingDial);
    EXPECT_EQ(monitor.journal().mark().written, atRest.written + 2);
}

TEST(ModemMonitorCounters, ChangeDuringAQueryIsReadAgainAtOnce) {
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    // The announced change is read, and while that read runs the dial opens
    // nsi; no tick and no further announcement come.
    source.changeDuringNextRead(pulseOpen);
    source.announce(windingDial);
    EXPECT_TRUE(eventually([&] { return monitor.latest() == pulseOpen; }));
    // Both came within one query: they share its instant.
    const std::vector<LineChange> all = entriesOf(monitor.journal());
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.back().levels, pulseOpenLevels);
}

TEST(ModemMonitorRts, SetOnTheThreadAndTheFollowingInputsAreSeenOnReturn) {
    ScriptedModemStatus source;
    source.followRts = TIOCM_CD;
    ModemMonitor monitor(source);
    monitor.queueRts(false);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return monitor.latest() == 0; }));
    EXPECT_EQ(source.rtsSets(), 1) << "RTS dropped before the first look";
    // setRts waits until the thread has set RTS and looked again, unless
    // that takes longer than its patience.
    const auto took = timeOf([&] { monitor.setRts(true); });
    if (took < ModemMonitor::callerPatience) {
        EXPECT_TRUE(source.rts());
        EXPECT_EQ(monitor.latest(), TIOCM_CD) << "setRts returned before the look after it";
    }
    EXPECT_TRUE(eventually([&] { return monitor.latest() == TIOCM_CD; }));
    EXPECT_TRUE(source.rts());
    const std::vector<LineChange> all = entriesOf(monitor.journal());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].levels, 0u);
    EXPECT_EQ(all[1].levels, dcdLevelBit);
}

// An adapter that stops answering: nothing the caller does may wait on it.
TEST(ModemMonitorHang, CallerNeverWaitsOnAQueryThatHangs) {
    auto source = std::make_shared<ScriptedModemStatus>();
    std::weak_ptr<ScriptedModemStatus> watch = source;
    source->set(restingDial);
    {
        ModemMonitor monitor(source);
        monitor.start();
        ASSERT_TRUE(eventually([&] { return source->waitsBegun() > 0; }));
        source->hangQueries();
        source->tick();
        ASSERT_NO_FATAL_FAILURE(source->waitUntilHeld());
        EXPECT_LT(timeOf([&] { monitor.setRts(true); }), callerBound);
        EXPECT_LT(timeOf([&] { monitor.refreshNow(); }), callerBound);
        EXPECT_LT(timeOf([&] { monitor.latest(); }), callerBound);
        EXPECT_TRUE(eventually([&] { return !monitor.journal().mark().answering; }))
            << "a query hanging past the bound must count as no answer";
        EXPECT_EQ(monitor.latest(), -1);
        EXPECT_LT(timeOf([&] { monitor.stop(); }), callerBound);
    }
    // The thread still holds the source while its query hangs, and lets go
    // of it once the query returns.
    EXPECT_FALSE(watch.expired());
    source->release();
    source.reset();
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

TEST(ModemMonitorHang, StartReturnsAtOnceWhenTheFirstLookHangs) {
    auto source = std::make_shared<ScriptedModemStatus>();
    std::weak_ptr<ScriptedModemStatus> watch = source;
    source->hangQueries();
    {
        ModemMonitor monitor(source);
        monitor.queueRts(false);
        EXPECT_LT(timeOf([&] { monitor.start(); }), callerBound);
        EXPECT_EQ(monitor.latest(), -1);
        EXPECT_LT(timeOf([&] { monitor.setRts(true); }), callerBound);
        EXPECT_LT(timeOf([&] { monitor.stop(); }), callerBound);
    }
    source->release();
    source.reset();
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

TEST(ModemMonitorStop, EndsEvenWhenWakeUpsAreLostAndCanBeRepeated) {
    for (const bool waitSupported : {true, false}) {
        ScriptedModemStatus source;
        source.waitSupported = waitSupported;
        source.interruptsToLose = 3;
        ModemMonitor monitor(source);
        monitor.start();
        if (waitSupported) {
            ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
        }
        monitor.stop();
        EXPECT_EQ(monitor.mode(), ModemMonitor::Mode::Idle);
        if (waitSupported) {
            EXPECT_GT(source.interrupts(), source.interruptsToLose);
        }
        monitor.stop();
    }
}

// --- the drivers of people's adapters ------------------------------------

// One change as the model's driver brings it: from its next status packet
// (ftdi_sio), as a notice that wakes a wait where it counts the edge (a
// notice it does not count wakes nothing), or only there for the polls.
void playChange(ScriptedModemStatus &source, const test::DriverModel &model, int bits) {
    if (model.statusPacketPeriod.count() > 0) {
        source.setBeforePacket(bits);
        std::this_thread::sleep_for(model.statusPacketPeriod);
        source.deliverPacket();
    } else if (model.canWait) {
        source.announce(bits);
    } else {
        source.set(bits);
    }
}

class ModemMonitorDriver : public ::testing::TestWithParam<test::DriverModel> {};

// Whatever the driver does and does not tell, every change is journalled,
// once, in order, and never before it came.
TEST_P(ModemMonitorDriver, JournalsEveryChangeOfADialCycleNeverEarly) {
    const test::DriverModel &model = GetParam();
    ScriptedModemStatus source;
    source.play(model);
    source.realTicks = true;
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return monitor.latest() == restingDial; }));
    const int steps[] = {windingDial,
                         pulseOpen,
                         windingDial,
                         pulseOpen | TIOCM_DSR,
                         windingDial | TIOCM_DSR,
                         windingDial,
                         restingDial,
                         windingDial,
                         pulseOpen,
                         windingDial,
                         restingDial};
    std::vector<std::int64_t> changedAt;
    std::vector<std::int64_t> seenBy;
    for (int bits : steps) {
        changedAt.push_back(monotonicNowUs());
        playChange(source, model, bits);
        ASSERT_TRUE(eventually([&] { return monitor.latest() == bits; })) << bits;
        seenBy.push_back(monotonicNowUs());
        std::this_thread::sleep_for(2ms);
    }
    const std::vector<LineChange> all = entriesOf(monitor.journal());
    ASSERT_EQ(all.size(), 1 + std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const LineChange &c = all[i + 1];
        EXPECT_EQ(c.levels, levelsOf(steps[i])) << "change " << i;
        EXPECT_GE(c.atUs, changedAt[i]) << "change " << i << " journalled before it came";
        EXPECT_LE(c.atUs, seenBy[i]) << "change " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ModemMonitorDriver, ::testing::ValuesIn(test::driverModels),
                         [](const auto &info) { return std::string(info.param.name); });

// cp210x cannot wait and its counters never count a modem line: only the
// status, read at every poll, shows the dial. A 40 ms pulse gives its two
// entries, each found by the first or second poll after it.
TEST(ModemMonitorDriverCp210x, AFortyMillisecondPulseGivesTwoEntriesWithinTwoPolls) {
    ScriptedModemStatus source;
    source.play(test::cp210x);
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return monitor.mode() == ModemMonitor::Mode::Polling; }));
    const JournalMark before = monitor.journal().mark();
    for (int bits : {nsiOnlyOpen, restingDial}) {
        const std::int64_t changedAt = monotonicNowUs();
        const int reads = source.statusReads();
        source.set(bits);
        // The read under way may have sampled before the change; the next
        // one shows it, and its look journals it before the one after begins.
        ASSERT_TRUE(eventually([&] { return source.statusReads() >= reads + 3; }));
        ASSERT_EQ(monitor.latest(), bits);
        const std::vector<LineChange> all = entriesOf(monitor.journal());
        EXPECT_EQ(all.back().levels, levelsOf(bits));
        EXPECT_GE(all.back().atUs, changedAt);
        std::this_thread::sleep_for(40ms);
    }
    EXPECT_EQ(monitor.journal().mark().written, before.written + 2);
    // Counters that never counted what the status showed are not read again.
    EXPECT_TRUE(eventually([&] { return monitor.counterTrust() == CounterTrust::Dropped; }));
}

// ftdi_sio's counters and wake-ups follow its status packets, while its
// status query asks the chip afresh: a change that comes while that query
// runs is shown by it and counted only by the next packet. It is timed at
// the query's answer, never at the counters read before it, and the count
// that follows adds nothing.
TEST(ModemMonitorDriverFtdi, CountersLaggingTheStatusNeverMakeAnEntryEarly) {
    ScriptedModemStatus source;
    source.play(test::ftdiSio);
    source.set(restingDial);
    ModemMonitor monitor(source);
    monitor.start();
    ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0; }));
    ASSERT_NO_FATAL_FAILURE(proveCounters(source));
    const JournalMark before = monitor.journal().mark();

    source.holdThreadReads();
    std::thread refresher([&] { monitor.refreshNow(); });
    // The counters have answered; the status query is under way.
    ASSERT_NO_FATAL_FAILURE(source.waitUntilHeld());
    const std::int64_t changedAt = monotonicNowUs();
    source.setBeforePacket(pulseOpen);
    source.release();
    refresher.join();
    ASSERT_TRUE(eventually([&] { return monitor.latest() == pulseOpen; }));
    andWaitAgain(source, [&] { source.deliverPacket(); });

    const std::vector<LineChange> all = entriesOf(monitor.journal());
    ASSERT_EQ(all.size(), before.written + 1);
    EXPECT_EQ(all.back().levels, pulseOpenLevels);
    EXPECT_GE(all.back().atUs, changedAt);
    EXPECT_EQ(monitor.counterTrust(), CounterTrust::Trusted)
        << "a late count is no reason to drop them";
}

// A monitor may be started again after it was stopped: the second run has a
// journal of its own, and the stop of the first does not stop it.
TEST(ModemMonitorStop, StartsAgainAfterAStop) {
    ScriptedModemStatus source;
    source.set(restingDial);
    ModemMonitor monitor(source);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        monitor.start();
        ASSERT_TRUE(eventually([&] { return source.waitsBegun() > 0 && monitor.latest() != -1; }));
        EXPECT_EQ(monitor.journal().mark().written, 1u);
        andWaitAgain(source, [&] { source.announce(windingDial); });
        EXPECT_EQ(monitor.latest(), windingDial);
        EXPECT_EQ(monitor.journal().mark().written, 2u);
        monitor.stop();
        EXPECT_EQ(monitor.mode(), ModemMonitor::Mode::Idle);
        source.set(restingDial);
    }
}
}  // namespace
}  // namespace kvl
