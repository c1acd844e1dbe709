// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - what the tty source finds out about the driver behind a device node.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/ioctl.h>

#include "contacts/tty_modem_status.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

struct DriverCase {
    const char *label;
    const char *driver;  // nullptr: the device has no driver link
    const char *expected;
};

class TtyModemStatusDriver : public ::testing::TestWithParam<DriverCase> {};

// The low-latency flag goes to FTDI adapters only; which driver serves a
// node is told by sysfs, laid out here as the kernel lays it out:
// /sys/dev/char/MAJOR:MINOR -> the tty, whose "device" is the USB serial
// port, whose "driver" links to the driver.
TEST_P(TtyModemStatusDriver, NamesTheDriverBehindTheDeviceNumber) {
    const DriverCase &c = GetParam();
    test::TempFolder sys;
    const fs::path root(sys.path());
    const fs::path port = root / "devices/usb1/1-1/1-1:1.0/ttyUSB0";
    fs::create_directories(port / "tty/ttyUSB0");
    fs::create_directory_symlink(port, port / "tty/ttyUSB0/device");
    if (c.driver) {
        const fs::path driver = root / "bus/usb-serial/drivers" / c.driver;
        fs::create_directories(driver);
        fs::create_directory_symlink(driver, port / "driver");
    }
    fs::create_directories(root / "dev/char");
    fs::create_directory_symlink(port / "tty/ttyUSB0", root / "dev/char/188:0");
    EXPECT_EQ(TtyModemStatus::driverOf(188, 0, sys.path()), c.expected);
    EXPECT_EQ(TtyModemStatus::driverOf(188, 1, sys.path()), "") << "no such node";
}

INSTANTIATE_TEST_SUITE_P(Table, TtyModemStatusDriver,
                         ::testing::Values(DriverCase{"ftdi", "ftdi_sio", "ftdi_sio"},
                                           DriverCase{"prolific", "pl2303", "pl2303"},
                                           DriverCase{"noDriver", nullptr, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

// A terminal that is no FTDI adapter is left exactly as it was.
TEST(TtyModemStatusAttach, LeavesOtherDriversAlone) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    TtyModemStatus source(pty.master());
    source.attach();
    source.detach();
    int bits = 0;
    EXPECT_FALSE(source.readStatus(bits)) << "a pseudo-terminal has no modem lines";
}

}  // namespace
}  // namespace kvl
