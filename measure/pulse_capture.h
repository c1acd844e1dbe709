// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the sampling loop of a running test.
#pragma once

#include "measure/session.h"

namespace kvl {

// What runCapture returns when the port stopped answering during the test
// (adapter unplugged, I/O error): no control number is ever negative.
constexpr int capturePortLost = -1;

// Samples the contact lines until the test is switched off or another control
// is used; returns the number of that control (100 for the toggle), or
// capturePortLost. The toggle reads released on return.
int runCapture(Session &session);

}  // namespace kvl
