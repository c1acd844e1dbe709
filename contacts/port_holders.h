// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding other processes that have a device open.
#pragma once

#include <sys/types.h>

#include <string>

namespace kvl {

// The number of a process other than this one that holds a descriptor of
// the device (compared by device number, so another name or mount of the
// same node counts too), 0 when there is none. Only the processes whose
// descriptors this user may look at are seen; procRoot is normally "/proc".
pid_t otherProcessHolding(dev_t device, const std::string &procRoot);

// A process's program name as the system shows it ("ModemManager"), empty
// when it cannot be read.
std::string processName(pid_t pid, const std::string &procRoot);

}  // namespace kvl
