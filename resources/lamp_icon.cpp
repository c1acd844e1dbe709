// Korvalin dial tester - the round lamps, set pixel by pixel so that they
// stay crisp at their small size.
#include "resources/lamp_icon.h"

namespace kvl {

namespace {

constexpr int iconSize = 16;
// The disc is 15 pixels across, centred on pixel (7, 7); the last row and
// column stay transparent.
constexpr int centre = 7;

// Squared distances from the centre pixel, in pixels squared: the disc ends
// at radius 7.5, the outline is its outermost pixel ring, the rim the next.
constexpr int discLimit = 56;
constexpr int outlineFrom = 43;
constexpr int rimFrom = 30;

struct Spot {
    int x, y;
};
// The reflection of a light above left of the lamp.
constexpr Spot highlightSpots[] = {{4, 4}, {5, 4}, {4, 5}, {5, 3}, {3, 5}};

}  // namespace

Picture lampIcon(Rgb body) {
    Picture lamp = Picture::transparent(iconSize, iconSize);
    for (int y = 0; y < iconSize; ++y)
        for (int x = 0; x < iconSize; ++x) {
            const int dx = x - centre, dy = y - centre;
            const int d2 = dx * dx + dy * dy;
            if (d2 > discLimit) continue;
            lamp.setPixel(x, y,
                          d2 >= outlineFrom ? lampColours::outline
                          : d2 >= rimFrom   ? lampColours::rim
                                            : body);
        }
    for (Spot s : highlightSpots) lamp.setPixel(s.x, s.y, lampColours::highlight);
    return lamp;
}

}  // namespace kvl
