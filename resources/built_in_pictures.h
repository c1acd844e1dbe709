// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the pictures built into the program.
#pragma once

#include "platform/picture.h"

namespace kvl {

// The drawings of resources/artwork, by file name.
namespace builtInArtwork {
constexpr const char *dialPhoto = "dial_photo";
constexpr const char *wiring = "wiring";
constexpr const char *relayInterface = "relay_interface";
constexpr const char *programIcon = "program_icon";
}  // namespace builtInArtwork

// Decodes the lamps 500 .. 701, the pictures 800, 900 and 901 and the program icon.
void loadBuiltInPictures(PictureStore &pictures);

}  // namespace kvl
