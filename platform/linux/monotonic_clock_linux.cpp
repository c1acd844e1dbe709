// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the one clock of the program: CLOCK_MONOTONIC.
#include "platform/linux/monotonic_clock.h"

#include <time.h>

namespace kvl {

std::int64_t monotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace kvl
