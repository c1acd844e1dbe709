// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the round lamps of the digit and contact displays.
#pragma once

#include "platform/colour.h"
#include "platform/picture.h"

namespace kvl {

namespace lampColours {
constexpr Rgb outline{0, 0, 0};
constexpr Rgb rim{128, 128, 128};
constexpr Rgb highlight{255, 255, 255};
}  // namespace lampColours

// A 16 x 16 lamp with a mask: a disc of 15 pixels across with a black
// outline, a grey rim, the body in `body` and a small white highlight at the
// upper left; outside the disc it is transparent.
Picture lampIcon(Rgb body);

}  // namespace kvl
