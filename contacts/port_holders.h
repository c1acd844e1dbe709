// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding other processes that have a device open.
#pragma once

#include <sys/types.h>

#include <string>

namespace kvl {

// Whether a process other than this one holds a descriptor of the device
// (compared by device number, so another name or mount of the same node
// counts too). Only the processes whose descriptors this user may look at
// are seen; procRoot is normally "/proc".
bool openedByAnotherProcess(dev_t device, const std::string &procRoot);

}  // namespace kvl
