// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the cycle history: which sets of ten cycles are
// accepted for the ten-cycle evaluation, and what each slot keeps.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/draw_strip.h"
#include "app/store_cycle.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/strip_cycles.h"

namespace kvl {
namespace {

// The four controls of the evaluation row, which the tests expect enabled after an accepted set
// and disabled after any other. The logging test below shows a fifth control being switched along
// with them.
const std::vector<int> evaluationControls{ctl::tenCycleLabel, ctl::runningTimeButton,
                                          ctl::pulsePauseButton, ctl::leaveEvaluationButton};

// Cycle n of a set: `count` transitions 40 ms apart, remains of an older,
// longer cycle behind the sentinel, and an origin close to the counter's wrap
// so that the nsa end time needs wrap-safe arithmetic.
void storeNumbered(test::FakePlatform &fp, int slot, int count) {
    PulseRecord &r = fp.record;
    // Every nsi entry starts as 7000 + 100 * slot + i; for slot 3, index 12, that is 7312. The
    // measured cycle overwrites only the front of the array, and the history must still show the
    // rest unchanged.
    for (int i = 0; i < nsiSlots; ++i) r.nsiTimes[i] = 7000 + 100 * slot + i;
    std::vector<std::int32_t> t;
    // Transition i of cycle n sits at 40 * i + n, so each slot's times differ from its neighbours'
    // (slot 2 holds 2, 42, 82, ...).
    for (int i = 0; i < count; ++i) t.push_back(40 * i + slot);
    // The end time 900 + slot is expected directly after the last transition, at index count of
    // the slot.
    test::fillMeasuredCycle(r, t, INT_MAX - 500, 900 + slot);
    // storeCycle files the cycle under the record's strip slot, numbered 1 to 10 here.
    r.stripSlot = slot;
    storeCycle(fp.session);
}

void storeSet(test::FakePlatform &fp, const std::vector<int> &counts) {
    // Stores slots 1 to 10 in order; counts[0] belongs to slot 1.
    for (int n = 1; n <= 10; ++n) storeNumbered(fp, n, counts[n - 1]);
}

// True only when all four controls are in the given state, so a half-switched row also fails.
bool allEnabled(const test::FakeControls &c, bool enabled) {
    for (int id : evaluationControls)
        if (c.isEnabled(id) != enabled) return false;
    return true;
}

TEST(CycleHistory, SetsOfTenAreAcceptedByTheSumRule) {
    struct Case {
        const char *name;
        std::vector<int> counts;
        bool accepted;
        int setCount;
    };
    // The accepted sets sum to 100 and 60 and leave setCount at the sum divided by ten (10 and 6).
    // The rejected ones sum to 98 and 102 and leave the sum itself.
    const std::vector<Case> cases{
        {"ten fives", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, true, 10},
        {"a four among fives", {10, 10, 10, 8, 10, 10, 10, 10, 10, 10}, false, 98},
        {"unequal counts with a matching sum", {6, 5, 7, 6, 6, 6, 6, 6, 6, 6}, true, 6},
        {"a longer first cycle", {12, 10, 10, 10, 10, 10, 10, 10, 10, 10}, false, 102},
    };
    for (const Case &c : cases) {
        test::FakePlatform fp;
        // Starting with the row enabled makes a rejected set prove that it switches the row off.
        for (int id : evaluationControls) fp.controls.setEnabled(id, true);
        storeSet(fp, c.counts);
        const CycleHistory &h = fp.history;
        EXPECT_EQ(h.setCount, c.setCount) << c.name;
        EXPECT_TRUE(allEnabled(fp.controls, c.accepted)) << c.name;
        // An accepted set gives exactly one beep of 500 Hz for 400 ms; a rejected set gives none.
        EXPECT_EQ(fp.sound.beeps, (c.accepted ? std::vector<std::pair<int, int>>{{500, 400}}
                                              : std::vector<std::pair<int, int>>{}))
            << c.name;
        // cycleCounts stays filled only while the set is not accepted; acceptance empties it.
        EXPECT_EQ(h.cycleCounts.has_value(), !c.accepted) << c.name;
        if (!c.accepted) {
            // A rejected set keeps each slot's count, indexed 1 to 10.
            for (int n = 1; n <= 10; ++n) EXPECT_EQ((*h.cycleCounts)[n], c.counts[n - 1]);
        }
        for (int n = 1; n <= 10; ++n) {
            const int count = c.counts[n - 1];
            const auto &slot = h.cycleTimes[n];
            // ASSERT stops at the first wrong time, so one bad slot does not flood the output.
            for (int i = 0; i < count; ++i) ASSERT_EQ(slot[i], 40 * i + n) << c.name << " " << n;
            // With 10 transitions in slot 4, the end time 904 is expected at index 10.
            EXPECT_EQ(slot[count], 900 + n) << c.name << ": nsa end time of slot " << n;
            EXPECT_EQ(h.slotCounts[n], count) << c.name << ": kept for the charts, slot " << n;
            // From index count + 1 onward the older cycle survives; for example, slot 1 with 10
            // transitions keeps 7111 at index 11.
            for (int i = count + 1; i < nsiSlots; ++i)
                ASSERT_EQ(slot[i], 7000 + 100 * n + i) << c.name << ": older value kept";
        }
    }
}

TEST(CycleHistory, TheFirstStripOfASetWithdrawsTheEvaluation) {
    test::FakePlatform fp;
    storeSet(fp, std::vector<int>(10, 10));
    ASSERT_TRUE(allEnabled(fp.controls, true));
    // Storing slot 1 after an accepted set starts a new set. The row goes off, setCount drops to
    // 0, and the counts restart with only slot 1 filled.
    storeNumbered(fp, 1, 8);
    EXPECT_TRUE(allEnabled(fp.controls, false));
    EXPECT_EQ(fp.history.setCount, 0);
    ASSERT_TRUE(fp.history.cycleCounts.has_value());
    EXPECT_EQ((*fp.history.cycleCounts)[1], 8);
    for (int n = 2; n <= 10; ++n) EXPECT_EQ((*fp.history.cycleCounts)[n], 0) << n;
    // Slot 2 still holds the accepted set's end time, 900 + 2, at index 10; only its count was
    // cleared.
    EXPECT_EQ(fp.history.cycleTimes[2][10], 902) << "slot 2 keeps the older cycle";

    // After a rejected set the eleventh cycle starts over in the same way.
    test::FakePlatform rejected;
    storeSet(rejected, {10, 10, 10, 8, 10, 10, 10, 10, 10, 10});
    // Slot 1 restarts the counts here too, so the 8 of slot 4 is gone.
    storeNumbered(rejected, 1, 10);
    EXPECT_EQ(rejected.history.setCount, 0);
    EXPECT_EQ((*rejected.history.cycleCounts)[4], 0);
}

TEST(CycleHistory, ASetWhoseFirstStripWasLostAfterAcceptanceIsNotOffered) {
    test::FakePlatform fp;
    storeSet(fp, std::vector<int>(10, 10));
    // Acceptance has emptied the counts, so the next set is counted from scratch.
    ASSERT_FALSE(fp.history.cycleCounts.has_value());
    // Strip 1 of the next set could not be drawn, so storing starts at strip 2.
    for (int n = 2; n <= 10; ++n) storeNumbered(fp, n, 10);
    // Slots 2 to 10 alone do not form a set. The counts restart with slot 1 at 0, the row stays
    // off, and no second beep sounds.
    EXPECT_TRUE(allEnabled(fp.controls, false)) << "charts over two mixed sets";
    EXPECT_EQ(fp.sound.beeps.size(), 1u) << "only the first set was accepted";
    ASSERT_TRUE(fp.history.cycleCounts.has_value());
    EXPECT_EQ((*fp.history.cycleCounts)[1], 0);
}

// Records the order in which controls are switched and beeps sound.
class LoggingControls : public test::FakeControls {
public:
    explicit LoggingControls(std::vector<std::string> &log) : m_log(log) {}
    // Logs the switch, then forwards it, so the fake's enabled state is still kept.
    void setEnabled(int id, bool on) override {
        m_log.push_back((on ? "enable " : "disable ") + std::to_string(id));
        FakeControls::setEnabled(id, on);
    }

private:
    std::vector<std::string> &m_log;
};

class LoggingSound : public test::FakeSound {
public:
    explicit LoggingSound(std::vector<std::string> &log) : m_log(log) {}
    // Logs only; the base fake's beep list is never filled through this class.
    void beep(int hz, int ms) override {
        m_log.push_back("beep " + std::to_string(hz) + "/" + std::to_string(ms));
    }

private:
    std::vector<std::string> &m_log;
};

TEST(CycleHistory, ControlsSwitchInCatalogueOrderAndTheBeepComesLast) {
    std::vector<std::string> log;
    test::FakePlatform fp;
    LoggingControls controls(log);
    LoggingSound sound(log);
    // The logging controls and sound, plus the fake's other parts, so switches and beeps land in
    // one shared log.
    Platform platform{controls, fp.pictures, fp.events, fp.dialogs,
                      sound,    fp.lines,    fp.clock,  fp.system};
    Session session{platform, fp.record, fp.history, "", "/tmp/", fp.display};
    // The same demonstration cycle is stored under slots 1 to 10.
    test::fillDemoCycle(fp.record);
    for (int n = 1; n <= 10; ++n) {
        fp.record.stripSlot = n;
        storeCycle(session);
    }
    // The four of the evaluation row in their order, then the protocol
    // command that is offered with them.
    EXPECT_EQ(log,
              (std::vector<std::string>{"disable 810", "disable 811", "disable 812", "disable 814",
                                        "disable 813", "enable 810", "enable 811", "enable 812",
                                        "enable 814", "enable 813", "beep 500/400"}));
}

TEST(CycleHistory, TheDemonstrationsTenStripsFormAnAcceptedSet) {
    test::FakePlatform fp;
    test::fillDemoCycle(fp.record);
    fp.record.soundAvailable = 1;
    // drawStrip stores each cycle as well. Ten draws fill slots 1 to 10 with 20-transition cycles,
    // which are accepted with setCount 20.
    for (int i = 0; i < 10; ++i) drawStrip(fp.session);
    EXPECT_EQ(fp.history.setCount, 20);
    EXPECT_FALSE(fp.history.cycleCounts.has_value());
    EXPECT_TRUE(allEnabled(fp.controls, true));
    EXPECT_EQ(fp.sound.beeps, (std::vector<std::pair<int, int>>{{500, 400}}));
    for (int n = 1; n <= 10; ++n) {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(fp.history.cycleTimes[n][i], fp.record.nsiTimes[i]) << n << " " << i;
        // The demonstration cycle's end time, 980, follows its 20 transitions in every slot.
        EXPECT_EQ(fp.history.cycleTimes[n][20], 980) << "slot " << n;
    }
}

}  // namespace
}  // namespace kvl
