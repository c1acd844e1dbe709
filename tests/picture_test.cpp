// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the pixel coverage of the drawing operations.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "platform/picture.h"
#include "platform/qt/qt_picture.h"

namespace kvl {
namespace {

// Counts the pixels of one colour inside the picture.
int count(const Picture &p, Rgb c) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) n += p.pixel(x, y) == c;
    return n;
}

TEST(Picture, NewPictureIsBlack) {
    Picture p(7, 5);
    EXPECT_EQ(p.width(), 7);
    EXPECT_EQ(p.height(), 5);
    // 7 by 5 is 35 pixels, so every pixel of a new picture must be black.
    EXPECT_EQ(count(p, colours::black), 35);
}

TEST(Picture, FilledBoxCoversWidthByHeightFromItsCorner) {
    Picture p(20, 20);
    // The box of width 5 and height 2 at (3, 4) covers columns 3..7 and rows 4..5, which is 5 * 2
    // = 10 pixels.
    p.fillBox(3, 4, 5, 2, colours::red);
    EXPECT_EQ(count(p, colours::red), 10);
    EXPECT_EQ(p.pixel(3, 4), colours::red);
    EXPECT_EQ(p.pixel(7, 5), colours::red);
    // Each of these three checks probes one pixel just outside one side: column 8, row 6 and
    // column 2.
    EXPECT_NE(p.pixel(8, 5), colours::red);
    EXPECT_NE(p.pixel(7, 6), colours::red);
    EXPECT_NE(p.pixel(2, 4), colours::red);
}

TEST(Picture, LineIncludesBothEndPointsAndIsCutAtTheEdge) {
    Picture p(10, 10);
    p.line(2, 3, 6, 3, colours::blue);
    // From x 2 to x 6 on one row is 5 pixels, so both end points count.
    EXPECT_EQ(count(p, colours::blue), 5);
    p.line(0, 9, 15, 9, colours::red);  // ends outside: cut, nothing wraps
    // Only columns 0..9 of the 16 exist, so 10 pixels stay red. A part that wrapped onto another
    // row or back to the left would change this count.
    EXPECT_EQ(count(p, colours::red), 10);
    Picture d(10, 10);
    d.line(0, 0, 9, 9, colours::red);
    // The diagonal has one pixel per column, 10 in all, and the last one is (9, 9).
    EXPECT_EQ(count(d, colours::red), 10);
    EXPECT_EQ(d.pixel(9, 9), colours::red);
    Picture v(10, 10);
    v.line(4, -5, 4, 20, colours::red);  // starts and ends outside
    // The line spans rows -5..20, but only rows 0..9 exist, hence 10.
    EXPECT_EQ(count(v, colours::red), 10);
}

TEST(Picture, LineByExtentDrawsNothingWhenEitherExtentIsZero) {
    struct Case {
        int w, h, pixels;
    };
    // A zero or negative width or height draws nothing. For the others the expected counts are 3
    // pixels for 3 by 1, 4 for 1 by 4 and 4 for 2 by 2.
    for (Case c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{-3, 2, 0}, Case{3, 1, 3}, Case{1, 4, 4},
                   Case{2, 2, 4}}) {
        // Each case gets a new picture so that the counts do not add up over the loop.
        Picture p(10, 10);
        p.lineByExtent(1, 1, c.w, c.h, colours::red);
        EXPECT_EQ(count(p, colours::red), c.pixels) << c.w << " x " << c.h;
    }
}

TEST(Picture, FilledCircleIsTwoRPlusOneAcross) {
    // Radius 0 must still give one pixel across and one down (2 * 0 + 1); radius 3 gives 7.
    for (int r : {0, 1, 3, 4}) {
        Picture p(30, 30);
        p.fillCircle(15, 15, r, colours::red);
        int across = 0, down = 0;
        for (int x = 0; x < 30; ++x) across += p.pixel(x, 15) == colours::red;
        for (int y = 0; y < 30; ++y) down += p.pixel(15, y) == colours::red;
        EXPECT_EQ(across, 2 * r + 1) << "r " << r;
        EXPECT_EQ(down, 2 * r + 1) << "r " << r;
        // The corner of the bounding square lies r * sqrt(2) from the centre, outside the circle.
        // For r 0 that point is the red centre itself, so the check is skipped.
        if (r > 0) {
            EXPECT_NE(p.pixel(15 - r, 15 - r), colours::red) << "corner of r " << r;
        }
    }
}

