// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the one clock of the program: CLOCK_MONOTONIC.
#pragma once

#include <cstdint>

namespace kvl {

// The monotonic clock the tick counter, the journal of line changes, the
// window's alarms and the sleeps all read, so that their instants compare.
std::int64_t monotonicNowNs();
inline std::int64_t monotonicNowUs() {
    return monotonicNowNs() / 1000;
}

// Whole milliseconds of seconds + nanoseconds, kept modulo 2^32 and read as a
// signed number: the counter wraps like a 32-bit tick counter, and tickDiff
// gives true differences across the wrap.
inline std::int32_t tickFromMonotonic(std::int64_t seconds, std::int64_t nanoseconds) {
    const std::uint64_t ms = static_cast<std::uint64_t>(seconds) * 1000u +
                             static_cast<std::uint64_t>(nanoseconds / 1000000);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

}  // namespace kvl
