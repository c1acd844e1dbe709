// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what adapter a serial device is, as sysfs tells it.
#pragma once

#include <string>

#include "platform/port_report.h"

namespace kvl {

// The driver of the device and, for a USB adapter, the ids and product name
// of the USB device it belongs to. Reads only sysfs below sysRoot ("/sys"
// but for tests), never the device itself; what sysfs does not say stays
// empty.
AdapterIdentity readAdapterIdentity(const std::string &devicePath, const std::string &sysRoot);

}  // namespace kvl
