// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - strips and charts drawn from the records alone:
// no window, no fake controls, no picture store; only a picture and the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "evaluation/pulse_pause_chart.h"
#include "evaluation/running_time_chart.h"
#include "measure/cycle_history.h"
#include "strip/render_strip.h"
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

// The region in which two pictures of the same size differ; empty when equal.
test::Box differences(const Picture &a, const Picture &b) {
    // The box starts inverted, left at the width and right at -1, so the first differing pixel
    // sets all four sides. If no pixel differs, right stays below left.
    test::Box box{a.width(), a.height(), -1, -1};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

TEST(RenderStrip, DrawsTheDemonstrationCycleUnderTheGivenNumber) {
    PulseRecord record;
    test::fillDemoCycle(record);
    record.stripSlot = 4;
    Picture p(1400, 150);
    // The number 7 is passed as an argument while the record's slot is 4, so the label drawn can
    // only come from the argument.
    renderStrip(p, record, 7, LocalDateTime{2030, 1, 2, 3, 4, 5});

    EXPECT_TRUE(showsTextAt(p, 0, 0, "7", red)) << "the number given, not the record's slot";
    EXPECT_EQ(record.stripSlot, 4) << "the renderer leaves the slot alone";
    for (int k = 0; k < 10; ++k) {
        // One pixel per millisecond from x = 100. Pulse 1 opens at x 100 (0 ms) and closes at 162
        // (62 ms), and the 980 ms steps checked below fall at x 1080.
        const int opening = 100 + 100 * k, closing = 162 + 100 * k;
        // On row 40 the open pulse spans opening to closing - 1: 162 - 100 = 62 pixels.
        EXPECT_EQ(rowCount(p, 40, opening, closing - 1, black), 62) << "pulse " << k + 1;
        // Below the demonstration text on row 18 the edges run unbroken.
        EXPECT_EQ(columnCount(p, opening, 30, 40, black), 11) << "opening " << opening;
        EXPECT_EQ(columnCount(p, closing, 30, 40, black), 11) << "closing " << closing;
    }
    // After the last closing at 1062 the line runs to column 1399: 1399 - 1062 + 1 = 338 pixels.
    EXPECT_EQ(rowCount(p, 10, 1062, 1399, black), 338) << "closed to the right edge";
    // Rows 110 to 140 inclusive give 31 pixels.
    EXPECT_EQ(columnCount(p, 1080, 110, 140, black), 31) << "nsa step at 980 ms";
    EXPECT_EQ(columnCount(p, 1080, 60, 90, black), 31) << "nsr step at 980 ms";
    // The demonstration notice must appear on all three rows.
    for (int y : {68, 118, 18})
        EXPECT_TRUE(
            showsTextAt(p, 150, y, "- nur Beispiel für einen idealen Nummernschalter ! -", coarse))
            << y;
    // This is the area that holds the stamp of a measured cycle, but the demonstration cycle draws
    // no stamp even though a time was passed.
    EXPECT_TRUE(boundingBox(p, coarse, 1256, 102, 1298, 112).empty()) << "no stamp";
    EXPECT_EQ(p.pixel(5, 55), colours::chartBackground);
    EXPECT_EQ(p.pixel(1300, 75), coarse) << "coarse grid";
}

TEST(RenderStrip, TheStampIsTheOnlyTraceOfTheTimeGiven) {
    PulseRecord record;
    test::fillMeasuredCycle(record, test::idealPulses(6), 123456, 700);
    // Setting bounceDelay goes with the notice about the bounce compensation checked on row 18.
    record.bounceDelay = 2;
    Picture morning(1400, 150);
    Picture evening(1400, 150);
    Picture again(1400, 150);
    renderStrip(morning, record, 3, LocalDateTime{2031, 3, 4, 7, 8, 9});
    renderStrip(evening, record, 3, LocalDateTime{2031, 3, 4, 19, 58, 59});
    renderStrip(again, record, 3, LocalDateTime{2031, 3, 4, 7, 8, 9});

    EXPECT_TRUE(showsTextAt(morning, 1255, 100, "04.03.2031  07:08:09", coarse));
    EXPECT_TRUE(showsTextAt(evening, 1255, 100, "04.03.2031  19:58:59", coarse));
    EXPECT_TRUE(showsTextAt(morning, 1125, 18, "veränderte Kompensierung der Prellzeit !", coarse));
    // Equal inputs give equal pixels, so nothing is carried from one call to the next.
    EXPECT_TRUE(differences(morning, again).empty()) << "same data, same picture";
    // Only the times differ between these two, so every changed pixel must lie inside the stamp,
    // from x 1255 and rows 100 to 125.
    const test::Box changed = differences(morning, evening);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.left, 1255);
    EXPECT_GE(changed.top, 100);
    EXPECT_LE(changed.bottom, 125);
}

