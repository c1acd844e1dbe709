// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the digit and contact lamps.
#pragma once

#include "measure/measurement_display.h"

namespace kvl {

// Puts out lamps 12 and 11, then 1 to 10.
void resetDigitLamps(MeasurementDisplay &display);

}  // namespace kvl
