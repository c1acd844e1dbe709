// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the strip of an evaluated cycle, with its tone, in
// its view.
#pragma once

#include "measure/session.h"

namespace kvl {

// Sounds the cycle's tone, advances stripSlot, draws the strip into its
// picture, stores the cycle in the history, shows the strip in its view and
// scrolls it into sight. The evaluation and the demonstration reach it
// through Session::drawStrip.
void drawStrip(Session &session);

}  // namespace kvl
