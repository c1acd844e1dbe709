// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - setting the bounce compensation of the nsi contact.
#pragma once

#include "measure/session.h"

namespace kvl {

// Asks for 1 to 10 ms until it gets one; the capture waits one less between
// its two reads of nsi.
void setBounceCompensation(Session &session);

}  // namespace kvl
