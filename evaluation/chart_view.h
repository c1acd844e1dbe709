// Korvalin dial tester - the evaluation layout around a drawn chart.
#pragma once

#include "platform/controls.h"

namespace kvl {

// Of the seven commands only exitButton stays usable while a chart is shown;
// the evaluation row itself is left enabled.
void lockCommandsForChart(Controls &controls);

// Shows `view` with `picture` in the place of the strips. Both chart views
// cover the same rectangle, so the other one is hidden: only the chart drawn
// last is on the window.
void showChartView(Controls &controls, int view, int picture);

}  // namespace kvl
