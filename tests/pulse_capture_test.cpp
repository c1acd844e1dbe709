// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the sampling loop against simulated dials on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "measure/cycle_warnings.h"
#include "measure/lamps.h"
#include "measure/pulse_capture.h"
#include "platform/catalogue.h"
#include "tests/support/capture_rig.h"
#include "tests/support/ideal_sampler.h"

namespace kvl::test {
namespace {

DialDescription oneCycle(DialCycle cycle, bool nsaWired = true) {
    DialDescription d;
    d.cycles = {cycle};
    d.nsaWired = nsaWired;
    return d;
}

DialCycle pulses(int n, double openMs = 62, double closedMs = 38) {
    DialCycle c;
    c.pulses = n;
    c.timing = {openMs, closedMs};
    return c;
}

int maxOver(const std::vector<PassView> &passes, std::int32_t PulseRecord::*field) {
    int m = 0;
    for (const PassView &p : passes) m = std::max(m, static_cast<int>(p.record.*field));
    return m;
}

int totalRepaints(const FakeControls &controls) {
    int n = 0;
    for (const auto &c : controls.controls) n += c.second.repaints;
    return n;
}

int picturesSetOn(const FakeControls &controls, int view) {
    return static_cast<int>(std::count_if(controls.pictureLog.begin(), controls.pictureLog.end(),
                                          [view](const auto &e) { return e.first == view; }));
}

TEST(PulseCapture, IdealDigitZeroIsMeasuredToTheMillisecond) {
    CaptureRig rig;
    DialCycle c = pulses(10);
    c.nsrChangesMs = {-200, 700};
    EXPECT_EQ(rig.run(oneCycle(c)), ctl::testToggle);

    ASSERT_EQ(rig.evaluations.size(), 1u);
    const Evaluation &e = rig.evaluations[0];
    const CycleMoments &m = rig.dial().cycles()[0];
    ASSERT_EQ(e.record.nsiCount, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(e.record.nsiTimes[i], static_cast<int>(m.nsi[i] - m.nsi[0])) << "index " << i;
    EXPECT_EQ(e.record.nsiTimes[0], 0);
    EXPECT_EQ(e.record.nsiTimes[20], TimeSentinel);
    EXPECT_EQ(e.record.cycleOrigin, rig.tickAt(m.nsi[0]));
    // Evaluated in the first pass with more than 100 ms of quiet on nsi.
    EXPECT_EQ(e.tick, rig.tickAt(m.lastNsiChange + 101));
    EXPECT_EQ(e.frequencyText, "10.0");
    EXPECT_EQ(e.frequencySlider, 20);
    EXPECT_EQ(e.ratioText, "38");
    EXPECT_EQ(e.ratioSlider, 38);
    EXPECT_TRUE(e.boxes.empty());
    EXPECT_TRUE(rig.fake.dialogs.boxes.empty());

    const PulseRecord &r = rig.fake.record;
    EXPECT_EQ(r.nsaCount, 2);
    EXPECT_EQ(r.nsaTimes[0], rig.tickAt(m.nsaClose));
    EXPECT_EQ(r.nsaTimes[1], rig.tickAt(m.nsaOpen));
    EXPECT_GT(tickDiff(r.nsaTimes[1], r.cycleOrigin), 0);
    EXPECT_EQ(r.nsaAbsent, 0);
    ASSERT_EQ(r.nsrCount, 2);
    EXPECT_EQ(r.nsrTimes[0], rig.tickAt(m.nsr[0]));
    EXPECT_EQ(r.nsrTimes[1], rig.tickAt(m.nsr[1]));
    EXPECT_EQ(r.openSum, 0);
    EXPECT_EQ(r.closedSum, 0);

    const FakeControls &ctl = rig.fake.controls;
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(ctl.picture(ctl::digitLamp(n)), pic::digitLampOn);
    EXPECT_EQ(ctl.picture(ctl::digitLamp(11)), pic::highDigitLampOff);
    EXPECT_EQ(ctl.picture(ctl::digitLamp(12)), pic::highDigitLampOff);
    EXPECT_EQ(ctl.picture(ctl::nsiLamp), pic::contactLampOn);
    EXPECT_EQ(ctl.picture(ctl::nsaLamp), pic::contactLampOff);
    EXPECT_EQ(ctl.state(ctl::testToggle), 0);
    // The loop must stay cheap: lamps change only when a line changes, and
    // nothing is repainted synchronously.
    EXPECT_EQ(picturesSetOn(ctl, ctl::nsiLamp), 20);
    EXPECT_EQ(picturesSetOn(ctl, ctl::nsaLamp), 2);
    EXPECT_EQ(picturesSetOn(ctl, ctl::nsrLamp), 2);
    EXPECT_EQ(totalRepaints(ctl), 0);
    // The passes run for every millisecond from the journal; the window
    // only looks at it as often as the user can see.
    ASSERT_FALSE(rig.fake.events.waitLimits.empty());
    for (int limit : rig.fake.events.waitLimits) ASSERT_EQ(limit, 10);
}

struct ValueCase {
    const char *name;
    DialCycle cycle;
    const char *frequencyText;
    int frequencySlider;
    int closedPercent;
    const char *box;  // nullptr: no warning
};

DialCycle withOverrides(DialCycle c, std::map<int, PulseTiming> o) {
    c.pulseOverrides = std::move(o);
    return c;
}

class CycleValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CycleValues, ReadoutsSlidersAndWarningOfOneCycle) {
    const ValueCase &v = GetParam();
    CaptureRig rig;
    rig.run(oneCycle(v.cycle));
    ASSERT_EQ(rig.evaluations.size(), 1u);
    const Evaluation &e = rig.evaluations[0];
    EXPECT_EQ(e.record.nsiCount, 2 * v.cycle.pulses);
    EXPECT_EQ(e.frequencyText, v.frequencyText);
    EXPECT_EQ(e.frequencySlider, v.frequencySlider);
    EXPECT_EQ(e.record.closedPercent, v.closedPercent);
    EXPECT_EQ(e.ratioText, std::to_string(v.closedPercent));
    EXPECT_EQ(e.ratioSlider, v.closedPercent);
    if (v.box) {
        ASSERT_EQ(e.boxes.size(), 1u);
        EXPECT_EQ(e.boxes[0], v.box);
        EXPECT_EQ(rig.fake.dialogs.boxes[0].title, warning::title);
    } else {
        EXPECT_TRUE(e.boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    PulseCapture, CycleValues,
    ::testing::Values(
        ValueCase{"ideal", pulses(10), "10.0", 20, 38, nullptr},
        ValueCase{"open65closed40", pulses(10, 65, 40), "9.5", 19, 38, nullptr},
        // A digit 2 has one period: the closing after pulse 1 and the opening of pulse 2.
        ValueCase{"digit2", withOverrides(pulses(2), {{1, {70, 30}}, {2, {50, 38}}}), "12.5", 25,
                  37, nullptr},
        // 800 ms over 7 periods is 8.75 Hz: 17.5 half-hertz steps go to 18.
        ValueCase{"halfStepUp", withOverrides(pulses(8, 70, 44), {{2, {71, 44}}, {3, {71, 44}}}),
                  "8.8", 18, 38, nullptr},
        // 160 ms is 6.25 Hz: 12.5 steps go to 12, and it is too slow.
        ValueCase{"halfStepDownTooSlow", withOverrides(pulses(2), {{1, {90, 70}}, {2, {90, 38}}}),
                  "6.2", 12, 43, warning::speed},
        ValueCase{"tooFastThoughItReads13",
                  withOverrides(pulses(10, 50, 26), {{2, {51, 26}},
                                                     {3, {51, 26}},
                                                     {4, {51, 26}},
                                                     {5, {51, 26}},
                                                     {6, {51, 26}},
                                                     {7, {51, 26}}}),
                  "13.0", 26, 33, warning::speed},
        ValueCase{"ratio9", pulses(10, 91, 9), "10.0", 20, 9, warning::ratio},
        ValueCase{"ratio71", pulses(10, 29, 71), "10.0", 20, 71, warning::ratio}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PulseCapture, DigitLampsFollowThePulseCount) {
    for (int n : {1, 3, 10, 11, 12, 13}) {
        SCOPED_TRACE("pulses " + std::to_string(n));
        CaptureRig rig;
        rig.run(oneCycle(pulses(n)));
        const FakeControls &ctl = rig.fake.controls;
        for (int lamp = 1; lamp <= 12; ++lamp) {
            const bool lit = lamp <= n;
            const int expected = lamp <= 10 ? (lit ? pic::digitLampOn : pic::digitLampOff)
                                            : (lit ? pic::highDigitLampOn : pic::highDigitLampOff);
            EXPECT_EQ(ctl.picture(ctl::digitLamp(lamp)), expected) << "lamp " << lamp;
        }
        for (const auto &entry : ctl.pictureLog) EXPECT_NE(entry.first, ctl::digitLamp(13));
    }
}

TEST(PulseCapture, DigitOneIsNeverEvaluated) {
    {
        SCOPED_TRACE("with nsa it waits for the next wind-up");
        CaptureRig rig;
        rig.run(oneCycle(pulses(1)), 2000);
        EXPECT_TRUE(rig.evaluations.empty());
        EXPECT_EQ(rig.fake.record.nsiCount, 2);
        EXPECT_EQ(rig.fake.controls.picture(ctl::digitLamp(1)), pic::digitLampOn);
    }
    {
        SCOPED_TRACE("without nsa it is dropped after more than 90 ms of quiet");
        CaptureRig rig;
        rig.run(oneCycle(pulses(1), false));
        EXPECT_TRUE(rig.evaluations.empty());
        const double last = rig.dial().cycles()[0].lastNsiChange;
        // A pass view carries the tick after its wait: the pass at last + 90
        // still keeps the cycle, the one at last + 91 drops it.
        ASSERT_NE(rig.passAt(rig.tickAt(last + 91)), nullptr);
        EXPECT_EQ(rig.passAt(rig.tickAt(last + 91))->record.nsiCount, 2);
        EXPECT_EQ(rig.passAt(rig.tickAt(last + 92))->record.nsiCount, 0);
        EXPECT_EQ(rig.fake.controls.picture(ctl::digitLamp(1)), pic::digitLampOff);
        EXPECT_EQ(rig.fake.record.nsaAbsent, 1);
    }
}

// Without nsa a cycle of fewer than four changes is dropped in the first pass
// after more than 90 ms of quiet, before the cycle end could evaluate it; four
// changes are kept and evaluated. A contact left hanging open closes later
// into an empty record and is not taken as the start of a cycle.
TEST(PulseCapture, WithoutNsaFewerThanFourChangesAreDroppedAfter90msOfQuiet) {
    struct Case {
        const char *name;
        DialCycle cycle;
        int lastChange;  // index of the last change before the quiet
        bool dropped;
    };
    const Case cases[] = {
        {"one opening left hanging", withOverrides(pulses(1), {{1, {400, 38}}}), 0, true},
        {"digit 1", pulses(1), 1, true},
        {"three changes, the last left hanging", withOverrides(pulses(2), {{2, {400, 38}}}), 2,
         true},
        {"digit 2", pulses(2), 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        rig.run(oneCycle(c.cycle, false));
        const double last = rig.dial().cycles()[0].nsi[c.lastChange];
        const int count = c.lastChange + 1;
        const PassView *before = rig.passAt(rig.tickAt(last + 91));
        const PassView *after = rig.passAt(rig.tickAt(last + 92));
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(before->record.nsiCount, count);
        EXPECT_EQ(after->record.nsiCount, c.dropped ? 0 : count);
        ASSERT_EQ(rig.evaluations.size(), c.dropped ? 0u : 1u);
        if (!c.dropped) {
            EXPECT_EQ(rig.evaluations[0].tick, rig.tickAt(last + 101));
        }
        for (const PassView &p : rig.passes)
            if (tickDiff(p.tick, after->tick) >= 0 && c.dropped) {
                ASSERT_EQ(p.record.nsiCount, 0) << "at " << tickDiff(p.tick, rig.start);
            }
        EXPECT_EQ(rig.fake.controls.picture(ctl::digitLamp(1)), pic::digitLampOff);
        EXPECT_EQ(rig.fake.record.nsaCount, 0);
    }
}

TEST(PulseCapture, WithoutNsaTheRecordEmptiesRightAfterAnEvaluation) {
    CaptureRig rig;
    rig.run(oneCycle(pulses(3), false));
    ASSERT_EQ(rig.evaluations.size(), 1u);
    const double last = rig.dial().cycles()[0].lastNsiChange;
    EXPECT_EQ(rig.passAt(rig.tickAt(last + 102))->record.cycleEvaluated, 1);
    EXPECT_EQ(rig.passAt(rig.tickAt(last + 102))->record.nsiCount, 6);
    EXPECT_EQ(rig.passAt(rig.tickAt(last + 103))->record.nsiCount, 0);
    EXPECT_EQ(rig.passAt(rig.tickAt(last + 103))->record.cycleEvaluated, 0);
    EXPECT_EQ(rig.fake.controls.picture(ctl::digitLamp(1)), pic::digitLampOff);
}

// Several digits in a row must each be measured on their own, wherever the
// tick counter stands: in its negative half and across its wrap too.
TEST(PulseCapture, SuccessiveDigitsAreEachEvaluatedAtAnyTick) {
    // -700 is just below 2^32 as an unsigned count: the tick wraps to 0
    // while the microseconds of the clock go on.
    const std::int32_t starts[] = {100000, -2000000000, INT32_MAX - 700, -700};
    for (bool nsa : {true, false}) {
        for (std::int32_t start : starts) {
            SCOPED_TRACE(std::string(nsa ? "nsa" : "no nsa") + ", start " + std::to_string(start));
            CaptureRig rig;
            DialDescription d;
            d.nsaWired = nsa;
            d.cycles = {pulses(3), pulses(5, 65, 40), pulses(10)};
            rig.run(d, 300, start);
            ASSERT_EQ(rig.evaluations.size(), 3u);
            for (std::size_t k = 0; k < 3; ++k) {
                const CycleMoments &m = rig.dial().cycles()[k];
                const PulseRecord &r = rig.evaluations[k].record;
                ASSERT_EQ(r.nsiCount, static_cast<int>(m.nsi.size()));
                EXPECT_EQ(r.cycleOrigin, rig.tickAt(m.nsi[0]));
                for (int i = 0; i < r.nsiCount; ++i)
                    EXPECT_EQ(r.nsiTimes[i], static_cast<int>(m.nsi[i] - m.nsi[0]));
                EXPECT_EQ(r.nsiTimes[r.nsiCount], TimeSentinel);
            }
            EXPECT_EQ(rig.evaluations[1].frequencyText, "9.5");
            EXPECT_EQ(rig.fake.record.nsaAbsent, nsa ? 0 : 1);
        }
    }
}

TEST(PulseCapture, TheThirdNsaChangeStartsANewCycle) {
    CaptureRig rig;
    DialDescription d;
    d.cycles = {pulses(4), pulses(2)};
    rig.run(d);
    ASSERT_EQ(rig.evaluations.size(), 2u);
    const CycleMoments &second = rig.dial().cycles()[1];
    const PulseRecord &r = rig.evaluations[1].record;
    EXPECT_EQ(r.nsiCount, 4);
    EXPECT_EQ(r.nsaTimes[0], rig.tickAt(second.nsaClose));
    EXPECT_EQ(r.nsaTimes[1], rig.tickAt(second.nsaOpen));
    EXPECT_LE(maxOver(rig.passes, &PulseRecord::nsaCount), 2);
    // The wind-up empties the record and puts the lamps out.
    const PassView *windUp = rig.passAt(rig.tickAt(second.nsaClose + 1));
    ASSERT_NE(windUp, nullptr);
    EXPECT_EQ(windUp->record.nsaCount, 1);
    EXPECT_EQ(windUp->record.nsiCount, 0);
    EXPECT_EQ(windUp->record.cycleEvaluated, 0);
    EXPECT_EQ(rig.fake.controls.picture(ctl::digitLamp(3)), pic::digitLampOff);
}

TEST(PulseCapture, LateNsaReturnIsNotYetInTheEvaluatedCycle) {
    CaptureRig rig;
    DialCycle c = pulses(10);
    c.nsaTrailMs = 150;
    rig.run(oneCycle(c));
    ASSERT_EQ(rig.evaluations.size(), 1u);
    EXPECT_EQ(rig.evaluations[0].record.nsaCount, 1);
    EXPECT_EQ(rig.fake.record.nsaCount, 2);
}

TEST(PulseCapture, NsaClosedAtSwitchOnIsTheFirstChange) {
    CaptureRig rig;
    DialCycle c = pulses(0);
    c.nsaLeadMs = 0;
    DialDescription d = oneCycle(c);
    d.startMs = 0;  // nsa closed from the very first read
    rig.switchOn(d);
    rig.stopAt(50);
    rig.runCaptureNow();
    ASSERT_FALSE(rig.passes.empty());
    const PulseRecord &first = rig.passes.front().record;
    EXPECT_EQ(first.nsaCount, 1);
    EXPECT_EQ(first.nsaTimes[0], rig.start);
    EXPECT_EQ(first.nsaAbsent, 0);
    const auto &log = rig.fake.controls.pictureLog;
    const auto firstNsa =
        std::find_if(log.begin(), log.end(), [](const auto &e) { return e.first == ctl::nsaLamp; });
    ASSERT_NE(firstNsa, log.end());
    EXPECT_EQ(firstNsa->second, pic::contactLampOn);
}

// nsi opens for spikeMs at dial time 10 while the dial rests.
struct SpikeCase {
    int bounceDelay;
    int spikeMs;
    int recordedChanges;
};

TEST(PulseCapture, NsiIsAcceptedOnlyWhenBothReadsAgree) {
    const SpikeCase cases[] = {{0, 1, 2}, {4, 3, 0}, {4, 4, 0}, {4, 10, 2}, {9, 9, 0}, {9, 25, 2}};
    for (const SpikeCase &c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.bounceDelay) + ", spike " +
                     std::to_string(c.spikeMs));
        CaptureRig rig;
        DialDescription idle;
        idle.nsaWired = false;
        rig.switchOn(idle);
        rig.fake.record.bounceDelay = c.bounceDelay;
        const std::int32_t start = rig.start;
        FakeClock &clock = rig.fake.clock;
        rig.fake.lines.level = [&clock, start, c](ModemLine line) {
            const int t = tickDiff(clock.now(), start);
            if (line != ModemLine::Dcd) return 0;
            return t >= 10 && t < 10 + c.spikeMs ? 0 : 1;
        };
        rig.stopAt(200);
        rig.runCaptureNow();
        EXPECT_EQ(maxOver(rig.passes, &PulseRecord::nsiCount), c.recordedChanges);
        EXPECT_EQ(rig.fake.record.nsiState, 1);
    }
}

// A port without a journal can only be read as it is now: two reads of nsi
// per pass, a millisecond pass.
TEST(PulseCapture, ABounceEndedBetweenTheTwoReadsIsNotRecorded) {
    CaptureRig rig;
    rig.fake.lines.keepsJournal = false;
    rig.switchOn(DialDescription{});
    int dcdReads = 0;
    // The first read of the third pass catches nsi open, the second read closed again.
    rig.fake.lines.level = [&dcdReads](ModemLine line) {
        if (line != ModemLine::Dcd) return 0;
        return ++dcdReads == 5 ? 0 : 1;
    };
    rig.stopAt(20);
    rig.runCaptureNow();
    EXPECT_GT(dcdReads, 5);
    EXPECT_EQ(maxOver(rig.passes, &PulseRecord::nsiCount), 0);
    EXPECT_EQ(picturesSetOn(rig.fake.controls, ctl::nsiLamp), 0);
}

TEST(PulseCapture, BounceCompensationWaitsBetweenTheTwoReads) {
    CaptureRig rig;
    rig.fake.lines.keepsJournal = false;
    DialDescription d = oneCycle(pulses(3));
    rig.switchOn(d);
    rig.fake.record.bounceDelay = 4;  // "EP5"
    std::vector<std::int32_t> readTicks;
    FakeClock &clock = rig.fake.clock;
    auto dialLevel = rig.fake.lines.level;
    rig.fake.lines.level = [&](ModemLine line) {
        if (line == ModemLine::Dcd) readTicks.push_back(clock.now());
        return dialLevel(line);
    };
    rig.stopAt(rig.dial().endMs());
    rig.runCaptureNow();
    ASSERT_GE(readTicks.size(), 2u);
    for (std::size_t i = 0; i + 1 < readTicks.size(); i += 2)
        ASSERT_EQ(tickDiff(readTicks[i + 1], readTicks[i]), 4);
    for (int ms : clock.sleeps) ASSERT_EQ(ms, 4);
    EXPECT_EQ(clock.sleeps.size(), readTicks.size() / 2);
    // Read as they are now, the lines need a pass every millisecond.
    for (int limit : rig.fake.events.waitLimits) ASSERT_EQ(limit, 1);
    ASSERT_EQ(rig.evaluations.size(), 1u);
    // Each change carries the tick after the second read: no more than a pass late.
    const CycleMoments &m = rig.dial().cycles()[0];
    const PulseRecord &r = rig.evaluations[0].record;
    ASSERT_EQ(r.nsiCount, 6);
    for (int i = 0; i < 6; ++i) {
        const std::int32_t recorded = r.cycleOrigin + r.nsiTimes[i];
        EXPECT_GE(tickDiff(recorded, rig.tickAt(m.nsi[i])), 4);
        EXPECT_LE(tickDiff(recorded, rig.tickAt(m.nsi[i])), 4 + 5);
    }
}

TEST(PulseCapture, ABouncingDialNeedsCompensation) {
    struct Case {
        int bounceDelay;
        int nsiCount;
        const char *box;
    };
    for (const Case &c : {Case{4, 20, nullptr}, Case{0, 30, warning::tooManyPulses}}) {
        SCOPED_TRACE("delay " + std::to_string(c.bounceDelay));
        CaptureRig rig;
        DialDescription d = oneCycle(pulses(10));
        d.nsiBounce = {2, 1.0};
        rig.switchOn(d);
        rig.fake.record.bounceDelay = c.bounceDelay;
        rig.stopAt(rig.dial().endMs());
        rig.runCaptureNow();
        ASSERT_EQ(rig.evaluations.size(), 1u);
        EXPECT_EQ(rig.evaluations[0].record.nsiCount, c.nsiCount);
        // The bounces also spoil the measured speed; the cut is said last.
        const std::vector<std::string> &boxes = rig.evaluations[0].boxes;
        if (c.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(rig.fake.record.nsiState, 1);
        EXPECT_EQ(rig.fake.controls.picture(ctl::nsiLamp), pic::contactLampOn);
    }
}

// More pulses and nsr changes than the record holds: the first ones are kept
// and evaluated, the cycle says that it was cut, the lines' states are never
// lost, and nothing beside the arrays is touched.
TEST(PulseCapture, OverlongCyclesStayInsideTheRecord) {
    for (int n : {16, 25}) {
        SCOPED_TRACE("pulses " + std::to_string(n));
        CaptureRig rig;
        DialCycle c = pulses(n);
        for (int k = 0; k < 31; ++k) c.nsrChangesMs.push_back(5.0 + 7.0 * k);
        DialDescription d = oneCycle(c);
        d.nsrRestLevel = 0;
        rig.switchOn(d);
        PulseRecord &live = rig.fake.record;
        for (int i = 2; i < nsaSlots; ++i) live.nsaTimes[i] = -7777;
        live.stripSlot = 3;
        rig.stopAt(rig.dial().endMs() + 300);
        rig.runCaptureNow();

        ASSERT_EQ(rig.evaluations.size(), 1u);
        const Evaluation &e = rig.evaluations[0];
        const CycleMoments &m = rig.dial().cycles()[0];
        ASSERT_EQ(e.record.nsiCount, 30);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(e.record.nsiTimes[i], static_cast<int>(m.nsi[i] - m.nsi[0]));
        EXPECT_EQ(e.record.nsiTimes[30], TimeSentinel);
        // Not cut short: evaluated only once the dial has really stopped.
        EXPECT_EQ(e.tick, rig.tickAt(m.lastNsiChange + 101));
        EXPECT_EQ(e.frequencyText, "10.0");
        EXPECT_EQ(e.boxes, std::vector<std::string>{warning::tooManyPulses});
        EXPECT_EQ(rig.fake.dialogs.boxes.size(), 1u);

        EXPECT_EQ(live.nsiState, 1);
        EXPECT_EQ(live.nsrCount, nsrSlots);
        for (int i = 0; i < nsrSlots; ++i) EXPECT_EQ(live.nsrTimes[i], rig.tickAt(m.nsr[i]));
        EXPECT_EQ(live.nsrState, 1);
        EXPECT_EQ(rig.fake.controls.picture(ctl::nsrLamp), pic::contactLampOn);
        EXPECT_EQ(picturesSetOn(rig.fake.controls, ctl::nsrLamp), 31);
        EXPECT_EQ(picturesSetOn(rig.fake.controls, ctl::nsiLamp), 2 * n);
        EXPECT_EQ(live.nsaCount, 2);
        EXPECT_EQ(live.nsaTimes[1], rig.tickAt(m.nsaOpen));
        for (int i = 2; i < nsaSlots; ++i) EXPECT_EQ(live.nsaTimes[i], -7777);
        EXPECT_EQ(live.stripSlot, 4);  // the one evaluated cycle drew one strip
        EXPECT_LE(maxOver(rig.passes, &PulseRecord::nsiCount), 30);
        EXPECT_LE(maxOver(rig.passes, &PulseRecord::nsrCount), nsrSlots);
    }
}

// nsi hanging open at rest: its late closing must not begin the next cycle,
// or every time of that cycle would change meaning.
TEST(PulseCapture, ACycleAlwaysBeginsWithAnOpening) {
    CaptureRig rig;
    DialDescription d;
    d.nsaWired = false;
    // The third pulse stays open for 400 ms; the next digit runs 60 ms after it closed.
    DialCycle hanging = withOverrides(pulses(3), {{3, {400, 38}}});
    hanging.restMs = 60;
    DialCycle following = pulses(10);
    following.nsaLeadMs = 0;
    d.cycles = {hanging, following};
    rig.run(d);
    ASSERT_EQ(rig.evaluations.size(), 2u);
    EXPECT_EQ(rig.evaluations[0].record.nsiCount, 5);
    EXPECT_EQ(rig.evaluations[0].boxes, std::vector<std::string>{warning::nsiLeftOpen});
    const Evaluation &next = rig.evaluations[1];
    EXPECT_EQ(next.record.nsiCount, 20);
    EXPECT_EQ(next.frequencyText, "10.0");
    EXPECT_EQ(next.ratioText, "38");
}

struct EndCase {
    const char *name;
    std::vector<std::pair<int, WindowEvent>> events;  // dial ms, event
    int releaseToggleAtMs;                            // -1: never
    int expectedReturn;
    int expectedEndMs;
};

TEST(PulseCapture, EndsOnTheToggleOrAnotherControl) {
    using K = WindowEvent::Kind;
    const EndCase cases[] = {
        {"toggle released", {}, 40, ctl::testToggle, 40},
        {"toggle event", {{40, {K::Control, ctl::testToggle}}}, -1, ctl::testToggle, 40},
        {"other control",
         {{40, {K::Control, ctl::pulsePauseButton}}},
         -1,
         ctl::pulsePauseButton,
         40},
        {"control 0 goes on",
         {{20, {K::Control, 0}}, {40, {K::Control, ctl::testToggle}}},
         -1,
         ctl::testToggle,
         40},
        {"close is swallowed",
         {{20, {K::Close, 0}}, {40, {K::Control, ctl::testToggle}}},
         -1,
         ctl::testToggle,
         40},
        {"other events go on",
         {{20, {K::Other, 0}}, {40, {K::Control, ctl::runningTimeButton}}},
         -1,
         ctl::runningTimeButton,
         40},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        rig.switchOn(DialDescription{});
        for (const auto &e : c.events) rig.fake.events.at(rig.tickAt(e.first), e.second);
        if (c.releaseToggleAtMs >= 0) {
            const std::int32_t when = rig.tickAt(c.releaseToggleAtMs);
            FakePlatform &fake = rig.fake;
            auto previous = fake.events.beforeDelivery;
            fake.events.beforeDelivery = [&fake, when, previous](const WindowEvent &e) {
                previous(e);
                if (fake.clock.now() == when) fake.controls.at(ctl::testToggle).state = 0;
            };
        }
        EXPECT_EQ(rig.runCaptureNow(), c.expectedReturn);
        EXPECT_EQ(rig.fake.clock.now(), rig.tickAt(c.expectedEndMs));
        EXPECT_EQ(rig.fake.controls.state(ctl::testToggle), 0);
    }
}

TEST(PulseCapture, EntryEmptiesTheCycleAndKeepsOldTimes) {
    CaptureRig rig;
    rig.switchOn(DialDescription{});
    PulseRecord &r = rig.fake.record;
    r.nsaAbsent = 0;
    r.nsaState = 1;
    r.cycleEvaluated = 1;
    r.nsaCount = 2;
    r.nsiCount = 20;
    r.nsrCount = 2;
    r.nsiTimes[5] = 555;
    r.pulseFrequency = 9.5f;
    r.closedPercent = 38;
    rig.stopAt(5);
    rig.runCaptureNow();
    const PulseRecord &first = rig.passes.front().record;
    EXPECT_EQ(first.nsaAbsent, 1);
    EXPECT_EQ(first.nsaState, 0);
    EXPECT_EQ(first.cycleEvaluated, 0);
    EXPECT_EQ(first.nsaCount + first.nsiCount + first.nsrCount, 0);
    EXPECT_EQ(first.nsiTimes[5], 555);
    EXPECT_EQ(first.pulseFrequency, 9.5f);
    EXPECT_EQ(first.closedPercent, 38);
    const FakeControls &ctl = rig.fake.controls;
    EXPECT_EQ(ctl.text(ctl::frequencyReadout), "0,0");
    EXPECT_EQ(ctl.state(ctl::frequencySlider), 0);
    EXPECT_EQ(ctl.text(ctl::ratioReadout), "0");
    EXPECT_EQ(ctl.state(ctl::ratioSlider), 0);
}

// --- passes run on the journal of line changes --------------------------

std::int32_t plusMs(std::int32_t tick, int ms) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tick) +
                                     static_cast<std::uint32_t>(ms));
}

// An evaluated cycle of the capture against one of the ideal sampler.
void expectCycle(const CaptureRig &rig, const Evaluation &e, const IdealCycle &c) {
    const PulseRecord &r = e.record;
    ASSERT_EQ(r.nsiCount, static_cast<int>(c.nsi.size()));
    for (int i = 0; i < r.nsiCount; ++i)
        EXPECT_EQ(plusMs(r.cycleOrigin, r.nsiTimes[i]), rig.tickAt(c.nsi[i])) << "nsi " << i;
    ASSERT_EQ(r.nsaCount, static_cast<int>(c.nsa.size()));
    for (int i = 0; i < r.nsaCount; ++i)
        EXPECT_EQ(r.nsaTimes[i], rig.tickAt(c.nsa[i])) << "nsa " << i;
    ASSERT_EQ(r.nsrCount, static_cast<int>(c.nsr.size()));
    for (int i = 0; i < r.nsrCount; ++i)
        EXPECT_EQ(r.nsrTimes[i], rig.tickAt(c.nsr[i])) << "nsr " << i;
    const bool saidCut =
        std::find(e.boxes.begin(), e.boxes.end(), warning::tooManyPulses) != e.boxes.end();
    EXPECT_EQ(saidCut, c.cut);
}

void expectLastRecord(const CaptureRig &rig, const IdealRun &ideal) {
    const PulseRecord &r = rig.fake.record;
    EXPECT_EQ(r.nsiState, ideal.nsiState);
    EXPECT_EQ(r.nsaState, ideal.nsaState);
    EXPECT_EQ(r.nsrState, ideal.nsrState);
    EXPECT_EQ(r.nsiCount, ideal.nsiCount);
    EXPECT_EQ(r.nsrCount, ideal.nsrCount);
    ASSERT_EQ(r.nsaCount, ideal.nsaCount);
    for (int i = 0; i < r.nsaCount; ++i) EXPECT_EQ(r.nsaTimes[i], rig.tickAt(ideal.nsa[i]));
}

// The window thread is busy for holdMs once the clock has passed the moment.
void holdUpWindowAt(CaptureRig &rig, std::int32_t moment, int holdMs) {
    FakePlatform &fake = rig.fake;
    auto previous = fake.events.beforeDelivery;
    auto held = std::make_shared<bool>(false);
    fake.events.beforeDelivery = [&fake, previous, moment, holdMs, held](const WindowEvent &e) {
        previous(e);
        if (*held || tickDiff(fake.clock.now(), moment) < 0) return;
        *held = true;
        fake.clock.advance(holdMs);
    };
}

DialCycle withNsr(DialCycle c, std::vector<double> nsr) {
    c.nsrChangesMs = std::move(nsr);
    return c;
}

struct IdealCase {
    const char *name;
    std::vector<DialCycle> cycles;
    bool nsaWired;
    Bounce bounce;
    int bounceDelay;
    int holdCycle;  // the window is held up at this cycle's nsi edge holdEdge; -1: never
    int holdEdge;
    int holdMs;
    std::int32_t startTick;
    std::size_t idealCycles;  // how many cycles the ideal sampler evaluates
};

void PrintTo(const IdealCase &c, std::ostream *os) {
    *os << c.name;
}

class JournalPasses : public ::testing::TestWithParam<IdealCase> {};

// However late the window thread comes to the journal, the capture records
// exactly the ticks of a sampler that read the lines at every millisecond.
TEST_P(JournalPasses, RecordExactlyWhatTheIdealSamplerRecords) {
    const IdealCase &c = GetParam();
    CaptureRig rig;
    rig.fake.events.wakeEveryMs = 0;  // the capture's own pace
    DialDescription d;
    d.cycles = c.cycles;
    d.nsaWired = c.nsaWired;
    d.nsiBounce = c.bounce;
    rig.switchOn(d, c.startTick);
    rig.fake.record.bounceDelay = c.bounceDelay;
    if (c.holdCycle >= 0)
        holdUpWindowAt(rig, rig.tickAt(rig.dial().cycles()[c.holdCycle].nsi[c.holdEdge]), c.holdMs);
    const double stopMs = rig.dial().endMs() + 300;
    rig.stopAt(stopMs);
    EXPECT_EQ(rig.runCaptureNow(), ctl::testToggle);

    // Passes up to the one whose second read falls on the stopping tick.
    const IdealRun ideal = sampleEveryMillisecond(
        rig.dial(), c.bounceDelay, static_cast<int>(std::ceil(stopMs)) - c.bounceDelay);
    ASSERT_EQ(ideal.cycles.size(), c.idealCycles);
    ASSERT_EQ(rig.evaluations.size(), ideal.cycles.size());
    for (std::size_t k = 0; k < ideal.cycles.size(); ++k) {
        SCOPED_TRACE("cycle " + std::to_string(k));
        expectCycle(rig, rig.evaluations[k], ideal.cycles[k]);
    }
    expectLastRecord(rig, ideal);
    EXPECT_EQ(rig.fake.record.stripSlot, static_cast<int>(ideal.cycles.size()));
    for (int limit : rig.fake.events.waitLimits) ASSERT_EQ(limit, 10);
    if (c.holdCycle >= 0) {
        // It really was held up: no look at the journal for holdMs.
        std::int32_t longest = 0;
        for (std::size_t i = 1; i < rig.passes.size(); ++i)
            longest = std::max(longest, tickDiff(rig.passes[i].tick, rig.passes[i - 1].tick));
        EXPECT_GE(longest, c.holdMs);
    }
}

const std::vector<DialCycle> threeDigits = {withNsr(pulses(10, 61.4, 38.3), {-150.5, 640.2}),
                                            pulses(5, 65.7, 40.2),
                                            withNsr(pulses(10, 62.5, 37.5), {3.3})};

INSTANTIATE_TEST_SUITE_P(
    PulseCapture, JournalPasses,
    ::testing::Values(
        IdealCase{"atItsOwnPace", threeDigits, true, {}, 0, -1, 0, 0, 100000, 3},
        IdealCase{"heldUp500msMidCycle", threeDigits, true, {}, 0, 1, 3, 500, 100000, 3},
        IdealCase{"heldUpOverACycleEnd", threeDigits, true, {}, 0, 0, 19, 500, 100000, 3},
        IdealCase{"heldUpWithoutNsa", threeDigits, false, {}, 0, 1, 2, 500, 100000, 3},
        IdealCase{"bouncingEp1", {pulses(10), pulses(4)}, true, {2, 0.6}, 0, -1, 0, 0, 100000, 2},
        IdealCase{
            "bouncingEp1HeldUp", {pulses(10), pulses(4)}, true, {2, 0.6}, 0, 0, 7, 500, 100000, 2},
        IdealCase{"bouncingEp3", {pulses(10), pulses(4)}, true, {3, 0.7}, 2, -1, 0, 0, 100000, 2},
        IdealCase{
            "bouncingEp3HeldUp", {pulses(10), pulses(4)}, true, {3, 0.7}, 2, 0, 5, 500, 100000, 2},
        IdealCase{
            "bouncingEp6HeldUp", {pulses(10), pulses(4)}, true, {3, 0.7}, 5, 1, 2, 500, 100000, 2},
        // The tick passes 2^32 during the hold-up.
        IdealCase{"heldUpAcrossTheTickWrap", threeDigits, true, {}, 0, 1, 3, 500, -1900, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// Beside its ticks every stored change keeps the microsecond of the edge the
// journal holds for it: the latest change of that line at or before the read
// that took it. nsi changes the journal holds that the capture did not take
// (the bounces) are counted per cycle.
TEST(PulseCapture, StoredChangesKeepTheJournalsMicrosecondsAndRejectedBouncesAreCounted) {
    struct EdgeCase {
        const char *name;
        Bounce bounce;
        int bounceDelay;
        int rejectedPerEdge;
    };
    const EdgeCase cases[] = {{"clean", {}, 0, 0}, {"bouncingEp3", {3, 0.7}, 2, 6}};
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        DialDescription d;
        d.cycles = {withNsr(pulses(10, 61.4, 38.3), {-150.5}), pulses(4, 65.7, 40.2)};
        d.nsiBounce = c.bounce;
        rig.switchOn(d);
        const std::int64_t startUs = rig.fake.clock.us();
        rig.fake.record.bounceDelay = c.bounceDelay;
        rig.stopAt(rig.dial().endMs() + 300);
        rig.runCaptureNow();
        const auto usOf = [&](double ms) { return startUs + firstMicrosecondOf(ms); };
        // The read instant of a tick: the tick's start on the same clock.
        const auto tickUs = [&](std::int32_t tick) {
            return startUs + std::int64_t{tickDiff(tick, rig.start)} * 1000;
        };
        const auto latestChangeBy = [&](ModemLine line, std::int64_t us) {
            std::int64_t latest = -1;
            for (double ms : rig.dial().changes(line))
                if (usOf(ms) <= us) latest = usOf(ms);
            return latest;
        };
        ASSERT_EQ(rig.evaluations.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE("cycle " + std::to_string(k));
            const PulseRecord &r = rig.evaluations[k].record;
            const CycleMoments &m = rig.dial().cycles()[k];
            ASSERT_EQ(r.nsiCount, static_cast<int>(m.nsi.size()));
            for (int i = 0; i < r.nsiCount; ++i) {
                // The pass that took it read first at its tick less the delay.
                const std::int32_t firstRead = plusMs(r.cycleOrigin, r.nsiTimes[i] - c.bounceDelay);
                EXPECT_EQ(r.nsiEdgeUs[i], latestChangeBy(ModemLine::Dcd, tickUs(firstRead)))
                    << "nsi " << i;
                if (c.bounce.flips == 0) {
                    EXPECT_EQ(r.nsiEdgeUs[i], usOf(m.nsi[i])) << "nsi " << i;
                }
            }
            EXPECT_EQ(r.nsaEdgeUs[0], usOf(m.nsaClose));
            EXPECT_EQ(r.nsiRejected, c.rejectedPerEdge * r.nsiCount);
        }
        const PulseRecord &first = rig.evaluations[0].record;
        ASSERT_GE(first.nsrCount, 1);
        EXPECT_EQ(first.nsrEdgeUs[0], usOf(rig.dial().cycles()[0].nsr[0]));
    }
}

TEST(PulseCapture, ADigitDialledWhileAWarningBoxIsOpenIsDrawnWithItsTrueTicksAfterIt) {
    CaptureRig rig;
    rig.fake.events.wakeEveryMs = 0;
    DialDescription d;
    DialCycle tooOpen = pulses(10, 91, 9);  // draws the ratio warning
    tooOpen.restMs = 200;
    d.cycles = {tooOpen, pulses(4, 63, 39)};
    rig.switchOn(d);
    std::int32_t boxOpened = 0;
    std::int32_t boxClosed = 0;
    auto previous = rig.fake.dialogs.onMessageBox;
    rig.fake.dialogs.onMessageBox = [&](const FakeDialogs::Box &box) {
        previous(box);
        boxOpened = rig.fake.clock.now();
        rig.fake.clock.advance(3000);  // the user reads it for 3 s
        boxClosed = rig.fake.clock.now();
    };
    const double stopMs = rig.dial().endMs() + 300;
    rig.stopAt(stopMs);
    rig.runCaptureNow();

    const IdealRun ideal = sampleEveryMillisecond(rig.dial(), 0, static_cast<int>(stopMs));
    ASSERT_EQ(ideal.cycles.size(), 2u);
    ASSERT_EQ(rig.evaluations.size(), 2u);
    EXPECT_EQ(rig.evaluations[0].boxes, std::vector<std::string>{warning::ratio});
    // The second digit was dialled while the box was open...
    const CycleMoments &second = rig.dial().cycles()[1];
    EXPECT_GT(tickDiff(rig.tickAt(second.nsaClose), boxOpened), 0);
    EXPECT_LT(tickDiff(rig.tickAt(second.nsaOpen), boxClosed), 0);
    // ...and is drawn after it closed, with the ticks it happened at.
    EXPECT_GE(tickDiff(rig.evaluations[1].tick, boxClosed), 0);
    expectCycle(rig, rig.evaluations[1], ideal.cycles[1]);
    EXPECT_EQ(rig.evaluations[1].frequencyText, "9.8");
    EXPECT_EQ(rig.fake.record.stripSlot, 2);
    expectLastRecord(rig, ideal);
}

// The journal is a ring: indices run on past its size. A reader that keeps
// up reads every change; one that was held up until the ring went round has
// lost changes, and the cycle they belong to is not drawn, while the
// cycles before and after it are measured exactly.
TEST(PulseCapture, TheJournalsRingGoesRound) {
    struct Case {
        const char *name;
        int holdMs;
        std::vector<std::size_t> drawn;  // the ideal sampler's cycles that are drawn
    };
    const Case cases[] = {{"kept up", 0, {0, 1, 2}}, {"fell behind", 600, {0, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig;
        rig.fake.events.wakeEveryMs = 0;
        rig.fake.lines.journalCapacity = 6;
        DialDescription d;
        d.cycles = {pulses(10), pulses(10, 64, 37), pulses(7, 60, 40)};
        rig.switchOn(d);
        if (c.holdMs) holdUpWindowAt(rig, rig.tickAt(rig.dial().cycles()[1].nsi[4]), c.holdMs);
        const double stopMs = rig.dial().endMs() + 300;
        rig.stopAt(stopMs);
        rig.runCaptureNow();

        EXPECT_GT(rig.fake.lines.journalEntries().size(), 60u);
        const IdealRun ideal = sampleEveryMillisecond(rig.dial(), 0, static_cast<int>(stopMs));
        ASSERT_EQ(ideal.cycles.size(), 3u);
        ASSERT_EQ(rig.evaluations.size(), c.drawn.size());
        for (std::size_t k = 0; k < c.drawn.size(); ++k) {
            SCOPED_TRACE("drawn " + std::to_string(k));
            expectCycle(rig, rig.evaluations[k], ideal.cycles[c.drawn[k]]);
        }
        EXPECT_EQ(rig.fake.record.stripSlot, static_cast<int>(c.drawn.size()));
        expectLastRecord(rig, ideal);
    }
}

// Without nsa and with no nsi change recorded, an overrun spoils no cycle:
// nsr chattered while the window was held up between two digits, and the
// next digit is measured whole.
TEST(PulseCapture, AnOverrunBetweenCyclesWithoutNsaDropsNoCycle) {
    CaptureRig rig;
    rig.fake.events.wakeEveryMs = 0;
    rig.fake.lines.journalCapacity = 6;
    DialDescription d;
    d.nsaWired = false;
    DialCycle chattering = pulses(10, 64, 37);
    chattering.nsrChangesMs = {-200, -195, -190, -185, -180, -175, -170, -165};
    d.cycles = {pulses(10), chattering, pulses(7, 60, 40)};
    rig.switchOn(d);
    holdUpWindowAt(rig, rig.tickAt(rig.dial().cycles()[1].nsr[0] - 1), 100);
    const double stopMs = rig.dial().endMs() + 300;
    rig.stopAt(stopMs);
    rig.runCaptureNow();

    const IdealRun ideal = sampleEveryMillisecond(rig.dial(), 0, static_cast<int>(stopMs));
    ASSERT_EQ(ideal.cycles.size(), 3u);
    ASSERT_EQ(rig.evaluations.size(), 3u);
    // The nsr changes the ring lost are lost; nsi is whole in every cycle.
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("cycle " + std::to_string(k));
        const PulseRecord &r = rig.evaluations[k].record;
        ASSERT_EQ(r.nsiCount, static_cast<int>(ideal.cycles[k].nsi.size()));
        for (int i = 0; i < r.nsiCount; ++i)
            EXPECT_EQ(plusMs(r.cycleOrigin, r.nsiTimes[i]), rig.tickAt(ideal.cycles[k].nsi[i]));
    }
}

// The port stops answering: the passes run up to the last instant the
// journal is sure of, and the capture ends without taking the silence for
// the contacts opening.
TEST(PulseCapture, APortThatStopsAnsweringEndsTheCaptureWithoutAStrip) {
    CaptureRig rig;
    rig.fake.events.wakeEveryMs = 0;
    DialDescription d;
    d.cycles = {pulses(3), pulses(10)};
    rig.switchOn(d);
    const CycleMoments &second = rig.dial().cycles()[1];
    const std::int64_t lostAt =
        rig.fake.clock.us() + static_cast<std::int64_t>(second.nsi[9] * 1000) + 300;
    rig.fake.lines.unansweredFromUs = lostAt;
    rig.stopAt(rig.dial().endMs() + 300);

    EXPECT_EQ(rig.runCaptureNow(), capturePortLost);
    EXPECT_EQ(rig.fake.controls.state(ctl::testToggle), 0);
    // Ended at the first look after the loss.
    EXPECT_LE(rig.fake.clock.us() - lostAt, 10 * 1000);
    // The first digit, complete before, was drawn; the second was not.
    ASSERT_EQ(rig.evaluations.size(), 1u);
    EXPECT_EQ(rig.evaluations[0].record.nsiCount, 6);
    const IdealRun ideal =
        sampleEveryMillisecond(rig.dial(), 0, static_cast<int>((lostAt - 1) / 1000 - rig.start));
    expectLastRecord(rig, ideal);
    EXPECT_EQ(rig.fake.record.nsiCount, 10);
    EXPECT_EQ(rig.fake.record.nsiState, 1) << "no opening made up from the silence";
    EXPECT_EQ(rig.fake.record.stripSlot, 1);
}

TEST(Lamps, ResetPutsOutTheHighLampsFirstThenOneToTen) {
    FakeControls controls;
    FakeDialogs dialogs;
    WindowMeasurementDisplay display{controls, dialogs};
    resetDigitLamps(display);
    std::vector<std::pair<int, int>> expected = {{ctl::digitLamp(12), pic::highDigitLampOff},
                                                 {ctl::digitLamp(11), pic::highDigitLampOff}};
    for (int n = 1; n <= 10; ++n) expected.emplace_back(ctl::digitLamp(n), pic::digitLampOff);
    EXPECT_EQ(controls.pictureLog, expected);
}

}  // namespace
}  // namespace kvl::test
