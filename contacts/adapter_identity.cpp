// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what adapter a serial device is, as sysfs tells it.
#include "contacts/adapter_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace kvl {

namespace {

std::string firstLine(const std::string &path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

bool exists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string canonical(const std::string &path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The last part of a link's target: a driver link ends in the driver's name.
std::string linkName(const std::string &link) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    const std::string text(target, static_cast<std::size_t>(n));
    const auto slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The device folder of the tty: by its kernel name (the node's name under
// /dev), else by the node's device number.
std::string ttyDeviceFolder(const std::string &devicePath, const std::string &sysRoot) {
    const auto slash = devicePath.find_last_of('/');
    const std::string name = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    const std::string byName = sysRoot + "/class/tty/" + name + "/device";
    if (exists(byName)) return byName;
    struct stat node {};
    if (::stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return {};
    const std::string byNumber = sysRoot + "/dev/char/" + std::to_string(major(node.st_rdev)) +
                                 ":" + std::to_string(minor(node.st_rdev)) + "/device";
    return exists(byNumber) ? byNumber : std::string();
}

}  // namespace

AdapterIdentity readAdapterIdentity(const std::string &devicePath, const std::string &sysRoot) {
    AdapterIdentity identity;
    identity.device = devicePath;
    const std::string device = ttyDeviceFolder(devicePath, sysRoot);
    if (device.empty()) return identity;
    identity.driver = linkName(device + "/driver");

    // A USB adapter's serial port sits below the USB device, whose folder
    // alone carries the ids: a ttyUSB port below its interface, a ttyACM
    // interface right below the device.
    const std::string root = canonical(sysRoot);
    for (std::string folder = canonical(device);
         !folder.empty() && folder != root && folder.compare(0, root.size(), root) == 0;
         folder = folder.substr(0, folder.find_last_of('/'))) {
        if (!exists(folder + "/idVendor") || !exists(folder + "/idProduct")) continue;
        identity.usbVendor = firstLine(folder + "/idVendor");
        identity.usbProduct = firstLine(folder + "/idProduct");
        identity.productName = firstLine(folder + "/product");
        break;
    }
    return identity;
}

}  // namespace kvl
