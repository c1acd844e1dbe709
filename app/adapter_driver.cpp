// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - which kernel driver serves a port.
#include "app/adapter_driver.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "contacts/port_names.h"
#include "contacts/tty_modem_status.h"

namespace kvl {

std::string adapterDriverOf(const std::string &portName) {
    const auto device = devicePathForPort(portName);
    if (!device) return {};
    // stat only: the device node is never opened here.
    struct stat node {};
    if (::stat(device->c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return {};
    return TtyModemStatus::driverOf(major(node.st_rdev), minor(node.st_rdev));
}

}  // namespace kvl
