// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol as one printed A4 page.
#pragma once

#include "platform/picture.h"
#include "platform/print_job.h"
#include "platform/protocol_window.h"

namespace kvl {

// Draws the sheet in printer pixels of 600 to the inch on an A4 page: the
// facts, the norm, the cycle table, the verdicts of the cycles beside the
// pulse table, the verdict and marks, and at the foot `chart` (the
// pulse/pause chart of the set; nullptr leaves its place empty).
void renderProtocolPage(PageSurface &page, const ProtocolSheet &sheet, const Picture *chart);

}  // namespace kvl
