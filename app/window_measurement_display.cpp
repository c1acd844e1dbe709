// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the lamps, readouts and toggle of the window as the
// measuring sees them.
#include "app/window_measurement_display.h"

#include "app/draw_strip.h"

#include "platform/catalogue.h"
#include "platform/events.h"

namespace kvl {

namespace {

// The lamps beyond digit 0 have their own look.
constexpr int highestDigitLamp = 10;

// Nsi and Nsr return their own lamps; Nsa breaks out of the switch and takes the nsa lamp from the
// return after it.
int contactLamp(Contact contact) {
    switch (contact) {
        case Contact::Nsi:
            return ctl::nsiLamp;
        case Contact::Nsr:
            return ctl::nsrLamp;
        case Contact::Nsa:
            break;
    }
    return ctl::nsaLamp;
}

}  // namespace

void WindowMeasurementDisplay::showContact(Contact contact, int level) {
    // Any nonzero level shows the lit picture, and zero shows the unlit one.
    m_controls.setPicture(contactLamp(contact), level ? pic::contactLampOn : pic::contactLampOff);
}

void WindowMeasurementDisplay::showDigitLamp(int lamp, bool lit) {
    // Only lamps numbered above 10 take the high-digit pictures: lamp 10 lit shows digitLampOn,
    // while lamp 11 lit shows highDigitLampOn.
    const bool high = lamp > highestDigitLamp;
    const int picture = high ? (lit ? pic::highDigitLampOn : pic::highDigitLampOff)
                             : (lit ? pic::digitLampOn : pic::digitLampOff);
    m_controls.setPicture(ctl::digitLamp(lamp), picture);
}

// The readout text and the slider position are set as given, with no check of the position's
// range.
void WindowMeasurementDisplay::showFrequency(const std::string &readout, int sliderPosition) {
    m_controls.setText(ctl::frequencyReadout, readout);
    m_controls.setState(ctl::frequencySlider, sliderPosition);
}

void WindowMeasurementDisplay::showClosedPercent(const std::string &readout, int sliderPosition) {
    m_controls.setText(ctl::ratioReadout, readout);
    m_controls.setState(ctl::ratioSlider, sliderPosition);
}

// The toggle counts as released when its state reads 0; then its own control number is returned,
// otherwise nothing.
std::optional<int> WindowMeasurementDisplay::releasedToggle() const {
    if (m_controls.state(ctl::testToggle) == 0) return ctl::testToggle;
    return std::nullopt;
}

// State 0 is exactly what releasedToggle reads as released.
void WindowMeasurementDisplay::releaseToggle() {
    m_controls.setState(ctl::testToggle, 0);
}

// Does not outlast the demonstration: its tenth strip completes a set, and
// the cycle history offers the evaluation again.
void WindowMeasurementDisplay::disableTenCycleEvaluation() {
    // All four controls of the ten-cycle evaluation are disabled; nothing here enables them again.
    m_controls.setEnabled(ctl::runningTimeButton, false);
    m_controls.setEnabled(ctl::leaveEvaluationButton, false);
    m_controls.setEnabled(ctl::tenCycleLabel, false);
    m_controls.setEnabled(ctl::protocolButton, false);
}

void WindowMeasurementDisplay::repaintStripNow(int slot) {
    m_controls.repaintNow(ctl::stripView(slot));
}

void WindowMeasurementDisplay::showWarning(const std::string &title, const std::string &text) {
    m_dialogs.messageBox(title, text);
}

// Drawing goes wholly to drawStrip with the session; this display's controls are not used here.
void WindowMeasurementDisplay::showCycleStrip(Session &session) {
    drawStrip(session);
}

// The window itself, not one control, is repainted at once.
void WindowMeasurementDisplay::repaintWindowNow() {
    m_controls.repaintNow(WindowEvent::windowItself);
}

}  // namespace kvl
