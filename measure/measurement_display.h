// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the measuring shows in the window while it runs.
#pragma once

#include <optional>
#include <string>

namespace kvl {

struct Session;

enum class Contact { Nsi, Nsr, Nsa };

// Digit lamps 1 to 12; 11 and 12 count the pulses that no digit has.
constexpr int digitLampCount = 12;

// The lamps, readouts and sliders that the capture, the evaluation and the
// demonstration set, the toggle the capture watches, and the strips. They are controls
// of the window, whose numbers only app/ knows: the window implements this
// (app/window_measurement_display.h) and whoever assembles the session hands
// it over.
class MeasurementDisplay {
public:
    virtual ~MeasurementDisplay() = default;

    // The contact's lamp: lit while the contact is closed (level 1).
    virtual void showContact(Contact contact, int level) = 0;
    virtual void showDigitLamp(int lamp, bool lit) = 0;
    // The readout's text and the slider's position of each measured value.
    virtual void showFrequency(const std::string &readout, int sliderPosition) = 0;
    virtual void showClosedPercent(const std::string &readout, int sliderPosition) = 0;
    // The toggle's control number once the user has released it: that ends
    // the test as the toggle's own event would.
    virtual std::optional<int> releasedToggle() const = 0;
    virtual void releaseToggle() = 0;
    // The demonstration is no set of measured cycles to evaluate.
    virtual void disableTenCycleEvaluation() = 0;
    // Paints the strip view of the slot at once, without window events.
    virtual void repaintStripNow(int slot) = 0;
    // Paints the whole window at once, before the thread is held for a while.
    virtual void repaintWindowNow() = 0;
    // The finished cycle of the session's record as the window shows it:
    // tone, strip, cycle history, strip view and scroll position. The
    // evaluation and the demonstration call it in the middle of their own
    // work, where a cycle's road puts it.
    virtual void showCycleStrip(Session &session) = 0;
    // A warning about the measured values, in a box the user confirms: the
    // thread is held until then.
    virtual void showWarning(const std::string &title, const std::string &text) = 0;
};

}  // namespace kvl
