// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the capture's pass rules applied at every millisecond of a dial.
#pragma once

#include <vector>

#include "tests/support/simulated_dial.h"

namespace kvl::test {

// Times in whole milliseconds of dial time.
struct IdealCycle {
    int evaluatedAt = 0;   // the tick of the pass that evaluated it
    std::vector<int> nsi;  // as recorded, at most 30
    std::vector<int> nsa;
    std::vector<int> nsr;
    bool cut = false;  // more nsi changes than the record holds
};

struct IdealRun {
    std::vector<IdealCycle> cycles;
    // The record after the last pass.
    int nsiState = 1;
    int nsaState = 0;
    int nsrState = 0;
    int nsiCount = 0;
    int nsaCount = 0;
    int nsrCount = 0;
    std::vector<int> nsa;  // nsaTimes[0 .. nsaCount)
};

// A sampler that never misses a millisecond: the pass of every tick from 0
// to lastTick reads the dial at the start of its tick, the second nsi read
// bounceDelay ms later, and stamps nsi and tests the cycle end at that later
// tick. The test starts with nsi closed, nsa taken as open and nsr at its
// level at dial time 0, as switching the test on leaves them.
IdealRun sampleEveryMillisecond(const SimulatedDial &dial, int bounceDelay, int lastTick);

}  // namespace kvl::test