// Ten demonstration cycles kept as strips 1 to 10, as the history receives
// them; the flags say when the set began and when it was accepted.
CycleHistory demonstrationSet() {
    // One record is reused, and only its slot changes between calls to keepCycle.
    CycleHistory history;
    PulseRecord record;
    test::fillDemoCycle(record);
    for (int slot = 1; slot <= 10; ++slot) {
        record.stripSlot = slot;
        const StoredCycle stored = keepCycle(history, record);
        // Only slot 1 begins the set, and only slot 10 accepts it.
        EXPECT_EQ(stored.setBegun, slot == 1) << "slot " << slot;
        EXPECT_EQ(stored.setAccepted, slot == 10) << "slot " << slot;
    }
    return history;
}

TEST(KeepCycle, AnOutOfRangeSlotKeepsNothing) {
    CycleHistory history = demonstrationSet();
    PulseRecord record;
    test::fillMeasuredCycle(record, test::idealPulses(4), 0, 500);
    // Slots 0, 11 and -1 lie outside 1 to 10, the range the demonstration set uses.
    for (int slot : {0, 11, -1}) {
        record.stripSlot = slot;
        const StoredCycle stored = keepCycle(history, record);
        EXPECT_FALSE(stored.setBegun || stored.setAccepted) << slot;
    }
    // The count and the 980 ms time left by the demonstration set must be untouched by the refused
    // slots.
    EXPECT_EQ(history.setCount, 20);
    EXPECT_EQ(history.cycleTimes[1][20], 980);
}

TEST(RenderCharts, RunningTimeChartOfTheDemonstrationSet) {
    const CycleHistory history = demonstrationSet();
    Picture p(1100, 190);
    renderRunningTimeChart(p, history, false);
    for (int c = 1; c <= 10; ++c) {
        // Cycle c's point sits at x = 100 * c and is 9 rows tall (71 to 79).
        EXPECT_EQ(columnCount(p, 100 * c, 71, 79, red), 9) << "point of cycle " << c;
        EXPECT_TRUE(showsTextAt(p, 100 * c - 25, 170, "Ablauf " + std::to_string(c), black)) << c;
    }
    // All ten cycles are equal, so the joining line is flat on row 75: 1000 - 100 + 1 = 901
    // pixels.
    EXPECT_EQ(rowCount(p, 75, 100, 1000, red), 901) << "one straight line joins the points";
    // The dashed line starts at x 50, left of the first point at 100.
    EXPECT_EQ(boundingBox(p, red, 0, 25, 1099, 189).left, 50) << "dashed line from x = 50";
    // Identical cycles give a spread of 0 ms.
    EXPECT_TRUE(showsTextAt(p, 862, 5, "zeitliche Streung der Abläufe: 0ms", red));
    EXPECT_TRUE(showsTextAt(p, 500, 5, "(vom ersten nsi auf bis nsa wieder auf gemessen)", blue));

    Picture withoutNsa(1100, 190);
    // Passing true measures up to the last nsi closing instead of nsa, which changes the caption.
    // The line stays flat because every cycle ends alike.
    renderRunningTimeChart(withoutNsa, history, true);
    EXPECT_TRUE(
        showsTextAt(withoutNsa, 500, 5, "(vom ersten nsi auf bis letztem nsi zu gemessen)", blue));
    EXPECT_EQ(rowCount(withoutNsa, 75, 100, 1000, red), 901) << "equal last openings";
}

TEST(RenderCharts, PulsePauseChartOfTheDemonstrationSet) {
    const CycleHistory history = demonstrationSet();
    Picture p(1100, 190);
    renderPulsePauseChart(p, history);
    for (int c = 1; c <= 10; ++c) {
        for (int pulse = 1; pulse <= 10; ++pulse) {
            // The middle column of each bar: 62 ms open in blue, red above it.
            const int x = 58 + 100 * (c - 1) + 4 * (2 * pulse - 1) + 2;
            // Rows 103 to 164 inclusive give 62 rows, the 62 ms open time.
            EXPECT_EQ(columnCount(p, x, 103, 164, blue), 62) << c << "/" << pulse;
            EXPECT_EQ(p.pixel(x, 101), red) << c << "/" << pulse;
        }
    }
    EXPECT_TRUE(showsTextAt(p, 870, 2, "max. Differenz nsi: 0ms", blue));
    EXPECT_TRUE(showsTextAt(p, 1050, 2, "nsi zu", red));
    EXPECT_TRUE(showsTextAt(p, 1050, 12, "nsi auf", blue));

    // Nothing of one drawing is kept for the next.
    Picture again(1100, 190);
    renderPulsePauseChart(again, history);
    // Each row is compared as 1100 pixels of 3 bytes. ASSERT stops at the first row that differs.
    for (int y = 0; y < 190; ++y)
        ASSERT_EQ(std::memcmp(p.rgbRow(y), again.rgbRow(y), 1100 * 3), 0) << "row " << y;
}

}  // namespace
}  // namespace kvl
