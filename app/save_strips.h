// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - saving the strips, or the recording of the last test.
#pragma once

#include <string>

#include "measure/pulse_record.h"
#include "measure/test_recording.h"
#include "platform/platform.h"

namespace kvl {

// Offers the strips shown so far (up to record.stripSlot) as a picture, and
// the recording of the last test as a value change dump or a table, in a
// dialog that opens in startDirectory. The type's extension is added to a
// name without it; an existing file is replaced only when the user agrees.
// A box tells how it went.
void saveStrips(Platform &platform, const PulseRecord &record, TestRecording &recording,
                const std::string &startDirectory);

}  // namespace kvl
