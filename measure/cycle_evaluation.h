// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the evaluation of a finished dialling cycle.
#pragma once

#include "measure/session.h"

namespace kvl {

void evaluateCycle(Session &session);
void checkEvaluability(Session &session);

}  // namespace kvl
