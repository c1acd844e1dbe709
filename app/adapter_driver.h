// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - which kernel driver serves a port.
#pragma once

#include <string>

namespace kvl {

// The kernel driver behind the device of a port name ("ftdi_sio",
// "serial8250", ...), looked up without opening the device; empty when
// unknown.
std::string adapterDriverOf(const std::string &portName);

}  // namespace kvl
