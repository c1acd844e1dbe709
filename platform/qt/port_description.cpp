// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the system knows of the adapter behind a
// serial device, for the test protocol.
#include "platform/qt/port_description.h"

#include <filesystem>
#include <fstream>

namespace kvl {
namespace {

namespace fs = std::filesystem;

// The USB device sits one level above the tty's interface (ttyACM) or two
// (ttyUSB, whose port hangs below the interface).
constexpr int usbDeviceLevels = 3;

std::string firstLine(const fs::path &file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

std::string describeSerialDevice(const std::string &devicePath, const std::string &sysRoot) {
    std::error_code error;
    const fs::path device =
        fs::path(sysRoot) / "class" / "tty" / fs::path(devicePath).filename() / "device";
    if (!fs::exists(device, error)) return devicePath;
    const std::string driver = fs::read_symlink(device / "driver", error).filename().string();

    std::string product;
    fs::path at = fs::canonical(device, error);
    for (int level = 0; !error && level < usbDeviceLevels && at.has_parent_path(); ++level) {
        if (fs::exists(at / "product", error)) {
            const std::string maker = firstLine(at / "manufacturer");
            product = firstLine(at / "product");
            if (!maker.empty() && product.rfind(maker, 0) != 0) product = maker + " " + product;
            break;
        }
        at = at.parent_path();
    }
    std::string text = devicePath;
    if (!product.empty()) text += ", " + product;
    if (!driver.empty()) text += " (" + driver + ")";
    return text;
}

}  // namespace kvl
