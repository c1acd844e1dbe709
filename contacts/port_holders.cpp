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

// folder: the process's descriptor folder; name: one descriptor in it. The
// character device it is open on, if it is one.
bool characterDeviceOf(int folder, const char *name, dev_t &device) {
    // Sockets, pipes and the like ("socket:[123]") are no device nodes, and
    // looking at them is wasted time.
    char target[16];
    const ssize_t n = readlinkat(folder, name, target, sizeof target);
    if (n <= 0 || target[0] != '/') return false;
    // The descriptor may be a file on a network share that no longer
    // answers: cached attributes only, never a round trip to the server.
    struct statx info {};
    if (statx(folder, name, AT_STATX_DONT_SYNC, STATX_TYPE, &info) != 0) return false;
    if (!S_ISCHR(info.stx_mode)) return false;
    device = makedev(info.stx_rdev_major, info.stx_rdev_minor);
    return true;
}

// Calls found(pid, device) for every character device another process has
// open, until it returns false.
template <typename Found>
void walkHeldDevices(const std::string &procRoot, Found &&found) {
    Dir processes(opendir(procRoot.c_str()));
    if (!processes) return;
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
        const auto pid = static_cast<pid_t>(std::strtol(process->d_name, nullptr, 10));
        while (const dirent *fd = readdir(descriptors.get())) {
            dev_t device = 0;
            if (!isNumber(fd->d_name) ||
                !characterDeviceOf(dirfd(descriptors.get()), fd->d_name, device))
                continue;
            if (!found(pid, device)) return;
        }
    }
}

}  // namespace

pid_t otherProcessHolding(dev_t device, const std::string &procRoot) {
    pid_t holder = 0;
    walkHeldDevices(procRoot, [&](pid_t pid, dev_t held) {
        if (held == device) holder = pid;
        return holder == 0;
    });
    return holder;
}

DeviceHolders DeviceHolders::scan(const std::string &procRoot) {
    DeviceHolders holders;
    walkHeldDevices(procRoot, [&](pid_t pid, dev_t device) {
        holders.m_holders.emplace(device, pid);
        return true;
    });
    return holders;
}

pid_t DeviceHolders::holderOf(dev_t device) const {
    const auto found = m_holders.find(device);
    return found == m_holders.end() ? 0 : found->second;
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
