// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - taking a serial device only when no one else uses it,
// and giving it back as it was found.
#include "contacts/port_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "contacts/port_holders.h"
#include "contacts/system_console.h"

namespace kvl {

namespace {

// The devices this program holds, from their reservation until they have
// been given back, each with its holder's flag. Giving a device back may end
// on a thread of its own long after its holder let go, even while the
// program ends: the record is never destroyed.
struct OwnDevices {
    std::mutex mutex;
    std::condition_variable returned;
    std::map<dev_t, PortClaim::LetGo> held;
};

OwnDevices &ownDevices() {
    static OwnDevices *const devices = new OwnDevices;
    return *devices;
}

void forget(dev_t device, const PortClaim::LetGo &owner) {
    OwnDevices &own = ownDevices();
    {
        std::lock_guard<std::mutex> lock(own.mutex);
        const auto entry = own.held.find(device);
        if (entry != own.held.end() && entry->second == owner) own.held.erase(entry);
    }
    own.returned.notify_all();
}

}  // namespace

PortClaim::Reservation::~Reservation() {
    if (!m_owner) return;
    // The lock file goes before the device counts as given back: whoever
    // takes it next takes the lock file too.
    m_lock.release();
    forget(m_device, m_owner);
}

std::optional<PortClaim::Reservation> PortClaim::reserve(const std::string &devicePath,
                                                         const SystemRoots &roots, LetGo owner) {
    // Everything that can tell that the device is in use without opening it
    // comes first: opening a tty alone raises DTR and RTS, which resets many
    // a microcontroller board and disturbs whatever else is attached.
    struct stat node {};
    if (::stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return std::nullopt;
    if (isSystemConsole(node.st_rdev, devicePath, roots)) return std::nullopt;
    {
        // This program's own lock file names this process, which is alive:
        // a device this program holds or gives back is told apart here from
        // one that another program holds.
        OwnDevices &own = ownDevices();
        std::lock_guard<std::mutex> lock(own.mutex);
        if (!own.held.emplace(node.st_rdev, owner).second) return std::nullopt;
    }
    struct Undo {
        dev_t device;
        const LetGo &owner;
        bool keep = false;
        ~Undo() {
            if (!keep) forget(device, owner);
        }
    } undo{node.st_rdev, owner};
    if (UucpLock::heldByOther(devicePath, roots.lockFolders)) return std::nullopt;
    if (openedByAnotherProcess(node.st_rdev, roots.proc)) return std::nullopt;
    // Taken only now, so that a device in use leaves no lock file behind
    // even for a moment; a program that got its lock in between wins.
    std::optional<UucpLock> uucp = UucpLock::take(devicePath, roots.lockFolders);
    if (!uucp) return std::nullopt;
    undo.keep = true;
    return Reservation(devicePath, node.st_rdev, std::move(*uucp), std::move(owner));
}

std::unique_ptr<PortClaim> PortClaim::open(Reservation reservation) {
    const int fd =
        ::open(reservation.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The node may have been replaced meanwhile (an adapter plugged out and
    // another in); anything that is not a terminal (a missing adapter's node
    // masked with /dev/null) has no modem lines to read. The lock on the
    // descriptor keeps out a second open by this program (TIOCEXCL does not
    // stop a privileged one) and any other program that honours it.
    struct stat opened {};
    termios probe;
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != reservation.m_device ||
        tcgetattr(fd, &probe) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The exclusive flag belongs to the tty, not to this descriptor: clear
    // it only once it is this program's own.
    if (ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    const SavedLineState saved = SavedLineState::read(fd);
    return std::unique_ptr<PortClaim>(new PortClaim(fd, std::move(reservation), saved));
}

bool PortClaim::awaitReturn(const std::string &devicePath, Clock::time_point until) {
    struct stat node {};
    if (::stat(devicePath.c_str(), &node) != 0) return true;
    OwnDevices &own = ownDevices();
    std::unique_lock<std::mutex> lock(own.mutex);
    return own.returned.wait_until(lock, until, [&] {
        const auto entry = own.held.find(node.st_rdev);
        return entry == own.held.end() || !*entry->second;
    });
}

bool PortClaim::awaitReturn(const LetGo &owner, Clock::time_point until) {
    OwnDevices &own = ownDevices();
    std::unique_lock<std::mutex> lock(own.mutex);
    return own.returned.wait_until(lock, until, [&] {
        for (const auto &entry : own.held)
            if (entry.second == owner) return false;
        return true;
    });
}

PortClaim::~PortClaim() {
    m_saved.restore(m_fd);
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    ::close(m_fd);
    // The UUCP lock goes last, once the device is really free: the
    // reservation ends after this body.
}

}  // namespace kvl
