// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the ideal-dial demonstration.
#pragma once

#include "measure/session.h"

namespace kvl {

// Draws ten strips of a synthetic perfect digit 0; the caller sets stripSlot to 0 first.
void showIdealDial(Session &session);

}  // namespace kvl
