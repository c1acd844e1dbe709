// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the event loop and the command table.
#include "app/dispatch.h"

#include "app/bounce_compensation.h"
#include "app/layouts.h"
#include "app/print_page.h"
#include "app/save_strips.h"
#include "app/ten_cycle_charts.h"
#include "app/test_protocol.h"
#include "app/test_switch.h"
#include "measure/ideal_dial.h"
#include "platform/catalogue.h"

namespace kvl {

// waitEvent blocks with no time limit. A close request ends the loop, events other than control
// events are skipped, and an action that returns false ends the loop too.
void runEventLoop(Session &session) {
    while (true) {
        const WindowEvent event = session.platform.events.waitEvent();
        if (event.kind == WindowEvent::Kind::Close) return;
        if (event.kind != WindowEvent::Kind::Control) continue;
        if (!dispatchControl(session, event.control)) return;
    }
}

bool dispatchControl(Session &session, int control) {
    switch (control) {
        // The layout switches to measurement before the toggle is read. State 1 means the test was
        // just switched on, and that path's result can end the program; any other state switches
        // the test off.
        case ctl::testToggle:
            enterMeasurementMode(session);
            if (session.platform.controls.state(ctl::testToggle) == 1)
                return switchTestOnAndDispatch(session);
            switchTestOff(session);
            return true;
        case ctl::idealDialButton:
            enterMeasurementMode(session);
            // The slot is reset so that drawStrip advances from 0 for the ideal dial, not from the
            // last test's slot.
            session.record.stripSlot = 0;
            showIdealDial(session);
            return true;
        case ctl::printButton:
            // The layout is left as it is, so whatever is on show, strips or a help page, gets
            // printed.
            printPage(session);
            return true;
        case ctl::saveButton:
            enterMeasurementMode(session);
            saveStrips(session.platform, session.record, session.recording, session.startDirectory);
            return true;
        case ctl::helpButton:
            enterHelpMode(session);
            return true;
        case ctl::exitButton:
            return false;
        case ctl::bounceButton:
            setBounceCompensation(session);
            return true;
        case ctl::runningTimeButton:
            drawRunningTimeChart(session);
            return true;
        case ctl::pulsePauseButton:
            drawPulsePauseChart(session);
            return true;
        case ctl::protocolButton:
            showTestProtocol(session);
            return true;
        case ctl::leaveEvaluationButton:
            leaveEvaluation(session);
            return true;
        case ctl::helpPageButton:
            stepHelpPage(session);
            return true;
        // Labels, lamps and other controls without an action end up here and keep the loop
        // running.
        default:
            return true;  // controls without an action
    }
}

}  // namespace kvl
