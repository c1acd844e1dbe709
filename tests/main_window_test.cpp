// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the main window as buildMainWindow makes it on
// the real Qt controls: every control where the user expects it, the drawn
// faces, the stacking and the state after start-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>
#include <QWidget>
#include <algorithm>
#include <map>

#include "app/dispatch.h"
#include "app/main_window.h"
#include "app/version.h"
#include "platform/catalogue.h"
#include "tests/support/qt_window.h"

namespace kvl {
namespace {

using test::countNear;
using test::rgbAt;

// One row of the expected catalogue per control id. The defaults describe a visible, enabled
// control with no text, no tool tip and no colour check, so most rows give only id, kind and
// rectangle.
struct Expected {
    int id;
    const char *kind;  // "label", "button", "toggle", "trackbar", "image", "list", "scroll"
    Rect rect;         // as shown: image views take their picture's size
    std::string text{};
    // Colour the text must be drawn in. It is checked only on labels without a picture, within a
    // tolerance of 40, on more than three pixels.
    std::optional<Rgb> front{};
    // Colour that must fill more than half of a picture-less label exactly; a 4 x 460 side bar,
    // for example, needs over 920 matching pixels.
    std::optional<Rgb> back{};
    std::string toolTip{};
    bool visible = true;
    bool enabled = true;
};

// Colour of the two vertical side bars and of the left and right frame bars of the command
// buttons.
constexpr Rgb grey{128, 128, 128};
// The credit line's wording is free; it must only be there.
const std::string anyText = "(any text)";
// Colour of the horizontal window bars and of every bar framing the EP1 and evaluation buttons.
constexpr Rgb frame{128, 128, 118};

// The catalogue as the user should find it, written out independently of the
// code's own table.
std::vector<Expected> expectedControls() {
    // Rectangles are in client coordinates. The rows marked not visible start hidden, and the rows
    // 810 to 814 start shown but disabled.
    std::vector<Expected> e = {
        {4, "trackbar", {30, 90, 240, 30}, "", {}, {}, "Norm ist 10Hz (Toleranz 9,1 - 11,1Hz)"},
        {5, "label", {30, 120, 115, 20}, "   7          8          9"},
        {6, "label", {144, 120, 25, 20}, "10", Rgb{255, 0, 0}},
        {7, "label", {170, 120, 100, 20}, "   11        12        13"},
        {8, "label", {125, 161, 30, 15}, "0,0", Rgb{0, 0, 255}, Rgb{255, 255, 255}},
        {0, "image", {10, 10, 280, 200}},
        {10,
         "trackbar",
         {550, 90, 240, 30},
         "",
         {},
         {},
         "Norm ist 1:1,6 nsi 37,5% zu (Toleranz 1:1,3 - 1:1,9 nsi 23,2 - 47,4% zu)"},
        {11, "label", {550, 120, 85, 20}, "     0   10   20   30"},
        {12, "label", {637, 120, 20, 20}, "  40", Rgb{255, 0, 0}},
        {13, "label", {658, 120, 130, 20}, "  50   60   70   80   90   100"},
        {14, "label", {595, 161, 20, 15}, "0", Rgb{0, 0, 255}, Rgb{255, 255, 255}},
        {1, "image", {530, 10, 280, 200}},
        {2,
         "image",
         {390, 110, 104, 100},
         "",
         {},
         {},
         "1 ist keine vollständige Periode deshalb ungeeignet"},
        {8000, "image", {850, 10, 200, 200}},
        {1011, "image", {370, 13, 16, 16}},
        {1012, "image", {370, 33, 16, 16}},
        {2011, "label", {390, 13, 20, 20}, "11"},
        {2012, "label", {390, 33, 20, 20}, "12"},
        {3003, "image", {450, 13, 16, 16}},
        {3002, "image", {450, 33, 16, 16}},
        {3001, "image", {450, 53, 16, 16}},
        {4003, "label", {470, 13, 20, 20}, "nsi"},
        {4002, "label", {470, 33, 20, 20}, "nsr"},
        {4001, "label", {470, 53, 20, 20}, "nsa"},
        {16, "label", {0, 0, 4, 460}, "", {}, grey},
        {17, "label", {1276, 0, 4, 460}, "", {}, grey},
        {18, "label", {0, 0, 1276, 4}, "", {}, frame},
        {19, "label", {0, 456, 1276, 4}, "", {}, frame},
        {100, "toggle", {1110, 10, 160, 25}, "Prüfung EINSCHALTEN"},
        {110, "button", {1110, 45, 160, 25}, "Idealer Nummernschalter"},
        {120, "button", {1110, 80, 160, 25}, "Druck Prüfstreifen"},
        {130, "button", {1110, 115, 160, 25}, "Speichern Prüfstreifen BMP/JPG"},
        {140, "button", {1110, 150, 160, 25}, "Hilfe COM und Programm"},
        {150, "button", {1110, 185, 160, 25}, "Programm Ende"},
        {160, "button", {1065, 10, 32, 25}, "EP1", {}, {}, "Nur zur Fehlereingrenzung nsi !"},
        {5040, "label", {1065, 8, 32, 2}, "", {}, frame},
        {5041, "label", {1065, 35, 32, 2}, "", {}, frame},
        {5042, "label", {1063, 8, 2, 29}, "", {}, frame},
        {5043, "label", {1097, 8, 2, 29}, "", {}, frame},
        {15, "label", {1190, 440, 80, 12}, anyText, Rgb{128, 128, 236}},
        {172, "scroll", {10, 240, 1260, 175}},
        {907, "list", {10, 225, 1200, 205}, "", Rgb{2, 2, 242}, Rgb{215, 215, 226}, "", false},
        {173, "image", {10, 225, 1200, 200}, "", {}, {}, "", false},
        {905, "button", {1220, 400, 25, 25}, "", {}, {}, "", false},
        {906, "label", {10, 432, 1200, 18}, "", {}, {}, "", false},
        {815, "image", {10, 225, 1200, 200}, "", {}, {}, "", false},
        {816, "image", {10, 225, 1200, 200}, "", {}, {}, "", false},
        {810,
         "label",
         {25, 427, 280, 18},
         "Auswertung nach 10 Prüfzyklen Wahl gleicher Ziffer >>>",
         {},
         {},
         "",
         true,
         false},
        {811,
         "button",
         {310, 422, 160, 20},
         "Änderungen der rel. Laufzeit",
         {},
         {},
         "",
         true,
         false},
        {812, "button", {540, 422, 160, 20}, "Impuls/Pausenzeiten nsi", {}, {}, "", true, false},
        {814, "button", {948, 422, 160, 20}, "Verlassen der Auswertung", {}, {}, "", true, false},
        // The test protocol, centred in the gap between 812 and 814 and framed as they are.
        {813, "button", {744, 422, 160, 20}, "Prüfprotokoll", {}, {}, "", true, false},
        {5062, "label", {743, 420, 162, 2}, "", {}, frame},
        {5063, "label", {743, 442, 162, 2}, "", {}, frame},
        {5064, "label", {742, 420, 2, 24}, "", {}, frame},
        {5065, "label", {904, 420, 2, 24}, "", {}, frame},
    };
    // Digit lamps and their numbers stack downwards from 10: y = 13 + 20 * (10 - n) puts lamp 10
    // at y 13 and lamp 1 at y 193. Numbers below 10 get a leading space, so " 1" and "10" both
    // take two characters.
    for (int n = 1; n <= 10; ++n) {
        const int y = 13 + 20 * (10 - n);
        e.push_back({1000 + n, "image", {320, y, 16, 16}});
        e.push_back({2000 + n, "label", {340, y, 20, 20}, n < 10 ? " " + std::to_string(n) : "10"});
        // Ids 31 to 40 are 1 x 1 views placed 1450 pixels apart, far past the 1280-pixel client
        // width, so they only fit inside the scrolled strip area.
        e.push_back({30 + n, "image", {(n - 1) * 1450, 0, 1, 1}});
    }
    // Each of the six command buttons sits at y = 10 + 35 * k and gets four bars. The top bar is
    // two rows above it, the bottom bar directly under it, and the side bars just outside x 1110
    // to 1270. For k = 2, the print button at y 80, the bars lie at y 78 and y 105.
    for (int k = 0; k <= 5; ++k) {
        e.push_back({5000 + k, "label", {1110, 8 + 35 * k, 160, 2}, "", {}, frame});
        e.push_back({5010 + k, "label", {1110, 35 + 35 * k, 160, 2}, "", {}, frame});
        e.push_back({5020 + k, "label", {1108, 8 + 35 * k, 2, 29}, "", {}, grey});
        e.push_back({5030 + k, "label", {1270, 8 + 35 * k, 2, 29}, "", {}, grey});
    }
    // The frames of 811, 812 and 814, in the order tops, bottoms, left sides, right sides, so ids
    // 5050 to 5061 follow that order. For example, 811 spans x 310 to 470 and is framed by bars at
    // x 308 and x 470.
    const Rect evaluationBars[] = {{308, 420, 162, 2}, {539, 420, 162, 2}, {947, 420, 162, 2},
                                   {308, 442, 162, 2}, {539, 442, 162, 2}, {946, 442, 162, 2},
                                   {308, 420, 2, 24},  {538, 420, 2, 24},  {946, 420, 2, 24},
                                   {470, 420, 2, 24},  {700, 420, 2, 24},  {1108, 420, 2, 24}};
    for (int i = 0; i < 12; ++i) e.push_back({5050 + i, "label", evaluationBars[i], "", {}, frame});
    return e;
}

// Maps a widget onto the kind strings the catalogue uses. A slider that is not horizontal with a
// tick at every value returns a descriptive string, so the kind comparison fails with a readable
// reason. Any other widget becomes "other".
std::string kindOf(QWidget *w) {
    if (auto *b = qobject_cast<QPushButton *>(w)) return b->isCheckable() ? "toggle" : "button";
    if (auto *s = qobject_cast<QSlider *>(w)) {
        if (s->orientation() != Qt::Horizontal || s->tickInterval() != 1 ||
            s->tickPosition() == QSlider::NoTicks)
            return "slider without a tick at every value";
        return "trackbar";
    }
    if (qobject_cast<QTableWidget *>(w)) return "list";
    if (qobject_cast<QScrollArea *>(w)) return "scroll";
    // A label counts as an image only once it holds a pixmap; without one it reads as a plain
    // label.
    if (auto *l = qobject_cast<QLabel *>(w)) return l->pixmap().isNull() ? "label" : "image";
    return "other";
}

class MainWindowTest : public ::testing::Test {
protected:
    // Pictures go into the store before the window is built. Pending events are processed
    // afterwards, so layout and show events are done before any test grabs the window.
    MainWindowTest() {
        test::putStandInPictures(store);
        buildMainWindow(window.session);
        QApplication::processEvents();
    }
    // Returns null for an id with no control, as the failure tests below expect.
    QWidget *widget(int id) { return window.controls.widget(id); }
    QImage grab() { return test::grabWindow(window.controls); }

