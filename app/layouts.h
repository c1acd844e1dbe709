// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - moving the lower window area between its layouts.
#pragma once

#include "measure/session.h"

namespace kvl {

void enterHelpMode(Session &session);
void enterMeasurementMode(Session &session);
// The next help page: wiring, relay interface, known-dial table, and round.
void stepHelpPage(Session &session);
// Back from a ten-cycle chart to the strips, with every command usable again.
void leaveEvaluation(Session &session);

}  // namespace kvl
