// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the running-time changes chart.
#pragma once

#include "measure/cycle_history.h"
#include "platform/picture.h"

namespace kvl {

// Draws onto `chart`, a picture of chart::width x chart::height, how much
// longer or shorter the running time of each of the ten cycles of the
// accepted set in `history` was than that of the first, with the spread
// between the slowest and the fastest. Without nsa the run ends at the last
// nsi opening. Needs no window.
void renderRunningTimeChart(Picture &chart, const CycleHistory &history, bool nsaAbsent);

}  // namespace kvl
