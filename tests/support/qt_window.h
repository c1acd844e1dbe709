// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the real Qt window on the offscreen platform,
// with stand-ins for the built-in pictures and fakes for everything else.
#pragma once

#include <QColor>
#include <QImage>
#include <functional>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_events.h"
#include "tests/support/fake_platform.h"

namespace kvl::test {

// Puts pictures of the built-in sizes into the store: the six lamps (16 x 16
// with a transparent outside), the dial photo, the two help pictures and the icon.
void putStandInPictures(PictureStore &pictures);

// A store that refuses to create the pictures `refused` says no to.
class RefusingPictureStore : public PictureStore {
public:
    std::function<bool(int number)> refused;
    Picture *create(int number, int width, int height) override {
        if (refused && refused(number)) return nullptr;
        return m_store.create(number, width, height);
    }
    void put(int number, Picture picture) override { m_store.put(number, std::move(picture)); }
    Picture *find(int number) override { return m_store.find(number); }
    void clear() override { m_store.clear(); }

private:
    MemoryPictureStore m_store;
};

struct QtWindowSession {
    explicit QtWindowSession(PictureStore &store) : pictures(store) {}
    PictureStore &pictures;
    QtControls controls{pictures};
    QtEvents events{controls};
    QtDialogs dialogs{controls};
    FakeClock clock;
    FakeSound sound{&clock};
    FakeLines lines;
    FakeSystem system;
    Platform platform{controls, pictures, events, dialogs, sound, lines, clock, system};
    PulseRecord record;
    CycleHistory history;
    WindowMeasurementDisplay display{controls, dialogs};
    Session session{platform, record, history, "", "/home/user/dials/", display};
};

// What a control is, read from its widget (the program itself never asks):
// its own visibility (also before the window is shown), whether it is
// enabled, the picture number an image view shows, a scroll area's inner
// width and position, a list's rows and columns. Unknown numbers and
// controls of another kind read as hidden, disabled, -1 and 0.
bool isVisible(const QtControls &controls, int id);
bool isEnabled(const QtControls &controls, int id);
int picture(const QtControls &controls, int viewId);
int scrollInnerWidth(const QtControls &controls, int id);
int scrollPosition(const QtControls &controls, int id);
int listRowCount(const QtControls &controls, int id);
int listColumnCount(const QtControls &controls, int id);
// A list's column title and cell texts as the widget shows them; empty for
// what it does not have.
std::string listColumnTitle(const QtControls &controls, int id, int column);
std::string listCell(const QtControls &controls, int id, int row, int column);

// What the screen shows of the whole client area, and the colour at a point.
QImage grabWindow(QtControls &controls);
inline Rgb rgbAt(const QImage &image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue())};
}
// Pixels inside the rectangle within `tolerance` of the colour in every channel.
int countNear(const QImage &image, Rect r, Rgb colour, int tolerance);

}  // namespace kvl::test