    // Declared before window so that it is constructed first: members are initialised in
    // declaration order, and the session is built on this store.
    MemoryPictureStore store;
    test::QtWindowSession window{store};
};

TEST_F(MainWindowTest, EveryControlHasItsKindPlaceTextColoursToolTipAndState) {
    // The catalogue includes the ten views 31 to 40 from the scrolled strip area, hence
    // expected.size() - 10 direct children.
    const std::vector<Expected> expected = expectedControls();
    // No control more than these: all but the strip views stand directly in the window.
    EXPECT_EQ(window.controls.client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(),
              static_cast<qsizetype>(expected.size() - 10));
    // Colours are looked at as drawn: the controls shown in the measurement
    // layout on this grab, the hidden list on its own.
    const QImage shown = grab();
    for (const Expected &e : expected) {
        SCOPED_TRACE("control " + std::to_string(e.id));
        QWidget *w = widget(e.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(kindOf(w), e.kind);
        EXPECT_EQ(w->geometry(), QRect(e.rect.x, e.rect.y, e.rect.width, e.rect.height));
        // The credit row only has to show some text.
        if (e.text == anyText)
            EXPECT_FALSE(window.controls.text(e.id).empty());
        else
            EXPECT_EQ(window.controls.text(e.id), e.text);
        EXPECT_EQ(w->toolTip().toStdString(), e.toolTip);
        EXPECT_EQ(test::isVisible(window.controls, e.id), e.visible);
        EXPECT_EQ(test::isEnabled(window.controls, e.id), e.enabled);
        // Colour checks need the drawn pixels, so only labels without a pixmap are checked, at
        // their position mapped into client coordinates.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->pixmap().isNull()) {
            const QPoint at = w->mapTo(window.controls.client(), QPoint(0, 0));
            const Rect r{at.x(), at.y(), w->width(), w->height()};
            if (e.back) {
                EXPECT_GT(countNear(shown, r, *e.back, 0), r.width * r.height / 2)
                    << "back colour fills the label";
            }
            if (e.front) {
                EXPECT_GT(countNear(shown, r, *e.front, 40), 3) << "text in its front colour";
            } else if (!e.text.empty() && e.enabled) {
                EXPECT_GT(countNear(shown, r, colours::black, 60), 3) << "text in black";
            }
        }
    }
    // The list starts hidden, so its colours are read from the palette instead of the grab: Base
    // must match row 907's back colour and Text its front colour.
    auto *table = qobject_cast<QTableWidget *>(widget(ctl::dialTable));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->palette().color(QPalette::Base), QColor(215, 215, 226));
    EXPECT_EQ(table->palette().color(QPalette::Text), QColor(2, 2, 242));
}

// This rectangle is control 810, which starts disabled: none of its pixels may come within 60 of
// black.
TEST_F(MainWindowTest, DisabledLabelIsGreyedNotBlack) {
    const QImage shown = grab();
    const Rect label{25, 427, 280, 18};
    EXPECT_EQ(countNear(shown, label, colours::black, 60), 0);
    EXPECT_GT(countNear(shown, label, colours::white, 250), 0);
}

TEST_F(MainWindowTest, DialTableHasItsSevenColumnsWithTitlesAndWidths) {
    // The widths add up to 1180, which fits inside the 1200-pixel table.
    const std::vector<std::pair<std::string, int>> columns = {
        {"Fernsprechapparat/Nummernschalter", 300},
        {"Hersteller", 200},
        {"nsi", 50},
        {"nsr", 50},
        {"nsa", 50},
        {"RTS", 100},
        {"Bemerkungen und Besonderheiten", 430}};
    ASSERT_EQ(test::listColumnCount(window.controls, ctl::dialTable), 7);
    auto *table = qobject_cast<QTableWidget *>(widget(ctl::dialTable));
    ASSERT_NE(table, nullptr);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(test::listColumnTitle(window.controls, ctl::dialTable, c), columns[c].first);
        EXPECT_EQ(table->columnWidth(c), columns[c].second) << columns[c].first;
    }
}

