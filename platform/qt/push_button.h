// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window's push buttons: texts shown as they are,
// fitted to the button, and a focus ring that stands out.
#pragma once

#include <QPushButton>
#include <string>

#include "platform/controls.h"

namespace kvl {

// Buttons read "&" as a mnemonic; the system's texts are shown as they are.
QString buttonText(const std::string &text);
std::string plainButtonText(const QString &shown);

// The room a push button leaves its text inside its bevel and margins.
void fitButtonFont(QPushButton *button, const QString &shown, Rect r);

// A push button whose keyboard focus shows as a ring in the selection
// colour, two pixels wide inside its bevel: the style's own thin line is lost
// beside the grey frame bars that surround the command buttons.
class FocusRingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr qreal focusRingWidth = 2;
    static constexpr qreal focusRingInset = 2;
};

}  // namespace kvl
