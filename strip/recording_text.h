// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - dates, times and figures in the saved recordings,
// written the German way whatever the system's locale is.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace kvl {

// "13.12.2026 09:05:07"
std::string dateTimeText(const LocalDateTime &at);
// "09:05:07"
std::string timeOfDayText(const LocalDateTime &at);
// Microseconds as milliseconds with two decimals and a decimal comma,
// rounded to the nearest hundredth: 62004 -> "62,00", 62005 -> "62,01".
std::string millisecondsText(std::int64_t us);
// A figure with `decimals` decimals and a decimal comma.
std::string decimalText(double value, int decimals);

}  // namespace kvl
