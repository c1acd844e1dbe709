// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - recognising the machine's own console line.
#include "contacts/system_console.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace kvl {
namespace {

// "4:64" as the kernel writes a device number.
bool parseDeviceNumber(const std::string &text, dev_t &device) {
    unsigned major = 0, minor = 0;
    char colon = 0;
    std::istringstream in(text);
    if (!(in >> major >> colon >> minor) || colon != ':') return false;
    device = makedev(major, minor);
    return true;
}

// The kernel's name of a device below /dev ("ttyS0", "pts/3").
std::string kernelName(const std::string &devicePath) {
    static const std::string dev = "/dev/";
    if (devicePath.compare(0, dev.size(), dev) == 0) return devicePath.substr(dev.size());
    const auto slash = devicePath.find_last_of('/');
    return slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
}

// A console named by the kernel is this device when its number says so, or
// by name when the system does not tell the number.
bool namesDevice(const std::string &name, const std::string &number, dev_t device,
                 const std::string &devicePath) {
    dev_t consoleDevice = 0;
    if (parseDeviceNumber(number, consoleDevice)) return consoleDevice == device;
    return name == kernelName(devicePath);
}

std::string firstLine(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

bool isSystemConsole(dev_t device, const std::string &devicePath, const SystemRoots &roots) {
    // The consoles the kernel writes to now, as names ("tty0 ttyS0").
    std::istringstream active(firstLine(roots.sys + "/class/tty/console/active"));
    for (std::string name; active >> name;) {
        const std::string number = firstLine(roots.sys + "/class/tty/" + name + "/dev");
        if (namesDevice(name, number, device, devicePath)) return true;
    }
    // Every registered console with its number:
    // "ttyS0                -W- (EC p a)    4:64".
    std::ifstream consoles(roots.proc + "/consoles");
    for (std::string line; std::getline(consoles, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) continue;
        const std::string number = words.size() > 1 ? words.back() : std::string();
        if (namesDevice(words.front(), number, device, devicePath)) return true;
    }
    return false;
}

}  // namespace kvl