TEST_F(MainWindowTest, WindowIsFixedAtItsClientSizeWithTitleAndIcon) {
    QWidget *w = window.controls.window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    // Minimum and maximum both equal the size, which fixes the window. The resize to 1400 x 600
    // and the showMaximized at the end must still leave it at 1280 x 460.
    EXPECT_EQ(w->size(), QSize(1280, 460));
    EXPECT_EQ(w->minimumSize(), QSize(1280, 460));
    EXPECT_EQ(w->maximumSize(), QSize(1280, 460));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->isMaximized());
    // KVL_VERSION is joined by string literal concatenation, so it must expand to a string
    // literal.
    EXPECT_EQ(w->windowTitle().toStdString(),
              "Prüfen und Einstellen mechanischer Nummernschalter V" KVL_VERSION
              "   (Bildschirmauflösung 1280x600 oder höher)");
    EXPECT_FALSE(w->windowIcon().isNull());
    w->resize(1400, 600);
    w->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(1280, 460));
}

TEST_F(MainWindowTest, WindowIsCentredOnTheScreen) {
    // An outer size beyond the screen counts as the screen's size, so a window
    // wider than a small screen starts at its left edge.
    QWidget *w = window.controls.window();
    // Worked case: on a screen 1024 pixels wide, an outer width above 1024 is bounded to 1024, and
    // the expected left edge becomes screen.left() + 0.
    const QRect screen = w->screen()->geometry();
    const QSize outer = w->frameGeometry().size().boundedTo(screen.size());
    EXPECT_EQ(w->frameGeometry().left(), screen.left() + (screen.width() - outer.width()) / 2);
    EXPECT_EQ(w->frameGeometry().top(), screen.top() + (screen.height() - outer.height()) / 2);
}

