// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the pulse/pause times chart.
#include "evaluation/pulse_pause_chart.h"

#include <string>

#include "evaluation/chart_frame.h"
#include "evaluation/own_transitions.h"

namespace kvl {
namespace {

// Bars stand on the row above the time axis; one row is one millisecond.
constexpr int barBase = chart::timeAxisRow;
constexpr int barWidth = 5;
// The pulse that ends with transition k starts 4 k pixels into its cycle's
// column: successive pulses lie 8 pixels apart, 5 of bar and 3 of gap.
constexpr int pixelsPerTransition = 4;
constexpr int firstColumnOrigin = 58;
constexpr int markerOffset = 2;
constexpr int firstScannedColumn = 50;
constexpr int lastScannedColumn = 1050;
constexpr int firstDashX = 45;
constexpr int lastDashX = 1075;
constexpr int textRow = 2;
constexpr int differenceX = 870;
constexpr int legendX = 1050;
constexpr int legendLineStep = 10;
constexpr int textGap = 6;

void drawAxesAndScale(Picture &p) {
    const Rgb black = colours::black;
    p.line(30, chart::timeAxisRow, 1090, chart::timeAxisRow, black);
    p.line(50, 10, 50, 180, black);
    p.text(38, 165, "0", black);
    p.text(31, 108, "50", black);
    p.text(23, 58, "100", black);
    p.text(23, 8, "150", black);
}

// The pulses of one cycle, from its own transitions only: a cycle of an
// accepted set may have fewer or more transitions than the first (only the
// sum of the ten counts is checked), and the entries past its own count are
// its nsa end time and remains of older cycles, not pulses.
void drawCycle(Picture &p, const CycleHistory &h, int slot) {
    const auto &t = h.cycleTimes[slot];
    const int count = ownTransitionCount(h, slot);
    // The closing that ends the last complete pulse. An odd count ends on an
    // opening that never closed; it is no pulse and gets no marker, or the
    // marker's length (a closed time) would pass for the shortest open time.
    const int lastPulseEnd = count % 2 == 0 ? count - 1 : count - 2;
    if (lastPulseEnd < 1) return;
    const int origin = firstColumnOrigin + chart::cyclePitch * (slot - 1);
    const auto interval = [&](int later, int earlier) {
        return static_cast<long long>(t[later]) - t[earlier];
    };
    const auto left = [&](int k) { return origin + pixelsPerTransition * k; };

    // Open times in blue, standing on the base row.
    for (int k = 1; k <= lastPulseEnd; k += 2) {
        const long long open = interval(k, k - 1);
        chart::fillRows(p, left(k), barBase - open, barWidth, open, colours::blue);
    }
    // The first and the last pulse have no red box above them; a red line
    // from the top edge down to the row above the bar, in its middle column,
    // marks them instead, so that every bar has red directly above it.
    for (int k : {1, lastPulseEnd})
        chart::fillRows(p, left(k) + markerOffset, 0, 1, barBase - interval(k, k - 1),
                        colours::red);
    // The closed time before each other pulse in red, stacked on its open time.
    for (int k = 3; k <= lastPulseEnd - 2; k += 2)
        chart::fillRows(p, left(k), barBase - interval(k, k - 2), barWidth, interval(k - 1, k - 2),
                        colours::red);
}

struct Extremes {
    bool anyBar = false;
    int lowestRedRow = 0;
    int highestBlueRow = barBase;
};

// Read back from the finished bars: the lowest red pixel lies just above the
// shortest open time, the highest blue pixel at the top of the longest. Row 0
// is left out; a bar reaching it is clipped anyway.
Extremes scanExtremes(const Picture &p) {
    Extremes e;
    for (int x = firstScannedColumn; x <= lastScannedColumn; ++x) {
        for (int y = barBase; y >= 1; --y) {
            const Rgb colour = p.pixel(x, y);
            if (colour == colours::red && y > e.lowestRedRow) e.lowestRedRow = y;
            if (colour == colours::blue) {
                e.anyBar = true;
                if (y < e.highestBlueRow) e.highestBlueRow = y;
            }
        }
    }
    // One row above the tallest bar, as the red stands one row above the shortest.
    e.highestBlueRow -= 1;
    return e;
}

}  // namespace

void renderPulsePauseChart(Picture &p, const CycleHistory &history) {
    chart::drawGrid(p, 15, 10, {15, 65, 115, 165});
    chart::drawCycleLabels(p);
    drawAxesAndScale(p);
    for (int c = 1; c <= chart::cycles; ++c) drawCycle(p, history, c);

    const Extremes e = scanExtremes(p);
    // Without a single open time there is nothing to compare; a figure would
    // be invented.
    if (e.anyBar) {
        chart::drawDashedRow(p, firstDashX, lastDashX, e.highestBlueRow, colours::blue);
        chart::drawDashedRow(p, firstDashX, lastDashX, e.lowestRedRow, colours::blue);
        // The figure keeps clear of the legend, however many digits it has.
        const std::string difference =
            "max. Differenz nsi: " + std::to_string(e.lowestRedRow - e.highestBlueRow) + "ms";
        p.text(chart::fittedTextX(difference, differenceX, legendX - textGap), textRow, difference,
               colours::blue);
    }
    p.text(legendX, textRow, "nsi zu", colours::red);
    p.text(legendX, textRow + legendLineStep, "nsi auf", colours::blue);
}

}  // namespace kvl
