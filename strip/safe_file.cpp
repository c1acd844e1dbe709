// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - writing a file so that a failure never costs the
// file that was there before, and a program killed while saving leaves
// nothing behind.
#include "strip/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kvl {
namespace {

std::string folderOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The process's file-creation mask, read without setting it: umask() can
// only set it, and setting it even for a moment takes it from every other
// thread that creates a file meanwhile. Where the kernel does not show it
// (before Linux 4.7), the strictest usual mask keeps a new file private.
mode_t currentUmask() {
    constexpr mode_t strictest = 077;
    std::FILE *status = std::fopen("/proc/self/status", "re");
    if (!status) return strictest;
    mode_t mask = strictest;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value) & 0777;
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// The permissions a file created by fopen would get, or those of the file
// being replaced, so that saving over a picture does not change who may read it.
mode_t modeFor(const std::string &target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0666 & ~currentUmask();
}

void syncFolder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Only durability of the new name is at stake here; the file itself was
    // synced before the rename, so a failure is no reason to report failure.
    (void)::fsync(fd);
    ::close(fd);
}

// A short fixed stem: a target name near the length limit must not make the
// temporary name too long.
const char *const temporaryStem = "/.korvalin-";

std::string randomSuffix() {
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Without entropy a counter and the process number keep the names
        // apart well enough: a taken name is simply tried again.
        static unsigned counter = 0;
        const unsigned mixed = ++counter * 2654435761u ^ static_cast<unsigned>(::getpid());
        for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = (mixed >> (i * 5)) & 0xff;
    }
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (unsigned char b : bytes) {
        suffix += digits[b >> 4];
        suffix += digits[b & 15];
    }
    return suffix;
}

// The path of an open descriptor that linkat can follow without privileges.
std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

SafeFile::SafeFile(std::string targetPath) : m_target(std::move(targetPath)) {}

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::open() {
    discard();
    if (m_target.empty() || m_target.back() == '/') return false;
    // Saving through a link goes to the file it points to, as a write in
    // place would: the rename must not replace the link itself.
    struct stat link {};
    if (::lstat(m_target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(m_target.c_str(), resolved)) m_target = resolved;
    }
    // A file its owner protected against writing stays as it is, as it would
    // for a write in place: the rename must not go around that protection.
    if (::faccessat(AT_FDCWD, m_target.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    const std::string folder = folderOf(m_target);
    const mode_t mode = modeFor(m_target);

    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // The unnamed file can be given a name only through /proc; without it
    // (or without unnamed files in this file system) the file gets a hidden
    // name from the start.
    if (fd >= 0 && ::access(descriptorPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        fd = -1;
        errno = EOPNOTSUPP;
    }
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        std::string name = folder + temporaryStem + "XXXXXX";
        std::vector<char> templ(name.begin(), name.end());
        templ.push_back('\0');
        fd = ::mkostemp(templ.data(), O_CLOEXEC);
        if (fd < 0) return false;
        m_temporary = templ.data();
    }
    if (::fchmod(fd, mode) != 0 || !(m_file = ::fdopen(fd, "wb"))) {
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool SafeFile::commit() {
    if (!m_file) return false;
    bool ok = !std::ferror(m_file) && std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    // An unnamed file lives only while a descriptor is open: one is kept
    // for the link, and the stream is closed first and checked, since on
    // some file systems a deferred write error shows up only there.
    const bool unnamed = m_temporary.empty();
    const int keep = ok && unnamed ? ::fcntl(::fileno(m_file), F_DUPFD_CLOEXEC, 0) : -1;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    bool placed = false;
    if (ok && unnamed) {
        ok = keep >= 0 && linkIntoPlace(keep, placed);
    }
    if (keep >= 0) ::close(keep);
    if (ok && !placed) ok = ::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    m_temporary.clear();
    syncFolder(folderOf(m_target));
    return true;
}

// Gives the unnamed file the target's name when there is no file of that
// name yet (placed). A link cannot replace a file, so otherwise the file gets
// a hidden name beside the target, which the rename then puts in its place.
bool SafeFile::linkIntoPlace(int fd, bool &placed) {
    const std::string self = descriptorPath(fd);
    placed = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (placed) return true;
    if (errno != EEXIST) return false;
    const std::string folder = folderOf(m_target);
    constexpr int attempts = 16;
    for (int i = 0; i < attempts; ++i) {
        const std::string name = folder + temporaryStem + randomSuffix();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool wouldReplace(const std::string &path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    return true;
}

void SafeFile::discard() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

}  // namespace kvl
