// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the round lamps, exact to the pixel so that they
// stay crisp at their small size.
#include "resources/lamp_icon.h"

#include <cmath>

namespace kvl {

namespace {

constexpr int iconSize = 16;
// The disc is 15 pixels across, centred on pixel (7, 7); the last row and
// column stay transparent.
constexpr int centre = 7;

// The disc ends at radius 7.5 around the centre pixel; the outline is its
// outermost pixel ring and the rim the next, each given by the squared
// distance of a pixel's centre from the centre pixel's (in pixels squared):
// the disc up to 56, the rim and body below 43, the body below 30.
constexpr double discLimit = 56;
constexpr double outlineFrom = 43;
constexpr double rimFrom = 30;

struct Spot {
    int x, y;
};
// The reflection of a light above left of the lamp.
constexpr Spot highlightSpots[] = {{4, 4}, {5, 4}, {4, 5}, {5, 3}, {3, 5}};

// Squared distances are whole numbers, so halfway to the next one is the edge.
double radiusBelow(double squaredFrom) {
    return std::sqrt(squaredFrom - 0.5);
}

}  // namespace

Picture lampIcon(Rgb body) {
    // Three discs one on the other, so that a high-density screen can draw
    // the same lamp round and smooth.
    Picture lamp = Picture::transparent(iconSize, iconSize);
    const double c = centre + 0.5;
    lamp.fillDisc(c, c, std::sqrt(discLimit), lampColours::outline);
    lamp.fillDisc(c, c, radiusBelow(outlineFrom), lampColours::rim);
    lamp.fillDisc(c, c, radiusBelow(rimFrom), body);
    for (Spot s : highlightSpots) lamp.fillBox(s.x, s.y, 1, 1, lampColours::highlight);
    return lamp;
}

}  // namespace kvl