TEST(Picture, RoundedBoxLeavesItsCornersAndFillsItsEdgesMidway) {
    Picture p(40, 30);
    // The corners have a 10 by 10 rounding and the box covers the whole 40 by 30 picture, so only
    // the rounding can leave a pixel black.
    p.fillRoundedBox(0, 0, 40, 30, 10, 10, colours::white);
    EXPECT_EQ(p.pixel(0, 0), colours::black);
    EXPECT_EQ(p.pixel(39, 29), colours::black);
    EXPECT_EQ(p.pixel(20, 0), colours::white);
    EXPECT_EQ(p.pixel(0, 15), colours::white);
    EXPECT_EQ(p.pixel(39, 15), colours::white);
    EXPECT_EQ(p.pixel(20, 29), colours::white);
}

TEST(Picture, TextStandsBelowAndRightOfItsTopLeftCorner) {
    Picture p(200, 60);
    // On a white ground, any pixel that is not white belongs to the text.
    p.fillBox(0, 0, 200, 60, colours::white);
    p.text(50, 20, "Hz", colours::red);
    // The start values lie outside the picture, so the first text pixel found replaces them.
    int minX = 1000, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (p.pixel(x, y) != colours::white) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                EXPECT_EQ(p.pixel(x, y), colours::red) << "no blended pixels";
            }
    // The glyphs may begin up to 3 pixels right of x 50 and must stay within rows 20..36.
    EXPECT_GE(minX, 50);
    EXPECT_LE(minX, 53);
    EXPECT_GE(minY, 20);
    EXPECT_LE(maxY, 20 + 16);
}

TEST(Picture, RotatedTextReadsUpwardAboveItsPoint) {
    Picture p(60, 200);
    p.fillBox(0, 0, 60, 200, colours::white);
    p.rotatedText(20, 140, "Raster = 10/100ms", 90, colours::black);
    int minY = 1000, maxY = -1, minX = 1000;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 60; ++x)
            if (p.pixel(x, y) != colours::white) {
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                minX = std::min(minX, x);
            }
    // Nothing lies below y 140, because text turned by 90 degrees runs upward from its point.
    EXPECT_LE(maxY, 140);
    EXPECT_LT(minY, 140 - 60);  // runs upward a long way
    // Nothing is drawn left of x 20 either.
    EXPECT_GE(minX, 20);
}

TEST(Picture, ScaledAndUnscaledCopies) {
    Picture src(2, 1);
    src.setPixel(0, 0, colours::red);
    src.setPixel(1, 0, colours::blue);
    Picture dst(10, 10);
    // An unscaled copy puts each source pixel one to one at (3, 3) and (4, 3). (5, 3) lies past
    // the source's width of 2.
    dst.drawPicture(src, 3, 3);
    EXPECT_EQ(dst.pixel(3, 3), colours::red);
    EXPECT_EQ(dst.pixel(4, 3), colours::blue);
    EXPECT_EQ(dst.pixel(5, 3), colours::black);
    Picture big(10, 10);
    // Scaled to 8 by 4, each source pixel becomes a 4 by 4 block: red in columns 0..3 and blue in
    // columns 4..7. (8, 0) and (0, 4) fall outside the target.
    big.drawPictureScaled(src, 0, 0, 8, 4);
    EXPECT_EQ(big.pixel(0, 0), colours::red);
    EXPECT_EQ(big.pixel(3, 3), colours::red);
    EXPECT_EQ(big.pixel(4, 0), colours::blue);
    EXPECT_EQ(big.pixel(7, 3), colours::blue);
    EXPECT_EQ(big.pixel(8, 0), colours::black);
    EXPECT_EQ(big.pixel(0, 4), colours::black);
}

TEST(Picture, DiscCoversThePixelsWhoseCentresLieWithinItsRadius) {
    Picture p(16, 16);
    p.fillDisc(7.5, 7.5, 2.0, colours::red);
    // The centre pixel, its four neighbours and the next four out along the
    // axes (distance 2); the diagonal ones at 1.41 as well, not those at 2.24.
    EXPECT_EQ(count(p, colours::red), 13);
    // Taking each pixel's centre at x + 0.5, y + 0.5: (7, 5) lies exactly 2.0 away, so the edge
    // counts in. (8, 8) lies 1.41 away, and (8, 5) lies sqrt(1 + 4) = 2.24 away and stays out.
    EXPECT_EQ(p.pixel(7, 5), colours::red);
    EXPECT_EQ(p.pixel(8, 8), colours::red);
    EXPECT_NE(p.pixel(8, 5), colours::red);
}

