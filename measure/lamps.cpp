// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the digit and contact lamps.
#include "measure/lamps.h"

namespace kvl {

void resetDigitLamps(MeasurementDisplay &display) {
    display.showDigitLamp(12, false);
    display.showDigitLamp(11, false);
    for (int n = 1; n <= 10; ++n) display.showDigitLamp(n, false);
}

}  // namespace kvl
