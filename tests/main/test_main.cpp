// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - one QApplication (offscreen) for every test program.
//
// The offscreen screen is 1920 x 1080 device pixels, a common desktop on
// which the window has room at its own size; a test that needs another
// screen runs a test program with KVL_TEST_SCREEN set to "<width>x<height>"
// (and QT_SCALE_FACTOR for a high-density one).
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/offscreen_screen.h"

int main(int argc, char **argv) {
    kvl::test::OffscreenScreen screen;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
