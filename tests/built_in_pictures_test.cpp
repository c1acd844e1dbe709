// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the built-in pictures: exact sizes and formats,
// the drawn lamps pixel by pixel, the artwork not blank, and the socket pins
// of the help pictures against the contact lines and the README.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/artwork.h"
#include "platform/catalogue.h"
#include "platform/contact_lines.h"
#include "resources/built_in_pictures.h"
#include "resources/lamp_icon.h"

namespace kvl {
namespace {

// Loaded once for the whole program: every test reads the same pictures.
PictureStore &loadedPictures() {
    static MemoryPictureStore pictures;
    static const bool loaded = (loadBuiltInPictures(pictures), true);
    (void)loaded;
    return pictures;
}

const Picture &picture(int number) {
    const Picture *p = loadedPictures().find(number);
    if (!p) throw std::runtime_error("picture " + std::to_string(number) + " missing");
    return *p;
}

int luminance(Rgb c) {
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// Share (0..1) of the pixels in the rectangle whose luminance lies in [low, high].
double shareInLuminance(const Picture &p, int x0, int y0, int w, int h, int low, int high) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const int l = luminance(p.pixel(x, y));
            n += l >= low && l <= high;
        }
    return double(n) / (double(w) * h);
}

TEST(BuiltInPictures, EveryPictureHasItsExactSizeAndFormat) {
    struct Case {
        int number;
        int width, height;
        bool masked;
    };
    const Case cases[] = {
        {pic::digitLampOff, 16, 16, true},
        {pic::digitLampOn, 16, 16, true},
        {pic::highDigitLampOff, 16, 16, true},
        {pic::highDigitLampOn, 16, 16, true},
        {pic::contactLampOff, 16, 16, true},
        {pic::contactLampOn, 16, 16, true},
        {pic::dialPhoto, 200, 200, false},
        {pic::wiringPicture, 1200, 200, false},
        {pic::relayInterfacePicture, 1200, 200, false},
        {pic::programIcon, 32, 32, true},
    };
    for (const Case &c : cases) {
        const Picture &p = picture(c.number);
        EXPECT_EQ(p.width(), c.width) << c.number;
        EXPECT_EQ(p.height(), c.height) << c.number;
        EXPECT_EQ(p.hasAlpha(), c.masked) << c.number;
        // 24-bit pictures hand out their rows as red, green, blue bytes.
        if (!c.masked) {
            EXPECT_NE(p.rgbRow(0), nullptr) << c.number;
        }
    }
}

TEST(BuiltInPictures, LampsAreRoundWithOutlineRimBodyAndHighlight) {
    const std::map<int, Rgb> bodies = {
        {pic::digitLampOff, {0, 91, 91}},     {pic::digitLampOn, {0, 255, 0}},
        {pic::highDigitLampOff, {128, 0, 0}}, {pic::highDigitLampOn, {255, 0, 0}},
        {pic::contactLampOff, {170, 170, 0}}, {pic::contactLampOn, {255, 255, 0}},
    };
    const Rgb grey{128, 128, 128};
    for (const auto &[number, body] : bodies) {
        SCOPED_TRACE(number);
        const Picture &lamp = picture(number);
        // The disc is 15 pixels across around pixel (7, 7): the window shows
        // through everywhere outside it, nothing inside it is see-through.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double dx = x - 7, dy = y - 7;
                const double d2 = dx * dx + dy * dy;
                if (d2 > 7.6 * 7.6) {
                    EXPECT_EQ(lamp.alpha(x, y), 0) << x << "," << y;
                }
                if (d2 <= 6.9 * 6.9) {
                    EXPECT_EQ(lamp.alpha(x, y), 255) << x << "," << y;
                }
            }
        for (int x : {0, 15})
            for (int y : {0, 15}) EXPECT_EQ(lamp.alpha(x, y), 0);
        // Black outline at the four extremes of the disc, grey rim just inside.
        for (auto [x, y] : {std::pair{7, 0}, {0, 7}, {14, 7}, {7, 14}})
            EXPECT_EQ(lamp.pixel(x, y), colours::black) << x << "," << y;
        for (auto [x, y] : {std::pair{7, 1}, {1, 7}, {13, 7}, {7, 13}})
            EXPECT_EQ(lamp.pixel(x, y), grey) << x << "," << y;
        // The body colour fills the middle and the lower right.
        for (auto [x, y] : {std::pair{7, 7}, {8, 8}, {10, 10}, {7, 10}, {10, 7}})
            EXPECT_EQ(lamp.pixel(x, y), body) << x << "," << y;
        // The white highlight sits in the upper left quarter only.
        int upperLeftWhite = 0, otherWhite = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (lamp.alpha(x, y) == 0 || lamp.pixel(x, y) != colours::white) continue;
                (x < 7 && y < 7 ? upperLeftWhite : otherWhite) += 1;
            }
        EXPECT_GE(upperLeftWhite, 2);
        EXPECT_LE(upperLeftWhite, 8);
        EXPECT_EQ(otherWhite, 0);
    }
}

TEST(BuiltInPictures, ProgramIconIsABlackPictogramOnTransparency) {
    const Picture &icon = picture(pic::programIcon);
    int opaqueBlack = 0, transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (icon.alpha(x, y) == 0)
                ++transparent;
            else if (icon.alpha(x, y) == 255 && luminance(icon.pixel(x, y)) < 40)
                ++opaqueBlack;
        }
    EXPECT_GE(opaqueBlack, 200);
    EXPECT_GE(transparent, 200);
    EXPECT_EQ(icon.alpha(0, 0), 0);
    EXPECT_EQ(icon.alpha(31, 0), 0);
}

