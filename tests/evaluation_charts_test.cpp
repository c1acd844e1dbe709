// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the two ten-cycle charts as the user sees them:
// points, bars, dashed lines, the figures in their texts, and which view shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/store_cycle.h"
#include "app/ten_cycle_charts.h"
#include "measure/ideal_dial.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/initial_window.h"
#include "tests/support/strip_cycles.h"

namespace kvl {
namespace {

using test::boundingBox;
using test::columnCount;
using test::rowCount;
using test::showsTextAt;

const Rgb black = colours::black;
const Rgb red = colours::red;
const Rgb blue = colours::blue;
const Rgb coarse = colours::coarseGridColour;

struct Cycle {
    std::vector<std::int32_t> nsi;
    std::int32_t endMs;  // nsa opening again, relative to the first nsi opening
};

// Three ideal pulses (the digit 3), nsa back at 400 ms.
Cycle digit3(std::int32_t endMs = 400) {
    return {test::idealPulses(3), endMs};
}

std::vector<Cycle> tenOf(const Cycle &c) {
    return std::vector<Cycle>(10, c);
}

// Stores the ten cycles as strips 1 to 10 through the cycle history, each
// with remains of a longer, older cycle behind its own times.
void storeSet(test::FakePlatform &fp, const std::vector<Cycle> &cycles) {
    for (int n = 1; n <= 10; ++n) {
        PulseRecord &r = fp.record;
        for (int i = 0; i < nsiSlots; ++i) r.nsiTimes[i] = 7000 + 10 * i;
        const Cycle &c = cycles[n - 1];
        test::fillMeasuredCycle(r, c.nsi, 50000 + 20000 * n, c.endMs);
        r.stripSlot = n;
        storeCycle(fp.session);
    }
    ASSERT_TRUE(fp.controls.isEnabled(ctl::runningTimeButton)) << "the set must be accepted";
}

const Picture &chart(test::FakePlatform &fp, int number) {
    const Picture *p = fp.pictures.find(number);
    static const Picture none(1, 1);
    EXPECT_NE(p, nullptr) << "picture " << number;
    if (!p) return none;
    EXPECT_EQ(p->width(), 1100);
    EXPECT_EQ(p->height(), 190);
    return *p;
}

const Picture &drawRunning(test::FakePlatform &fp) {
    drawRunningTimeChart(fp.session);
    return chart(fp, pic::runningTimeChart);
}

const Picture &drawPulsePause(test::FakePlatform &fp) {
    drawPulsePauseChart(fp.session);
    return chart(fp, pic::pulsePauseChart);
}

// True when the pixels of `colour` inside the area are exactly those that
// `draw` inks on a picture of its own: a figure with a digit too many or too
// few, or a text drawn twice, fails.
bool inkIsExactly(const Picture &p, Rgb colour, test::Box area,
                  const std::function<void(Picture &)> &draw) {
    Picture alone(p.width(), p.height());
    alone.fillBox(0, 0, p.width(), p.height(), Rgb{1, 2, 3});
    draw(alone);
    bool inked = false;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x) {
            const bool want = alone.pixel(x, y) == colour;
            inked = inked || want;
            if (want != (p.pixel(x, y) == colour)) return false;
        }
    return inked;
}

// Where `text` stands in full on row y inside the band: drawn there alone it
// inks exactly the pixels of its colour in the band, and none of its pixels
// falls outside the picture. -1 when it is not there.
int findText(const Picture &p, Rgb colour, test::Box band, const std::string &text, int y) {
    const test::Box got = boundingBox(p, colour, band.left, band.top, band.right, band.bottom);
    if (got.empty()) return -1;
    Picture alone(3000, p.height());
    alone.text(100, y, text, colour);
    const test::Box ink = boundingBox(alone, colour, 0, 0, 2999, p.height() - 1);
    const int x = got.left - (ink.left - 100);
    if (x + (ink.right - 100) >= p.width()) return -1;
    if (!inkIsExactly(p, colour, band, [&](Picture &q) { q.text(x, y, text, colour); })) return -1;
    return x;
}

// The spread figure stands on row 5 in red, at x = 862 or as far left as it
// must to end inside the frame.
bool showsSpread(const Picture &p, const std::string &figure) {
    const int x =
        findText(p, red, {600, 0, 1099, 24}, "zeitliche Streung der Abläufe: " + figure + "ms", 5);
    return x >= 0 && x <= 862;
}

// The largest difference stands on row 2 in blue, at x = 870 or as far left
// as it must to keep clear of the legend at x = 1050.
bool showsDifference(const Picture &p, const std::string &figure) {
    const int x = findText(p, blue, {300, 0, 1047, 24}, "max. Differenz nsi: " + figure + "ms", 2);
    return x >= 0 && x <= 870 &&
           boundingBox(p, blue, 300, 0, 1047, 24).right <
               boundingBox(p, red, 1040, 0, 1099, 24).left;
}

const std::string withNsa = "(vom ersten nsi auf bis nsa wieder auf gemessen)";
const std::string withoutNsa = "(vom ersten nsi auf bis letztem nsi zu gemessen)";

// The subtitle stands on row 5 in blue, at x = 500 or further left, and ends
// before the spread figure begins.
bool showsSubtitle(const Picture &p, const std::string &subtitle) {
    const int x = findText(p, blue, {0, 0, 1099, 24}, subtitle, 5);
    const test::Box figure = boundingBox(p, red, 600, 0, 1099, 24);
    return x >= 0 && x <= 500 &&
           (figure.empty() || boundingBox(p, blue, 0, 0, 1099, 24).right < figure.left);
}

// A point of the running-time chart: a red disc of 9 rows centred on (x, y).
bool pointAt(const Picture &p, int x, int y) {
    return columnCount(p, x, y - 4, y + 4, red) == 9 && p.pixel(x, y - 5) != red &&
           p.pixel(x, y + 5) != red;
}

// The dashes of the charts: 2 pixels every 10 from firstX.
bool dashColumn(int x, int firstX, int lastX) {
    return x >= firstX && x <= lastX + 1 && (x - firstX) % 10 < 2;
}

// --- the running-time changes chart -------------------------------------------------

TEST(RunningTimeChart, IdealDialSetLiesOnTheReferenceRowWithNoSpread) {
    test::FakePlatform fp;
    test::presetInitialWindow(fp.controls);
    showIdealDial(fp.session);
    const Picture &p = drawRunning(fp);

    for (int c = 1; c <= 10; ++c) {
        EXPECT_TRUE(pointAt(p, 100 * c, 75)) << "cycle " << c;
        // The disc is round: 3 pixels wide on its top row.
        EXPECT_EQ(rowCount(p, 71, 100 * c - 5, 100 * c + 5, red), 3) << "cycle " << c;
        EXPECT_TRUE(showsTextAt(p, 100 * c - 25, 170, "Ablauf " + std::to_string(c), black)) << c;
    }
    EXPECT_EQ(rowCount(p, 75, 100, 1000, red), 901) << "one straight line joins the points";
    // Both dashed lines lie on row 75, from x = 50 to 1071.
    EXPECT_EQ(rowCount(p, 75, 50, 89, red), 8);
    EXPECT_EQ(rowCount(p, 75, 1005, 1099, red), 14);
    const test::Box drawn = boundingBox(p, red, 0, 25, 1099, 189);
    EXPECT_EQ(drawn.left, 50);
    EXPECT_EQ(drawn.top, 71);
    EXPECT_EQ(drawn.right, 1071);
    EXPECT_EQ(drawn.bottom, 79);

    EXPECT_TRUE(showsSpread(p, "0"));
    EXPECT_TRUE(showsSubtitle(p, withNsa));
    // Where they fit, the texts stand at their own places.
    EXPECT_EQ(findText(p, red, {600, 0, 1099, 24}, "zeitliche Streung der Abläufe: 0ms", 5), 862);
    EXPECT_EQ(findText(p, blue, {0, 0, 1099, 24}, withNsa, 5), 500);
    EXPECT_TRUE(inkIsExactly(p, black, {0, 0, 44, 160}, [](Picture &q) {
        q.rotatedText(20, 140, "Raster = 10/100ms", 90, black);
    })) << "the rotated scale note";

    // Grid, frame and axes.
    EXPECT_EQ(p.pixel(3, 3), colours::chartBackground);
    EXPECT_EQ(p.pixel(13, 5), colours::fineGridColour) << "fine row 5";
    EXPECT_EQ(p.pixel(13, 185), colours::fineGridColour) << "fine row 185";
    EXPECT_EQ(p.pixel(20, 7), colours::fineGridColour) << "fine column 20";
    EXPECT_EQ(p.pixel(150, 33), coarse) << "coarse column 150";
    EXPECT_EQ(p.pixel(1050, 33), coarse) << "coarse column 1050";
    for (int y : {50, 100, 150}) EXPECT_EQ(p.pixel(333, y), coarse) << "coarse row " << y;
    EXPECT_EQ(p.pixel(500, 0), coarse);
    EXPECT_EQ(p.pixel(0, 120), coarse);
    EXPECT_EQ(p.pixel(1099, 120), coarse);
    EXPECT_EQ(p.pixel(5, 189), coarse) << "the bottom line starts on the last row";
    EXPECT_EQ(p.pixel(1095, 189), colours::chartBackground) << "and leaves it half-way";
    EXPECT_EQ(rowCount(p, 165, 30, 1090, black), 1061) << "time axis";
    // The first dash of the dashed lines on row 75 lies on the axis.
    EXPECT_EQ(columnCount(p, 50, 10, 156, black), 146);
    EXPECT_EQ(p.pixel(50, 75), red);
    EXPECT_EQ(columnCount(p, 50, 157, 159, black), 0) << "the break in the vertical axis";
    EXPECT_EQ(columnCount(p, 50, 160, 180, black), 21);
    EXPECT_EQ(rowCount(p, 156, 44, 56, black), 11) << "break mark";
    EXPECT_EQ(rowCount(p, 160, 44, 56, black), 11) << "break mark";

    // Drawing again gives the same picture: nothing of a drawing is kept.
    const Picture first = p;
    const Picture &again = drawRunning(fp);
    for (int y = 0; y < 190; ++y)
        ASSERT_EQ(std::memcmp(first.rgbRow(y), again.rgbRow(y), 1100 * 3), 0) << "row " << y;
}

// Cycle 4 runs 37 ms longer and opens for its last pulse 15 ms later, cycle 9
// runs 12 ms shorter; cycle 7 has a longer second pulse.
std::vector<Cycle> handSet() {
    std::vector<Cycle> set = tenOf(digit3());
    set[3] = {{0, 62, 100, 162, 215, 277}, 437};
    set[6] = {{0, 62, 100, 170, 200, 262}, 400};
    set[8] = digit3(388);
    return set;
}

TEST(RunningTimeChart, SlowerAndFasterCyclesByHand) {
    struct Case {
        const char *name;
        int nsaAbsent;
        int cycle4Row;
        int cycle9Row;
        std::string spread;
        std::string subtitle;
        std::string otherSubtitle;
    };
    // With nsa: 437 - 400 + 75 = 112 and 388 - 400 + 75 = 63, spread 49.
    // Without nsa the run ends at the last nsi opening (entry 4): 215 against
    // 200 gives 90, cycle 9 opens at 200 like cycle 1 (75); spread 15.
    for (const Case &c : {Case{"nsa wired", 0, 112, 63, "49", withNsa, withoutNsa},
                          Case{"nsa absent", 1, 90, 75, "15", withoutNsa, withNsa}}) {
        SCOPED_TRACE(c.name);
        test::FakePlatform fp;
        storeSet(fp, handSet());
        fp.record.nsaAbsent = c.nsaAbsent;
        const Picture &p = drawRunning(fp);

        for (int cycle : {1, 2, 3, 5, 6, 7, 8, 10})
            EXPECT_TRUE(pointAt(p, 100 * cycle, 75)) << cycle;
        EXPECT_TRUE(pointAt(p, 400, c.cycle4Row));
        EXPECT_TRUE(pointAt(p, 900, c.cycle9Row));
        // The line from cycle 3 to cycle 4 crosses column 350 once, half-way down.
        const int midRow = (75 + c.cycle4Row + 1) / 2;
        EXPECT_TRUE(p.pixel(350, midRow) == red || p.pixel(350, midRow - 1) == red);
        EXPECT_TRUE(showsSpread(p, c.spread));
        EXPECT_TRUE(showsSubtitle(p, c.subtitle));
        EXPECT_FALSE(showsSubtitle(p, c.otherSubtitle));

        // Dashed lines on the rows of the slowest and the fastest point only:
        // column 60 holds no point and no line.
        const int low = std::max(c.cycle4Row, c.cycle9Row);
        const int high = std::min(c.cycle4Row, c.cycle9Row);
        EXPECT_EQ(rowCount(p, low, 50, 89, red), 8);
        EXPECT_EQ(rowCount(p, high, 50, 89, red), 8);
        EXPECT_EQ(columnCount(p, 60, 25, 189, red), low == high ? 1 : 2);
    }
}

TEST(RunningTimeChart, PointBeyondThePictureStillSetsTheSpread) {
    struct Case {
        const char *name;
        std::int32_t cycle5End;
        std::string spread;
    };
    // 400 + 150 puts cycle 5 on row 225, below the picture; 400 - 80 on row
    // -5, above it; 3 000 000 ms more (a garbled tick) far below.
    for (const Case &c : {Case{"150 ms slower", 550, "150"}, Case{"80 ms faster", 320, "80"},
                          Case{"3000 s slower", 3000400, "3000000"}}) {
        SCOPED_TRACE(c.name);
        test::FakePlatform fp;
        std::vector<Cycle> set = tenOf(digit3());
        set[4] = digit3(c.cycle5End);
        storeSet(fp, set);
        const Picture &p = drawRunning(fp);

        EXPECT_TRUE(showsSpread(p, c.spread));
        // (The lines to cycle 5 leave the discs of cycles 4 and 6.)
        for (int cycle : {1, 2, 3, 7, 8, 9, 10}) EXPECT_TRUE(pointAt(p, 100 * cycle, 75));
        // Only the dashed line on row 75 is inside the picture.
        EXPECT_EQ(rowCount(p, 75, 50, 89, red), 8);
        EXPECT_EQ(columnCount(p, 60, 0, 189, red), 1);
        EXPECT_EQ(columnCount(p, 500, 0, 189, red), 1) << "the point is cut away; a dash stays";
    }
    // The far point's lines leave the picture almost vertically below the
    // neighbouring points: every row from the disc down to the edge.
    test::FakePlatform fp;
    std::vector<Cycle> set = tenOf(digit3());
    set[4] = digit3(3000400);
    storeSet(fp, set);
    const Picture &p = drawRunning(fp);
    EXPECT_EQ(columnCount(p, 400, 80, 189, red), 110);
    EXPECT_EQ(columnCount(p, 600, 80, 189, red), 110);
}

// A set is accepted when its ten counts only add up to ten times the first,
// and a cycle whose nsa returned late carries an earlier cycle's nsa time.
// Such cycles have no running time of their own: they get no point, no line
// and no say in the spread.
TEST(RunningTimeChart, CyclesWithoutARunningTimeOfTheirOwnAreLeftOut) {
    struct Case {
        const char *name;
        std::vector<Cycle> set;
        std::vector<int> rows;  // per cycle; 0: no point
        std::string spread;
    };
    const Cycle fivePulses{{0, 62, 100, 162, 200}, 400};
    const Cycle sevenPulses{{0, 62, 100, 162, 200, 262, 300}, 400};
    std::vector<Case> cases;
    {
        std::vector<Cycle> set = tenOf(digit3());
        set[1] = fivePulses;
        set[2] = sevenPulses;
        set[4] = digit3(420);
        cases.push_back(
            {"counts 6, 5, 7, 6 ... add up", set, {75, 0, 0, 75, 95, 75, 75, 75, 75, 75}, "20"});
    }
    {
        std::vector<Cycle> set = tenOf(digit3());
        set[5] = digit3(-2500);
        set[4] = digit3(420);
        cases.push_back(
            {"nsa time of an earlier cycle", set, {75, 75, 75, 75, 95, 0, 75, 75, 75, 75}, "20"});
    }
    {
        std::vector<Cycle> set = tenOf(digit3());
        set[0] = digit3(-2500);
        set[4] = digit3(420);
        cases.push_back({"first cycle without its nsa time: the second is the reference",
                         set,
                         {0, 75, 75, 75, 95, 75, 75, 75, 75, 75},
                         "20"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePlatform fp;
        storeSet(fp, c.set);
        const Picture &p = drawRunning(fp);
        for (int cycle = 1; cycle <= 10; ++cycle) {
            const int row = c.rows[cycle - 1];
            if (row != 0) {
                EXPECT_TRUE(pointAt(p, 100 * cycle, row)) << "cycle " << cycle;
            } else {
                // Column 100 n - 3 carries no dash; only a point or a line to it could.
                EXPECT_EQ(columnCount(p, 100 * cycle - 3, 25, 189, red), 0) << "cycle " << cycle;
                EXPECT_EQ(columnCount(p, 100 * cycle + 3, 25, 189, red), 0) << "cycle " << cycle;
            }
        }
        EXPECT_TRUE(showsSpread(p, c.spread));
    }
}

// --- the pulse/pause times chart ----------------------------------------------------

bool pulseDash(int x) {
    return dashColumn(x, 45, 1075);
}

TEST(PulsePauseChart, IdealDialSetShowsEqualBarsAndNoDifference) {
    test::FakePlatform fp;
    test::presetInitialWindow(fp.controls);
    showIdealDial(fp.session);
    const Picture &p = drawPulsePause(fp);

    for (int c = 1; c <= 10; ++c) {
        const int origin = 58 + 100 * (c - 1);
        for (int pulse = 1; pulse <= 10; ++pulse) {
            const int left = origin + 4 * (2 * pulse - 1);
            SCOPED_TRACE("cycle " + std::to_string(c) + " pulse " + std::to_string(pulse));
            for (int x = left; x <= left + 4; ++x) {
                EXPECT_EQ(columnCount(p, x, 103, 164, blue), 62) << "bar column " << x;
                EXPECT_EQ(columnCount(p, x, 20, 101, blue), 0) << "bar column " << x;
                // Red directly above every bar ends on row 102, where a dash
                // of the blue line may stand.
                const Rgb onRow102 = pulseDash(x) ? blue : red;
                const bool boxed = pulse >= 2 && pulse <= 9;
                const bool marked = x == left + 2 && (pulse == 1 || pulse == 10);
                if (boxed) {
                    EXPECT_EQ(columnCount(p, x, 65, 101, red), 37) << x;
                    EXPECT_EQ(p.pixel(x, 102), onRow102) << x;
                    EXPECT_EQ(columnCount(p, x, 0, 64, red), 0) << x;
                } else if (marked) {
                    // From the top edge down (the difference text is drawn
                    // over it near the top on the right).
                    EXPECT_EQ(p.pixel(x, 0), red) << "marker line " << x;
                    EXPECT_EQ(columnCount(p, x, 20, 101, red), 82) << "marker line " << x;
                    EXPECT_EQ(p.pixel(x, 102), onRow102) << x;
                } else {
                    EXPECT_EQ(columnCount(p, x, 0, 102, red), 0) << x;
                }
            }
            // The gap after the bar stays empty.
            for (int x = left + 5; x <= left + 7; ++x)
                EXPECT_EQ(columnCount(p, x, 20, 164, red) + columnCount(p, x, 20, 164, blue),
                          pulseDash(x) ? 1 : 0)
                    << "gap column " << x;
        }
    }
    // Both dashed lines on row 102: column 45 holds no bar.
    EXPECT_EQ(columnCount(p, 45, 0, 189, blue), 1);
    EXPECT_EQ(p.pixel(45, 102), blue);
    EXPECT_EQ(p.pixel(1076, 102), blue);
    EXPECT_EQ(p.pixel(1077, 102), colours::chartBackground);

    EXPECT_TRUE(showsDifference(p, "0"));
    EXPECT_EQ(findText(p, blue, {300, 0, 1047, 24}, "max. Differenz nsi: 0ms", 2), 870);
    EXPECT_TRUE(showsTextAt(p, 1050, 2, "nsi zu", red));
    EXPECT_TRUE(showsTextAt(p, 1050, 12, "nsi auf", blue));
    EXPECT_TRUE(showsTextAt(p, 38, 165, "0", black));
    EXPECT_TRUE(showsTextAt(p, 31, 108, "50", black));
    EXPECT_TRUE(showsTextAt(p, 23, 58, "100", black));
    EXPECT_TRUE(showsTextAt(p, 23, 8, "150", black));
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(showsTextAt(p, 100 * n - 25, 170, "Ablauf " + std::to_string(n), black)) << n;

    EXPECT_EQ(p.pixel(13, 25), colours::fineGridColour) << "fine row 25";
    EXPECT_EQ(p.pixel(13, 20), colours::chartBackground) << "no fine row 20";
    for (int y : {15, 65, 115}) EXPECT_EQ(p.pixel(23, y), coarse) << "coarse row " << y;
    EXPECT_EQ(columnCount(p, 50, 10, 180, black), 171) << "unbroken vertical axis";
    EXPECT_EQ(rowCount(p, 165, 30, 1090, black), 1061) << "time axis";
}

TEST(PulsePauseChart, LongerPulseByHand) {
    test::FakePlatform fp;
    storeSet(fp, handSet());
    const Picture &p = drawPulsePause(fp);

    // Cycle 7's second pulse is open 70 ms (rows 95 to 164), closed 38 ms
    // before it (rows 57 to 94); every other open time is 62 ms.
    const int column = 58 + 600 + 4 * 3 + 2;
    EXPECT_EQ(columnCount(p, column, 95, 164, blue), 70);
    EXPECT_EQ(columnCount(p, column, 57, 94, red), 38);
    EXPECT_NE(p.pixel(column, 56), red);
    // Cycle 4's last pulse carries the marker line, not its 53 ms pause.
    const int last = 58 + 300 + 4 * 5 + 2;
    EXPECT_EQ(columnCount(p, last, 103, 164, blue), 62);
    EXPECT_EQ(columnCount(p, last, 0, 102, red), 103);

    // Longest 70 less shortest 62: dashed lines one row above each top.
    EXPECT_TRUE(showsDifference(p, "8"));
    EXPECT_EQ(columnCount(p, 45, 0, 189, blue), 2);
    EXPECT_EQ(p.pixel(45, 94), blue);
    EXPECT_EQ(p.pixel(45, 102), blue);
}

TEST(PulsePauseChart, EachCycleShowsOnlyItsOwnPulses) {
    // Counts 6, 5, 7, 6 ... add up to ten times 6. Past its own five
    // transitions cycle 2 holds its nsa end time (400) and remains; as a
    // third pulse they would stand 200 ms tall. Its fifth transition is an
    // opening that never closed: no pulse, and no marker whose length (the
    // 38 ms closed time before it) would pass for the shortest open time.
    std::vector<Cycle> set = tenOf(digit3());
    set[1] = {{0, 62, 100, 162, 200}, 400};
    set[2] = {{0, 62, 100, 162, 200, 262, 300}, 400};
    test::FakePlatform fp;
    storeSet(fp, set);
    const Picture &p = drawPulsePause(fp);

    const int origin2 = 158;
    EXPECT_EQ(columnCount(p, origin2 + 6, 103, 164, blue), 62);
    EXPECT_EQ(columnCount(p, origin2 + 14, 103, 164, blue), 62);
    EXPECT_TRUE(boundingBox(p, blue, origin2 + 17, 103, origin2 + 99, 164).empty())
        << "no bar past cycle 2's own second pulse";
    EXPECT_EQ(columnCount(p, origin2 + 14, 0, 101, red), 102) << "marker above the last bar";
    EXPECT_EQ(columnCount(p, origin2 + 14 - 2, 0, 102, red), 0) << "no pause box under it";
    EXPECT_TRUE(boundingBox(p, red, origin2 + 17, 0, origin2 + 99, 164).empty());
    // Cycle 3 shows its three pulses, not the one after them.
    const int origin3 = 258;
    for (int k : {1, 3, 5}) EXPECT_EQ(columnCount(p, origin3 + 4 * k + 2, 103, 164, blue), 62);
    EXPECT_TRUE(boundingBox(p, blue, origin3 + 25, 103, origin3 + 99, 164).empty());
    EXPECT_TRUE(showsDifference(p, "0"));
}

// --- the evaluation layout ----------------------------------------------------------

TEST(EvaluationCharts, OnlyTheChartDrawnLastIsShownAndOnlyExitStaysUsable) {
    test::FakePlatform fp;
    test::FakeControls &c = fp.controls;
    test::presetInitialWindow(c);
    storeSet(fp, tenOf(digit3()));
    struct Step {
        int control;
        bool runningShown;
        bool pulsePauseShown;
    };
    for (Step s :
         {Step{ctl::runningTimeButton, true, false}, Step{ctl::pulsePauseButton, false, true},
          Step{ctl::runningTimeButton, true, false}, Step{ctl::runningTimeButton, true, false},
          Step{ctl::pulsePauseButton, false, true}}) {
        SCOPED_TRACE("after control " + std::to_string(s.control));
        ASSERT_TRUE(dispatchControl(fp.session, s.control));
        EXPECT_FALSE(c.isVisible(ctl::stripScrollArea));
        EXPECT_EQ(c.isVisible(ctl::runningTimeChartView), s.runningShown);
        EXPECT_EQ(c.isVisible(ctl::pulsePauseChartView), s.pulsePauseShown);
        if (s.runningShown) {
            EXPECT_EQ(c.picture(ctl::runningTimeChartView), pic::runningTimeChart);
        }
        if (s.pulsePauseShown) {
            EXPECT_EQ(c.picture(ctl::pulsePauseChartView), pic::pulsePauseChart);
        }
        for (int id : test::commandControls)
            EXPECT_EQ(c.isEnabled(id), id == ctl::exitButton) << "command " << id;
        for (int id : {ctl::tenCycleLabel, ctl::runningTimeButton, ctl::pulsePauseButton,
                       ctl::leaveEvaluationButton})
            EXPECT_TRUE(c.isEnabled(id)) << "evaluation control " << id;
    }
    ASSERT_TRUE(dispatchControl(fp.session, ctl::leaveEvaluationButton));
    EXPECT_TRUE(c.isVisible(ctl::stripScrollArea));
    EXPECT_FALSE(c.isVisible(ctl::runningTimeChartView));
    EXPECT_FALSE(c.isVisible(ctl::pulsePauseChartView));
    for (int id : test::commandControls) EXPECT_TRUE(c.isEnabled(id)) << "command " << id;
}

// A store that cannot make pictures, as when memory runs out.
class RefusingPictureStore : public MemoryPictureStore {
public:
    Picture *create(int, int, int) override { return nullptr; }
};

TEST(EvaluationCharts, ChartThatCannotBeMadeStillTakesTheStripsPlace) {
    struct Case {
        const char *name;
        std::function<void(Session &)> draw;
        int view;
        int otherView;
    };
    for (const Case &k : {Case{"running time", drawRunningTimeChart, ctl::runningTimeChartView,
                               ctl::pulsePauseChartView},
                          Case{"pulse/pause", drawPulsePauseChart, ctl::pulsePauseChartView,
                               ctl::runningTimeChartView}}) {
        SCOPED_TRACE(k.name);
        test::FakePlatform fp;
        test::presetInitialWindow(fp.controls);
        storeSet(fp, tenOf(digit3()));
        fp.controls.setVisible(k.otherView, true);
        RefusingPictureStore refusing;
        Platform platform{fp.controls, refusing, fp.events, fp.dialogs,
                          fp.sound,    fp.lines, fp.clock,  fp.system};
        Session session{platform, fp.record, fp.history, "", "/home/user/dials/", fp.display};
        k.draw(session);
        EXPECT_TRUE(fp.controls.isVisible(k.view));
        EXPECT_FALSE(fp.controls.isVisible(k.otherView));
        EXPECT_FALSE(fp.controls.isVisible(ctl::stripScrollArea));
        for (int id : test::commandControls)
            EXPECT_EQ(fp.controls.isEnabled(id), id == ctl::exitButton) << "command " << id;
    }
}

}  // namespace
}  // namespace kvl
