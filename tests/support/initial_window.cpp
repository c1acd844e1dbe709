// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the window's controls as buildMainWindow leaves them.
#include "tests/support/initial_window.h"

#include "platform/catalogue.h"

namespace kvl::test {

// Same order as the creation calls below, so the bounce button comes last although it sits left of
// the toggle.
const int commandControls[7] = {ctl::testToggle,  ctl::idealDialButton, ctl::printButton,
                                ctl::saveButton,  ctl::helpButton,      ctl::exitButton,
                                ctl::bounceButton};

// Goes through the same create and setVisible calls the window code makes, so kinds, rectangles in
// window pixels and creationOrder match what a test expects.
void presetInitialWindow(FakeControls &c) {
    c.createToggle(ctl::testToggle, Rect{1110, 10, 160, 25}, "Prüfung EINSCHALTEN");
    c.createButton(ctl::idealDialButton, Rect{1110, 45, 160, 25}, "Idealer Nummernschalter");
    c.createButton(ctl::printButton, Rect{1110, 80, 160, 25}, "Druck Prüfstreifen");
    c.createButton(ctl::saveButton, Rect{1110, 115, 160, 25}, "Speichern Prüfstreifen BMP/JPG");
    c.createButton(ctl::helpButton, Rect{1110, 150, 160, 25}, "Hilfe COM und Programm");
    c.createButton(ctl::exitButton, Rect{1110, 185, 160, 25}, "Programm Ende");
    c.createButton(ctl::bounceButton, Rect{1065, 10, 32, 25}, "EP1");
    // Only the text colour is set; the background stays unset.
    c.createLabel(ctl::creditLabel, Rect{1190, 440, 80, 12}, "credit", Rgb{128, 128, 236},
                  std::nullopt);
    // The table and the help picture share the area at (10, 225) with the strip, so both start
    // hidden.
    c.createList(ctl::dialTable, Rect{10, 225, 1200, 205}, Rgb{2, 2, 242}, Rgb{215, 215, 226});
    c.setVisible(ctl::dialTable, false);
    c.createImageView(ctl::helpPicture, Rect{10, 225, 1200, 250}, pic::wiringPicture, 0);
    c.setVisible(ctl::helpPicture, false);
    // The help page button has no text and appears only with the help picture.
    c.createButton(ctl::helpPageButton, Rect{1220, 400, 25, 25}, "");
    c.setVisible(ctl::helpPageButton, false);
    c.createLabel(ctl::adapterLabel, Rect{10, 432, 1200, 18}, "", std::nullopt, std::nullopt);
    c.setVisible(ctl::adapterLabel, false);
    c.createLabel(ctl::tenCycleLabel, Rect{25, 427, 280, 18},
                  "Auswertung nach 10 Prüfzyklen Wahl gleicher Ziffer >>>", std::nullopt,
                  std::nullopt);
    c.createButton(ctl::runningTimeButton, Rect{310, 422, 160, 20}, "Änderungen der rel. Laufzeit");
    c.createButton(ctl::pulsePauseButton, Rect{540, 422, 160, 20}, "Impuls/Pausenzeiten nsi");
    c.createButton(ctl::leaveEvaluationButton, Rect{948, 422, 160, 20}, "Verlassen der Auswertung");
    // Frame bars start with an empty rectangle and a grey background; the evaluation code gives
    // them their places.
    for (int bar = ctl::firstEvaluationFrameBar; bar <= ctl::lastEvaluationFrameBar; ++bar)
        c.createLabel(bar, Rect{}, "", std::nullopt, Rgb{128, 128, 118});
    c.createButton(ctl::protocolButton, Rect{744, 422, 160, 20}, "Prüfprotokoll");
    for (int bar = ctl::firstProtocolFrameBar; bar <= ctl::lastProtocolFrameBar; ++bar)
        c.createLabel(bar, Rect{}, "", std::nullopt, Rgb{128, 128, 118});
    // Both chart views hold the wiring picture number until a chart is drawn into them, and stay
    // hidden until then.
    c.createImageView(ctl::runningTimeChartView, Rect{10, 225, 1100, 190}, pic::wiringPicture, 0);
    c.setVisible(ctl::runningTimeChartView, false);
    c.createImageView(ctl::pulsePauseChartView, Rect{10, 225, 1100, 190}, pic::wiringPicture, 0);
    c.setVisible(ctl::pulsePauseChartView, false);
    // The inner area starts 1400 by 150 and scrolls in steps of 10.
    c.createScrollArea(ctl::stripScrollArea, Rect{10, 240, 1260, 175}, 1400, 150, 10);
    // Strip slots lie 1450 px apart inside the scroll area: slot 1 at x 0, slot 10 at x 13050.
    // Each starts 1 by 1 and holds its own strip picture number.
    for (int slot = 1; slot <= 10; ++slot)
        c.createImageView(ctl::stripView(slot), Rect{(slot - 1) * 1450, 0, 1, 1},
                          pic::stripImage(slot), ctl::stripScrollArea);
    // The three contact lamps stand 20 px apart in one column, all off.
    c.createImageView(ctl::nsiLamp, Rect{450, 13, 16, 16}, pic::contactLampOff, 0);
    c.createImageView(ctl::nsrLamp, Rect{450, 33, 16, 16}, pic::contactLampOff, 0);
    c.createImageView(ctl::nsaLamp, Rect{450, 53, 16, 16}, pic::contactLampOff, 0);
    // Clearing the log means a test sees only setPicture calls made after the preset.
    c.pictureLog.clear();
}

}  // namespace kvl::test
