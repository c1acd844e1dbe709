// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - moving the lower window area between its layouts.
#pragma once

#include "measure/bench.h"

namespace kvl {

void enterHelpMode(Bench &bench);
void enterMeasurementMode(Bench &bench);
// The next help page: wiring, relay interface, known-dial table, and round.
void stepHelpPage(Bench &bench);
// Back from a ten-cycle chart to the strips, with every command usable again.
void leaveEvaluation(Bench &bench);

}  // namespace kvl
