// Korvalin dial tester tests - one QApplication (offscreen) for every test program.
//
// The offscreen screen is 1920 x 1080 device pixels, a common desktop on
// which the window has room at its own size; a test that needs another
// screen runs a test program with KVL_TEST_SCREEN set to "<width>x<height>"
// (and QT_SCALE_FACTOR for a high-density one).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <string>

namespace {

// A screen of the given size for the offscreen platform, described in a
// file that the platform reads once while the application starts.
std::string offscreenScreenFile(const QByteArray &size) {
    int width = 1920, height = 1080;
    if (!size.isEmpty() && std::sscanf(size.constData(), "%dx%d", &width, &height) != 2) {
        width = 1920;
        height = 1080;
    }
    char path[] = "/tmp/kvl-test-screen-XXXXXX.json";
    const int fd = mkstemps(path, 5);
    if (fd < 0) return {};
    const std::string json = "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " +
                             std::to_string(width) + ", \"height\": " + std::to_string(height) +
                             "}]}\n";
    const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
    close(fd);
    if (!written) {
        unlink(path);
        return {};
    }
    return path;
}

}  // namespace

int main(int argc, char **argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::string screenFile;
    if (platform.isEmpty() || platform == "offscreen") {
        screenFile = offscreenScreenFile(qgetenv("KVL_TEST_SCREEN"));
        qputenv("QT_QPA_PLATFORM", screenFile.empty()
                                       ? QByteArray("offscreen")
                                       : QByteArray("offscreen:configfile=") + screenFile.c_str());
    }
    QApplication app(argc, argv);
    if (!screenFile.empty()) unlink(screenFile.c_str());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
