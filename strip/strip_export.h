// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips as one picture file.
#pragma once

#include <string>
#include <vector>

#include "measure/pulse_record.h"
#include "platform/platform.h"

namespace kvl {

// The strips of the current set, strip 1 first: after the number wrapped,
// strips beyond record.stripSlot belong to the set before. A strip that was
// never drawn is nullptr.
std::vector<const Picture *> currentStrips(PictureStore &pictures, const PulseRecord &record);

// Offers the strips shown so far (up to record.stripSlot) for saving, in a
// dialog that opens in startDirectory.
void saveStrips(Platform &platform, const PulseRecord &record, const std::string &startDirectory);

}  // namespace kvl
