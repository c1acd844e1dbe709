// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding other processes that have a device open.
#include "contacts/port_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace kvl {
namespace {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool isNumber(const char *name) {
    if (!*name) return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
    return true;
}

// folder: the process's descriptor folder; name: one descriptor in it.
bool descriptorIsDevice(int folder, const char *name, dev_t device) {
    // Sockets, pipes and the like ("socket:[123]") are no device nodes, and
    // looking at them is wasted time.
    char target[16];
    const ssize_t n = readlinkat(folder, name, target, sizeof target);
    if (n <= 0 || target[0] != '/') return false;
    // The descriptor may be a file on a network share that no longer
    // answers: cached attributes only, never a round trip to the server.
    struct statx info {};
    if (statx(folder, name, AT_STATX_DONT_SYNC, STATX_TYPE, &info) != 0) return false;
    return S_ISCHR(info.stx_mode) && makedev(info.stx_rdev_major, info.stx_rdev_minor) == device;
}

}  // namespace

pid_t otherProcessHolding(dev_t device, const std::string &procRoot) {
    Dir processes(opendir(procRoot.c_str()));
    if (!processes) return 0;
    // This program's own descriptors are its own business: a second open by
    // this program is kept out by its lock on the device.
    const std::string self = std::to_string(getpid());
    while (const dirent *process = readdir(processes.get())) {
        if (!isNumber(process->d_name) || process->d_name == self) continue;
        const std::string fdFolder = procRoot + "/" + process->d_name + "/fd";
        // Processes of other users cannot be looked into, and a process may
        // end while it is looked at: both are simply passed over.
        Dir descriptors(opendir(fdFolder.c_str()));
        if (!descriptors) continue;
        while (const dirent *fd = readdir(descriptors.get())) {
            if (!isNumber(fd->d_name)) continue;
            if (descriptorIsDevice(dirfd(descriptors.get()), fd->d_name, device))
                return static_cast<pid_t>(std::strtol(process->d_name, nullptr, 10));
        }
    }
    return 0;
}

std::string processName(pid_t pid, const std::string &procRoot) {
    if (pid <= 0) return {};
    const std::string path = procRoot + "/" + std::to_string(pid) + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // The kernel keeps at most 15 characters and a newline.
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0) return {};
    std::string name(text, static_cast<std::size_t>(n));
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name;
}

}  // namespace kvl
