// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - which port names reach which device.
#include <gtest/gtest.h>

#include <set>

#include "contacts/port_names.h"

namespace kvl {
namespace {

// Checks that devicePathForPort maps only exact "COM" names. Each table row pairs a name with its
// expected device path, or with nullptr where no path may come back. A second test requires every
// number up to highestPortNumber to map to a different device.
struct NameCase {
    const char *name;
    const char *device;  // nullptr: not usable
};

// Numbers 1-4 reach ttyS0-3, 5-20 reach ttyUSB0-15 and 21-26 reach ttyACM0-5, so COM12 gives
// ttyUSB7, as 12 - 5 = 7.
const NameCase nameCases[] = {
    {"COM1", "/dev/ttyS0"},
    {"COM4", "/dev/ttyS3"},
    {"COM5", "/dev/ttyUSB0"},
    {"COM12", "/dev/ttyUSB7"},
    {"COM20", "/dev/ttyUSB15"},
    {"COM21", "/dev/ttyACM0"},
    {"COM26", "/dev/ttyACM5"},
    {"COM0", nullptr},
    {"COM27", nullptr},
    {"COM99", nullptr},
    {"COM100", nullptr},
    {"COM03", nullptr},
    {"COM 3", nullptr},
    {"COM2   1", nullptr},
    {" COM3", nullptr},
    {"COM3 ", nullptr},
    {"com3", nullptr},
    {"Com3", nullptr},
    {"COM", nullptr},
    {"", nullptr},
    {"COM-3", nullptr},
    {"COM+3", nullptr},
    {"COM3\n", nullptr},
    {"COM1/../../etc/passwd", nullptr},
    {"/dev/ttyS0", nullptr},
    {"ttyUSB0", nullptr},
    {"COM\xef\xbc\x93", nullptr},
};

class PortNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNames, MapsOnlyTheExactNames) {
    const NameCase &c = GetParam();
    const std::optional<std::string> device = devicePathForPort(c.name);
    if (c.device == nullptr) {
        // value_or prints the path that came back anyway, or nothing if none did.
        EXPECT_FALSE(device.has_value()) << '"' << c.name << "\" gave " << device.value_or("");
    } else {
        // ASSERT ends the case before an empty optional is dereferenced on the next line.
        ASSERT_TRUE(device.has_value()) << '"' << c.name << '"';
        EXPECT_EQ(*device, c.device);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PortNames, ::testing::ValuesIn(nameCases));

// Every probed name has its own device, so no two ports are the same one.
TEST(PortNamesAll, TheTwentySixNamesMapToDistinctDevices) {
    std::set<std::string> devices;
    for (int n = 1; n <= highestPortNumber; ++n) {
        const auto device = devicePathForPort("COM" + std::to_string(n));
        ASSERT_TRUE(device.has_value()) << n;
        // insert reports false for a path already seen, and the message names that duplicate
        // device.
        EXPECT_TRUE(devices.insert(*device).second) << *device;
    }
}

}  // namespace
}  // namespace kvl
