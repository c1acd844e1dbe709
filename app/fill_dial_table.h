// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the known-dial table on the window.
#pragma once

#include "platform/controls.h"

namespace kvl {

// Adds the eight rows of known dials to dialTable, whose columns exist already.
void fillDialTable(Controls &controls);

}  // namespace kvl
