// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - printing the strips or the help pages.
#pragma once

#include "measure/session.h"

namespace kvl {

// Prints one page on the printer the user picks: the strips of the current
// set, or in the help layout both wiring pictures with the table of known dials.
void printPage(Session &session);

}  // namespace kvl
