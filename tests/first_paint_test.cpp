// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the window is painted before the start-up demonstration holds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "app/main_window.h"
#include "measure/ideal_dial.h"
#include "tests/support/qt_window.h"

namespace kvl {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Without a sound server every strip of the demonstration waits for a silent
// beep, seconds in all: the user must see the window by the first of them,
// not a blank frame until the last.
TEST(FirstPaint, TheWindowIsPaintedBeforeTheDemonstrationsFirstWait) {
    MemoryPictureStore store;
    test::putStandInPictures(store);
    test::QtWindowSession window{store};
    window.record.soundAvailable = 0;
    buildMainWindow(window.session);
    PaintCounter counter;
    for (QWidget *w : window.controls.client()->findChildren<QWidget *>())
        w->installEventFilter(&counter);
    window.controls.client()->installEventFilter(&counter);
    int paintsAtFirstBeep = -1;
    window.sound.onBeep = [&] {
        if (paintsAtFirstBeep < 0) paintsAtFirstBeep = counter.paints;
    };
    showIdealDial(window.session);
    ASSERT_FALSE(window.sound.beeps.empty()) << "the demonstration beeps without sound";
    EXPECT_GT(paintsAtFirstBeep, 0);
}

}  // namespace
}  // namespace kvl