TEST(BuiltInPictures, DialPhotoShowsADarkDialWithABrightFingerPlateInAFrame) {
    const Picture &dial = picture(pic::dialPhoto);
    // The black dial body and number ring, and the bright finger plate.
    EXPECT_GE(shareInLuminance(dial, 0, 0, 200, 200, 0, 50), 0.20);
    EXPECT_GE(shareInLuminance(dial, 0, 0, 200, 200, 200, 255), 0.20);
    // The finger plate is bright between the centre card and the holes...
    EXPECT_GE(luminance(dial.pixel(100, 100 + 40)), 170);
    // ...and the rim of the dial is black.
    EXPECT_LE(luminance(dial.pixel(100, 100 - 85)), 60);
    // A thin frame: the outermost pixels are much darker than the backdrop
    // a few pixels further in.
    struct EdgePoint {
        int x, y, inX, inY;
    };
    for (EdgePoint e :
         {EdgePoint{10, 0, 10, 3}, {0, 10, 3, 10}, {199, 10, 196, 10}, {10, 199, 10, 196}})
        EXPECT_LT(luminance(dial.pixel(e.x, e.y)) + 60, luminance(dial.pixel(e.inX, e.inY)))
            << e.x << "," << e.y;
}

// Rows of the rectangle in which at least one pixel is dark: text lines and
// drawn wires leave them, an empty or flat picture does not.
int rowsWithDarkPixels(const Picture &p, int x0, int y0, int w, int h) {
    int rows = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (luminance(p.pixel(x, y)) < 90) {
                ++rows;
                break;
            }
    return rows;
}

int pixelsNear(const Picture &p, Rgb colour) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgb c = p.pixel(x, y);
            n += std::abs(c.r - colour.r) < 30 && std::abs(c.g - colour.g) < 30 &&
                 std::abs(c.b - colour.b) < 30;
        }
    return n;
}

TEST(BuiltInPictures, HelpPicturesCarryDrawingAndText) {
    struct Case {
        int number;
        int textLeft;  // the explanation fills the right-hand part up to the frame
    };
    for (Case c : {Case{pic::wiringPicture, 660}, Case{pic::relayInterfacePicture, 780}}) {
        SCOPED_TRACE(c.number);
        const Picture &p = picture(c.number);
        // Mostly white paper with dark lines on it.
        EXPECT_GE(shareInLuminance(p, 0, 0, p.width(), p.height(), 235, 255), 0.6);
        // The socket at the left: its dark insulator and the solder cups.
        EXPECT_GE(shareInLuminance(p, 20, 45, 130, 70, 0, 90), 0.25);
        // The text column: several lines of dark glyphs.
        EXPECT_GE(rowsWithDarkPixels(p, c.textLeft, 5, 1190 - c.textLeft, 190), 60);
        // The wires to DCD, DSR and RI keep their colours.
        EXPECT_GE(pixelsNear(p, {192, 0, 0}), 200);
        EXPECT_GE(pixelsNear(p, {0, 120, 0}), 200);
        EXPECT_GE(pixelsNear(p, {0, 72, 200}), 200);
    }
}

// The pin number written on each line's solder cup, read from the drawing's source.
std::map<std::string, int> pinLabels(const std::string &svg) {
    std::map<std::string, int> pins;
    const std::regex label(R"re(<text id="pin-([A-Z]+)"[^>]*>\s*([0-9]+)\s*</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label);
         it != std::sregex_iterator(); ++it)
        pins[(*it)[1]] = std::stoi((*it)[2]);
    return pins;
}

const std::map<std::string, int> &pinsOfTheContactLines() {
    static const std::map<std::string, int> pins = {
        {"DCD", socketPin(ModemLine::Dcd)},
        {"DSR", socketPin(ModemLine::Dsr)},
        {"RI", socketPin(ModemLine::Ri)},
        {"RTS", rtsSocketPin},
    };
    return pins;
}

TEST(BuiltInPictures, SocketPinsOfBothHelpPicturesMatchTheContactLines) {
    for (const char *name : {builtInArtwork::wiring, builtInArtwork::relayInterface}) {
        SCOPED_TRACE(name);
        const std::string svg = artworkSource(name);
        ASSERT_FALSE(svg.empty());
        EXPECT_EQ(pinLabels(svg), pinsOfTheContactLines());
    }
}

TEST(BuiltInPictures, ReadmeWiringTableMatchesTheContactLines) {
    const char *source = std::getenv("KVL_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "KVL_SOURCE_DIR not set: README not checked";
    std::ifstream readme(std::string(source) + "/README.md");
    ASSERT_TRUE(readme) << "README.md not found under " << source;
    std::stringstream text;
    text << readme.rdbuf();
    const std::string s = text.str();
    // Rows of the wiring table: "| 7 | RTS (driven ...) | common wire ... |".
    std::map<std::string, int> pins;
    const std::regex row(R"re(\|\s*([0-9])\s*\|\s*(RTS|DCD|DSR|RI)\b)re");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), row); it != std::sregex_iterator();
         ++it)
        pins[(*it)[2]] = std::stoi((*it)[1]);
    EXPECT_EQ(pins, pinsOfTheContactLines());
}

}  // namespace
}  // namespace kvl
