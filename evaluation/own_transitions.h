// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how far a stored cycle's own nsi times reach.
#pragma once

#include <algorithm>
#include <cstdint>

#include "measure/cycle_history.h"

namespace kvl {

// The number of nsi transitions of the cycle in `slot` (1..10). Its entry at
// this index is its nsa end time; entries beyond are remains of older cycles.
// Never more than the last index, so every index below it lies in the array.
inline int ownTransitionCount(const CycleHistory &history, int slot) {
    return std::clamp<std::int32_t>(history.slotCounts[slot], 0, nsiSlots - 1);
}

}  // namespace kvl
