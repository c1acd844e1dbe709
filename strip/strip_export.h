// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips as one picture file.
#pragma once

#include <string>

#include "measure/pulse_record.h"
#include "platform/platform.h"

namespace kvl {

// Offers the strips shown so far (up to record.stripSlot) for saving, in a
// dialog that opens in startDirectory.
void saveStrips(Platform &platform, const PulseRecord &record, const std::string &startDirectory);

}  // namespace kvl
