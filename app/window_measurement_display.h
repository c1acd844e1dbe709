// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the lamps, readouts and toggle of the window as the
// measuring sees them.
#pragma once

#include "measure/measurement_display.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace kvl {

class WindowMeasurementDisplay : public MeasurementDisplay {
public:
    WindowMeasurementDisplay(Controls &controls, Dialogs &dialogs)
        : m_controls(controls), m_dialogs(dialogs) {}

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
    void showWarning(const std::string &title, const std::string &text) override;

private:
    Controls &m_controls;
    Dialogs &m_dialogs;
};

}  // namespace kvl
