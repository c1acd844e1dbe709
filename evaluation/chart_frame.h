// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the two ten-cycle charts share: their size, the
// grid, frame and cycle labels, and drawing helpers that stay inside the picture.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/picture.h"

namespace kvl::chart {

constexpr int width = 1100;
constexpr int height = 190;
constexpr int cycles = 10;
// One cycle's column is 100 pixels wide; cycle n is centred on x = 100 n.
constexpr int cyclePitch = 100;
constexpr int timeAxisRow = 165;

// Background, fine grid (rows from firstFineRow every fineRowStep), coarse
// grid columns, frame and the coarse rows given.
void drawGrid(Picture &p, int firstFineRow, int fineRowStep, std::initializer_list<int> coarseRows);

// "Ablauf 1" to "Ablauf 10" under the time axis.
void drawCycleLabels(Picture &p);

// Dashes of 2 x 1 pixels every 10 pixels from firstX up to lastX on row y.
// Rows far outside the picture are accepted and draw nothing.
void drawDashedRow(Picture &p, int firstX, int lastX, long long y, Rgb colour);

// A box of w columns from row top down h rows, where top and h may lie far
// outside the picture (they come from measured times): only the visible rows
// are passed on, so nothing overflows.
void fillRows(Picture &p, int x, long long top, int w, long long h, Rgb colour);

// Where a text meant to stand at wantedX has to start so that its last
// pixel lies at rightLimit or further left: the charts' fixed positions
// leave the figures little room, and a cut-off figure is worse than one
// moved a little to the left.
int fittedTextX(const std::string &text, int wantedX, int rightLimit);

}  // namespace kvl::chart
