// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the numbers of every picture. Drawing code names its
// pictures through these constants; the window's controls have their own
// catalogue (platform/catalogue.h), which drawing code does not need.
#pragma once

namespace kvl::pic {

constexpr int frequencyGaugeFace = 0;
constexpr int ratioGaugeFace = 1;
constexpr int digitHintImage = 2;
constexpr int blankStrip = 30;
constexpr int stripImage(int slot) {
    return 30 + slot;
}  // 31..40
constexpr int exportImage = 41;
constexpr int digitLampOff = 500;
constexpr int digitLampOn = 501;
constexpr int highDigitLampOff = 600;
constexpr int highDigitLampOn = 601;
constexpr int contactLampOff = 700;
constexpr int contactLampOn = 701;
constexpr int dialPhoto = 800;
constexpr int runningTimeChart = 816;
constexpr int pulsePauseChart = 817;
constexpr int wiringPicture = 900;
constexpr int relayInterfacePicture = 901;
constexpr int programIcon = 999;  // the window's icon, not part of the numbered catalogue

}  // namespace kvl::pic
