// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - taking a serial device only when no one else uses it,
// and giving it back as it was found.
#include "contacts/port_claim.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "contacts/port_holders.h"
#include "contacts/system_console.h"

namespace kvl {

namespace {

// The devices this program holds, from their reservation until they have
// been given back, each with its holder's flag. Giving a device back may end
// on a thread of its own long after its holder let go, even while the
// program ends: the record is never destroyed.
struct OwnDevices {
    struct Holder {
        PortClaim::LetGo owner;
        // This program's UUCP lock of the device; empty while there is none.
        std::string lockFile;
    };
    std::mutex mutex;
    std::condition_variable returned;
    std::map<dev_t, Holder> held;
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
        if (entry != own.held.end() && entry->second.owner == owner) own.held.erase(entry);
    }
    own.returned.notify_all();
}

void noteLockFile(dev_t device, const PortClaim::LetGo &owner, const std::string &lockFile) {
    OwnDevices &own = ownDevices();
    std::lock_guard<std::mutex> lock(own.mutex);
    const auto entry = own.held.find(device);
    if (entry != own.held.end() && entry->second.owner == owner) entry->second.lockFile = lockFile;
}

// Whether sysfs files the device under another class than tty: a node
// masked with /dev/null, say, which other processes hold open all the time
// and which has no modem lines. Pseudo-terminals have no sysfs entry and
// count as terminals, as does any device when sysfs says nothing.
bool knownNotATerminal(dev_t device, const std::string &sysRoot) {
    const std::string link = sysRoot + "/dev/char/" + std::to_string(major(device)) + ":" +
                             std::to_string(minor(device)) + "/subsystem";
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string subsystem(target, static_cast<std::size_t>(n));
    return subsystem.substr(subsystem.find_last_of('/') + 1) != "tty";
}

// The login name of this program's user, empty when the system does not say.
std::string userName() {
    passwd entry{};
    passwd *found = nullptr;
    char buffer[1024];
    if (getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found) return {};
    return found->pw_name;
}

// Why the open of a device failed, from its errno.
void refuseOpen(PortRefusal &refusal, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            refusal.reason = PortRefusal::Reason::NoPermission;
            refusal.userName = userName();
            break;
        case EBUSY:
            // Another program set the tty's exclusive flag.
            refusal.reason = PortRefusal::Reason::InUse;
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO:
            // The node is there but no hardware answers behind it: a
            // built-in UART the firmware announced but the board lacks, or
            // an adapter pulled out a moment ago.
            refusal.reason = PortRefusal::Reason::Missing;
            break;
        default:
            refusal.reason = PortRefusal::Reason::OpenFailed;
            refusal.error = error;
            break;
    }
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
                                                         const SystemRoots &roots, LetGo owner,
                                                         PortRefusal *why) {
    PortRefusal unasked;
    PortRefusal &refusal = why ? *why : unasked;
    refusal = PortRefusal{};
    refusal.device = devicePath;
    const auto refuse = [&](PortRefusal::Reason reason) {
        refusal.reason = reason;
        return std::nullopt;
    };
    // Everything that can tell that the device is in use without opening it
    // comes first: opening a tty alone raises DTR and RTS, which resets many
    // a microcontroller board and disturbs whatever else is attached.
    struct stat node {};
    if (::stat(devicePath.c_str(), &node) != 0) return refuse(PortRefusal::Reason::Missing);
    if (!S_ISCHR(node.st_mode) || knownNotATerminal(node.st_rdev, roots.sys))
        return refuse(PortRefusal::Reason::NotATerminal);
    if (isSystemConsole(node.st_rdev, devicePath, roots))
        return refuse(PortRefusal::Reason::Console);
    {
        // This program's own lock file names this process, which is alive:
        // a device this program holds or gives back is told apart here from
        // one that another program holds.
        OwnDevices &own = ownDevices();
        std::lock_guard<std::mutex> lock(own.mutex);
        const auto [entry, added] = own.held.emplace(node.st_rdev, OwnDevices::Holder{owner, {}});
        if (!added)
            return refuse(*entry->second.owner ? PortRefusal::Reason::StillReleasing
                                               : PortRefusal::Reason::AlreadyOpen);
    }
    struct Undo {
        dev_t device;
        const LetGo &owner;
        bool keep = false;
        ~Undo() {
            if (!keep) forget(device, owner);
        }
    } undo{node.st_rdev, owner};
    if (UucpLock::heldByOther(devicePath, roots.lockFolders, &refusal.lockFile,
                              &refusal.holderPid)) {
        refusal.holderName = processName(refusal.holderPid, roots.proc);
        return refuse(PortRefusal::Reason::LockedByOther);
    }
    if (const pid_t holder = roots.holders ? roots.holders->holderOf(node.st_rdev)
                                           : otherProcessHolding(node.st_rdev, roots.proc)) {
        refusal.holderPid = holder;
        refusal.holderName = processName(holder, roots.proc);
        return refuse(PortRefusal::Reason::InUse);
    }
    // Taken only now, so that a device in use leaves no lock file behind
    // even for a moment; a program that got its lock in between wins.
    std::optional<UucpLock> uucp = UucpLock::take(devicePath, roots.lockFolders);
    if (!uucp) {
        // The lock that program took, as far as it can still be seen.
        UucpLock::heldByOther(devicePath, roots.lockFolders, &refusal.lockFile, &refusal.holderPid);
        refusal.holderName = processName(refusal.holderPid, roots.proc);
        return refuse(PortRefusal::Reason::LockedByOther);
    }
    noteLockFile(node.st_rdev, owner, uucp->path());
    undo.keep = true;
    return Reservation(devicePath, node.st_rdev, std::move(*uucp), std::move(owner));
}

