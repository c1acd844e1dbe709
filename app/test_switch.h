// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - switching the test on and off.
#pragma once

#include "measure/session.h"

namespace kvl {

void switchTestOff(Session &session);

// Opens the selected port, drives RTS and runs the capture until the test is
// switched off or another control is used; then the action of the control
// that ended the capture runs, and false means that action ends the program.
bool switchTestOnAndDispatch(Session &session);

}  // namespace kvl
