// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - storing a cycle in the cycle history.
#pragma once

#include "measure/session.h"

namespace kvl {

// Keeps the cycle of the strip just drawn; withdraws the ten-cycle evaluation
// when a set begins, offers it with a beep when a set is accepted.
void storeCycle(Session &session);

}  // namespace kvl
