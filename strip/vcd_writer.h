// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the recording of a test as a value change dump.
#pragma once

#include <cstdint>
#include <string>

#include "measure/test_recording.h"

namespace kvl {

// An IEEE 1364 value change dump in microseconds from switching on: the
// wires nsi, nsr, nsa (1 while the contact is closed) and RTS. The last
// timestamp, `endUs` of the monotonic clock, is where the recording ends.
std::string vcdText(const TestRecording &recording, std::int64_t endUs);

// vcdText into a file; true on success. A failed save never leaves a partial
// file behind nor destroys a file that was there before.
bool writeVcd(const TestRecording &recording, std::int64_t endUs, const std::string &path);

}  // namespace kvl
