// Korvalin dial tester - taking a serial device only when no one else uses it,
// and giving it back as it was found.
#pragma once

#include <memory>
#include <string>

#include "contacts/saved_line_state.h"
#include "contacts/system_roots.h"
#include "contacts/uucp_lock.h"

namespace kvl {

// An open descriptor of a device that this program alone holds, with the
// device's settings and modem-control outputs as they were at the open.
// Destroying the claim puts them back, closes the device and releases every
// lock.
class PortClaim {
public:
    // Nothing when the device is missing, is no terminal, carries the system
    // console, or is used by another program: that program's UUCP lock, one
    // of its descriptors, its lock on the device or the tty's exclusive flag
    // tells so. Nothing of such a device is changed. A device in use is
    // mostly recognised without opening it at all.
    static std::unique_ptr<PortClaim> take(const std::string &devicePath, const SystemRoots &roots);
    ~PortClaim();
    PortClaim(const PortClaim &) = delete;
    PortClaim &operator=(const PortClaim &) = delete;

    int fd() const { return m_fd; }
    const SavedLineState &saved() const { return m_saved; }

private:
    PortClaim(int fd, UucpLock lock, SavedLineState saved)
        : m_fd(fd), m_lock(std::move(lock)), m_saved(saved) {}
    int m_fd = -1;
    UucpLock m_lock;
    SavedLineState m_saved;
};

}  // namespace kvl
