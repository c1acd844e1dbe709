// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the numbers of the window's controls. The code that
// works the window names its controls through these constants, and its
// pictures through the picture catalogue included here.
#pragma once

#include <array>

#include "platform/picture_catalogue.h"

namespace kvl {

namespace ctl {
// The window itself, as the parent of the controls placed directly on it. It
// shares the number 0 with frequencyGauge; a control event of the window's
// own carries WindowEvent::windowItself (platform/events.h).
constexpr int window = 0;

// gauges and readouts
constexpr int frequencyGauge = 0;
constexpr int ratioGauge = 1;
constexpr int digitHintPanel = 2;
constexpr int frequencySlider = 4;
constexpr int frequencyScaleLabel7to9 = 5;
constexpr int frequencyScaleLabel10 = 6;
constexpr int frequencyScaleLabel11to13 = 7;
constexpr int frequencyReadout = 8;
constexpr int ratioSlider = 10;
constexpr int ratioScaleLabel0to30 = 11;
constexpr int ratioScaleLabel40 = 12;
constexpr int ratioScaleLabel50to100 = 13;
constexpr int ratioReadout = 14;
constexpr int creditLabel = 15;

// frame bars
constexpr int borderBarLeft = 16;
constexpr int borderBarRight = 17;
constexpr int borderBarTop = 18;
constexpr int borderBarBottom = 19;

// strip views 31..40 inside the scroll area
constexpr int stripView(int slot) {
    return 30 + slot;
}

// commands
constexpr int testToggle = 100;
constexpr int idealDialButton = 110;
constexpr int printButton = 120;
constexpr int saveButton = 130;
constexpr int helpButton = 140;
constexpr int exitButton = 150;
constexpr int bounceButton = 160;
// The seven commands of the right-hand column, in catalogue order: a running
// test and a shown chart lock them, leaving the evaluation enables them again.
inline constexpr std::array<int, 7> commands{testToggle, idealDialButton, printButton, saveButton,
                                             helpButton, exitButton,      bounceButton};

constexpr int stripScrollArea = 172;
constexpr int helpPicture = 173;

// evaluation row
constexpr int tenCycleLabel = 810;
constexpr int runningTimeButton = 811;
constexpr int pulsePauseButton = 812;
// The test protocol of the set, in the free place between the pulse/pause
// and the leave buttons; offered with the two charts.
constexpr int protocolButton = 813;
constexpr int leaveEvaluationButton = 814;
constexpr int runningTimeChartView = 815;
constexpr int pulsePauseChartView = 816;

constexpr int helpPageButton = 905;
// Beside the wiring page: what adapter the selected port is.
constexpr int adapterLabel = 906;
constexpr int dialTable = 907;

// lamps: digit lamp n (1..12) is 1000 + n, its label 2000 + n
constexpr int digitLamp(int n) {
    return 1000 + n;
}
constexpr int digitLampLabel(int n) {
    return 2000 + n;
}
constexpr int nsaLamp = 3001;
constexpr int nsrLamp = 3002;
constexpr int nsiLamp = 3003;
constexpr int nsaLampLabel = 4001;
constexpr int nsrLampLabel = 4002;
constexpr int nsiLampLabel = 4003;

// Frames of the six command buttons 100 + 10 k (k = 0..5): bars above,
// below, left and right of each.
constexpr int buttonFrameTop(int k) {
    return 5000 + k;
}
constexpr int buttonFrameBottom(int k) {
    return 5010 + k;
}
constexpr int buttonFrameLeft(int k) {
    return 5020 + k;
}
constexpr int buttonFrameRight(int k) {
    return 5030 + k;
}
constexpr int bounceFrameTop = 5040;
constexpr int bounceFrameBottom = 5041;
constexpr int bounceFrameLeft = 5042;
constexpr int bounceFrameRight = 5043;
// The twelve bars round the evaluation row, 5050..5061.
constexpr int firstEvaluationFrameBar = 5050;
constexpr int lastEvaluationFrameBar = 5061;
// The four bars round protocolButton: top, bottom, left, right.
constexpr int firstProtocolFrameBar = 5062;
constexpr int lastProtocolFrameBar = 5065;

constexpr int dialPhotoView = 8000;
}  // namespace ctl

}  // namespace kvl
