// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the two ten-cycle charts in place of the strips.
#pragma once

#include "measure/bench.h"

namespace kvl {

// Each locks the commands but exitButton, draws its chart from the accepted
// set and shows it where the strips were; the other chart's view is hidden.
void drawRunningTimeChart(Bench &bench);
void drawPulsePauseChart(Bench &bench);

}  // namespace kvl
