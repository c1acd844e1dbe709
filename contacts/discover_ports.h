// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding and choosing the serial port at start-up.
#pragma once

#include <string>

#include "platform/platform.h"

namespace kvl {

// Probes COM1 .. COM26, reports the outcome and sets selectedPort (empty when
// no port is usable).
void discoverPorts(Platform &platform, std::string &selectedPort);

}  // namespace kvl
