// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the running-time changes chart.
#include "evaluation/running_time_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "evaluation/chart_frame.h"
#include "evaluation/own_transitions.h"

namespace kvl {
namespace {

// The first cycle stands on this row; one row is one millisecond, a slower
// cycle lies lower.
constexpr int referenceRow = 75;
constexpr int pointRadius = 4;
constexpr int firstDashX = 50;
constexpr int lastDashX = 1070;
// Beyond this distance from the picture a line would be walked over millions
// of invisible rows; only the part that crosses the picture is drawn then.
constexpr long long directLineLimit = 1 << 16;
constexpr int textRow = 5;
constexpr int subtitleX = 500;
constexpr int spreadTextX = 862;
// Room kept between the two texts and to the frame.
constexpr int textGap = 8;
constexpr int textMargin = 2;

const std::string subtitleWithNsa = "(vom ersten nsi auf bis nsa wieder auf gemessen)";
const std::string subtitleWithoutNsa = "(vom ersten nsi auf bis letztem nsi zu gemessen)";
const std::string spreadText = "zeitliche Streung der Abläufe: ";

struct RunningTimePoint {
    bool plotted = false;
    int x = 0;
    long long y = 0;
};
// Row 0 is not used; row c is cycle c.
using RunningTimePoints = std::array<RunningTimePoint, chart::cycles + 1>;

void drawAxes(Picture &p) {
    const Rgb black = colours::black;
    p.line(30, chart::timeAxisRow, 1090, chart::timeAxisRow, black);
    // The vertical axis is broken at rows 157 to 159: its scale does not
    // begin at the time axis.
    p.line(50, 10, 50, 156, black);
    p.line(50, 160, 50, 180, black);
    p.lineByExtent(45, 156, 11, 1, black);
    p.lineByExtent(45, 160, 11, 1, black);
    p.rotatedText(20, 140, "Raster = 10/100ms", 90, black);
}

// The running time of the cycle in `slot`, if its stored times hold one of
// its own. With nsa wired the run ends when nsa opens again (the entry after
// the last nsi transition); without it, at the last nsi opening.
//
// A set is accepted when the ten counts only add up, so a cycle may have fewer
// or more transitions than the first; its entry at the first's count is then
// some other time or a remainder of an older cycle. And a cycle whose nsa
// returned only after it had been evaluated carries the nsa time of an
// earlier cycle, which lies before its own last pulse. Neither is a running
// time, and either would set the spread to a meaningless figure.
std::optional<std::int32_t> ownRunningTime(const CycleHistory &h, int slot, bool nsaAbsent) {
    const int count = ownTransitionCount(h, slot);
    if (count != h.setCount || count < 2) return std::nullopt;
    const auto &t = h.cycleTimes[slot];
    if (nsaAbsent) return t[count - 2];
    if (t[count] < t[count - 1]) return std::nullopt;
    return t[count];
}

RunningTimePoints runningTimePoints(const CycleHistory &h, bool nsaAbsent) {
    RunningTimePoints points;
    std::optional<std::int32_t> reference;
    for (int c = 1; c <= chart::cycles; ++c) {
        RunningTimePoint &point = points[c];
        point.x = chart::cyclePitch * c;
        const std::optional<std::int32_t> time = ownRunningTime(h, c, nsaAbsent);
        if (!time) continue;
        // Normally cycle 1; the earliest cycle with a running time of its own
        // otherwise.
        if (!reference) reference = time;
        point.plotted = true;
        point.y = static_cast<long long>(*time) - *reference + referenceRow;
    }
    return points;
}

int onChart(long long y) {
    return static_cast<int>(std::clamp<long long>(y, -2 * chart::height, 2 * chart::height));
}

void drawSegment(Picture &p, const RunningTimePoint &a, const RunningTimePoint &b, Rgb colour) {
    if (std::llabs(a.y) <= directLineLimit && std::llabs(b.y) <= directLineLimit) {
        p.line(a.x, static_cast<int>(a.y), b.x, static_cast<int>(b.y), colour);
        return;
    }
    const long long top = -1, bottom = p.height();
    if ((a.y < top && b.y < top) || (a.y > bottom && b.y > bottom)) return;
    const auto xAt = [&](long long y) {
        const double share = static_cast<double>(y - a.y) / static_cast<double>(b.y - a.y);
        return a.x + static_cast<int>(std::lround(share * (b.x - a.x)));
    };
    const long long ya = std::clamp(a.y, top, bottom);
    const long long yb = std::clamp(b.y, top, bottom);
    p.line(xAt(ya), static_cast<int>(ya), xAt(yb), static_cast<int>(yb), colour);
}

struct Spread {
    bool found = false;
    long long minPointY = 0;
    long long maxPointY = 0;
};

Spread drawPoints(Picture &p, const RunningTimePoints &points) {
    Spread spread;
    for (int c = 1; c <= chart::cycles; ++c) {
        const RunningTimePoint &point = points[c];
        if (!point.plotted) continue;
        p.fillCircle(point.x, onChart(point.y), pointRadius, colours::red);
        spread.minPointY = spread.found ? std::min(spread.minPointY, point.y) : point.y;
        spread.maxPointY = spread.found ? std::max(spread.maxPointY, point.y) : point.y;
        spread.found = true;
    }
    for (int c = 1; c < chart::cycles; ++c)
        if (points[c].plotted && points[c + 1].plotted)
            drawSegment(p, points[c], points[c + 1], colours::red);
    return spread;
}

}  // namespace

void renderRunningTimeChart(Picture &p, const CycleHistory &history, bool nsaAbsent) {
    chart::drawGrid(p, 5, 5, {50, 100, 150});
    chart::drawCycleLabels(p);
    drawAxes(p);
    const Spread spread = drawPoints(p, runningTimePoints(history, nsaAbsent));
    if (spread.found) {
        chart::drawDashedRow(p, firstDashX, lastDashX, spread.maxPointY, colours::red);
        chart::drawDashedRow(p, firstDashX, lastDashX, spread.minPointY, colours::red);
    }
    // The figure ends inside the frame; the subtitle keeps clear of it.
    const std::string subtitle = nsaAbsent ? subtitleWithoutNsa : subtitleWithNsa;
    int subtitleRight = chart::width - 1 - textMargin;
    std::string spreadLine;
    int spreadX = 0;
    if (spread.found) {
        spreadLine = spreadText + std::to_string(spread.maxPointY - spread.minPointY) + "ms";
        spreadX = chart::fittedTextX(spreadLine, spreadTextX, subtitleRight);
        subtitleRight = spreadX - textGap;
    }
    p.text(chart::fittedTextX(subtitle, subtitleX, subtitleRight), textRow, subtitle,
           colours::blue);
    // Without a single cycle of its own running time there is no spread
    // to state; a figure would be invented.
    if (spread.found) p.text(spreadX, textRow, spreadLine, colours::red);
}

}  // namespace kvl
