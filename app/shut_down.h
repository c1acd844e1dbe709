// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the one end sequence of the program.
#pragma once

#include "measure/session.h"

namespace kvl {

// Sound, serial port, controls and window, pictures, the records - released
// in that order. Returns the exit code (0); the caller ends the process.
int shutDown(Session &session);

}  // namespace kvl
