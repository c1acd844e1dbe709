// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the test strip as the user sees it: traces,
// texts, tone, slot and scrolling.
#include <gtest/gtest.h>

#include "app/draw_strip.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/strip_cycles.h"

namespace kvl {
namespace {

using test::boundingBox;
using test::columnCount;
using test::rowCount;
using test::showsTextAt;

// Checks drawStrip through a fake platform: each test fills the record with a demonstration or
// measured cycle, sets the fields under test, draws, and then reads pixels of the stored strip
// picture, the played clips or beeps, the control log, the scroll area and the history. The
// picture is 1400 by 150 with one pixel per millisecond and 0 ms at x 100, so an event at t ms
// lands at x = 100 + t. The nsi trace switches between rows 10 and 40, nsr between rows 90 and 60,
// and nsa between rows 110 and 140. Tests that loop over cases build a fresh FakePlatform for each
// case, so slot, sound and picture state do not carry from one case to the next.
const Rgb black = colours::black;
const Rgb coarse = colours::coarseGridColour;
// showsTextAt compares these strings pixel by pixel, so each must match the drawn text exactly.
// The demonstration text is drawn at x 150 on rows 18, 68 and 118, the two hints at (150, 68) and
// (150, 118), and the bounce hint at (1125, 18).
const std::string demoText = "- nur Beispiel für einen idealen Nummernschalter ! -";
const std::string nsrHint = "- kein nsr extra angeschlossen -";
const std::string nsaHint = "- kein nsa extra angeschlossen -";
const std::string bounceHint = "veränderte Kompensierung der Prellzeit !";

class StripTest : public ::testing::Test {
protected:
    // A fresh instance for each test; drawStrip reads and writes its record, pictures, sound,
    // controls and history through fp.session.
    test::FakePlatform fp;

    // Draws one strip and returns the picture stored under the slot that drawStrip has just set.
    // When no picture was stored, the failure is recorded and a static 1 by 1 picture is returned,
    // so the caller still gets a valid reference.
    const Picture &draw() {
        drawStrip(fp.session);
        const Picture *p = fp.pictures.find(pic::stripImage(fp.record.stripSlot));
        EXPECT_NE(p, nullptr);
        static const Picture none(1, 1);
        return p ? *p : none;
    }