TEST_F(MainWindowTest, SlidersScalesAndReadoutsStandInFrontOfTheGaugeFaces) {
    QWidget *w = window.controls.client();
    for (int id : {ctl::frequencySlider, ctl::frequencyScaleLabel7to9, ctl::frequencyScaleLabel10,
                   ctl::frequencyReadout, ctl::ratioSlider, ctl::ratioScaleLabel40,
                   ctl::ratioScaleLabel50to100, ctl::ratioReadout}) {
        QWidget *control = widget(id);
        // childAt returns the topmost child at a point. The control, or one of its own children,
        // must be found there, not the gauge face that overlaps it.
        const QWidget *top = w->childAt(control->geometry().center());
        EXPECT_TRUE(top == control || control->isAncestorOf(top)) << "control " << id;
    }
    // ... and the readout is drawn over the face: white back, blue figures.
    const QImage shown = grab();
    // These are the readout rectangles of controls 8 and 14.
    EXPECT_GT(countNear(shown, {125, 161, 30, 15}, {0, 0, 255}, 60), 3);
    EXPECT_GT(countNear(shown, {595, 161, 20, 15}, {0, 0, 255}, 60), 3);
}

TEST_F(MainWindowTest, GaugeFacesShowRimCornersScrewsAndTexts) {
    const QImage shown = grab();
    for (int gaugeX : {10, 530}) {
        SCOPED_TRACE("gauge at x " + std::to_string(gaugeX));
        // Offsets are relative to the face's top left corner; both faces are 280 x 200 at y 10.
        auto at = [&](int x, int y) { return rgbAt(shown, gaugeX + x, 10 + y); };
        EXPECT_EQ(at(0, 0), colours::white) << "corner outside the rounded rim";
        EXPECT_EQ(at(279, 199), colours::white);
        EXPECT_EQ(at(0, 100), colours::black) << "rim";
        EXPECT_EQ(at(4, 100), colours::black);
        EXPECT_EQ(at(140, 2), colours::black);
        EXPECT_EQ(at(140, 197), colours::black);
        // Black at offsets 0 and 4 and white at offset 5 pin the rim to exactly five pixels.
        EXPECT_EQ(at(5, 100), colours::white) << "face inside the 5 pixel rim";
        // Screw centres near the four corners. For the screw at (10, 10), the white check falls on
        // (14, 14), about 5.7 pixels away diagonally.
        for (auto [x, y] : {std::pair{10, 10}, {11, 189}, {268, 9}, {268, 189}}) {
            EXPECT_EQ(at(x, y), colours::black) << "screw at " << x << "," << y;
            const int inward = 4;  // diagonal, just outside a disc of radius 3
            EXPECT_EQ(at(x + (x < 140 ? inward : -inward), y + (y < 100 ? inward : -inward)),
                      colours::white)
                << "screw of radius 3 at " << x << "," << y;
        }
    }
    // The titles stand at their places on the faces.
    EXPECT_GT(countNear(shown, {10 + 90, 10 + 30, 110, 16}, colours::black, 0), 20);
    // The bands cover the frequency face and then the ratio face. Tolerance 0 counts exact black
    // only, so antialiased edges do not add to the count.
    EXPECT_GT(countNear(shown, {10 + 145, 10 + 150, 20, 16}, colours::black, 0), 5);
    EXPECT_GT(countNear(shown, {530 + 60, 10 + 30, 160, 16}, colours::black, 0), 20);
    EXPECT_GT(countNear(shown, {530 + 90, 10 + 150, 120, 16}, colours::black, 0), 20);
}

