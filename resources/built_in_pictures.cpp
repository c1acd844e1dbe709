// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the pictures built into the program: the lamps are
// drawn pixel by pixel, everything else is vector artwork from
// resources/artwork rendered once at start-up at its exact size.
#include "resources/built_in_pictures.h"

#include "platform/artwork.h"
#include "platform/picture_catalogue.h"
#include "resources/lamp_icon.h"

namespace kvl {

namespace {

struct LampPicture {
    int number;
    Rgb body;
};

// In the order in which the start sequence decodes them.
constexpr LampPicture lampPictures[] = {
    {pic::digitLampOff, {0, 91, 91}},     {pic::digitLampOn, {0, 255, 0}},
    {pic::highDigitLampOff, {128, 0, 0}}, {pic::highDigitLampOn, {255, 0, 0}},
    {pic::contactLampOff, {170, 170, 0}}, {pic::contactLampOn, {255, 255, 0}},
};

struct ArtworkPicture {
    int number;
    const char *name;
    int width, height;
};

constexpr ArtworkPicture artworkPictures[] = {
    {pic::dialPhoto, builtInArtwork::dialPhoto, 200, 200},
    {pic::wiringPicture, builtInArtwork::wiring, 1200, 200},
    {pic::relayInterfacePicture, builtInArtwork::relayInterface, 1200, 200},
};

constexpr int programIconSize = 32;

}  // namespace

void loadBuiltInPictures(PictureStore &pictures) {
    for (const LampPicture &lamp : lampPictures) pictures.put(lamp.number, lampIcon(lamp.body));
    for (const ArtworkPicture &art : artworkPictures)
        pictures.put(art.number, renderArtwork(art.name, art.width, art.height));
    pictures.put(pic::programIcon, renderArtwork(builtInArtwork::programIcon, programIconSize,
                                                 programIconSize, ArtworkBackground::Transparent));
}

}  // namespace kvl
