// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the main window on screens of other sizes and
// densities: on a screen too small for it the whole window is shown smaller
// and every command can still be clicked; on a dense screen the drawn
// pictures are sharp. Each screen needs its own application, so the cases
// run this test program again on a scripted offscreen screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/catalogue.h"
#include "platform/qt/qt_picture.h"
#include "tests/support/qt_window.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

// --- the cases, each run on its own screen ------------------------------------

struct Screen {
    const char *name;
    const char *devicePixels;  // the screen in device pixels
    const char *scaleFactor;
    const char *filter;  // the child test that looks at the window there
};

const Screen screens[] = {
    // 1.5x on a 1920 x 1080 screen: 1280 x 720, just too narrow once framed.
    {"1280x720 at 1.5", "1920x1080", "1.5", "OnScriptedScreen.SmallScreen*"},
    // 1.5x on 1600 x 900: 1066 x 600, far too narrow.
    {"1066x600 at 1.5", "1600x900", "1.5", "OnScriptedScreen.SmallScreen*"},
    // 1.5x on a small screen beside a large one: the window moved across.
    {"1066x600 beside 2560x1440 at 1.5", "1600x900,3840x2160", "1.5",
     "OnScriptedScreen.TwoScreens*"},
    // 2x on 3840 x 2160: room for the window at its own size.
    {"1920x1080 at 2", "3840x2160", "2", "OnScriptedScreen.DenseScreen*"},
};

class WindowOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(WindowOnScreen, HoldsOnThatScreen) {
    const Screen &s = GetParam();
    const std::string command = std::string("KVL_TEST_SCREEN=") + s.devicePixels +
                                " QT_SCALE_FACTOR=" + s.scaleFactor +
                                " QT_QPA_PLATFORM=offscreen /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=" + test::shellQuoted(s.filter) + " 2>&1";
    const test::CommandResult r = test::runCommand(command);
    EXPECT_EQ(r.status, 0) << r.output;
    // Every case it picked ran there, none skipped.
    EXPECT_NE(r.output.find("[  PASSED  ]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[  SKIPPED ]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[  PASSED  ] 0 tests"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnScreen, ::testing::ValuesIn(screens),
                         [](const ::testing::TestParamInfo<Screen> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// --- what is looked at on the scripted screen ------------------------------------

class OnScriptedScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("KVL_TEST_SCREEN").isEmpty())
            GTEST_SKIP() << "runs only on a scripted screen (see WindowOnScreen)";
        test::putStandInPictures(store);
        // A drawn icon, as the program's is.
        Picture icon = Picture::transparent(32, 32);
        icon.fillDisc(16, 16, 12, colours::black);
        store.put(pic::programIcon, icon);
        buildMainWindow(window.session);
        QApplication::processEvents();
    }

    // Where the middle of a control is shown on the screen, in logical pixels.
    QPoint shownCentre(int id) {
        QWidget *w = window.controls.widget(id);
        const QPoint inClient = w->mapTo(window.controls.client(), w->rect().center());
        if (auto *view = qobject_cast<QGraphicsView *>(viewOf())) {
            const QPointF inScene =
                window.controls.client()->graphicsProxyWidget()->mapToScene(QPointF(inClient));
            return view->viewport()->mapToGlobal(view->mapFromScene(inScene));
        }
        return window.controls.client()->mapToGlobal(inClient);
    }

    QWidget *viewOf() {
        const QList<QGraphicsView *> views =
            window.controls.window()->findChildren<QGraphicsView *>();
        return views.isEmpty() ? nullptr : views.first();
    }

    // A click at a point of the screen, delivered to whatever shows there.
    void clickAt(QPoint global) {
        QWidget *target = QApplication::widgetAt(global);
        ASSERT_NE(target, nullptr) << "nothing at " << global.x() << "," << global.y();
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }

    MemoryPictureStore store;
    test::QtWindowSession window{store};
};

TEST_F(OnScriptedScreen, SmallScreenShowsTheWholeWindowWithEveryCommandClickable) {
    QWidget *w = window.controls.window();
    const QRect room = w->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(w->frameGeometry()))
        << "window " << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " at "
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " on " << room.width() << "x"
        << room.height();
    // In device pixels too: the last column and row of the window lie on the
    // screen (at 1.5, a logical width of 1067 would be 1601 pixels).
    const qreal dpr = w->devicePixelRatioF();
    const int deviceWidth = qgetenv("KVL_TEST_SCREEN").split('x').value(0).toInt();
    const int deviceHeight =
        qgetenv("KVL_TEST_SCREEN").split('x').value(1).split(',').value(0).toInt();
    EXPECT_LE(std::ceil((w->frameGeometry().x() + w->frameGeometry().width()) * dpr), deviceWidth);
    EXPECT_LE(std::ceil((w->frameGeometry().y() + w->frameGeometry().height()) * dpr),
              deviceHeight);
    EXPECT_LT(window.controls.windowScale(), 1.0) << "shown smaller";
    EXPECT_GT(window.controls.windowScale(), 0.75) << "no smaller than it must be";
    // Centred.
    EXPECT_NEAR(w->frameGeometry().center().x(), room.center().x(), 1);
    EXPECT_NEAR(w->frameGeometry().center().y(), room.center().y(), 1);
    // The client area keeps its size and every control its place in it.
    EXPECT_EQ(window.controls.client()->size(), QSize(1280, 460));
    EXPECT_EQ(window.controls.widget(ctl::exitButton)->geometry(), QRect(1110, 185, 160, 25));

