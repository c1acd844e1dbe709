// Korvalin dial tester - the pulse/pause times chart.
#include "evaluation/pulse_pause_chart.h"

#include <string>

#include "evaluation/chart_frame.h"
#include "evaluation/chart_view.h"
#include "evaluation/own_transitions.h"
#include "platform/catalogue.h"

namespace kvl {
namespace {

// Bars stand on the row above the time axis; one row is one millisecond.
constexpr int barBase = chart::timeAxisRow;
constexpr int barWidth = 5;
// Pulse k of a cycle (ending with transition 2k - 1) starts 4 (2k - 1)
// pixels into the cycle's column: 5 pixels of bar, 3 of gap.
constexpr int pixelsPerTransition = 4;
constexpr int firstColumnOrigin = 58;
constexpr int markerOffset = 2;
constexpr int firstScannedColumn = 50;
constexpr int lastScannedColumn = 1050;
constexpr int firstDashX = 45;
constexpr int lastDashX = 1075;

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
    const int origin = firstColumnOrigin + chart::cyclePitch * (slot - 1);
    const auto interval = [&](int later, int earlier) {
        return static_cast<long long>(t[later]) - t[earlier];
    };

    // Open times in blue, standing on the base row.
    for (int k = 1; k <= count - 1; k += 2) {
        const long long open = interval(k, k - 1);
        chart::fillRows(p, origin + pixelsPerTransition * k, barBase - open, barWidth, open,
                        colours::blue);
    }
    if (count < 2) return;
    // The first and the last pulse have no red box above them; a red line
    // from the top edge down to the row above the bar marks them instead, so
    // that every bar has red directly above it.
    chart::fillRows(p, origin + markerOffset + pixelsPerTransition, 0, 1, barBase - interval(1, 0),
                    colours::red);
    chart::fillRows(p, origin + markerOffset + pixelsPerTransition * (count - 1), 0, 1,
                    barBase - interval(count - 1, count - 2), colours::red);
    // The closed time before each pulse in red, stacked on its open time.
    for (int k = 3; k <= count - 3; k += 2)
        chart::fillRows(p, origin + pixelsPerTransition * k, barBase - interval(k, k - 2), barWidth,
                        interval(k - 1, k - 2), colours::red);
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

void drawPulsePauseChart(Bench &bench) {
    Controls &controls = bench.platform.controls;
    lockCommandsForChart(controls);

    Picture *picture =
        bench.platform.pictures.create(pic::pulsePauseChart, chart::width, chart::height);
    if (picture) {
        Picture &p = *picture;
        chart::drawGrid(p, 15, 10, {15, 65, 115, 165});
        chart::drawCycleLabels(p);
        drawAxesAndScale(p);
        for (int c = 1; c <= chart::cycles; ++c) drawCycle(p, bench.history, c);

        const Extremes e = scanExtremes(p);
        // Without a single open time there is nothing to compare; a figure
        // would be invented.
        if (e.anyBar) {
            chart::drawDashedRow(p, firstDashX, lastDashX, e.highestBlueRow, colours::blue);
            chart::drawDashedRow(p, firstDashX, lastDashX, e.lowestRedRow, colours::blue);
            p.text(
                870, 2,
                "max. Differenz nsi: " + std::to_string(e.lowestRedRow - e.highestBlueRow) + "ms",
                colours::blue);
        }
        p.text(1050, 2, "nsi zu", colours::red);
        p.text(1050, 12, "nsi auf", colours::blue);
    }
    showChartView(controls, ctl::pulsePauseChartView, pic::pulsePauseChart);
}

}  // namespace kvl
