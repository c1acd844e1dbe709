// Korvalin dial tester - the pulse/pause times chart.
#pragma once

#include "measure/bench.h"

namespace kvl {

// Draws every pulse of the ten cycles of the accepted set as its open time
// with the closed time before it stacked on top, states the largest
// difference of the open times, and shows the chart in place of the strips.
void drawPulsePauseChart(Bench &bench);

}  // namespace kvl
