// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - what adapter a port is, read from a folder laid
// out as the kernel lays out sysfs for a USB serial adapter, a CDC-ACM
// adapter and a built-in UART. No device is opened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "contacts/adapter_identity.h"
#include "contacts/serial_contact_lines.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

using test::TempFolder;

// The folders of a sysfs tree below a test folder.
class SysTree {
public:
    const std::string &root() const { return m_folder.path(); }

    void write(const std::string &file, const std::string &text) const {
        makeFolders(file.substr(0, file.find_last_of('/')));
        test::writeBytes(root() + "/" + file, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void folder(const std::string &path) const { makeFolders(path); }
    // A relative link, as sysfs has them.
    void link(const std::string &path, const std::string &target) const {
        makeFolders(path.substr(0, path.find_last_of('/')));
        ASSERT_EQ(::symlink(target.c_str(), (root() + "/" + path).c_str()), 0) << path;
    }

private:
    void makeFolders(const std::string &path) const {
        for (auto slash = path.find('/');; slash = path.find('/', slash + 1)) {
            ::mkdir((root() + "/" + path.substr(0, slash)).c_str(), 0755);
            if (slash == std::string::npos) break;
        }
    }
    TempFolder m_folder;
};

constexpr const char *usbBus = "devices/pci0000:00/0000:00:14.0/usb1";

// An FT232R on port 1 of the first root hub: the USB device 1-1 with its ids,
// its interface 1-1:1.0, the usb-serial port ttyUSB0 below it and the tty.
void addFtdi(const SysTree &sys) {
    const std::string device = std::string(usbBus) + "/1-1";
    sys.write(device + "/idVendor", "0403\n");
    sys.write(device + "/idProduct", "6001\n");
    sys.write(device + "/product", "FT232R USB UART\n");
    sys.write(device + "/manufacturer", "FTDI\n");
    const std::string interface = device + "/1-1:1.0";
    sys.write(interface + "/bInterfaceClass", "ff\n");
    sys.folder("bus/usb/drivers/ftdi_sio");
    sys.folder("bus/usb-serial/drivers/ftdi_sio");
    sys.link(interface + "/driver", "../../../../../../bus/usb/drivers/ftdi_sio");
    const std::string port = interface + "/ttyUSB0";
    sys.link(port + "/driver", "../../../../../../../bus/usb-serial/drivers/ftdi_sio");
    sys.write(port + "/tty/ttyUSB0/dev", "188:0\n");
    sys.link(port + "/tty/ttyUSB0/device", "../../../ttyUSB0");
    sys.link("class/tty/ttyUSB0", "../../" + port + "/tty/ttyUSB0");
}

// A CDC-ACM adapter on port 2: the tty hangs right below the interface.
void addCdcAcm(const SysTree &sys) {
    const std::string device = std::string(usbBus) + "/1-2";
    sys.write(device + "/idVendor", "2341\n");
    sys.write(device + "/idProduct", "0043\n");
    sys.write(device + "/product", "Arduino Uno\n");
    const std::string interface = device + "/1-2:1.0";
    sys.folder("bus/usb/drivers/cdc_acm");
    sys.link(interface + "/driver", "../../../../../../bus/usb/drivers/cdc_acm");
    sys.write(interface + "/tty/ttyACM0/dev", "166:0\n");
    sys.link(interface + "/tty/ttyACM0/device", "../../../1-2:1.0");
    sys.link("class/tty/ttyACM0", "../../" + interface + "/tty/ttyACM0");
}

// A built-in UART of the 8250 platform driver: no USB device above it.
void addUart(const SysTree &sys) {
    const std::string platform = "devices/platform/serial8250";
    sys.folder("bus/platform/drivers/serial8250");
    sys.link(platform + "/driver", "../../../bus/platform/drivers/serial8250");
    sys.write(platform + "/tty/ttyS1/dev", "4:65\n");
    sys.link(platform + "/tty/ttyS1/device", "../../../serial8250");
    sys.link("class/tty/ttyS1", "../../" + platform + "/tty/ttyS1");
}

struct IdentityCase {
    const char *name;
    std::string device;
    AdapterIdentity expected;
};

const IdentityCase identityCases[] = {
    {"ftdi", "/dev/ttyUSB0", {"/dev/ttyUSB0", "ftdi_sio", "0403", "6001", "FT232R USB UART"}},
    {"cdcAcm", "/dev/ttyACM0", {"/dev/ttyACM0", "cdc_acm", "2341", "0043", "Arduino Uno"}},
    {"builtInUart", "/dev/ttyS1", {"/dev/ttyS1", "serial8250", "", "", ""}},
    {"absent", "/dev/ttyUSB7", {"/dev/ttyUSB7", "", "", "", ""}},
};

class ThreeAdapters : public ::testing::Test {
protected:
    void SetUp() override {
        addFtdi(m_sys);
        addCdcAcm(m_sys);
        addUart(m_sys);
    }
    SysTree m_sys;
};

class AdapterIdentityFromSys : public ThreeAdapters,
                               public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(AdapterIdentityFromSys, DriverAndUsbIds) {
    const IdentityCase &c = GetParam();
    const AdapterIdentity found = readAdapterIdentity(c.device, m_sys.root());
    EXPECT_EQ(found.device, c.expected.device);
    EXPECT_EQ(found.driver, c.expected.driver);
    EXPECT_EQ(found.usbVendor, c.expected.usbVendor);
    EXPECT_EQ(found.usbProduct, c.expected.usbProduct);
    EXPECT_EQ(found.productName, c.expected.productName);
}

INSTANTIATE_TEST_SUITE_P(Table, AdapterIdentityFromSys, ::testing::ValuesIn(identityCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The contact lines name the adapter of a port through their own sysfs root
// and port names.
TEST_F(ThreeAdapters, TheContactLinesDescribeAPortByItsName) {
    SystemRoots roots;
    roots.sys = m_sys.root();
    const SerialContactLines lines(
        [](const std::string &name) -> std::optional<std::string> {
            if (name == "COM5") return std::string("/dev/ttyUSB0");
            return std::nullopt;
        },
        roots);
    const AdapterIdentity com5 = lines.adapterIdentity("COM5");
    EXPECT_EQ(com5.device, "/dev/ttyUSB0");
    EXPECT_EQ(com5.driver, "ftdi_sio");
    EXPECT_EQ(com5.usbVendor, "0403");
    EXPECT_EQ(com5.productName, "FT232R USB UART");
    EXPECT_EQ(lines.adapterIdentity("COM6").device, "") << "a name that maps to no device";
    EXPECT_FALSE(lines.lineTiming("COM5").known) << "never opened";
}

}  // namespace
}  // namespace kvl
