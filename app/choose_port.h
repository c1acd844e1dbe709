// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - settling on the serial port at start-up.
#pragma once

#include <string>

#include "platform/platform.h"

namespace kvl {

// Probes COM1 .. COM26, tells the user what it found (and why ports that
// exist cannot be used), lets the user choose where more than one works and
// sets selectedPort (empty when no port is usable).
void choosePort(Platform &platform, std::string &selectedPort);

}  // namespace kvl
