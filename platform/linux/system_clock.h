// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the machine's monotonic millisecond clock.
#pragma once

#include "platform/clock.h"

namespace kvl {

class SystemClock : public Clock {
public:
    std::int32_t tick() override;
    std::int64_t monotonicUs() override;
    void sleepMs(int ms) override;
    LocalDateTime localDateTime() override;
};

}  // namespace kvl
