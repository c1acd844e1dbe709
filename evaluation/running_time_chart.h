// Korvalin dial tester - the running-time changes chart.
#pragma once

#include "measure/bench.h"

namespace kvl {

// Draws, for each of the ten cycles of the accepted set, how much longer or
// shorter its running time was than that of the first, with the spread
// between the slowest and the fastest, and shows it in place of the strips.
void drawRunningTimeChart(Bench &bench);

}  // namespace kvl
