// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the size of a test strip, where a time lies on it,
// and where the strips stand side by side.
#pragma once

#include "measure/cycle_history.h"

namespace kvl::strip {

constexpr int width = 1400;
constexpr int height = 150;
// One pixel per millisecond; the cycle's first nsi opening stands at x = 100,
// so the 50 ms before it remain visible as a lead-in.
constexpr int timeOffset = 100;
// The strip views stand this far apart in the scroll area.
constexpr int viewPitch = 1450;
// One strip view for each cycle of a set.
constexpr int slots = cyclesPerSet;
// The saved picture stacks the strips with a black gap of 10 rows under each.
constexpr int exportGap = 10;
constexpr int exportRowPitch = height + exportGap;
constexpr int exportWidth = width;
constexpr int exportHeight = slots * exportRowPitch;

// The slot after `slot`: 1 to 10, wrapping from 10 (or anything out of
// range) back to 1.
constexpr int nextSlot(int slot) {
    return (slot >= 0 && slot < slots) ? slot + 1 : 1;
}

}  // namespace kvl::strip
