// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - recognising the machine's own console line.
#pragma once

#include <sys/types.h>

#include <string>

#include "contacts/system_roots.h"

namespace kvl {

// Whether the device (its number, and its path for the case where the
// system gives only a name) carries the system console. Such a line is never
// opened: the kernel writes its messages there and a login may be waiting
// on it, and 300 baud would end both.
bool isSystemConsole(dev_t device, const std::string &devicePath, const SystemRoots &roots);

}  // namespace kvl
