// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - why a port cannot be used, in the user's words.
#pragma once

#include <string>

#include "platform/port_report.h"

namespace kvl {

// The reason, with the way out, for a port that could not be opened, for
// example "COM5 (/dev/ttyUSB0) wird von ModemManager (Prozess 812) benutzt !"
// and a line on what to do. Lines end in "\n" but the last.
std::string portRefusalText(const std::string &portName, const PortRefusal &refusal);

// Whether the probe at start-up tells of the refusal: a name with no device
// behind it is simply not found, as on a machine without serial ports.
bool refusalWorthTelling(const PortRefusal &refusal);

}  // namespace kvl