TEST_F(MainWindowTest, DigitHintAndBlankStripAreDrawn) {
    const QImage shown = grab();
    // (440, 205) lies near the bottom middle of the 104 x 100 hint panel at (390, 110). The
    // panel's top left corner pixel is white because the corner is rounded.
    EXPECT_EQ(rgbAt(shown, 390 + 50, 110 + 95), (Rgb{255, 40, 0}));
    EXPECT_EQ(rgbAt(shown, 390, 110), colours::white) << "rounded corner";
    EXPECT_GT(countNear(shown, {390 + 14, 110 + 10, 80, 16}, colours::black, 0), 20);

    const Picture *blank = store.find(pic::blankStrip);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->width(), 1400);
    EXPECT_EQ(blank->height(), 150);
    // The blank strip is 1400 x 150 with chart background at (5, 5). More than 1000 pixels in rows
    // 30 to 129, from column 220 on, must carry the coarse grid colour of its text.
    EXPECT_EQ(blank->pixel(5, 5), colours::chartBackground);
    int textPixels = 0;
    for (int y = 30; y < 130; ++y)
        for (int x = 220; x < 1400; ++x)
            textPixels += blank->pixel(x, y) == colours::coarseGridColour;
    EXPECT_GT(textPixels, 1000) << "the large text of font 0";
    // Picture ids 31 to 41 must each exist as a 1 x 1 picture.
    for (int n = 31; n <= 41; ++n) {
        const Picture *p = store.find(n);
        ASSERT_NE(p, nullptr) << "placeholder " << n;
        EXPECT_EQ(p->width(), 1);
        EXPECT_EQ(p->height(), 1);
    }
}

TEST_F(MainWindowTest, LampsShowTheWindowThroughTheirTransparentCorners) {
    const QImage shown = grab();
    // (330, 225) is taken as the window background, and lamp 10's corner pixel at (320, 13) must
    // equal it. The other three probes sit 7 pixels into lamps 10, 1011 and 3001 and expect exact
    // colours.
    const Rgb background = rgbAt(shown, 330, 225);
    EXPECT_EQ(rgbAt(shown, 320, 13), background) << "corner of lamp 10";
    EXPECT_EQ(rgbAt(shown, 320 + 7, 13 + 7), (Rgb{0, 91, 91}));
    EXPECT_EQ(rgbAt(shown, 370 + 7, 13 + 7), (Rgb{128, 0, 0}));
    EXPECT_EQ(rgbAt(shown, 450 + 7, 53 + 7), (Rgb{170, 170, 0}));
}

TEST_F(MainWindowTest, OnlyTheFirstStripViewLiesInTheInnerAreaUntilItGrows) {
    Picture strip(1400, 150);
    strip.fillBox(0, 0, 1400, 150, colours::red);
    store.put(pic::stripImage(2), strip);
    window.controls.setPicture(ctl::stripView(2), pic::stripImage(2));
    QApplication::processEvents();
    // The view takes its picture's size but starts unseen: at x 1450 it lies beyond the 1400-pixel
    // inner width, which holds only the first view.
    EXPECT_EQ(widget(ctl::stripView(2))->size(), QSize(1400, 150));
    EXPECT_TRUE(widget(ctl::stripView(2))->visibleRegion().isEmpty());

    // An inner width of 2900 = 2 * 1450 and a scroll position of 1450 bring the second view's left
    // edge to the area's left. Client point (100, 300) then falls inside its red picture.
    window.controls.setScrollInnerWidth(ctl::stripScrollArea, 2900);
    window.controls.setScrollPosition(ctl::stripScrollArea, 1450);
    QApplication::processEvents();
    EXPECT_EQ(test::scrollPosition(window.controls, ctl::stripScrollArea), 1450);
    EXPECT_EQ(rgbAt(grab(), 100, 300), colours::red);
}

