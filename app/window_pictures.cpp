// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the pictures drawn for the window at start-up.
#include "app/window_pictures.h"

#include "platform/picture_catalogue.h"
#include "strip/strip_geometry.h"

namespace kvl {

namespace {

// The face is 280 by 200 pixels; the 5 pixel rim leaves a white inner box of 270 by 190.
constexpr int gaugeWidth = 280;
constexpr int gaugeHeight = 200;
constexpr int gaugeRim = 5;
constexpr int gaugeScrewRadius = 3;
constexpr Rgb digitHintColour{255, 40, 0};

// One label of a face: its position and its text, drawn in black.
struct FaceText {
    int x;
    int y;
    const char *text;
};

// A white face in a black rounded rim with four screw heads; the sliders and
// readouts are placed on it by the window.
bool drawGaugeFace(PictureStore &pictures, int number, std::initializer_list<FaceText> texts) {
    // When the store cannot create the picture, false is returned and nothing is drawn.
    Picture *face = pictures.create(number, gaugeWidth, gaugeHeight);
    if (!face) return false;
    face->fillBox(0, 0, gaugeWidth, gaugeHeight, colours::white);
    // Layering matters: the black rounded box covers the white ground, then the inset white box
    // leaves only a 5 pixel black rim, with white showing outside the rounded corners.
    face->fillRoundedBox(0, 0, gaugeWidth, gaugeHeight, 10, 10, colours::black);
    face->fillRoundedBox(gaugeRim, gaugeRim, gaugeWidth - 2 * gaugeRim, gaugeHeight - 2 * gaugeRim,
                         8, 8, colours::white);
    // Labels are drawn before the screw heads, which sit at fixed coordinates near the corners and
    // do not follow gaugeWidth or gaugeHeight.
    for (const FaceText &t : texts) face->text(t.x, t.y, t.text, colours::black);
    face->fillCircle(10, 10, gaugeScrewRadius, colours::black);
    face->fillCircle(11, 189, gaugeScrewRadius, colours::black);
    face->fillCircle(268, 9, gaugeScrewRadius, colours::black);
    face->fillCircle(268, 189, gaugeScrewRadius, colours::black);
    return true;
}

}  // namespace

bool drawFrequencyGaugeFace(PictureStore &pictures) {
    return drawGaugeFace(pictures, pic::frequencyGaugeFace,
                         {{90, 30, "Impulsfrequenz"},
                          {20, 60, "< zu langsam                   zu schnell >"},
                          {145, 150, "Hz"}});
}

bool drawRatioGaugeFace(PictureStore &pictures) {
    return drawGaugeFace(pictures, pic::ratioGaugeFace,
                         {{60, 30, "Impuls/Pausenverhältnis"}, {90, 150, "% nsi geschlossen"}});
}

bool drawDigitHintImage(PictureStore &pictures) {
    Picture *hint = pictures.create(pic::digitHintImage, 104, 100);
    if (!hint) return false;
    hint->fillBox(0, 0, 104, 100, colours::white);
    hint->fillRoundedBox(0, 0, 104, 100, 10, 10, digitHintColour);
    hint->text(14, 10, "zur Prüfung", colours::black);
    hint->text(22, 30, "Wahl der", colours::black);
    hint->text(20, 50, "Ziffern 2-0", colours::black);
    hint->text(14, 70, "verwenden !", colours::black);
    return true;
}

bool drawBlankStrip(PictureStore &pictures) {
    // The blank strip takes the strip geometry's size and carries one line of text in the coarse
    // grid colour.
    Picture *blank = pictures.create(pic::blankStrip, strip::width, strip::height);
    if (!blank) return false;
    blank->fillBox(0, 0, strip::width, strip::height, colours::chartBackground);
    blank->text(220, 30, "Wahl der Ziffer 2 bis 0 ", colours::coarseGridColour, TextFont::Font0);
    return true;
}

}  // namespace kvl
