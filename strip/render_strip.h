// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - one dialling cycle drawn as a test strip.
#pragma once

#include "measure/pulse_record.h"
#include "platform/clock.h"
#include "platform/picture.h"

namespace kvl {

// Draws the evaluated cycle in `record` (relative nsi times, the sentinel at
// nsiCount) as strip number `slot` onto `strip`, a picture of
// strip::width x strip::height: grid, scale, the nsi, nsr and nsa traces,
// the pulse numbers, and either the demonstration texts or the stamp of `now`.
// Needs no window: the caller makes the picture and shows it.
void renderStrip(Picture &strip, const PulseRecord &record, int slot, const LocalDateTime &now);

}  // namespace kvl