// The same drawing at twice the density: as large, sharp, and alike to the
// exact pixels where they are plain; the exact pixels stay as they were.
TEST(Picture, SharpPictureIsTheSameDrawingAtTheDensityAsked) {
    Picture p(40, 20);
    p.fillBox(0, 0, 40, 20, colours::white);
    p.fillRoundedBox(2, 2, 36, 16, 4, 4, colours::blue);
    p.fillCircle(10, 10, 3, colours::red);
    p.line(0, 19, 39, 19, colours::black);
    p.text(14, 3, "ab", colours::black);
    // This copy shows at the end that making the sharp image changed no pixel of p.
    const Picture before = p;
    const QImage sharp = sharpImage(p, 2);
    ASSERT_FALSE(sharp.isNull());
    // Density 2 doubles both sides, from 40 by 20 to 80 by 40, and the Qt image records the ratio
    // 2.
    EXPECT_EQ(sharp.size(), QSize(80, 40));
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2.0);
    auto at = [&](int x, int y) { return sharp.pixelColor(x, y); };
    // Logical pixel (5, 5) maps to device pixels 10..11. 2 * x + 1 picks the second of the pair,
    // which lies well inside the logical pixel.
    EXPECT_EQ(at(2 * 5 + 1, 2 * 5 + 1), QColor(0, 0, 255)) << "inside the blue box";
    EXPECT_EQ(at(2 * 10 + 1, 2 * 10 + 1), QColor(255, 0, 0)) << "the red disc's middle";
    EXPECT_EQ(at(0, 0), QColor(255, 255, 255)) << "the corner outside the rounded box";
    // The line on logical row 19 must cover both device rows 38 and 39.
    EXPECT_EQ(at(20, 39), QColor(0, 0, 0)) << "the bottom line, both device rows";
    EXPECT_EQ(at(20, 38), QColor(0, 0, 0));
    // The disc's edge falls inside pixel pairs: drawn, not enlarged.
    int mixed = 0;
    // Device rows and columns 12..29 frame the disc of radius 3 around logical (10, 10), which is
    // device (20, 20). Pixels there that are neither pure red nor pure blue are edge shading.
    for (int y = 12; y < 30; ++y)
        for (int x = 12; x < 30; ++x) {
            const QColor c = at(x, y);
            mixed += c != QColor(255, 0, 0) && c != QColor(0, 0, 255);
        }
    // More than 8 such pixels show the edge was drawn again at density 2, not each logical pixel
    // enlarged to a 2 by 2 block of one colour.
    EXPECT_GT(mixed, 8);
    // ASSERT stops at the first changed pixel instead of reporting up to 800 failures.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(p.pixel(x, y), before.pixel(x, y));
}

TEST(Picture, PixelsSetOneByOneHaveNoSharpDrawing) {
    Picture drawn(10, 10);
    drawn.fillBox(0, 0, 10, 10, colours::red);
    // A picture made only by a drawing operation has a sharp image.
    EXPECT_FALSE(sharpImage(drawn, 2).isNull());
    Picture copy = drawn;
    copy.setPixel(3, 3, colours::blue);
    // The test expects a copy with one pixel set on its own to lose its sharp image.
    EXPECT_TRUE(sharpImage(copy, 2).isNull()) << "its pixels are no longer the drawing's";
    EXPECT_FALSE(sharpImage(drawn, 2).isNull()) << "the copy it came from keeps its drawing";
    // Copying in a picture without a drawing keeps the drawing going with its pixels.
    Picture holder(20, 10);
    // The holder is 20 by 10, and the copy lands at columns 5..14.
    holder.drawPicture(copy, 5, 0);
    const QImage sharp = sharpImage(holder, 2);
    ASSERT_FALSE(sharp.isNull());
    // Logical (8, 3) of the holder is (3, 3) of the copy, the blue pixel. At device (17, 7) it
    // must still look more blue than red.
    const QColor set = sharp.pixelColor(2 * 8 + 1, 2 * 3 + 1);
    EXPECT_GT(set.blue(), set.red()) << "the pixel set on its own, enlarged";
    // Logical (12, 7) is (7, 7) of the copy, which is red.
    EXPECT_EQ(sharp.pixelColor(2 * 12, 2 * 7), QColor(255, 0, 0));
    EXPECT_EQ(sharp.pixelColor(2 * 2, 2 * 7), QColor(0, 0, 0)) << "the holder's own black";
}

TEST(PictureStore, CreateReplacesThePictureOfThatNumber) {
    MemoryPictureStore store;
    // Pictures in the store are numbered; 31 is the number used here.
    Picture *first = store.create(31, 4, 4);
    ASSERT_NE(first, nullptr);
    first->fillBox(0, 0, 4, 4, colours::red);
    Picture *again = store.create(31, 4, 4);
    ASSERT_NE(again, nullptr);
    // Creating number 31 again must give a new black picture, not the red one.
    EXPECT_EQ(again->pixel(0, 0), colours::black);
    // Only 31 was created, so a lookup of 32 finds nothing.
    EXPECT_EQ(store.find(32), nullptr);
}

}  // namespace
}  // namespace kvl
