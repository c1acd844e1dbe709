// Korvalin dial tester - taking a serial device only when no one else uses it,
// and giving it back as it was found.
#ifndef _WIN32
#include "contacts/port_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contacts/port_holders.h"
#include "contacts/system_console.h"

namespace kvl {

std::unique_ptr<PortClaim> PortClaim::take(const std::string &devicePath,
                                           const SystemRoots &roots) {
    // Everything that can tell that the device is in use without opening it
    // comes first: opening a tty alone raises DTR and RTS, which resets many
    // a microcontroller board and disturbs whatever else is attached.
    struct stat node {};
    if (::stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return nullptr;
    if (isSystemConsole(node.st_rdev, devicePath, roots)) return nullptr;
    if (UucpLock::heldByOther(devicePath, roots.lockFolders)) return nullptr;
    if (openedByAnotherProcess(node.st_rdev, roots.proc)) return nullptr;
    // Taken only now, so that a device in use leaves no lock file behind
    // even for a moment; a program that got its lock in between wins.
    std::optional<UucpLock> lock = UucpLock::take(devicePath, roots.lockFolders);
    if (!lock) return nullptr;

    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The node may have been replaced meanwhile (an adapter plugged out and
    // another in); anything that is not a terminal (a missing adapter's node
    // masked with /dev/null) has no modem lines to read. The lock on the
    // descriptor keeps out a second open by this program (TIOCEXCL does not
    // stop a privileged one) and any other program that honours it.
    struct stat opened {};
    termios probe;
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != node.st_rdev || tcgetattr(fd, &probe) != 0 ||
        flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The exclusive flag belongs to the tty, not to this descriptor: clear
    // it only once it is this program's own.
    if (ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<PortClaim>(
        new PortClaim(fd, std::move(*lock), SavedLineState::read(fd)));
}

PortClaim::~PortClaim() {
    m_saved.restore(m_fd);
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    ::close(m_fd);
    // The UUCP lock goes last, once the device is really free: m_lock is
    // released after this body.
}

}  // namespace kvl
#endif  // _WIN32
