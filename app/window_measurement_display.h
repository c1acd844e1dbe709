// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the lamps, readouts and toggle of the window as the
// measuring sees them.
#pragma once

#include "measure/measurement_display.h"
#include "platform/controls.h"

namespace kvl {

class WindowMeasurementDisplay : public MeasurementDisplay {
public:
    explicit WindowMeasurementDisplay(Controls &controls) : m_controls(controls) {}

    void showContact(Contact contact, int level) override;
    void showDigitLamp(int lamp, bool lit) override;
    void showFrequency(const std::string &readout, int sliderPosition) override;
    void showClosedPercent(const std::string &readout, int sliderPosition) override;
    std::optional<int> releasedToggle() const override;
    void releaseToggle() override;
    void disableTenCycleEvaluation() override;
    void repaintStripNow(int slot) override;
    void repaintWindowNow() override;
    // drawStrip (app/draw_strip.h).
    void showCycleStrip(Session &session) override;

private:
    Controls &m_controls;
};

}  // namespace kvl
