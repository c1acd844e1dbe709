// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - where the system tells who is using a serial device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contacts/port_holders.h"

namespace kvl {

// The places are fixed on Linux; tests point them at folders of their own
// so that they can play another program's lock or the machine's console.
struct SystemRoots {
    // UUCP lock folders: every one is honoured, the first writable one
    // takes this program's lock. /var/lock is the older name (often a link
    // to /run/lock), still used by some programs.
    std::vector<std::string> lockFolders{"/run/lock", "/var/lock"};
    std::string proc = "/proc";
    std::string sys = "/sys";
    // While set, who holds which device as one look through proc found it,
    // instead of a look for each device (during the start-up probe).
    std::shared_ptr<const DeviceHolders> holders;
};

}  // namespace kvl