    for (int id : {ctl::runningTimeButton, ctl::pulsePauseButton, ctl::leaveEvaluationButton})
        window.controls.setEnabled(id, true);
    for (int id : {ctl::testToggle, ctl::idealDialButton, ctl::printButton, ctl::saveButton,
                   ctl::helpButton, ctl::exitButton, ctl::bounceButton, ctl::runningTimeButton,
                   ctl::pulsePauseButton, ctl::leaveEvaluationButton}) {
        SCOPED_TRACE("control " + std::to_string(id));
        const QPoint at = shownCentre(id);
        EXPECT_TRUE(room.contains(at)) << at.x() << "," << at.y();
        clickAt(at);
        const WindowEvent e = window.events.waitEvent(0);
        EXPECT_EQ(e.kind, WindowEvent::Kind::Control);
        EXPECT_EQ(e.control, id);
        EXPECT_EQ(window.events.waitEvent(0).kind, WindowEvent::Kind::None);
    }
    EXPECT_EQ(window.controls.state(ctl::testToggle), 1) << "the toggle was pressed";
    // The help layout's page button, in the lower right corner, too.
    window.controls.setVisible(ctl::helpPageButton, true);
    QApplication::processEvents();
    const QPoint page = shownCentre(ctl::helpPageButton);
    EXPECT_TRUE(room.contains(page));
    clickAt(page);
    EXPECT_EQ(window.events.waitEvent(0).control, ctl::helpPageButton);
}

// The start-up demonstration paints each strip at once, without window
// events in between: a client shown smaller must be painted then, too.
TEST_F(OnScriptedScreen, SmallScreenRepaintsAControlAtOnce) {
    ASSERT_LT(window.controls.windowScale(), 1.0);
    QWidget *view = viewOf();
    ASSERT_NE(view, nullptr);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    QWidget *viewport = static_cast<QGraphicsView *>(view)->viewport();
    viewport->installEventFilter(&count);
    QApplication::processEvents();
    count.paints = 0;
    window.controls.setPicture(ctl::digitLamp(3), pic::digitLampOn);
    window.controls.repaintNow(ctl::digitLamp(3));
    EXPECT_GE(count.paints, 1) << "painted before any window event";
    viewport->removeEventFilter(&count);
}