// The column of every tick a track bar draws, left to right, found in the
// row just above its lower edge; and the colour they are drawn in.
std::vector<int> tickColumns(const QImage &shown, Rect bar, std::vector<QRgb> *colours = nullptr) {
    // y is four rows above the bar's lower edge: for a bar at y 90 with height 30 that is row 116,
    // compared with row 120 below it.
    std::vector<int> columns;
    const int y = bar.y + bar.height - 4;
    for (int x = bar.x; x < bar.x + bar.width; ++x) {
        const QColor c = shown.pixelColor(x, y);
        const QColor below = shown.pixelColor(x, y + 4);
        // A tick is a short dark stroke on the window's face.
        if (c.lightness() < 160 && below.lightness() > 200) {
            // Lightness is QColor's HSL lightness from 0 to 255. The optional colour list grows in
            // step with the column list.
            columns.push_back(x);
            if (colours) colours->push_back(c.rgb());
        }
    }
    return columns;
}

// The middle of each group of inked columns in a row band: the numbers of
// a scale, left to right (columns closer than 3 pixels belong together).
std::vector<double> numberCentres(const QImage &shown, int x0, int x1, int y0, int y1) {
    std::vector<double> centres;
    // last starts at -10 so the first inked column always opens a new group. first = -1 means no
    // group is open yet, so close adds nothing for a band without ink.
    int first = -1, last = -10;
    auto close = [&] {
        // The centre is measured in pixel edges: inked columns 100 to 105 give (100 + 105 + 1) / 2
        // = 103.0, which is why the caller compares it with a tick column plus 0.5.
        if (first >= 0) centres.push_back((first + last + 1) / 2.0);
    };
    for (int x = x0; x < x1; ++x) {
        bool ink = false;
        for (int y = y0; y < y1 && !ink; ++y) {
            const QColor c = shown.pixelColor(x, y);
            // A column counts as ink as soon as any pixel in the band has its darkest channel
            // below 160.
            ink = std::min({c.red(), c.green(), c.blue()}) < 160;
        }
        if (!ink) continue;
        // A gap of more than 3 from the last inked column, that is three or more blank columns,
        // starts a new number.
        if (x - last > 3) {
            close();
            first = x;
        }
        last = x;
    }
    // Closes the last group, which no later gap would end.
    close();
    return centres;
}

TEST_F(MainWindowTest, ScaleNumbersStandCentredUnderTheirTicks) {
    struct Scale {
        const char *name;
        Rect bar;
        int ticks;
        std::vector<int> numbered;  // the tick index of each number, left to right
    };
    // The frequency bar has 13 ticks with a number on every second one. The ratio bar has 101
    // ticks with a number on every tenth.
    const Scale scales[] = {
        {"frequency", {30, 90, 240, 30}, 13, {0, 2, 4, 6, 8, 10, 12}},
        {"ratio", {550, 90, 240, 30}, 101, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
    };
    const QImage shown = grab();
    for (const Scale &sc : scales) {
        SCOPED_TRACE(sc.name);
        const std::vector<int> ticks = tickColumns(shown, sc.bar);
        ASSERT_EQ(ticks.size(), static_cast<size_t>(sc.ticks));
        const std::vector<double> numbers =
            numberCentres(shown, sc.bar.x - 10, sc.bar.x + sc.bar.width + 10, 120, 136);
        ASSERT_EQ(numbers.size(), sc.numbered.size());
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_NEAR(numbers[i], ticks[sc.numbered[i]] + 0.5, 1.0) << "number " << i;
    }
}

TEST_F(MainWindowTest, BothTrackBarsDrawTheirTicksAlikeInEveryState) {
    auto tickColours = [this](Rect bar) {
        std::vector<QRgb> colours;
        tickColumns(grab(), bar, &colours);
        // Sorting and then unique leave each distinct tick colour once, so ticks drawn in a single
        // colour give a one-element list.
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        return colours;
    };
    const std::vector<QRgb> frequency = tickColours({30, 90, 240, 30});
    ASSERT_EQ(frequency.size(), 1u) << "one colour for every tick";
    EXPECT_EQ(tickColours({550, 90, 240, 30}), frequency);
    // Hovered, at other values, in an inactive window: the same ticks.
    for (int id : {ctl::frequencySlider, ctl::ratioSlider}) {
        // An Enter event plus WA_UnderMouse makes each slider paint as hovered without a real
        // mouse.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(widget(id), &enter);
        widget(id)->setAttribute(Qt::WA_UnderMouse, true);
    }
    // Values 26 and 73 move both handles. The ticks must keep the first grab's colour, and the
    // frequency bar must keep all 13 ticks.
    window.controls.setState(ctl::frequencySlider, 26);
    window.controls.setState(ctl::ratioSlider, 73);
    EXPECT_EQ(tickColours({30, 90, 240, 30}), frequency);
    EXPECT_EQ(tickColours({550, 90, 240, 30}), frequency);
    EXPECT_EQ(tickColumns(grab(), {30, 90, 240, 30}).size(), 13u);
}

TEST_F(MainWindowTest, KeyboardStartsOnTheTestToggleAndTabSkipsWhatShowsNoFocus) {
    QWidget *client = window.controls.client();
    EXPECT_EQ(client->focusWidget(), widget(ctl::testToggle));
    // The Tab stops in their order: the commands, none of the display-only
    // controls, not the strip area.
    std::vector<QWidget *> stops;
    // Walks the focus chain once round, back to the client. It keeps only widgets Tab can reach:
    // Tab focus policy, visible within the client, and enabled.
    for (QWidget *w = client->nextInFocusChain(); w != client; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(client) && w->isEnabled())
            stops.push_back(w);
    for (int id : {ctl::frequencySlider, ctl::ratioSlider, ctl::stripScrollArea})
        EXPECT_EQ(std::count(stops.begin(), stops.end(), widget(id)), 0) << "control " << id;
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), widget(ctl::testToggle));
    for (int id : {ctl::idealDialButton, ctl::printButton, ctl::saveButton, ctl::helpButton,
                   ctl::exitButton, ctl::bounceButton})
        EXPECT_EQ(std::count(stops.begin(), stops.end(), widget(id)), 1) << "control " << id;
}

