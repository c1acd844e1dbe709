// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - setting the bounce compensation of the nsi contact.
#include "app/bounce_compensation.h"

#include <string>

#include "app/command_texts.h"
#include "app/number_reader.h"
#include "platform/catalogue.h"

namespace kvl {

namespace {

constexpr int fewestMs = 1;
constexpr int mostMs = 10;

}  // namespace

void setBounceCompensation(Session &session) {
    // The box insists: only a value the capture can use leaves it. A cancel
    // reads as an empty answer and brings the box back too.
    int value = 0;
    do {
        value = readNumber(session.platform.dialogs.inputBox(text::bounceTitle, text::bouncePrompt,
                                                             text::bounceDefault));
    } while (value < fewestMs || value > mostMs);

    // The capture waits bounceDelay between its two reads of nsi, so the
    // norm of 1 ms means no extra wait.
    session.record.bounceDelay = value - 1;
    session.platform.controls.setText(ctl::bounceButton,
                                      text::bouncePrefix + std::to_string(value));
}

}  // namespace kvl
