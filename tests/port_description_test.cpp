// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the adapter named in the test protocol, read
// from a sysfs tree laid out as the kernel lays out its serial devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/qt/port_description.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

void write(const fs::path &file, const std::string &text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// /sys/class/tty/NAME/device points at the tty's port device, whose
// "driver" link names the driver; the USB device with its product and
// maker lies `levelsUp` above the port.
void addTty(const fs::path &sys, const std::string &name, const std::string &driver,
            const fs::path &port, const std::string &maker, const std::string &product,
            int levelsUp) {
    const fs::path devices = sys / "devices";
    fs::create_directories(devices / port);
    fs::create_directories(sys / "bus" / "drivers" / driver);
    fs::create_symlink(sys / "bus" / "drivers" / driver, devices / port / "driver");
    fs::create_directories(sys / "class" / "tty" / name);
    fs::create_symlink(devices / port, sys / "class" / "tty" / name / "device");
    if (product.empty()) return;
    fs::path usb = devices / port;
    for (int k = 0; k < levelsUp; ++k) usb = usb.parent_path();
    write(usb / "product", product);
    if (!maker.empty()) write(usb / "manufacturer", maker);
}

TEST(PortDescription, NamesTheDeviceTheAdapterAndItsDriverAsSysfsTellsThem) {
    test::TempFolder dir;
    const fs::path sys = dir.path();
    addTty(sys, "ttyUSB0", "ftdi_sio", "usb1/1-1/1-1:1.0/ttyUSB0", "FTDI", "FT232R USB UART", 2);
    addTty(sys, "ttyUSB1", "ch341-uart", "usb1/1-2/1-2:1.0/ttyUSB1", "", "USB Serial", 2);
    addTty(sys, "ttyACM0", "cdc_acm", "usb1/1-3/1-3:1.0", "Prolific", "Prolific USB CDC", 1);
    addTty(sys, "ttyS1", "serial8250", "platform/serial8250", "", "", 0);
    struct Case {
        const char *device;
        const char *expected;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0, FTDI FT232R USB UART (ftdi_sio)"},
        {"/dev/ttyUSB1", "/dev/ttyUSB1, USB Serial (ch341-uart)"},
        // A product that already begins with its maker is not named twice.
        {"/dev/ttyACM0", "/dev/ttyACM0, Prolific USB CDC (cdc_acm)"},
        {"/dev/ttyS1", "/dev/ttyS1 (serial8250)"},
        {"/dev/ttyUSB7", "/dev/ttyUSB7"},
    };
    for (const Case &c : cases) EXPECT_EQ(describeSerialDevice(c.device, sys.string()), c.expected);
}

}  // namespace
}  // namespace kvl