    // Where the pulse number k would have its pixels if drawn alone at (x, y).
    static test::Box numberBox(int k, int x, int y) {
        // Uses a picture of the strip's own size so the number is laid out as it would be on the
        // strip.
        Picture alone(1400, 150);
        alone.text(x, y, std::to_string(k), coarse);
        return boundingBox(alone, coarse, x - 20, 0, x + 60, 149);
    }
};

TEST_F(StripTest, DemonstrationCycleShowsItsTenPulsesAndBothStepsAt980) {
    // The demonstration cycle has ten pulses, each open for 62 ms, every 100 ms from 0 ms, so
    // pulse k + 1 opens at x 100 + 100 k and closes at x 162 + 100 k.
    test::fillDemoCycle(fp.record);
    fp.record.soundAvailable = 1;
    const Picture &p = draw();
    ASSERT_EQ(p.width(), 1400);
    ASSERT_EQ(p.height(), 150);

    // The demonstration text at (150, 18) is drawn after the trace and covers
    // parts of the first edges; every other pixel of an edge is black.
    Picture text(1400, 150);
    text.text(150, 18, demoText, coarse);
    // An edge is the column from row 10 to row 40: pixels under the demonstration text must be
    // coarse and all others black.
    auto edgeIsBlack = [&](int x) {
        for (int y = 10; y <= 40; ++y)
            if (p.pixel(x, y) != (text.pixel(x, y) == coarse ? coarse : black)) return false;
        return true;
    };
    for (int k = 0; k < 10; ++k) {
        // For example, k = 3 gives an opening edge at x 400 and a closing edge at x 462.
        const int opening = 100 + 100 * k, closing = 162 + 100 * k;
        EXPECT_TRUE(edgeIsBlack(opening)) << "opening edge " << opening;
        EXPECT_TRUE(edgeIsBlack(closing)) << "closing edge " << closing;
        // Open 62 ms on the lower level, then closed on the upper level.
        EXPECT_EQ(rowCount(p, 40, opening, closing - 1, black), 62) << "pulse " << k + 1;
        EXPECT_EQ(rowCount(p, 10, opening + 1, closing - 1, black), 0) << "pulse " << k + 1;
        // Each pulse number sits 27 pixels right of its opening edge, so number 4 is drawn at x
        // 427.
        EXPECT_TRUE(showsTextAt(p, 127 + 100 * k, 20, std::to_string(k + 1), coarse))
            << "number " << k + 1;
    }
    // The closed level starts at x 50, 50 pixels before 0 ms, so x 50 to 100 gives 51 pixels.
    // After the last closing edge at x 1062 it runs to x 1399, which gives 338 pixels.
    EXPECT_EQ(rowCount(p, 10, 50, 100, black), 51) << "lead-in";
    EXPECT_EQ(rowCount(p, 10, 1062, 1399, black), 338) << "closed to the right edge";
    EXPECT_EQ(rowCount(p, 40, 1063, 1399, black), 0);
    EXPECT_EQ(rowCount(p, 10, 0, 49, black), 0);

    // nsa closed until 980 ms, then open; nsr open until 980 ms, then closed.
    EXPECT_EQ(rowCount(p, 110, 50, 1080, black), 1031);
    EXPECT_EQ(rowCount(p, 110, 1081, 1399, black), 0);
    // 980 ms maps to x 1080. Each step is a vertical edge of 31 pixels, from row 110 to row 140.
    EXPECT_EQ(columnCount(p, 1080, 110, 140, black), 31);
    EXPECT_EQ(rowCount(p, 140, 1080, 1399, black), 320);
    EXPECT_EQ(rowCount(p, 140, 0, 1079, black), 0);
    EXPECT_EQ(rowCount(p, 90, 50, 1080, black), 1031);
    EXPECT_EQ(columnCount(p, 1080, 60, 90, black), 31);
    EXPECT_EQ(rowCount(p, 60, 1080, 1399, black), 320);
    EXPECT_EQ(rowCount(p, 60, 0, 1079, black), 0);

    for (int y : {68, 118, 18}) EXPECT_TRUE(showsTextAt(p, 150, y, demoText, coarse)) << y;
    // A demonstration cycle carries no date stamp. The empty box also checks the stamp region
    // directly.
    EXPECT_FALSE(showsTextAt(p, 1255, 100, "11.12.2026  09:05:07", coarse));
    EXPECT_TRUE(boundingBox(p, coarse, 1256, 102, 1298, 112).empty()) << "no stamp";
    EXPECT_FALSE(showsTextAt(p, 150, 68, nsrHint, coarse));
    EXPECT_FALSE(showsTextAt(p, 150, 118, nsaHint, coarse));
    // Ten pulses with sound available play clip 10 and give no beep.
    EXPECT_EQ(fp.sound.played, std::vector<int>{10});
    EXPECT_TRUE(fp.sound.beeps.empty());
}

TEST_F(StripTest, GridFrameLabelsAndScale) {
    test::fillDemoCycle(fp.record);
    fp.record.nsaTimes[1] = 5000;  // keeps the open nsa level off the time scale
    const Picture &p = draw();
    // (5, 55) lies in the chart background, clear of the grid and the frame.
    EXPECT_EQ(p.pixel(5, 5 + 50), colours::chartBackground);
    // A fine line at x 1310 and at y 70 next to a coarse line at x 1300 tells the two grid colours
    // apart.
    EXPECT_EQ(p.pixel(1310, 75), colours::fineGridColour) << "fine grid column 1310";
    EXPECT_EQ(p.pixel(1305, 70), colours::fineGridColour) << "fine grid row 70";
    EXPECT_EQ(p.pixel(1300, 75), coarse) << "coarse grid column 1300";
    EXPECT_EQ(p.pixel(1405 - 10, 50), coarse) << "band border";
    EXPECT_EQ(p.pixel(1395, 100), coarse) << "band border";
    EXPECT_EQ(p.pixel(1395, 0), coarse) << "top frame";
    EXPECT_EQ(p.pixel(1399, 75), coarse) << "right frame";
    EXPECT_EQ(p.pixel(0, 75), coarse) << "left frame";
    // The bottom border runs from (0, 149) to (1400, 150): only its left half
    // lies on the last row.
    EXPECT_EQ(p.pixel(5, 149), coarse);
    EXPECT_EQ(p.pixel(1395, 149), colours::chartBackground);

    // The red number at the top left is the slot; the first strip drawn is in slot 1.
    EXPECT_TRUE(showsTextAt(p, 0, 0, "1", colours::red)) << "strip number";
    EXPECT_TRUE(showsTextAt(p, 10, 17, "nsi", black));
    EXPECT_TRUE(showsTextAt(p, 10, 67, "nsr", black));
    EXPECT_TRUE(showsTextAt(p, 10, 117, "nsa", black));
    // Each of the three bands, starting at y 0, 50 and 100, has "zu" on its top row and "auf" 33
    // rows lower.
    for (int y : {0, 50, 100}) {
        EXPECT_TRUE(showsTextAt(p, 31, y, "zu", coarse)) << y;
        EXPECT_TRUE(showsTextAt(p, 31, y + 33, "auf", coarse)) << y;
    }
    // Scale labels sit every 100 pixels and read x - 100, drawn 10 pixels left of their line: for
    // example "1200" belongs to x 1300.
    for (int x = 100; x <= 1300; x += 100)
        EXPECT_TRUE(showsTextAt(p, x - 10, 135, std::to_string(x - 100), coarse)) << x;
    EXPECT_TRUE(showsTextAt(p, 1375, 135, "ms", coarse));
}

TEST_F(StripTest, MeasuredCycleCarriesTheDateAndTimeStampAndCentredPulseNumbers) {
    test::fillMeasuredCycle(fp.record, test::idealPulses(10), 7654321, 980);
    // The stamp is taken from the fake clock and formatted as day.month.year, two spaces, then
    // hours:minutes:seconds, with leading zeros.
    fp.clock.dateTime = LocalDateTime{2031, 3, 4, 17, 8, 9};
    const Picture &p = draw();
    EXPECT_TRUE(showsTextAt(p, 1255, 100, "04.03.2031  17:08:09", coarse));
    for (int y : {68, 118, 18}) EXPECT_FALSE(showsTextAt(p, 150, y, demoText, coarse)) << y;
    // Without the demonstration text the numbers stand alone: their pixels
    // are exactly those of the number drawn at (127 + 100 k, 20).
    for (int k = 1; k <= 10; ++k) {
        const int x = 127 + 100 * (k - 1);
        const test::Box want = numberBox(k, x, 20);
        // The rows 11 to 39 stay between the two black nsi trace rows, so only the number's coarse
        // pixels fall in the box.
        const test::Box got = boundingBox(p, coarse, x - 20, 11, x + 60, 39);
        EXPECT_EQ(got.left, want.left) << "number " << k;
        EXPECT_EQ(got.top, want.top) << "number " << k;
        EXPECT_EQ(got.right, want.right) << "number " << k;
        EXPECT_EQ(got.bottom, want.bottom) << "number " << k;
    }
    // The origin is absolute: the steps still stand at 980 ms.
    EXPECT_EQ(columnCount(p, 1080, 110, 140, black), 31);
    EXPECT_EQ(columnCount(p, 1080, 60, 90, black), 31);
}

TEST_F(StripTest, MissingContactsShowTheirHintInsteadOfATrace) {
    // nsrCount 0 means no nsr contact, and a nonzero nsaAbsent means no nsa contact. The four
    // cases cover every combination.
    struct Case {
        const char *name;
        int nsrCount;
        int nsaAbsent;
    };
    for (Case c : {Case{"nsr missing", 0, 0}, Case{"nsa missing", 2, 1}, Case{"both", 0, 1},
                   Case{"both wired", 2, 0}}) {
        test::FakePlatform f;
        test::fillMeasuredCycle(f.record, test::idealPulses(3), 1000, 500);
        f.record.nsrCount = c.nsrCount;
        f.record.nsaAbsent = c.nsaAbsent;
        drawStrip(f.session);
        const Picture &p = *f.pictures.find(pic::stripImage(1));
        const bool nsr = c.nsrCount != 0, nsa = !c.nsaAbsent;
        EXPECT_EQ(showsTextAt(p, 150, 68, nsrHint, coarse), !nsr) << c.name;
        EXPECT_EQ(showsTextAt(p, 150, 118, nsaHint, coarse), !nsa) << c.name;
        // With the step at 500 ms, a present trace holds its first level from x 50 to x 600, which
        // is 551 pixels, and steps there with a 31 pixel edge. A missing trace draws no black in
        // those places.
        EXPECT_EQ(rowCount(p, 90, 0, 1399, black), nsr ? 551 : 0) << c.name;
        EXPECT_EQ(columnCount(p, 600, 50, 99, black), nsr ? 31 : 0) << c.name;
        EXPECT_EQ(rowCount(p, 110, 0, 1399, black), nsa ? 551 : 0) << c.name;
        EXPECT_EQ(columnCount(p, 600, 100, 149, black), nsa ? 31 : 0) << c.name;
    }
}

TEST_F(StripTest, BounceHintOnlyForMeasuredCyclesWithCompensation) {
    struct Case {
        int bounceDelay;
        int demoMode;
        bool shown;
    };
    // The hint shows only when bounceDelay is nonzero and demoMode is 0, so the demonstration case
    // with delay 3 stays without it.
    for (Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{9, 0, true}, Case{3, 1, false}}) {
        test::FakePlatform f;
        test::fillMeasuredCycle(f.record, test::idealPulses(4), 0, 500);
        f.record.bounceDelay = c.bounceDelay;
        f.record.demoMode = c.demoMode;
        drawStrip(f.session);
        const Picture &p = *f.pictures.find(pic::stripImage(1));
        EXPECT_EQ(showsTextAt(p, 1125, 18, bounceHint, coarse), c.shown)
            << "bounceDelay " << c.bounceDelay << " demo " << c.demoMode;
    }
}

TEST_F(StripTest, ToneIsTheClipOfThePulseCountOrTheBeep) {
    struct Case {
        int soundAvailable;
        int nsiCount;
        std::vector<int> clips;
        std::vector<std::pair<int, int>> beeps;
    };
    // The clip played is nsiCount / 2 with integer division: 21 edges give clip 10 and 26 give
    // clip 13. Without sound, the clip is replaced by the single beep {450, 200}.
    const std::vector<Case> cases{
        {1, 20, {10}, {}}, {1, 2, {1}, {}},           {1, 24, {12}, {}},         {1, 21, {10}, {}},
        {1, 26, {13}, {}}, {0, 20, {}, {{450, 200}}}, {0, 26, {}, {{450, 200}}},
    };
    for (const Case &c : cases) {
        test::FakePlatform f;
        // Only clips 1 to 12 are loaded, yet clip 13 is still requested for 26 edges.
        for (int clip = 1; clip <= 12; ++clip) f.sound.loadClip(clip, {1, 2, 3});
        std::vector<std::int32_t> t;
        for (int i = 0; i < c.nsiCount; ++i) t.push_back(40 * i);
        test::fillMeasuredCycle(f.record, t, 0, 1200);
        f.record.soundAvailable = c.soundAvailable;
        drawStrip(f.session);
        EXPECT_EQ(f.sound.played, c.clips) << "N " << c.nsiCount;
        EXPECT_EQ(f.sound.beeps, c.beeps) << "N " << c.nsiCount;
        // For counts above 12 pulses, the clip played must be one that has no loaded data.
        for (int clip : f.sound.played)
            if (c.nsiCount / 2 > 12) {
                EXPECT_EQ(f.sound.clips.count(clip), 0u) << "silent";
            }
    }
}

TEST_F(StripTest, SlotAdvancesWrapsAndScrollsTheNewStripIntoView) {
    test::fillMeasuredCycle(fp.record, test::idealPulses(5), 0, 600);
    struct Expect {
        int cycles;
        int slot;
    };
    // drawn accumulates across the expectations, so slots 1, 10 and 11 are reached by 1 draw, then
    // 9 more, then 1 more, all on the same record.
    int drawn = 0;
    for (Expect e : {Expect{1, 1}, Expect{10, 10}, Expect{11, 1}}) {
        while (drawn < e.cycles) {
            drawStrip(fp.session);
            ++drawn;
        }
        // The slot runs from 1 to 10 and then wraps, so the eleventh draw reuses slot 1.
        EXPECT_EQ(fp.record.stripSlot, e.slot) << e.cycles;
        EXPECT_EQ(fp.controls.picture(ctl::stripView(e.slot)), pic::stripImage(e.slot));
        EXPECT_EQ(fp.controls.pictureLog.back(),
                  std::make_pair(ctl::stripView(e.slot), pic::stripImage(e.slot)));
        // Each slot is 1450 wide. The inner width becomes slot * 1450 and the position (slot - 1)
        // * 1450: slot 10 gives a width of 14500 and a position of 13050.
        EXPECT_EQ(fp.controls.scrollInnerWidth(ctl::stripScrollArea), e.slot * 1450);
        EXPECT_EQ(fp.controls.scrollPosition(ctl::stripScrollArea), (e.slot - 1) * 1450);
        const Picture *p = fp.pictures.find(pic::stripImage(e.slot));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(showsTextAt(*p, 0, 0, std::to_string(e.slot), colours::red));
    }
    // Each draw assigns one picture, so 11 draws leave 11 log entries.
    EXPECT_EQ(fp.controls.pictureLog.size(), 11u);
}

// A store that cannot make pictures, as when memory runs out.
class RefusingPictureStore : public MemoryPictureStore {
public:
    // Every create fails, so drawStrip never gets a picture to draw into.
    Picture *create(int, int, int) override { return nullptr; }
};

TEST_F(StripTest, StripThatCannotBeMadeIsNeitherStoredNorShown) {
    RefusingPictureStore refusing;
    // The platform and session are rebuilt around the refusing store but share fp's record,
    // history, sound and controls, so the checks below read fp.
    Platform platform{fp.controls, refusing, fp.events, fp.dialogs,
                      fp.sound,    fp.lines, fp.clock,  fp.system};
    Session session{platform, fp.record, fp.history, "", "/tmp/", fp.display};
    test::fillMeasuredCycle(fp.record, test::idealPulses(5), 0, 600);
    // Slot 3 with an inner width of three slots is the state that must stay unchanged where the
    // picture is needed.
    fp.record.stripSlot = 3;
    fp.controls.setScrollInnerWidth(ctl::stripScrollArea, 3 * 1450);
    drawStrip(session);
    // The slot still advances and the tone still sounds. Showing the picture, widening the scroll
    // area and storing into the history are skipped.
    EXPECT_EQ(fp.record.stripSlot, 4) << "the slot still advances";
    EXPECT_EQ(fp.sound.beeps.size(), 1u) << "the tone still sounds";
    EXPECT_TRUE(fp.controls.pictureLog.empty());
    EXPECT_EQ(fp.controls.scrollInnerWidth(ctl::stripScrollArea), 3 * 1450);
    EXPECT_FALSE(fp.history.cycleCounts.has_value()) << "not stored";
    EXPECT_EQ(fp.history.cycleTimes[4][1], 0);
}

TEST_F(StripTest, TracesLeavingTheStripAreCutAtItsEdges) {
    {  // twelve pulses of 120 ms: pulse 11 closes at 1270 ms, pulse 12 opens off the strip
        std::vector<std::int32_t> t;
        // Pulse k opens at 120 k ms and closes at 120 k + 70 ms.
        for (int k = 0; k < 12; ++k) {
            t.push_back(120 * k);
            t.push_back(120 * k + 70);
        }
        test::fillMeasuredCycle(fp.record, t, 0, 1500);
        const Picture &p = draw();
        // Pulse 11 opens at x 1300 and closes at x 1370. Pulse 12 would open at 1320 ms, which is
        // x 1420, past the last column 1399, so only the closed level on row 10 remains for 30
        // pixels.
        EXPECT_EQ(rowCount(p, 40, 1300, 1369, black), 70);
        EXPECT_EQ(columnCount(p, 1370, 10, 40, black), 31);
        EXPECT_EQ(rowCount(p, 10, 1370, 1399, black), 30);
        EXPECT_EQ(rowCount(p, 40, 1371, 1399, black), 0);
        EXPECT_EQ(rowCount(p, 40, 0, 99, black), 0) << "nothing wraps round";
        // The nsa step at 1500 ms would be at x 1600, so nsa never reaches row 140 on the strip.
        EXPECT_EQ(rowCount(p, 140, 0, 1399, black), 0) << "nsa returns off the strip";
        // The count stops at x 1250, left of where the stamp is drawn from x 1255.
        EXPECT_EQ(rowCount(p, 110, 50, 1250, black), 1201) << "left of the stamp";
    }
    {  // odd count: the last pulse never closes and stays open to the edge
        // idealPulses(10) ends with the closing edge of pulse 10. Dropping it leaves pulse 10
        // opening at 900 ms, x 1000, and never closing.
        std::vector<std::int32_t> t = test::idealPulses(10);
        t.pop_back();
        test::fillMeasuredCycle(fp.record, t, 0, 980);
        const Picture &p = draw();
        // The open level runs from x 1000 to x 1399, which is 400 pixels.
        EXPECT_EQ(rowCount(p, 40, 1000, 1399, black), 400);
        EXPECT_EQ(rowCount(p, 10, 1001, 1399, black), 0);
        EXPECT_TRUE(boundingBox(p, coarse, 1010, 12, 1098, 38).empty()) << "no number 10";
        EXPECT_EQ(columnCount(p, 1000, 10, 40, black), 31) << "its opening edge";
    }
    {  // a stale nsa tick far before this cycle's origin: the step lies off the left edge
        // With the origin at 800000000, the nsa tick 0 falls far left of x 0, and the nsr tick
        // 2000000000 falls far right of x 1399.
        test::fillMeasuredCycle(fp.record, test::idealPulses(3), 800000000, 400);
        fp.record.nsaTimes[1] = 0;
        fp.record.nsrTimes[1] = 2000000000;
        const Picture &p = draw();
        // nsa stands on row 140 across the whole width, all 1400 pixels.
        EXPECT_EQ(rowCount(p, 140, 0, 1399, black), 1400);
        EXPECT_EQ(rowCount(p, 110, 0, 1399, black), 101);
        // nsr holds row 90 from x 50 to the edge, 1350 pixels, and never reaches row 60.
        EXPECT_EQ(rowCount(p, 90, 50, 1399, black), 1350) << "nsr step beyond the right edge";
        EXPECT_EQ(rowCount(p, 60, 0, 1399, black), 0);
    }
}

}  // namespace
}  // namespace kvl
