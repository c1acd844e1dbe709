// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the event loop and the action behind every control.
#pragma once

#include "measure/session.h"

namespace kvl {

// Waits for window events without a time limit and runs each control action
// once; returns when the program must end (exit button or close request).
void runEventLoop(Session &session);
// Runs the action of one control; false when that action ends the program.
bool dispatchControl(Session &session, int control);

}  // namespace kvl
