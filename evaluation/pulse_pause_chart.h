// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the pulse/pause times chart.
#pragma once

#include "measure/cycle_history.h"
#include "platform/picture.h"

namespace kvl {

// Draws onto `chart`, a picture of chart::width x chart::height, every pulse
// of the ten cycles of the accepted set in `history` as its open time with
// the closed time before it stacked on top, and states the largest difference
// of the open times. Needs no window.
void renderPulsePauseChart(Picture &chart, const CycleHistory &history);

}  // namespace kvl
