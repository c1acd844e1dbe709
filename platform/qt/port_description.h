// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the system knows of the adapter behind a
// serial device, for the test protocol.
#pragma once

#include <string>

namespace kvl {

// "/dev/ttyUSB0, FTDI FT232R USB UART (ftdi_sio)": the device, the maker
// and product the USB device names, and its driver, as far as sysfs (below
// sysRoot) tells them; the device alone when it tells nothing.
std::string describeSerialDevice(const std::string &devicePath,
                                 const std::string &sysRoot = "/sys");

}  // namespace kvl
