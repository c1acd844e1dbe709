// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the capture's pass rules applied at every millisecond of a dial.
#include "tests/support/ideal_sampler.h"

namespace kvl::test {

// Walks every tick from 0 to lastTick in order, so a stamp is always the tick itself or that tick
// plus bounceDelay. nsi keeps at most 30 stamps and nsr at most 11.
IdealRun sampleEveryMillisecond(const SimulatedDial &dial, int bounceDelay, int lastTick) {
    constexpr int nsiRoom = 30;
    constexpr int nsrRoom = 11;
    IdealRun run;
    // Starting nsr at the dial's own level at time 0 means tick 0 never records an nsr change.
    run.nsrState = dial.level(ModemLine::Dsr, 0.0);
    std::vector<int> nsi;
    std::vector<int> nsr;
    bool evaluated = false;
    bool cut = false;
    int lastNsi = 0;
    // Resets the nsi and nsr parts of the record but keeps the nsa times and count.
    auto empty = [&] {
        run.nsiCount = 0;
        run.nsrCount = 0;
        nsi.clear();
        nsr.clear();
        evaluated = false;
        cut = false;
    };
    for (int t = 0; t <= lastTick; ++t) {
        // The record is emptied only when no nsa change is held, at least one nsi stamp exists,
        // and the last stamp is more than 90 ms old. It also needs fewer than 4 stamps, or a cycle
        // already evaluated. Example: last stamp 200, emptied at t = 291. Here t is the pass tick
        // while lastNsi is a later stamp, so this gap is bounceDelay ms shorter than the one
        // tested below.
        if (run.nsaCount == 0 && run.nsiCount >= 1 && t - lastNsi > 90 &&
            (run.nsiCount < 4 || evaluated))
            empty();

        const int nsa = dial.level(ModemLine::Ri, t);
        if (nsa != run.nsaState) {
            // A third nsa change starts over: the two held times and the nsi and nsr parts are
            // dropped, and this change becomes the first entry.
            if (run.nsaCount == 2) {
                run.nsaCount = 0;
                run.nsa.clear();
                empty();
            }
            run.nsa.push_back(t);
            run.nsaCount++;
            run.nsaState = nsa;
        }

        const int nsrLevel = dial.level(ModemLine::Dsr, t);
        if (nsrLevel != run.nsrState) {
            // Past 11 changes the nsr state still follows the dial, but no further time is stored.
            if (run.nsrCount < nsrRoom) {
                nsr.push_back(t);
                run.nsrCount++;
            }
            run.nsrState = nsrLevel;
        }

        const int now = t + bounceDelay;
        const int a = dial.level(ModemLine::Dcd, t);
        const int b = dial.level(ModemLine::Dcd, now);
        // A change counts only when the reads at t and t + bounceDelay agree. Example with
        // bounceDelay 3: Dcd reads 0 at 10 and 13, state 1, so a change stamped at 13.
        if (a == b && b != run.nsiState) {
            run.nsiState = b;
            lastNsi = now;
            // On an empty record a change to level 1 moves the state without a stamp, so a cycle's
            // first stamp is never a change to 1.
            if (!(run.nsiCount == 0 && b == 1)) {
                if (run.nsiCount >= nsiRoom) {
                    // Overflow marks only a cycle still to be evaluated.
                    if (!evaluated) cut = true;
                } else {
                    nsi.push_back(now);
                    run.nsiCount++;
                }
            }
        }

        // Needs three stamps and more than 100 ms since the last one. Example: last stamp 500,
        // evaluated at now = 601, copying the lists as they stand then.
        if (run.nsiCount >= 3 && !evaluated && now - lastNsi > 100) {
            run.cycles.push_back({now, nsi, run.nsa, nsr, cut});
            evaluated = true;
            cut = false;
        }
    }
    return run;
}

}  // namespace kvl::test
