// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - every control of the main window as data.
#include "app/control_catalogue.h"

#include "app/command_texts.h"
#include "app/version.h"
#include "platform/catalogue.h"
#include "reference/dial_table.h"
#include "strip/strip_geometry.h"

namespace kvl {

// The version is joined to the title by string-literal concatenation, so KVL_VERSION must expand
// to a string literal.
const char *const mainWindowTitle =
    "Prüfen und Einstellen mechanischer Nummernschalter V" KVL_VERSION
    "   (Bildschirmauflösung 1280x600 oder höher)";

namespace {

constexpr Rgb red = colours::red;
constexpr Rgb readoutFront = colours::blue;
constexpr Rgb readoutBack = colours::white;
constexpr Rgb borderGrey{128, 128, 128};
constexpr Rgb frameGrey{128, 128, 118};
constexpr Rgb creditFront{128, 128, 236};
constexpr Rgb tableFront{2, 2, 242};
constexpr Rgb tableBack{215, 215, 226};

// Said of the whole program, naming no one.
constexpr const char *creditLine = "Für Sammler";

// Colours left empty stay unset on the control.
ControlSpec label(int id, Rect r, std::string text, std::optional<Rgb> front = std::nullopt,
                  std::optional<Rgb> back = std::nullopt) {
    ControlSpec s;
    s.id = id;
    s.kind = ControlKind::Label;
    s.rect = r;
    s.text = std::move(text);
    s.front = front;
    s.back = back;
    return s;
}

// A text-free label that shows only its background colour. Every frame line and border in the
// window is built this way.
ControlSpec bar(int id, Rect r, Rgb colour) {
    return label(id, r, "", std::nullopt, colour);
}

// The kind defaults to a push button; the test switch passes Toggle instead.
ControlSpec button(int id, Rect r, std::string text, ControlKind kind = ControlKind::Button) {
    ControlSpec s;
    s.id = id;
    s.kind = kind;
    s.rect = r;
    s.text = std::move(text);
    return s;
}

// The parent defaults to the window. Only the strip views pass the scroll area, so their rects are
// inside the area.
ControlSpec image(int id, Rect r, int picture, int parent = ctl::window) {
    ControlSpec s;
    s.id = id;
    s.kind = ControlKind::ImageView;
    s.rect = r;
    s.picture = picture;
    s.parent = parent;
    return s;
}

// The bar starts at its minimum.
ControlSpec trackBar(int id, Rect r, int minimum, int maximum, std::string toolTip) {
    ControlSpec s;
    s.id = id;
    s.kind = ControlKind::TrackBar;
    s.rect = r;
    s.minimum = minimum;
    s.maximum = maximum;
    s.value = minimum;
    s.toolTip = std::move(toolTip);
    return s;
}

// A label of scale numbers under a track bar, with the value each number stands for.
ControlSpec scale(ControlSpec s, int trackBar, std::vector<int> values) {
    s.scaleOf = trackBar;
    s.scaleValues = std::move(values);
    return s;
}

// These helpers take the spec by value and return the changed copy, so they can wrap any of the
// builders above.
ControlSpec hidden(ControlSpec s) {
    s.visible = false;
    return s;
}

ControlSpec disabled(ControlSpec s) {
    s.enabled = false;
    return s;
}

ControlSpec withToolTip(ControlSpec s, std::string toolTip) {
    s.toolTip = std::move(toolTip);
    return s;
}

// Controls are added in the order the window creates them, so a new control's place in this
// sequence matters.
std::vector<ControlSpec> makeCatalogue() {
    std::vector<ControlSpec> c;
    auto add = [&c](ControlSpec s) { c.push_back(std::move(s)); };

    // The range 14 to 26 is 7 to 13 Hz doubled. The value 20, the norm of 10 Hz, is the one number
    // shown in red.
    add(trackBar(ctl::frequencySlider, {30, 90, 240, 30}, 14, 26,
                 "Norm ist 10Hz (Toleranz 9,1 - 11,1Hz)"));
    // The frequency track bar shows twice the frequency: 7 Hz is 14.
    add(scale(label(ctl::frequencyScaleLabel7to9, {30, 120, 115, 20}, "   7          8          9"),
              ctl::frequencySlider, {14, 16, 18}));
    add(scale(label(ctl::frequencyScaleLabel10, {144, 120, 25, 20}, "10", red),
              ctl::frequencySlider, {20}));
    add(scale(
        label(ctl::frequencyScaleLabel11to13, {170, 120, 100, 20}, "   11        12        13"),
        ctl::frequencySlider, {22, 24, 26}));
    // The readout starts at "0,0" until a measurement writes it.
    add(label(ctl::frequencyReadout, {125, 161, 30, 15}, "0,0", readoutFront, readoutBack));
    add(image(ctl::dialPhotoView, {850, 10, 100, 100}, pic::dialPhoto));

    add(bar(ctl::borderBarLeft, {0, 0, 4, 460}, borderGrey));
    add(bar(ctl::borderBarRight, {1276, 0, 4, 460}, borderGrey));
    add(bar(ctl::borderBarTop, {0, 0, 1276, 4}, frameGrey));
    add(bar(ctl::borderBarBottom, {0, 456, 1276, 4}, frameGrey));

    // Lamps and their labels: 10 at the top down to 1, the two high lamps beside.
    add(image(ctl::digitLamp(12), {370, 33, 10, 10}, pic::highDigitLampOff));
    // Lamp 11 sits above lamp 12, at y 13 and y 33, beside the top of the digit column.
    add(image(ctl::digitLamp(11), {370, 13, 10, 10}, pic::highDigitLampOff));
    // Here y = 13 + 20 * (10 - n), so lamp 10 is at 13 and lamp 1 is at 193.
    for (int n = 10; n >= 1; --n)
        add(image(ctl::digitLamp(n), {320, 13 + 20 * (10 - n), 10, 10}, pic::digitLampOff));
    add(label(ctl::digitLampLabel(11), {390, 13, 20, 20}, "11"));
    add(label(ctl::digitLampLabel(12), {390, 33, 20, 20}, "12"));
    // Single digits get a leading space so that they line up under "10".
    for (int n = 10; n >= 1; --n)
        add(label(ctl::digitLampLabel(n), {340, 13 + 20 * (10 - n), 20, 20},
                  n == 10 ? std::string("10") : " " + std::to_string(n)));
    add(image(ctl::nsiLamp, {450, 13, 10, 10}, pic::contactLampOff));
    add(image(ctl::nsrLamp, {450, 33, 10, 10}, pic::contactLampOff));
    add(image(ctl::nsaLamp, {450, 53, 10, 10}, pic::contactLampOff));
    add(label(ctl::nsiLampLabel, {470, 13, 20, 20}, "nsi"));
    add(label(ctl::nsrLampLabel, {470, 33, 20, 20}, "nsr"));
    add(label(ctl::nsaLampLabel, {470, 53, 20, 20}, "nsa"));

    add(image(ctl::frequencyGauge, {10, 10, 200, 200}, pic::frequencyGaugeFace));
    // The ratio runs from 0 to 100 percent closed. The red "40" marks the area of the 37.5 % norm.
    add(trackBar(ctl::ratioSlider, {550, 90, 240, 30}, 0, 100,
                 "Norm ist 1:1,6 nsi 37,5% zu (Toleranz 1:1,3 - 1:1,9 nsi 23,2 - 47,4% zu)"));
    add(scale(label(ctl::ratioScaleLabel0to30, {550, 120, 85, 20}, "     0   10   20   30"),
              ctl::ratioSlider, {0, 10, 20, 30}));
    add(scale(label(ctl::ratioScaleLabel40, {637, 120, 20, 20}, "  40", red), ctl::ratioSlider,
              {40}));
    add(scale(
        label(ctl::ratioScaleLabel50to100, {658, 120, 130, 20}, "  50   60   70   80   90   100"),
        ctl::ratioSlider, {50, 60, 70, 80, 90, 100}));
    add(label(ctl::ratioReadout, {595, 161, 20, 15}, "0", readoutFront, readoutBack));
    add(image(ctl::ratioGauge, {530, 10, 200, 200}, pic::ratioGaugeFace));
    add(withToolTip(image(ctl::digitHintPanel, {390, 110, 100, 20}, pic::digitHintImage),
                    "1 ist keine vollständige Periode deshalb ungeeignet"));

    add(button(ctl::testToggle, {1110, 10, 160, 25}, text::testOff, ControlKind::Toggle));
    add(button(ctl::idealDialButton, {1110, 45, 160, 25}, "Idealer Nummernschalter"));
    add(button(ctl::printButton, {1110, 80, 160, 25}, "Druck Prüfstreifen"));
    add(button(ctl::saveButton, {1110, 115, 160, 25}, "Speichern Prüfstreifen BMP/JPG"));
    add(button(ctl::helpButton, {1110, 150, 160, 25}, "Hilfe COM und Programm"));
    add(button(ctl::exitButton, {1110, 185, 160, 25}, "Programm Ende"));
    // There are six frames, one per command button, for k = 0 to 5. The button at y 10 + 35k is 25
    // high, so its frame top is at 8 + 35k and its bottom at 35 + 35k. For example, k = 1 puts the
    // help button at 45 with bars at 43 and 70.
    for (int k = 0; k <= 5; ++k) {
        add(bar(ctl::buttonFrameTop(k), {1110, 8 + 35 * k, 160, 2}, frameGrey));
        add(bar(ctl::buttonFrameBottom(k), {1110, 35 + 35 * k, 160, 2}, frameGrey));
        add(bar(ctl::buttonFrameLeft(k), {1108, 8 + 35 * k, 2, 29}, borderGrey));
        add(bar(ctl::buttonFrameRight(k), {1270, 8 + 35 * k, 2, 29}, borderGrey));
    }
    // "EP1" is the text setBounceCompensation writes for its default value of 1 ms.
    add(withToolTip(button(ctl::bounceButton, {1065, 10, 32, 25}, "EP1"),
                    "Nur zur Fehlereingrenzung nsi !"));
    add(bar(ctl::bounceFrameTop, {1065, 8, 32, 2}, frameGrey));
    add(bar(ctl::bounceFrameBottom, {1065, 35, 32, 2}, frameGrey));
    add(bar(ctl::bounceFrameLeft, {1063, 8, 2, 29}, frameGrey));
    add(bar(ctl::bounceFrameRight, {1097, 8, 2, 29}, frameGrey));
    add(label(ctl::creditLabel, {1190, 440, 80, 12}, creditLine, creditFront));

    // The columns come from dialColumns; fillDialTable later adds only rows. The table starts
    // hidden and the third help page shows it.
    ControlSpec table;
    table.id = ctl::dialTable;
    table.kind = ControlKind::List;
    table.rect = {10, 225, 1200, 205};
    table.front = tableFront;
    table.back = tableBack;
    for (const DialColumn &column : dialColumns)
        table.columns.emplace_back(std::string(column.title), column.width);
    table.visible = false;
    add(table);
    // It shares the lower area with the table and the strips, and the layouts switch between them.
    add(hidden(image(ctl::helpPicture, {10, 225, 1200, 250}, pic::wiringPicture)));
    // Its text stays empty outside help, and the printing relies on that to tell strips from help
    // pages.
    add(hidden(button(ctl::helpPageButton, {1220, 400, 25, 25}, "")));
    // In the strip below the wiring picture, which the help layout leaves free.
    add(hidden(label(ctl::adapterLabel, {10, 432, 1200, 18}, "")));

    // The ten-cycle row starts disabled.
    add(disabled(label(ctl::tenCycleLabel, {25, 427, 280, 18},
                       "Auswertung nach 10 Prüfzyklen Wahl gleicher Ziffer >>>")));
    add(disabled(
        button(ctl::runningTimeButton, {310, 422, 160, 20}, "Änderungen der rel. Laufzeit")));
    add(disabled(button(ctl::pulsePauseButton, {540, 422, 160, 20}, "Impuls/Pausenzeiten nsi")));
    add(disabled(
        button(ctl::leaveEvaluationButton, {948, 422, 160, 20}, "Verlassen der Auswertung")));
    add(disabled(button(ctl::protocolButton, {744, 422, 160, 20}, "Prüfprotokoll")));
    // These are twelve rects in id order, so the range from firstEvaluationFrameBar to
    // lastEvaluationFrameBar has to hold twelve ids.
    const Rect evaluationFrames[] = {{308, 420, 162, 2}, {539, 420, 162, 2}, {947, 420, 162, 2},
                                     {308, 442, 162, 2}, {539, 442, 162, 2}, {946, 442, 162, 2},
                                     {308, 420, 2, 24},  {538, 420, 2, 24},  {946, 420, 2, 24},
                                     {470, 420, 2, 24},  {700, 420, 2, 24},  {1108, 420, 2, 24}};
    for (int i = 0; i <= ctl::lastEvaluationFrameBar - ctl::firstEvaluationFrameBar; ++i)
        add(bar(ctl::firstEvaluationFrameBar + i, evaluationFrames[i], frameGrey));
    // Framed as its neighbours are, centred in the gap between them.
    const Rect protocolFrames[] = {
        {743, 420, 162, 2}, {743, 442, 162, 2}, {742, 420, 2, 24}, {904, 420, 2, 24}};
    // This range has to hold four ids, one for each rect.
    for (int i = 0; i <= ctl::lastProtocolFrameBar - ctl::firstProtocolFrameBar; ++i)
        add(bar(ctl::firstProtocolFrameBar + i, protocolFrames[i], frameGrey));

    // Both chart views start hidden over the strip area and show the wiring picture until a chart
    // is drawn.
    add(hidden(image(ctl::runningTimeChartView, {10, 225, 1100, 190}, pic::wiringPicture)));
    add(hidden(image(ctl::pulsePauseChartView, {10, 225, 1100, 190}, pic::wiringPicture)));

    // The inner size is that of one strip. drawStrip later widens it to slot * viewPitch as strips
    // are added.
    ControlSpec area;
    area.id = ctl::stripScrollArea;
    area.kind = ControlKind::ScrollArea;
    area.rect = {10, 240, 1260, 175};
    area.innerWidth = strip::width;
    area.innerHeight = strip::height;
    area.scrollStep = 10;
    add(area);
    // Each view starts as 1 by 1 at x = (n - 1) * viewPitch showing strip picture 1. drawStrip
    // gives a view its own picture when its slot is drawn.
    for (int n = 1; n <= strip::slots; ++n)
        add(image(ctl::stripView(n), {(n - 1) * strip::viewPitch, 0, 1, 1}, pic::stripImage(1),
                  ctl::stripScrollArea));
    return c;
}

}  // namespace

// The function-local static is built once, on the first call, and then stays alive for the rest of
// the program. Every caller gets the same vector.
const std::vector<ControlSpec> &mainWindowCatalogue() {
    static const std::vector<ControlSpec> catalogue = makeCatalogue();
    return catalogue;
}

}  // namespace kvl
