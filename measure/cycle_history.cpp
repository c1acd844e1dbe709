// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the nsi times of the cycles of strips 1 to 10.
#include "measure/cycle_history.h"

#include "platform/clock.h"

namespace kvl {
namespace {

// nsa counts for this cycle only when it closed before the first nsi
// opening and opened after the last closing: a change left from the cycle
// before, or one still to come, says nothing about this one.
CycleEdges edgesOf(const PulseRecord &r, std::int32_t count) {
    CycleEdges e;
    e.nsiCount = count;
    for (int k = 0; k < count; ++k) e.nsiUs[k] = r.nsiEdgeUs[k];
    e.nsiRejected = r.nsiRejected;
    e.bounceDelay = r.bounceDelay;
    if (r.nsaAbsent != 0 || count < 1) return e;
    // The demonstration writes both nsa changes of its ideal cycle without
    // counting them, as no capture ran.
    const int nsaSeen = r.demoMode != 0 ? 2 : r.nsaCount;
    if (nsaSeen >= 1 && r.nsaEdgeUs[0] <= r.nsiEdgeUs[0]) e.nsaCloseUs = r.nsaEdgeUs[0];
    if (nsaSeen >= 2 && r.nsaEdgeUs[1] >= r.nsiEdgeUs[count - 1] && e.nsaCloseUs)
        e.nsaOpenUs = r.nsaEdgeUs[1];
    return e;
}

}  // namespace

StoredCycle keepCycle(CycleHistory &h, const PulseRecord &r) {
    StoredCycle stored;
    const int n = r.stripSlot;
    if (n < 1 || n > cyclesPerSet) return stored;

    if (n == 1 || !h.cycleCounts) {
        // A set also begins anew when its first strip could not be drawn right
        // after an accepted set: the counts were released then, and the slots
        // are about to be overwritten, so the charts of the old set must not
        // stay on offer over a mixture of two sets.
        stored.setBegun = true;
        h.cycleCounts.emplace();
        h.cycleCounts->fill(0);
        h.setCount = 0;
    }
    auto &counts = *h.cycleCounts;
    auto &times = h.cycleTimes[n];

    times = r.nsiTimes;
    for (int k = 0; k < nsiSlots; ++k) {
        if (times[k] == TimeSentinel) {
            counts[n] = k;
            break;
        }
    }
    times[counts[n]] = tickDiff(r.nsaTimes[1], r.cycleOrigin);
    h.slotCounts[n] = counts[n];
    h.slotEdges[n] = edgesOf(r, counts[n]);

    if (n != cyclesPerSet) return stored;
    for (int k = 1; k <= cyclesPerSet; ++k) h.setCount += counts[k];
    if (h.setCount != cyclesPerSet * counts[1]) return stored;

    h.setCount = counts[1];
    h.cycleCounts.reset();
    stored.setAccepted = true;
    return stored;
}

}  // namespace kvl