// Moved from the small screen to the large one, the window shows the client
// at its own size; moved back, smaller again; clickable all the while.
TEST_F(OnScriptedScreen, TwoScreensTheWindowFollowsTheRoomOfItsScreen) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    QWidget *w = window.controls.window();
    auto moveTo = [&](QScreen *screen) {
        w->move(screen->geometry().center() - QPoint(w->width() / 2, w->height() / 2));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    auto expectClickable = [&](int id) {
        const QPoint at = shownCentre(id);
        EXPECT_TRUE(w->screen()->availableGeometry().contains(at)) << at.x() << "," << at.y();
        clickAt(at);
        EXPECT_EQ(window.events.waitEvent(0).control, id);
    };
    ASSERT_EQ(w->screen(), screens[0]);
    EXPECT_LT(window.controls.windowScale(), 1.0);

    moveTo(screens[1]);
    ASSERT_EQ(w->screen(), screens[1]);
    EXPECT_EQ(window.controls.windowScale(), 1.0);
    EXPECT_EQ(w->size(), QSize(1280, 460));
    EXPECT_EQ(window.controls.client()->parentWidget(), w) << "the client itself, not a view";
    EXPECT_TRUE(screens[1]->availableGeometry().contains(w->frameGeometry()));
    expectClickable(ctl::exitButton);
    expectClickable(ctl::testToggle);

    moveTo(screens[0]);
    ASSERT_EQ(w->screen(), screens[0]);
    EXPECT_LT(window.controls.windowScale(), 1.0);
    EXPECT_TRUE(screens[0]->availableGeometry().contains(w->frameGeometry()));
    expectClickable(ctl::exitButton);
    expectClickable(ctl::bounceButton);
}

// Device pixels of a picture that was merely enlarged come in equal pairs;
// a picture drawn at the screen's density has edges inside such pairs.
int splitPairs(const QImage &image, QRect area) {
    int split = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb a = image.pixel(x, y);
            split += image.pixel(x + 1, y) != a || image.pixel(x, y + 1) != a ||
                     image.pixel(x + 1, y + 1) != a;
        }
    return split;
}

TEST_F(OnScriptedScreen, DenseScreenShowsThePicturesSharp) {
    ASSERT_DOUBLE_EQ(window.controls.window()->devicePixelRatioF(), 2.0);
    EXPECT_EQ(window.controls.windowScale(), 1.0) << "room enough at its own size";
    EXPECT_EQ(window.controls.window()->size(), QSize(1280, 460));

    // The frequency gauge as the screen shows it, in device pixels.
    QWidget *gauge = window.controls.widget(ctl::frequencyGauge);
    EXPECT_EQ(gauge->size(), QSize(280, 200));
    const QImage shown = gauge->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(560, 400));
    // The title "Impulsfrequenz" at 90, 30 and a screw head at 10, 10.
    const QRect title(2 * 90, 2 * 30, 2 * 110, 2 * 16);
    EXPECT_GT(splitPairs(shown, title), 100) << "title text drawn at 2x";
    EXPECT_GT(splitPairs(shown, QRect(2 * 6, 2 * 6, 16, 16)), 4) << "screw head drawn round";
    // The face's own pixels are untouched: the picture stays 280 x 200.
    const Picture *face = store.find(pic::frequencyGaugeFace);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->width(), 280);
    EXPECT_EQ(face->height(), 200);

    // The same face merely enlarged would have no split pair at all.
    const QImage doubled = qImage(*face).scaled(560, 400).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(splitPairs(doubled, title), 0);

    // A lamp, a view of a built-in picture with a drawing: round at 2x.
    Picture lamp = Picture::transparent(16, 16);
    lamp.fillDisc(7.5, 7.5, 7.4, colours::black);
    lamp.fillDisc(7.5, 7.5, 5.4, Rgb{0, 255, 0});
    store.put(pic::digitLampOn, lamp);
    window.controls.setPicture(ctl::digitLamp(1), pic::digitLampOn);
    QApplication::processEvents();
    const QImage lampShown = window.controls.widget(ctl::digitLamp(1))->grab().toImage();
    ASSERT_EQ(lampShown.size(), QSize(32, 32));
    EXPECT_GT(splitPairs(lampShown, QRect(0, 0, 32, 32)), 8);

    // The icon comes drawn at twice its size as well.
    const QList<QSize> iconSizes = window.controls.window()->windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
    EXPECT_TRUE(iconSizes.contains(QSize(64, 64)));
}

}  // namespace
}  // namespace kvl
