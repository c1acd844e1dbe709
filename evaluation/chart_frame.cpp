// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the two ten-cycle charts share.
#include "evaluation/chart_frame.h"

#include <algorithm>
#include <string>

namespace kvl::chart {
namespace {

constexpr int fineColumnStep = 10;
// The fine rows are drawn past the right edge, as on the strips; the
// picture cuts them.
constexpr int fineRowRightEnd = 1500;
constexpr int firstCoarseColumn = 50;
constexpr int lastCoarseColumn = 1050;
constexpr int labelOffset = 25;
constexpr int labelRow = 170;
constexpr int dashStep = 10;
constexpr int dashWidth = 2;

// The picture offers no text measurement; the text drawn on a scratch
// picture shows how far its pixels reach. Wide and tall enough for any
// text of the charts.
constexpr int scratchWidth = 2 * width;
constexpr int scratchHeight = 40;

int inkWidth(const std::string &text) {
    const Rgb ground = colours::white;
    Picture scratch(scratchWidth, scratchHeight);
    scratch.fillBox(0, 0, scratchWidth, scratchHeight, ground);
    scratch.text(0, 0, text, colours::black);
    for (int x = scratchWidth - 1; x >= 0; --x)
        for (int y = 0; y < scratchHeight; ++y)
            if (scratch.pixel(x, y) != ground) return x + 1;
    return 0;
}

}  // namespace

void drawGrid(Picture &p, int firstFineRow, int fineRowStep,
              std::initializer_list<int> coarseRows) {
    p.fillBox(0, 0, width, height, colours::chartBackground);
    for (int x = 0; x <= width; x += fineColumnStep)
        p.line(x, 0, x, height, colours::fineGridColour);
    for (int y = firstFineRow; y <= height + fineRowStep; y += fineRowStep)
        p.line(0, y, fineRowRightEnd, y, colours::fineGridColour);

    const Rgb coarse = colours::coarseGridColour;
    for (int x = firstCoarseColumn; x <= lastCoarseColumn; x += cyclePitch)
        p.line(x, 0, x, height, coarse);
    // The bottom frame line ends one row below the picture, so only its left
    // half lies on the last row; kept so that the charts match the strips.
    p.line(0, 0, width, 0, coarse);
    p.line(0, height - 1, width, height, coarse);
    p.line(0, 0, 0, height, coarse);
    p.line(width - 1, 0, width - 1, height, coarse);
    for (int y : coarseRows) p.line(0, y, width, y, coarse);
}

void drawCycleLabels(Picture &p) {
    for (int n = 1; n <= cycles; ++n)
        p.text(cyclePitch * n - labelOffset, labelRow, "Ablauf " + std::to_string(n),
               colours::black);
}

void drawDashedRow(Picture &p, int firstX, int lastX, long long y, Rgb colour) {
    if (y < 0 || y >= p.height()) return;
    for (int x = firstX; x <= lastX; x += dashStep)
        p.lineByExtent(x, static_cast<int>(y), dashWidth, 1, colour);
}

void fillRows(Picture &p, int x, long long top, int w, long long h, Rgb colour) {
    if (h <= 0) return;
    const long long first = std::max(top, -1LL);
    const long long end = std::min(top + h, static_cast<long long>(p.height()) + 1);
    if (end <= first) return;
    p.fillBox(x, static_cast<int>(first), w, static_cast<int>(end - first), colour);
}

int fittedTextX(const std::string &text, int wantedX, int rightLimit) {
    return std::min(wantedX, rightLimit + 1 - inkWidth(text));
}

}  // namespace kvl::chart
