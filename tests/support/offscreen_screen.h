// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the screen of the offscreen platform.
#pragma once

#include <string>

namespace kvl::test {

// Gives the offscreen platform a screen of width x height device pixels
// (1920 x 1080, a common desktop, unless KVL_TEST_SCREEN says
// "<width>x<height>", or several such separated by commas for screens side
// by side), when QT_QPA_PLATFORM is unset or plain "offscreen".
// Made before the application, kept until it has started: the platform
// reads the screen from a file while the application starts.
class OffscreenScreen {
public:
    OffscreenScreen();
    ~OffscreenScreen();
    OffscreenScreen(const OffscreenScreen &) = delete;
    OffscreenScreen &operator=(const OffscreenScreen &) = delete;

private:
    std::string m_file;
};

}  // namespace kvl::test
