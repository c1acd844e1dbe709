// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding other processes that have a device open.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace kvl {

// Which processes other than this one hold which character devices, from
// one look through procRoot: the start-up probe looks once for all the
// port names it tries rather than once for each device.
class DeviceHolders {
public:
    static DeviceHolders scan(const std::string &procRoot);
    // The process that holds the device; 0 when none was seen.
    pid_t holderOf(dev_t device) const;

private:
    std::map<dev_t, pid_t> m_holders;
};

// The number of a process other than this one that holds a descriptor of
// the device (compared by device number, so another name or mount of the
// same node counts too), 0 when there is none. Only the processes whose
// descriptors this user may look at are seen; procRoot is normally "/proc".
pid_t otherProcessHolding(dev_t device, const std::string &procRoot);

// A process's program name as the system shows it ("ModemManager"), empty
// when it cannot be read.
std::string processName(pid_t pid, const std::string &procRoot);

}  // namespace kvl
