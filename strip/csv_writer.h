// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the figures of every cycle of a test as a table.
#pragma once

#include <string>

#include "measure/test_recording.h"

namespace kvl {

// Pulse columns: the most pulses a cycle can store.
constexpr int csvPulseColumns = (nsiSlots - 1) / 2;

// UTF-8, one header row with the units, one row per evaluated cycle; fields
// separated by semicolons, decimal commas: as a spreadsheet in a German
// locale reads it.
std::string csvText(const TestRecording &recording);

// csvText into a file; true on success. A failed save never leaves a partial
// file behind nor destroys a file that was there before.
bool writeCsv(const TestRecording &recording, const std::string &path);

}  // namespace kvl