TEST_F(MainWindowTest, FocusRingStandsOutFromTheFrameBars) {
    QWidget *w = window.controls.window();
    // The window is activated so that the Active palette group, whose Highlight colour is read
    // next, is the one used for painting.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    const QColor highlight =
        widget(ctl::testToggle)->palette().color(QPalette::Active, QPalette::Highlight);
    const Rgb ring{static_cast<std::uint8_t>(highlight.red()),
                   static_cast<std::uint8_t>(highlight.green()),
                   static_cast<std::uint8_t>(highlight.blue())};
    const Rect toggle{1110, 10, 160, 25};
    const Rect print{1110, 80, 160, 25};
    widget(ctl::testToggle)->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(widget(ctl::testToggle)->hasFocus());
    QImage shown = grab();
    // A ring two pixels wide all round: both long sides and both ends.
    EXPECT_GE(countNear(shown, {1112, 12, 156, 2}, ring, 10), 150) << "top";
    EXPECT_GE(countNear(shown, {1112, 31, 156, 2}, ring, 10), 150) << "bottom";
    EXPECT_GE(countNear(shown, {1112, 14, 2, 17}, ring, 10), 30) << "left end";
    EXPECT_GE(countNear(shown, {1266, 14, 2, 17}, ring, 10), 30) << "right end";
    // The unfocused print button must show fewer than 10 ring-coloured pixels. Once it has focus,
    // it must show at least 300.
    EXPECT_LT(countNear(shown, print, ring, 10), 10) << "no ring without focus";
    // It moves with the focus.
    widget(ctl::printButton)->setFocus();
    QApplication::processEvents();
    shown = grab();
    EXPECT_GE(countNear(shown, print, ring, 10), 300);
    EXPECT_LT(countNear(shown, toggle, ring, 10), 10);
}

// A face that cannot be made leaves its view out; everything else is there.
TEST(MainWindowFailures, FaceThatCannotBeCreatedLeavesItsViewOut) {
    // This store refuses the two picture ids set below; every other control built after them must
    // still appear.
    test::RefusingPictureStore store;
    test::putStandInPictures(store);
    store.refused = [](int n) { return n == pic::frequencyGaugeFace || n == pic::digitHintImage; };
    test::QtWindowSession window(store);
    buildMainWindow(window.session);
    EXPECT_EQ(window.controls.widget(ctl::frequencyGauge), nullptr);
    EXPECT_EQ(window.controls.widget(ctl::digitHintPanel), nullptr);
    ASSERT_NE(window.controls.widget(ctl::ratioGauge), nullptr);
    // The ratio face is still built at its full 280 x 200.
    EXPECT_EQ(window.controls.widget(ctl::ratioGauge)->size(), QSize(280, 200));
    EXPECT_NE(window.controls.widget(ctl::frequencySlider), nullptr);
    EXPECT_EQ(window.controls.text(ctl::testToggle), "Prüfung EINSCHALTEN");
}

TEST(MainWindowFailures, MissingBuiltInPicturesLeaveEmptyViewsOfTheCreatedSize) {
    MemoryPictureStore store;  // no lamps, photo or help pictures
    test::QtWindowSession window(store);
    buildMainWindow(window.session);
    QApplication::processEvents();
    ASSERT_NE(window.controls.widget(ctl::digitLamp(1)), nullptr);
    // With no picture, a lamp keeps its created 10 x 10 size and the photo view keeps 100 x 100,
    // and the lamp still records digitLampOff as its picture.
    EXPECT_EQ(window.controls.widget(ctl::digitLamp(1))->size(), QSize(10, 10));
    EXPECT_EQ(window.controls.widget(ctl::dialPhotoView)->size(), QSize(100, 100));
    EXPECT_EQ(test::picture(window.controls, ctl::digitLamp(1)), pic::digitLampOff);
    // The lamp comes as soon as its picture is there.
    test::putStandInPictures(store);
    // Once the store holds the pictures, setting one resizes the view to that picture's 16 x 16.
    window.controls.setPicture(ctl::digitLamp(1), pic::digitLampOn);
    EXPECT_EQ(window.controls.widget(ctl::digitLamp(1))->size(), QSize(16, 16));
}

