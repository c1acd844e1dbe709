// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the vector artwork built into the program, turned
// into pictures of exact pixel sizes.
#pragma once

#include <string>

#include "platform/picture.h"

namespace kvl {

enum class ArtworkBackground {
    White,        // a 24-bit picture; what the drawing leaves open stays white
    Transparent,  // a picture with a mask; what the drawing leaves open is transparent
};

// Renders the built-in drawing `name` (resources/artwork/<name>.svg) scaled
// to exactly width x height. A drawing that is not built in gives an empty
// picture of that size, so the window keeps its layout.
Picture renderArtwork(const std::string &name, int width, int height,
                      ArtworkBackground background = ArtworkBackground::White);

// The source text of a built-in drawing; empty when there is none.
std::string artworkSource(const std::string &name);

}  // namespace kvl
