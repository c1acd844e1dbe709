// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how long the capture's 1 ms event wait really lasts
// on this machine, and what a lamp change costs while the capture runs.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/stats.h"
#include "platform/catalogue.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_picture.h"
#include "tests/support/offscreen_screen.h"

namespace {

// Each of the two timing loops runs this many times, so at the target of one pass per 1000 us a
// loop lasts about three seconds.
constexpr int passes = 3000;

// Prints the samples in microseconds; the quantile at 1.0 is printed as the largest sample.
void report(const char *what, const std::vector<double> &us) {
    using kvl::bench::quantile;
    std::printf("%-34s median %8.1f us   p90 %8.1f us   p99 %8.1f us   max %8.1f us\n", what,
                quantile(us, 0.5), quantile(us, 0.9), quantile(us, 0.99), quantile(us, 1.0));
}

// Draws a filled disc on a transparent 16 x 16 image, centred on pixel (7, 7) with radius 7: pixel
// (0, 7) gives 49 and is drawn, while the corner (0, 0) gives 98 and stays transparent.
kvl::Picture lamp(QColor body) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x - 7) * (x - 7) + (y - 7) * (y - 7) <= 49) image.setPixelColor(x, y, body);
    return kvl::pictureFromImage(image);
}

}  // namespace

int main(int argc, char **argv) {
    // A desktop screen, on which the window has room at its own size.
    kvl::test::OffscreenScreen screen;
    QApplication app(argc, argv);
    kvl::MemoryPictureStore store;
    store.put(kvl::pic::digitLampOff, lamp(QColor(0, 91, 91)));
    store.put(kvl::pic::digitLampOn, lamp(QColor(0, 255, 0)));
    kvl::QtControls controls(store);
    kvl::QtEvents events(controls);
    controls.createWindow(1280, 460, "Messung", kvl::pic::programIcon);
    // The ten lamps stand in one column at x 320 with the first at the bottom: lamp n sits at y =
    // 13 + 20 * (10 - n), so lamp 10 is at y 13 and lamp 1 at y 193.
    for (int n = 1; n <= 10; ++n)
        controls.createImageView(kvl::ctl::digitLamp(n), {320, 13 + 20 * (10 - n), 10, 10},
                                 kvl::pic::digitLampOff, 0);
    controls.showWindow();
    // Events pending from showing the window are handled here, so they are not counted in the
    // first idle pass.
    app.processEvents();

    std::vector<double> idle, lamps, set;
    QElapsedTimer t;
    for (int i = 0; i < passes; ++i) {
        t.start();
        events.waitEvent(1);
        idle.push_back(t.nsecsElapsed() / 1000.0);
    }
    for (int i = 0; i < passes; ++i) {
        t.start();
        // Lamp n runs through 1 to 10, and (i / 10) % 2 flips every ten passes, so passes 0 to 9
        // turn the lamps on and passes 10 to 19 turn them off; for example, i = 23 turns lamp 4
        // on.
        const int n = 1 + i % 10;
        controls.setPicture(kvl::ctl::digitLamp(n),
                            (i / 10) % 2 ? kvl::pic::digitLampOff : kvl::pic::digitLampOn);
        // The timer keeps running, so the figure kept in lamps is the setPicture time plus the
        // wait that follows it.
        set.push_back(t.nsecsElapsed() / 1000.0);
        events.waitEvent(1);
        lamps.push_back(t.nsecsElapsed() / 1000.0);
    }
    std::printf("%d passes each (target: one pass about every 1000 us)\n", passes);
    report("waitEvent(1), idle window", idle);
    report("setPicture of a lamp", set);
    report("lamp change + waitEvent(1)", lamps);
    return 0;
}
