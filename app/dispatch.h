// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the event loop and the action behind every control.
#pragma once

#include "measure/bench.h"

namespace kvl {

// Waits for window events without a time limit and runs each control action
// once; returns when the program must end (exit button or close request).
void runEventLoop(Bench &bench);
// Runs the action of one control; false when that action ends the program.
bool dispatchControl(Bench &bench, int control);

}  // namespace kvl
