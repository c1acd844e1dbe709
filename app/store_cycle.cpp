// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - storing a cycle in the cycle history.
#include "app/store_cycle.h"

#include <chrono>

#include "platform/catalogue.h"

namespace kvl {
namespace {

constexpr int acceptedBeepHz = 500;
// Clearly longer than the 200 ms tone of a single strip, so the user can tell
// "ten good cycles, evaluation ready" from an ordinary cycle without looking.
constexpr std::chrono::milliseconds acceptedBeepDuration{400};

void offerEvaluation(Controls &controls, bool offered) {
    for (int id : {ctl::tenCycleLabel, ctl::runningTimeButton, ctl::pulsePauseButton,
                   ctl::leaveEvaluationButton, ctl::protocolButton})
        controls.setEnabled(id, offered);
}

}  // namespace

void storeCycle(Session &session) {
    const StoredCycle stored = keepCycle(session.history, session.record);
    Controls &controls = session.platform.controls;
    if (stored.setBegun) offerEvaluation(controls, false);
    if (!stored.setAccepted) return;
    offerEvaluation(controls, true);
    session.platform.sound.beep(acceptedBeepHz, static_cast<int>(acceptedBeepDuration.count()));
}

}  // namespace kvl
