// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol of the accepted set in its window.
#pragma once

#include "measure/session.h"

namespace kvl {

// Locks the commands as the charts do and shows the protocol of the set
// judged against the chosen norm, until the user closes it; the norm can
// be changed there, and the protocol saved as PDF or printed.
void showTestProtocol(Session &session);

}  // namespace kvl
