// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the two ten-cycle charts in place of the strips.
#pragma once

#include "measure/session.h"

namespace kvl {

// Of the seven commands only exitButton stays usable while the ten-cycle
// evaluation is shown; the evaluation row itself is left enabled.
void lockCommandsForEvaluation(Controls &controls);

// Each locks the commands but exitButton, draws its chart from the accepted
// set and shows it where the strips were; the other chart's view is hidden.
void drawRunningTimeChart(Session &session);
void drawPulsePauseChart(Session &session);

}  // namespace kvl
