// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding the serial ports that can be used.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "contacts/port_names.h"
#include "platform/contact_lines.h"

namespace kvl {

// What probing COM1 .. COM26 found.
struct PortDiscovery {
    // Entry n holds "COM" and n + 1 when that port could be opened, else it
    // is empty.
    std::array<std::string, highestPortNumber> portList;
    int found = 0;
    // The highest-numbered port that could be opened; empty when none.
    std::string lastFound;
    // Why each port that exists could not be used, in words for the user,
    // so that one whose adapter another program holds is not left guessing.
    std::vector<std::string> refusals;
};

// Opens and closes every port name in turn; shows nothing.
PortDiscovery discoverPorts(ContactLines &lines);

}  // namespace kvl
