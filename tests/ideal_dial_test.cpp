// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the ideal-dial demonstration.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/dispatch.h"
#include "app/draw_strip.h"
#include "app/start_sequence.h"
#include "measure/ideal_dial.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/strip_cycles.h"

namespace kvl::test {
namespace {

// Notes what the record said each time a strip view was painted at once.
class RepaintWatch : public FakeControls {
public:
    explicit RepaintWatch(const PulseRecord &record) : m_record(record) {}
    void repaintNow(int id) override {
        FakeControls::repaintNow(id);
        if (id == WindowEvent::windowItself) {
            windowPaintedAfterStrips = static_cast<int>(painted.size());
            return;
        }
        painted.push_back({id, m_record.stripSlot, m_record.demoMode});
    }
    struct Paint {
        int view;
        int slotThen;
        int demoModeThen;
    };
    std::vector<Paint> painted;
    // How many strips had been painted when the whole window was; -1: never.
    int windowPaintedAfterStrips = -1;

private:
    const PulseRecord &m_record;
};

struct DemoSession {
    FakePlatform fake;
    RepaintWatch controls{fake.record};
    Platform platform{controls,   fake.pictures, fake.events, fake.dialogs,
                      fake.sound, fake.lines,    fake.clock,  fake.system};
    WindowMeasurementDisplay display{controls, fake.dialogs};
    Session session{platform, fake.record, fake.history, "", "/home/user/dials/", display};
};

TEST(IdealDial, WritesAPerfectDigitZeroAndShowsItTenTimes) {
    DemoSession demo;
    PulseRecord &r = demo.fake.record;
    for (int i = 21; i < nsiSlots; ++i) r.nsiTimes[i] = 1234 + i;
    r.nsaCount = 1;
    r.cycleEvaluated = 0;
    r.nsiState = 0;
    r.pulseFrequency = 7.5f;
    r.closedPercent = 44;
    r.cycleOrigin = 99999;
    r.nsaAbsent = 1;
    demo.controls.at(ctl::digitLamp(11)).picture = pic::highDigitLampOn;
    demo.controls.at(ctl::digitLamp(12)).picture = pic::highDigitLampOff;

    showIdealDial(demo.session);

    const std::vector<std::int32_t> nsi = {0,   62,  100, 162, 200, 262, 300,
                                           362, 400, 462, 500, 562, 600, 662,
                                           700, 762, 800, 862, 900, 962, TimeSentinel};
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(r.nsiTimes[i], nsi[i]) << "index " << i;
    for (int i = 21; i < nsiSlots; ++i) EXPECT_EQ(r.nsiTimes[i], 1234 + i);
    EXPECT_EQ(r.nsiCount, 20);
    EXPECT_EQ(r.cycleOrigin, 0);
    EXPECT_EQ(r.nsaTimes[0], 0);
    EXPECT_EQ(r.nsaTimes[1], 980);
    EXPECT_EQ(r.nsrTimes[0], 0);
    EXPECT_EQ(r.nsrTimes[1], 980);
    EXPECT_EQ(r.nsrCount, 2);
    EXPECT_EQ(r.nsaAbsent, 0);
    EXPECT_EQ(r.demoMode, 0);
    // What the demonstration does not own stays as it was.
    EXPECT_EQ(r.nsaCount, 1);
    EXPECT_EQ(r.cycleEvaluated, 0);
    EXPECT_EQ(r.nsiState, 0);
    EXPECT_EQ(r.pulseFrequency, 7.5f);
    EXPECT_EQ(r.closedPercent, 44);

    const RepaintWatch &c = demo.controls;
    EXPECT_EQ(c.text(ctl::frequencyReadout), "10,0");
    EXPECT_EQ(c.state(ctl::frequencySlider), 20);
    EXPECT_EQ(c.text(ctl::ratioReadout), "38");
    EXPECT_EQ(c.state(ctl::ratioSlider), 38);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(c.picture(ctl::digitLamp(n)), pic::digitLampOn);
    EXPECT_EQ(c.picture(ctl::digitLamp(11)), pic::highDigitLampOn);
    EXPECT_EQ(c.picture(ctl::digitLamp(12)), pic::highDigitLampOff);
    EXPECT_EQ(c.picture(ctl::nsiLamp), pic::contactLampOn);
    EXPECT_EQ(c.picture(ctl::nsrLamp), pic::contactLampOn);
    EXPECT_EQ(c.picture(ctl::nsaLamp), pic::contactLampOff);
    // The ten equal strips form a set that the cycle history accepts, so the
    // evaluation row disabled at the start is offered again afterwards.
    EXPECT_TRUE(c.isEnabled(ctl::runningTimeButton));
    EXPECT_TRUE(c.isEnabled(ctl::leaveEvaluationButton));
    EXPECT_TRUE(c.isEnabled(ctl::tenCycleLabel));
    EXPECT_TRUE(c.isEnabled(ctl::protocolButton));

    // The whole window is painted before the first strip holds the thread;
    // each strip is painted at once, in the view of the slot just drawn,
    // while the strips are marked as an example.
    EXPECT_EQ(c.windowPaintedAfterStrips, 0);
    ASSERT_EQ(c.painted.size(), 10u);
    for (const auto &p : c.painted) {
        EXPECT_EQ(p.view, ctl::stripView(p.slotThen));
        EXPECT_EQ(p.demoModeThen, 1);
    }
}

// The button shows the example from strip 1 again, wherever the strips of a
// test had got to, and the example carries no trace of the test's settings.
TEST(IdealDial, TheButtonRedrawsStripsOneToTenFromAnySlot) {
    const std::string demoText = "- nur Beispiel für einen idealen Nummernschalter ! -";
    const std::string bounceHint = "veränderte Kompensierung der Prellzeit !";
    const Rgb coarse = colours::coarseGridColour;
    DemoSession demo;
    PulseRecord &r = demo.fake.record;
    r.stripSlot = 6;
    r.bounceDelay = 3;
    r.soundAvailable = 1;

    ASSERT_TRUE(dispatchControl(demo.session, ctl::idealDialButton));

    const RepaintWatch &c = demo.controls;
    ASSERT_EQ(c.painted.size(), 10u);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("strip " + std::to_string(n));
        EXPECT_EQ(c.painted[n - 1].view, ctl::stripView(n));
        EXPECT_EQ(c.picture(ctl::stripView(n)), pic::stripImage(n));
        const Picture *p = demo.fake.pictures.find(pic::stripImage(n));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(test::showsTextAt(*p, 0, 0, std::to_string(n), colours::red));
        for (int y : {68, 118, 18}) EXPECT_TRUE(test::showsTextAt(*p, 150, y, demoText, coarse));
        EXPECT_FALSE(test::showsTextAt(*p, 1125, 18, bounceHint, coarse));
    }
    EXPECT_EQ(r.stripSlot, 10);
    EXPECT_EQ(r.demoMode, 0);
    EXPECT_EQ(r.bounceDelay, 3) << "the setting belongs to the test";
    EXPECT_EQ(c.scrollInnerWidth(ctl::stripScrollArea), 10 * 1450);
    EXPECT_EQ(c.scrollPosition(ctl::stripScrollArea), 9 * 1450);
    EXPECT_EQ(demo.fake.sound.played, std::vector<int>(10, 10)) << "the tone of the digit 0";
    EXPECT_EQ(demo.fake.sound.beeps, (std::vector<std::pair<int, int>>{{500, 400}}))
        << "only the accepted set's signal";
}

TEST(IdealDial, WithoutSoundEachStripBeeps) {
    DemoSession demo;
    demo.fake.record.soundAvailable = 0;
    showIdealDial(demo.session);
    std::vector<std::pair<int, int>> expected(10, {450, 200});
    expected.emplace_back(500, 400);  // the tenth strip completes an accepted set
    EXPECT_EQ(demo.fake.sound.beeps, expected);
    EXPECT_TRUE(demo.fake.sound.played.empty());
}

// What the user sees first: the program's own start-up, on a machine
// without a usable port, ends with the example in every strip and gauge.
TEST(IdealDial, IsTheFirstThingShownAfterStartUp) {
    FakePlatform fake;
    ASSERT_EQ(startSequence(fake.session), StartOutcome::Running);

    FakeControls &c = fake.controls;
    EXPECT_EQ(c.text(ctl::frequencyReadout), "10,0");
    EXPECT_EQ(c.state(ctl::frequencySlider), 20);
    EXPECT_EQ(c.text(ctl::ratioReadout), "38");
    EXPECT_EQ(c.state(ctl::ratioSlider), 38);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(c.picture(ctl::digitLamp(n)), pic::digitLampOn);
    for (int n : {11, 12}) EXPECT_EQ(c.picture(ctl::digitLamp(n)), pic::highDigitLampOff);
    EXPECT_EQ(c.picture(ctl::nsiLamp), pic::contactLampOn);
    EXPECT_EQ(c.picture(ctl::nsrLamp), pic::contactLampOn);
    EXPECT_EQ(c.picture(ctl::nsaLamp), pic::contactLampOff);

    EXPECT_EQ(fake.record.stripSlot, 10);
    EXPECT_EQ(fake.record.cycleOrigin, 0);
    EXPECT_EQ(fake.record.nsiTimes[20], TimeSentinel);
    const Picture *first = fake.pictures.find(pic::stripImage(1));
    ASSERT_NE(first, nullptr);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("strip " + std::to_string(n));
        EXPECT_EQ(c.picture(ctl::stripView(n)), pic::stripImage(n));
        EXPECT_EQ(c.at(ctl::stripView(n)).repaints, 1);
        const Picture *p = fake.pictures.find(pic::stripImage(n));
        ASSERT_NE(p, nullptr);
        // Identical but for the red strip number in the corner.
        int differing = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 1400; ++x)
                differing += p->pixel(x, y) != first->pixel(x, y) && (x > 20 || y > 20);
        EXPECT_EQ(differing, 0);
    }
    for (int id : {ctl::tenCycleLabel, ctl::runningTimeButton, ctl::pulsePauseButton,
                   ctl::leaveEvaluationButton, ctl::protocolButton})
        EXPECT_TRUE(c.isEnabled(id)) << "the example is offered for the ten-cycle evaluation";
}

}  // namespace
}  // namespace kvl::test
