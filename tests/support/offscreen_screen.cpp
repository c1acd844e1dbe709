// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the screen of the offscreen platform.
#include "tests/support/offscreen_screen.h"

#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <cstdio>

namespace kvl::test {

OffscreenScreen::OffscreenScreen() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Any other platform the caller chose is left untouched.
    if (!platform.isEmpty() && platform != "offscreen") return;
    // "<width>x<height>" once, or several times with commas: screens side by side.
    QByteArray sizes = qgetenv("KVL_TEST_SCREEN");
    if (sizes.isEmpty()) sizes = "1920x1080";
    std::string screens;
    int x = 0;
    // Screens are placed left to right at the running sum of widths. Example:
    // "1920x1080,1280x1024" gives screen0 at x 0 and screen1920 at x 1920. Entries that do not
    // parse, or have a size of 0 or less, are skipped.
    for (const QByteArray &size : sizes.split(',')) {
        int width = 0, height = 0;
        if (std::sscanf(size.constData(), "%dx%d", &width, &height) != 2 || width <= 0 ||
            height <= 0)
            continue;
        screens += std::string(screens.empty() ? "" : ", ") + "{\"name\": \"screen" +
                   std::to_string(x) + "\", \"x\": " + std::to_string(x) +
                   ", \"y\": 0, \"width\": " + std::to_string(width) +
                   ", \"height\": " + std::to_string(height) + "}";
        x += width;
    }
    // When no entry was usable, one screen of 1920 by 1080 is written.
    if (screens.empty()) screens = "{\"name\": \"screen\", \"width\": 1920, \"height\": 1080}";
    char path[] = "/tmp/kvl-test-screen-XXXXXX.json";
    // The suffix length 5 keeps ".json" while the six X characters are replaced.
    const int fd = mkstemps(path, 5);
    // Without a file the platform falls back to plain offscreen; m_file stays empty, so the
    // destructor removes nothing.
    if (fd < 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    const std::string json = "{\"screens\": [" + screens + "]}\n";
    // A short write counts as failure, and the partial file is removed.
    const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
    close(fd);
    if (!written) {
        unlink(path);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    m_file = path;
    // The configfile option makes the offscreen platform read its screens from the file just
    // written.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path);
}

OffscreenScreen::~OffscreenScreen() {
    if (!m_file.empty()) unlink(m_file.c_str());
}

}  // namespace kvl::test
