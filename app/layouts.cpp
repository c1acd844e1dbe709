// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - moving the lower window area between its layouts.
#include "app/layouts.h"

#include "app/adapter_description.h"
#include "app/command_texts.h"
#include "app/number_reader.h"
#include "platform/catalogue.h"

namespace kvl {

namespace {

// What the measurement and evaluation layouts share below the gauges and
// the help layout hides: the credit line and the ten-cycle row with its frame.
void showEvaluationRow(Controls &controls, bool visible) {
    controls.setVisible(ctl::creditLabel, visible);
    controls.setVisible(ctl::runningTimeButton, visible);
    controls.setVisible(ctl::pulsePauseButton, visible);
    controls.setVisible(ctl::leaveEvaluationButton, visible);
    for (int bar = ctl::firstEvaluationFrameBar; bar <= ctl::lastEvaluationFrameBar; ++bar)
        controls.setVisible(bar, visible);
    controls.setVisible(ctl::protocolButton, visible);
    for (int bar = ctl::firstProtocolFrameBar; bar <= ctl::lastProtocolFrameBar; ++bar)
        controls.setVisible(bar, visible);
    controls.setVisible(ctl::tenCycleLabel, visible);
}

// The adapter line belongs to the wiring page, where the user looks when
// connecting the dial.
void showAdapterLine(Session &session, bool visible) {
    Controls &controls = session.platform.controls;
    if (visible) {
        const ContactLines &lines = session.platform.lines;
        const std::string &port = session.selectedPort;
        controls.setText(
            ctl::adapterLabel,
            adapterDescription(port, port.empty() ? AdapterIdentity{} : lines.adapterIdentity(port),
                               port.empty() ? LineTiming{} : lines.lineTiming(port)));
    }
    controls.setVisible(ctl::adapterLabel, visible);
}

}  // namespace

void enterHelpMode(Session &session) {
    Controls &controls = session.platform.controls;
    controls.setVisible(ctl::stripScrollArea, false);
    showEvaluationRow(controls, false);
    controls.setVisible(ctl::dialTable, false);
    controls.setVisible(ctl::helpPicture, true);
    controls.setVisible(ctl::helpPageButton, true);
    controls.setText(ctl::helpPageButton, text::helpPage1);
    controls.setPicture(ctl::helpPicture, pic::wiringPicture);
    showAdapterLine(session, true);
}

void enterMeasurementMode(Session &session) {
    Controls &controls = session.platform.controls;
    controls.setVisible(ctl::helpPicture, false);
    showAdapterLine(session, false);
    controls.setVisible(ctl::helpPageButton, false);
    controls.setVisible(ctl::stripScrollArea, true);
    showEvaluationRow(controls, true);
    controls.setVisible(ctl::dialTable, false);
    // The printing tells strips from help pages by this text being empty.
    controls.setText(ctl::helpPageButton, "");
}

void stepHelpPage(Session &session) {
    Controls &controls = session.platform.controls;
    // The page button's text is the current page.
    switch (readNumber(controls.text(ctl::helpPageButton))) {
        case 1:
            controls.setText(ctl::helpPageButton, text::helpPage2);
            controls.setPicture(ctl::helpPicture, pic::relayInterfacePicture);
            showAdapterLine(session, false);
            break;
        case 2:
            controls.setText(ctl::helpPageButton, text::helpPage3);
            controls.setVisible(ctl::helpPicture, false);
            controls.setVisible(ctl::dialTable, true);
            break;
        case 3:
            controls.setVisible(ctl::dialTable, false);
            controls.setVisible(ctl::helpPicture, true);
            controls.setText(ctl::helpPageButton, text::helpPage1);
            controls.setPicture(ctl::helpPicture, pic::wiringPicture);
            showAdapterLine(session, true);
            break;
        default:
            break;
    }
}

void leaveEvaluation(Session &session) {
    Controls &controls = session.platform.controls;
    for (int id : ctl::commands) controls.setEnabled(id, true);
    controls.setVisible(ctl::runningTimeChartView, false);
    controls.setVisible(ctl::pulsePauseChartView, false);
    controls.setVisible(ctl::stripScrollArea, true);
    controls.setText(ctl::testToggle, text::testOff);
}

}  // namespace kvl
