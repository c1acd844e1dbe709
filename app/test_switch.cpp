// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - switching the test on and off.
#include "app/test_switch.h"

#include <chrono>
#include <cstdint>

#include "app/command_texts.h"
#include "app/dispatch.h"
#include "app/test_recording_switch.h"
#include "contacts/port_refusal_text.h"
#include "measure/pulse_capture.h"
#include "platform/catalogue.h"
#include "strip/strip_geometry.h"

namespace kvl {

namespace {

// RTS reaches the contacts through the dial's wiring and, on a relay
// interface, through reed relays that need a few milliseconds to pull in;
// nsi is read only after the lines have settled.
constexpr std::chrono::milliseconds rtsSettleTime{100};

// Room for the first strip and the gap to the second; the strip drawing
// widens the inner area as further strips arrive.
constexpr int firstStripInnerWidth = strip::viewPitch;

// A running test locks the commands; the toggle itself stays usable.
void enableCommands(Controls &controls, bool enabled) {
    for (int id : ctl::commands)
        if (id != ctl::testToggle) controls.setEnabled(id, enabled);
}

void resetBounceCompensation(Session &session) {
    session.record.bounceDelay = 0;
    session.platform.controls.setText(ctl::bounceButton, std::string(text::bouncePrefix) + "1");
}

}  // namespace

bool switchTestOnAndDispatch(Session &session) {
    Controls &controls = session.platform.controls;
    ContactLines &lines = session.platform.lines;

    controls.setText(ctl::testToggle, text::testOn);
    enableCommands(controls, false);
    // Without a port the toggle only changes its look; the next press
    // switches it back through switchTestOff.
    if (session.selectedPort.empty()) return true;

    // The test does not start: the box tells why, and the window is back
    // in the test-off state.
    const auto refuseTest = [&](const std::string &why) {
        session.platform.dialogs.messageBox(text::noTestTitle, why);
        controls.setState(ctl::testToggle, 0);
        controls.setText(ctl::testToggle, text::testOff);
        lines.closeContactPort();
        enableCommands(controls, true);
        resetBounceCompensation(session);
        return true;
    };

    // A port that could not be opened is no matter of the dial's wiring:
    // the box says what holds it and what to do. The port this program
    // still holds (a chart command ended the last capture without switching
    // off) stays in use.
    const std::int64_t switchedOnUs = session.platform.clock.monotonicUs();
    if (!lines.openContactPort(session.selectedPort) &&
        lines.lastOpenFailure().reason != PortRefusal::Reason::AlreadyOpen)
        return refuseTest(portRefusalText(session.selectedPort, lines.lastOpenFailure()));
    lines.setRts(true);
    const std::int64_t rtsOnUs = session.platform.clock.monotonicUs();
    session.platform.clock.sleepMs(static_cast<int>(rtsSettleTime.count()));

    if (lines.readLine(ModemLine::Dcd) == 0) return refuseTest(text::nsiOpen);

    controls.setPicture(ctl::nsiLamp, pic::contactLampOn);
    session.record.nsiState = 1;
    const int nsr = lines.readLine(ModemLine::Dsr) == 1 ? 1 : 0;
    controls.setPicture(ctl::nsrLamp, nsr ? pic::contactLampOn : pic::contactLampOff);
    session.record.nsrState = nsr;
    session.record.stripSlot = 0;
    controls.setScrollInnerWidth(ctl::stripScrollArea, firstStripInnerWidth);
    controls.setScrollPosition(ctl::stripScrollArea, 0);
    controls.setPicture(ctl::stripView(1), pic::blankStrip);
    controls.setEnabled(ctl::runningTimeButton, false);
    controls.setEnabled(ctl::pulsePauseButton, false);
    controls.setEnabled(ctl::leaveEvaluationButton, false);
    controls.setEnabled(ctl::protocolButton, false);
    startTestRecording(session, switchedOnUs, rtsOnUs);

    const int endedBy = runCapture(session);
    // The capture is over whatever ended it; a toggle still reading pressed
    // would start the next test at once when the toggle's action runs.
    controls.setState(ctl::testToggle, 0);
    if (endedBy == capturePortLost) {
        // Lines that no longer answer say nothing about the dial: the test
        // ends as switching off ends it, the port is let go before the box
        // waits for the user, and the next switch-on opens it afresh.
        switchTestOff(session);
        // The lamps showed the levels of the moment of the loss, which the
        // lines no longer have: none of them is known now.
        for (const int lamp : {ctl::nsaLamp, ctl::nsrLamp, ctl::nsiLamp})
            controls.setPicture(lamp, pic::contactLampOff);
        session.platform.dialogs.messageBox(text::noTestTitle, text::portLost);
        return true;
    }
    return dispatchControl(session, endedBy);
}

void switchTestOff(Session &session) {
    Controls &controls = session.platform.controls;
    controls.setText(ctl::testToggle, text::testOff);
    // The journal of the port ends with it.
    endTestRecording(session);
    session.platform.lines.closeContactPort();
    enableCommands(controls, true);
    resetBounceCompensation(session);
}

}  // namespace kvl
