// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - dates, times and figures in the saved recordings.
#include "strip/recording_text.h"

#include <charconv>
#include <cstdio>

namespace kvl {

namespace {

std::string twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

std::string dateTimeText(const LocalDateTime &at) {
    return twoDigits(at.day) + "." + twoDigits(at.month) + "." + std::to_string(at.year) + " " +
           timeOfDayText(at);
}

std::string timeOfDayText(const LocalDateTime &at) {
    return twoDigits(at.hour) + ":" + twoDigits(at.minute) + ":" + twoDigits(at.second);
}

std::string millisecondsText(std::int64_t us) {
    // In whole numbers: a double would round 62.005 down.
    const bool negative = us < 0;
    const std::int64_t magnitude = negative ? -us : us;
    const std::int64_t hundredths = (magnitude + 5) / 10;
    std::string text = negative && hundredths != 0 ? "-" : "";
    text += std::to_string(hundredths / 100) + "," + twoDigits(static_cast<int>(hundredths % 100));
    return text;
}

std::string decimalText(double value, int decimals) {
    // to_chars ignores the locale that the toolkit may have set for the C
    // library; the comma goes in afterwards.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    for (char &c : text)
        if (c == '.') c = ',';
    // A value that rounds to zero shows no sign.
    if (text.front() == '-' && text.find_first_not_of("-0,") == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace kvl
