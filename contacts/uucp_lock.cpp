// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - UUCP lock files, as terminal programs and Qt's serial
// port keep them for a device they use.
#include "contacts/uucp_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace kvl {
namespace {

// What a lock file says about its owner.
enum class Owner { None, Alive, Gone };

// The owner's number: ten ASCII characters (the usual form, leading blanks
// allowed), or the four binary bytes of the oldest programs. 0 when the
// file says nothing usable.
pid_t ownerOf(const char *text, ssize_t size) {
    if (size == static_cast<ssize_t>(sizeof(int))) {
        bool ascii = true;
        for (ssize_t i = 0; i < size; ++i)
            if (text[i] != ' ' && (text[i] < '0' || text[i] > '9') && text[i] != '\n')
                ascii = false;
        if (!ascii) {
            int binary = 0;
            std::memcpy(&binary, text, sizeof binary);
            return binary > 0 ? binary : 0;
        }
    }
    ssize_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
    long pid = 0;
    const ssize_t digits = i;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        pid = pid * 10 + (text[i] - '0');
        if (pid > 0x7fffffff) return 0;
    }
    if (i == digits) return 0;
    if (i < size && text[i] != '\n' && text[i] != ' ' && text[i] != '\r') return 0;
    return static_cast<pid_t>(pid);
}

// pid: the process the lock names, 0 when none.
Owner ownerOfLock(const std::string &path, pid_t &pid) {
    pid = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Owner::None : Owner::Alive;
    char text[64];
    const ssize_t size = ::read(fd, text, sizeof text);
    ::close(fd);
    pid = size > 0 ? ownerOf(text, size) : 0;
    // A lock that names no one may be in the middle of being written, or
    // belong to a program with a form of its own: it is left alone.
    if (pid <= 0) return Owner::Alive;
    // This program's own lock: the port is already open here.
    if (pid == ::getpid()) return Owner::Alive;
    // Another user's process cannot be signalled but is alive all the same.
    if (::kill(pid, 0) == 0 || errno != ESRCH) return Owner::Alive;
    return Owner::Gone;
}

std::string lockText() {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    return text;
}

bool writeAll(int fd, const std::string &text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

enum class Creation { Created, Exists, CannotWrite };

// The lock appears complete or not at all: written into an unnamed file
// that is then linked under the lock's name, which fails if another program
// got there first.
Creation createLock(const std::string &folder, const std::string &path) {
    // Other programs must be able to read the owner, whatever the umask.
    constexpr mode_t lockMode = 0644;
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, lockMode);
    if (unnamed >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        bool linked = false;
        int error = 0;
        if (::fchmod(unnamed, lockMode) == 0 && writeAll(unnamed, lockText())) {
            linked =
                ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
            error = errno;
        }
        ::close(unnamed);
        if (linked) return Creation::Created;
        if (error == EEXIST) return Creation::Exists;
        // Without /proc the unnamed file cannot be linked: try the plain way.
        if (error != ENOENT) return Creation::CannotWrite;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // The folder is missing or may not be written.
        return Creation::CannotWrite;
    }
    // A file system without unnamed files: create the name exclusively; a
    // reader in between sees an empty lock and leaves it alone.
    const int fd =
        ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, lockMode);
    if (fd < 0) return errno == EEXIST ? Creation::Exists : Creation::CannotWrite;
    const bool written = ::fchmod(fd, lockMode) == 0 && writeAll(fd, lockText());
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return Creation::CannotWrite;
    }
    return Creation::Created;
}

}  // namespace

UucpLock &UucpLock::operator=(UucpLock &&other) noexcept {
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

std::string UucpLock::fileName(const std::string &devicePath) {
    static const std::string dev = "/dev/";
    std::string name;
    if (devicePath.compare(0, dev.size(), dev) == 0) {
        name = devicePath.substr(dev.size());
    } else {
        const auto slash = devicePath.find_last_of('/');
        name = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    }
    for (char &c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

bool UucpLock::heldByOther(const std::string &devicePath, const std::vector<std::string> &folders,
                           std::string *lockFile, pid_t *holder) {
    const std::string name = fileName(devicePath);
    for (const std::string &folder : folders) {
        const std::string path = folder + "/" + name;
        pid_t pid = 0;
        switch (ownerOfLock(path, pid)) {
            case Owner::None:
                break;
            case Owner::Alive:
                if (lockFile) *lockFile = path;
                if (holder) *holder = pid;
                return true;
            case Owner::Gone:
                // If it cannot be removed here, the next program that may
                // will; the device itself is free.
                ::unlink(path.c_str());
                break;
        }
    }
    return false;
}

std::optional<UucpLock> UucpLock::take(const std::string &devicePath,
                                       const std::vector<std::string> &folders) {
    if (heldByOther(devicePath, folders)) return std::nullopt;
    const std::string name = fileName(devicePath);
    for (const std::string &folder : folders) {
        const std::string path = folder + "/" + name;
        switch (createLock(folder, path)) {
            case Creation::Created:
                return UucpLock(path);
            case Creation::Exists:
                // Someone was quicker since the look above, or left a lock
                // that has gone stale only just now: look once more.
                if (heldByOther(devicePath, {folder})) return std::nullopt;
                if (createLock(folder, path) == Creation::Created) return UucpLock(path);
                if (heldByOther(devicePath, {folder})) return std::nullopt;
                // A stale lock of another user that this one may not remove
                // (the lock folder is sticky): the device is free all the
                // same, only without a lock of this program here.
                break;
            case Creation::CannotWrite:
                break;
        }
    }
    return UucpLock();
}

void UucpLock::release() {
    if (m_path.empty()) return;
    removeIfOwn(m_path);
    m_path.clear();
}

void UucpLock::removeIfOwn(const std::string &path) {
    // Only a lock that is still this program's: a program that took the
    // device after deciding that this lock was stale keeps its own.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    char text[64];
    const ssize_t size = ::read(fd, text, sizeof text);
    ::close(fd);
    if (size > 0 && ownerOf(text, size) == ::getpid()) ::unlink(path.c_str());
}

}  // namespace kvl