TEST_F(MainWindowTest, StartsInTheMeasurementLayout) {
    for (int id : {ctl::stripScrollArea, ctl::creditLabel, ctl::tenCycleLabel,
                   ctl::runningTimeButton, ctl::pulsePauseButton, ctl::leaveEvaluationButton})
        EXPECT_TRUE(test::isVisible(window.controls, id)) << id;
    for (int id = ctl::firstEvaluationFrameBar; id <= ctl::lastEvaluationFrameBar; ++id)
        EXPECT_TRUE(test::isVisible(window.controls, id)) << id;
    for (int id : {ctl::helpPicture, ctl::helpPageButton, ctl::dialTable, ctl::runningTimeChartView,
                   ctl::pulsePauseChartView})
        EXPECT_FALSE(test::isVisible(window.controls, id)) << id;
    for (int id : {ctl::testToggle, ctl::idealDialButton, ctl::printButton, ctl::saveButton,
                   ctl::helpButton, ctl::exitButton, ctl::bounceButton})
        EXPECT_TRUE(test::isEnabled(window.controls, id)) << id;
    // Start values: the toggle is off, the frequency slider at 14, the ratio slider at 0, and the
    // inner strip width is 1400, room for one strip.
    EXPECT_EQ(window.controls.state(ctl::testToggle), 0);
    EXPECT_EQ(window.controls.state(ctl::frequencySlider), 14);
    EXPECT_EQ(window.controls.state(ctl::ratioSlider), 0);
    EXPECT_EQ(window.controls.text(ctl::helpPageButton), "");
    EXPECT_EQ(test::scrollInnerWidth(window.controls, ctl::stripScrollArea), 1400);
    const std::string credit = window.controls.text(ctl::creditLabel);
    EXPECT_FALSE(credit.empty());
    const QImage shown = grab();
    EXPECT_GT(countNear(shown, {1190, 440, 80, 12}, {128, 128, 236}, 40), 3) << "credit line";
}

// The adapter line stands below the wiring picture, on the window's own
// background, readable in full even for the longest description.
TEST_F(MainWindowTest, TheWiringPageShowsTheAdapterLineBelowThePicture) {
    // Identity and timing entries are stored under the same port name as the selection. The help
    // button's action is then dispatched directly.
    window.session.selectedPort = "COM20";
    window.lines.identities["COM20"] = {"/dev/ttyUSB15", "ftdi_sio", "0403", "6015",
                                        "FT231X USB UART (Multi-Interface)"};
    LineTiming timing;
    timing.known = true;
    timing.waits = true;
    timing.countersUsed = false;
    timing.lowLatency = false;
    timing.realtime = false;
    window.lines.timings["COM20"] = timing;
    dispatchControl(window.session, ctl::helpButton);
    QApplication::processEvents();

    ASSERT_TRUE(test::isVisible(window.controls, ctl::adapterLabel));
    const std::string shownText = window.controls.text(ctl::adapterLabel);
    // rfind with start 0 can only match at position 0, so this checks that the shown text begins
    // with the port, device, driver and USB ids.
    EXPECT_EQ(shownText.rfind("COM20: /dev/ttyUSB15, Treiber ftdi_sio, USB 0403:6015", 0), 0u);
    QWidget *line = widget(ctl::adapterLabel);
    // QRect::bottom() is top + height - 1, so bottom() + 1 is the first row below the picture.
    EXPECT_GE(line->y(), widget(ctl::helpPicture)->geometry().bottom() + 1)
        << "the line covers the wiring picture";
    const QFontMetrics fm(line->font());
    EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(shownText)), line->width());
    const QImage shown = grab();
    EXPECT_GT(countNear(shown, {10, 432, 1200, 18}, colours::black, 60), 20) << "text in black";
}

TEST_F(MainWindowTest, EveryTextFitsItsControl) {
    // A text cut off at the control's edge is what a user of a fixed layout
    // sees first: every label and button text must fit the room it is given.
    for (const Expected &e : expectedControls()) {
        // Rows without text, the bars and the pictures, are skipped.
        if (e.text.empty()) continue;
        QWidget *w = widget(e.id);
        const QFontMetrics fm(w->font());
        // A button's text gets four pixels less than the button's width, for its frame. Both size
        // checks allow one pixel of slack.
        const int room = qobject_cast<QPushButton *>(w) ? w->width() - 4 : w->width();
        EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(window.controls.text(e.id))),
                  room + 1)
            << "control " << e.id << " \"" << e.text << "\"";
        EXPECT_LE(fm.height(), w->height() + 1) << "control " << e.id;
        // pixelSize() is -1 for a font sized in points, so this also requires every font to be
        // sized in pixels.
        EXPECT_GE(w->font().pixelSize(), 9) << "legible: control " << e.id;
    }
}

}  // namespace
}  // namespace kvl