std::unique_ptr<PortClaim> PortClaim::open(Reservation reservation, PortRefusal *why) {
    PortRefusal unasked;
    PortRefusal &refusal = why ? *why : unasked;
    refusal = PortRefusal{};
    refusal.device = reservation.devicePath();
    const int fd =
        ::open(reservation.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        refuseOpen(refusal, errno);
        return nullptr;
    }
    const auto refuse = [&](PortRefusal::Reason reason) {
        ::close(fd);
        refusal.reason = reason;
        return nullptr;
    };
    // The node may have been replaced meanwhile (an adapter plugged out and
    // another in); anything that is not a terminal (a missing adapter's node
    // masked with /dev/null) has no modem lines to read. The lock on the
    // descriptor keeps out a second open by this program (TIOCEXCL does not
    // stop a privileged one) and any other program that honours it.
    struct stat opened {};
    termios probe;
    if (::fstat(fd, &opened) != 0 || opened.st_rdev != reservation.m_device)
        return refuse(PortRefusal::Reason::Missing);
    if (tcgetattr(fd, &probe) != 0) return refuse(PortRefusal::Reason::NotATerminal);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return refuse(PortRefusal::Reason::InUse);
    // The exclusive flag belongs to the tty, not to this descriptor: clear
    // it only once it is this program's own.
    if (ioctl(fd, TIOCEXCL) != 0) return refuse(PortRefusal::Reason::InUse);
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
        return entry == own.held.end() || !*entry->second.owner;
    });
}

bool PortClaim::awaitReturn(const LetGo &owner, Clock::time_point until) {
    OwnDevices &own = ownDevices();
    std::unique_lock<std::mutex> lock(own.mutex);
    return own.returned.wait_until(lock, until, [&] {
        for (const auto &entry : own.held)
            if (entry.second.owner == owner) return false;
        return true;
    });
}

void PortClaim::abandonLocks(const LetGo &owner) {
    std::vector<std::string> lockFiles;
    {
        OwnDevices &own = ownDevices();
        std::lock_guard<std::mutex> lock(own.mutex);
        for (auto &entry : own.held) {
            if (entry.second.owner != owner || entry.second.lockFile.empty()) continue;
            lockFiles.push_back(entry.second.lockFile);
            entry.second.lockFile.clear();
        }
    }
    for (const std::string &file : lockFiles) UucpLock::removeIfOwn(file);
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
