// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the Qt controls and event source as a user
// meets them: what a click delivers, what the program's own changes do not,
// the close request, the event wait, lists, the scroll area and picture views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <ctime>

#include "platform/linux/system_clock.h"
#include "tests/support/qt_window.h"

namespace kvl {
namespace {

using Kind = WindowEvent::Kind;

// Press and release at the widget's centre are sent straight to the widget with sendEvent, which
// handles them at once, so no event loop has to run. The release carries NoButton as the held
// buttons because the left button is up once it is released.
void userClick(QWidget *w) {
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Only a press is sent, and it goes directly to the widget, so which widget holds the focus does
// not matter.
void userKey(QWidget *w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Each test gets a fresh window. It holds button 110, toggle 100, track bar 4, label 8, lamp view
// 1001, scroll area 172 with views 31 and 32 inside it, and list 907 with three columns.
class QtControlsTest : public ::testing::Test {
protected:
    QtControlsTest() {
        // The store is filled before any control is made, because the image views below name their
        // pictures by number from this store.
        test::putStandInPictures(store);
        controls.createWindow(400, 300, "Probe", 999);
        controls.createButton(110, {10, 10, 100, 25}, "Knopf");
        controls.createToggle(100, {10, 40, 100, 25}, "Prüfung EINSCHALTEN");
        controls.createTrackBar(4, {10, 70, 200, 30}, 14, 26, 14);
        controls.createLabel(8, {10, 110, 40, 15}, "0,0", Rgb{0, 0, 255}, Rgb{255, 255, 255});
        controls.createImageView(1001, {10, 130, 10, 10}, 500, 0);
        // The scroll test below reads 400 back as the inner width and 10 as the scroll bar's
        // single step.
        controls.createScrollArea(172, {10, 150, 300, 60}, 400, 40, 10);
        controls.createImageView(31, {0, 0, 1, 1}, 31, 172);
        // View 32 stands at x 450, past the first 400-wide inner area. The scroll test widens the
        // area and scrolls to 450 to find it at the viewport's left edge.
        controls.createImageView(32, {450, 0, 1, 1}, 31, 172);
        controls.createList(907, {10, 220, 380, 70}, Rgb{2, 2, 242}, Rgb{215, 215, 226});
        controls.addListColumn(907, "Typ", 100);
        controls.addListColumn(907, "nsi", 50);
        controls.addListColumn(907, "Bemerkungen", 150);
        controls.showWindow();
        // This lets the show and layout take effect before any test clicks or grabs pixels.
        QApplication::processEvents();
    }

    // Every event that arrives while the window's events are handled.
    std::vector<WindowEvent> drain() {
        std::vector<WindowEvent> got;
        for (;;) {
            // A zero wait comes back with Kind::None as soon as nothing is queued, which ends the
            // drain.
            const WindowEvent e = events.waitEvent(0);
            if (e.kind == Kind::None) return got;
            got.push_back(e);
        }
    }

    // The declaration order matters: controls takes store, and events takes controls. Members are
    // built in this order and destroyed in reverse, so each outlives what refers to it.
    MemoryPictureStore store;
    QtControls controls{store};
    QtEvents events{controls};
};

TEST_F(QtControlsTest, UserActionsDeliverTheirControlsNumbersInOrder) {
    userClick(controls.widget(110));
    userClick(controls.widget(100));
    const std::vector<WindowEvent> got = drain();
    ASSERT_EQ(got.size(), 2u);
    for (const WindowEvent &e : got) EXPECT_EQ(e.kind, Kind::Control);
    EXPECT_EQ(got[0].control, 110);
    EXPECT_EQ(got[1].control, 100);
    // The first click on toggle 100 latched it on, and its state reads 1.
    EXPECT_EQ(controls.state(100), 1) << "the toggle stays pressed";
    userClick(controls.widget(100));
    EXPECT_EQ(controls.state(100), 0);
    // The second click on the toggle also delivers an event, the one that released it.
    EXPECT_EQ(drain().size(), 1u);
}

// A track bar only shows what the program sets: keys, clicks, drags and the
// wheel neither move it nor deliver anything, and it never takes the focus.
TEST_F(QtControlsTest, TrackBarIgnoresKeysClicksDragsAndTheWheel) {
    // A value of 20 lies away from the bar's set start, so a key, click or drag that moved the bar
    // would show as a changed state.
    controls.setState(4, 20);
    QWidget *bar = controls.widget(4);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp})
        userKey(bar, key);
    // Clicks on the groove far left and far right, a drag of the handle, the wheel.
    for (int x : {5, 195, bar->width() / 2}) {
        const QPointF at(x, bar->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        const QPointF to(x + 60, bar->height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, bar->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
    const QPointF middle(bar->width() / 2.0, bar->height() / 2.0);
    // An angle delta of (0, -120) is one notch of the wheel downwards.
    QWheelEvent wheel(middle, bar->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(controls.state(4), 20);
    EXPECT_TRUE(drain().empty());
}

TEST_F(QtControlsTest, ProgramsOwnChangesDeliverNoEvents) {
    // The toggle is switched on and back off so that both directions are covered.
    controls.setState(100, 1);
    controls.setState(100, 0);
    controls.setState(4, 20);
    controls.setText(110, "Neu");
    controls.setText(8, "10,0");
    controls.setPicture(1001, 501);
    controls.setEnabled(110, false);
    controls.setEnabled(110, true);
    controls.setVisible(110, false);
    controls.setVisible(110, true);
    controls.setScrollInnerWidth(172, 900);
    controls.setScrollPosition(172, 200);
    controls.repaintNow(1001);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(controls.state(4), 20);
    EXPECT_EQ(controls.text(8), "10,0");
    EXPECT_EQ(controls.text(110), "Neu");
}

TEST_F(QtControlsTest, DisabledButtonDeliversNothing) {
    controls.setEnabled(110, false);
    userClick(controls.widget(110));
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(test::isEnabled(controls, 110));
}

TEST_F(QtControlsTest, CloseRequestIsDeliveredAndTheWindowStaysOpen) {
    QWidget *w = controls.window();
    // close() returns false when the close event is refused. The window stays up, and the request
    // comes out of the event wait as a Close event instead.
    EXPECT_FALSE(w->close());
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    const std::vector<WindowEvent> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Kind::Close);
}

TEST_F(QtControlsTest, ShortWaitReturnsNoneWhenIdleAndTheEventWhenOneComes) {
    EXPECT_EQ(events.waitEvent(1).kind, Kind::None);
    // The timer only fires while the event loop runs, which here means inside waitEvent. The 2000
    // passes of 1 ms give the click plenty of time.
    QTimer::singleShot(5, [this] { userClick(controls.widget(110)); });
    WindowEvent e;
    for (int pass = 0; pass < 2000 && e.kind == Kind::None; ++pass) e = events.waitEvent(1);
    EXPECT_EQ(e.kind, Kind::Control);
    EXPECT_EQ(e.control, 110);
}

// The capture stamps a change with the tick read after its pass: a 1 ms wait
// that ended before the tick moved on would give two passes the same tick.
TEST_F(QtControlsTest, ShortWaitLastsIntoTheNextTickEvenWhenItStartsLateInOne) {
    SystemClock clock;
    for (int pass = 0; pass < 200; ++pass) {
        // Waits that start early and late in a tick: both must end in a
        // later one.
        if (pass % 2) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            timespec lateInTick = now;
            // This rounds the time down to the whole millisecond and adds 0.9 ms. For example,
            // tv_nsec 123456789 becomes 123000000 + 900000 = 123900000, so the wait starts 0.1 ms
            // before the next millisecond. If the time is already past that point, the target lies
            // in the past and the sleep returns at once.
            lateInTick.tv_nsec = now.tv_nsec - now.tv_nsec % 1000000 + 900000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &lateInTick, nullptr);
        }
        const std::int32_t before = clock.tick();
        EXPECT_EQ(events.waitEvent(1).kind, Kind::None);
        const std::int32_t after = clock.tick();
        // Even a wait that starts just before the tick turns must end with the tick advanced by at
        // least one.
        ASSERT_GE(tickDiff(after, before), 1) << "pass " << pass;
    }
}

TEST_F(QtControlsTest, UnlimitedWaitReturnsTheNextEvent) {
    QTimer::singleShot(20, [this] { userClick(controls.widget(100)); });
    const WindowEvent e = events.waitEvent();
    EXPECT_EQ(e.kind, Kind::Control);
    EXPECT_EQ(e.control, 100);
}

TEST_F(QtControlsTest, WindowKeepsRepaintingDuringShortWaits) {
    // The program changes a readout between passes; the screen follows
    // without any wait of its own.
    controls.setText(8, "12,5");
    // The label is never repainted by hand. Any painting has to come from the short waits handling
    // the window's events.
    for (int pass = 0; pass < 20; ++pass) events.waitEvent(1);
    EXPECT_EQ(static_cast<QLabel *>(controls.widget(8))->text(), "12,5");
    const QImage shown = test::grabWindow(controls);
    // The label was made with blue text on white. More than three pixels near blue, with a
    // tolerance of 60, show that the new text was drawn.
    EXPECT_GT(test::countNear(shown, {10, 110, 40, 15}, {0, 0, 255}, 60), 3);
}

TEST_F(QtControlsTest, ListRowsAndCellsReadBackByRowAndColumn) {
    // The rows have no cells, three, four and one. Cells past what a row was given read as empty,
    // as do row 4, row -1 and column 7.
    controls.addListRow(907, {});
    controls.addListRow(907, {"W48/W49", "ge", ""});
    controls.addListRow(907, {"T65s", "ge", "br frei lassen", "zu viel"});
    controls.addListRow(907, {"kurz"});
    struct Cell {
        int row, column;
        std::string text;
    };
    for (const Cell &c : {Cell{0, 0, ""}, Cell{0, 2, ""}, Cell{1, 0, "W48/W49"}, Cell{1, 1, "ge"},
                          Cell{1, 2, ""}, Cell{2, 2, "br frei lassen"}, Cell{3, 0, "kurz"},
                          Cell{3, 1, ""}, Cell{4, 0, ""}, Cell{-1, 0, ""}, Cell{1, 7, ""}})
        EXPECT_EQ(test::listCell(controls, 907, c.row, c.column), c.text)
            << c.row << "/" << c.column;
    EXPECT_EQ(test::listRowCount(controls, 907), 4);
    EXPECT_EQ(test::listColumnCount(controls, 907), 3)
        << "a row with too many cells adds no column";
    EXPECT_EQ(test::listColumnTitle(controls, 907, 2), "Bemerkungen");
    // There is no column 3, so its title reads empty.
    EXPECT_EQ(test::listColumnTitle(controls, 907, 3), "");
    // What the user sees: the list's text colour on its background.
    controls.widget(907)->repaint();
    const QImage shown = test::grabWindow(controls);
    // The background must match exactly (tolerance 0). The text is allowed a tolerance of 60
    // because its edges blend into the background.
    EXPECT_GT(test::countNear(shown, {10, 220, 380, 70}, {215, 215, 226}, 0), 1000);
    EXPECT_GT(test::countNear(shown, {10, 220, 380, 70}, {2, 2, 242}, 60), 10);
}

TEST_F(QtControlsTest, ScrollAreaHoldsItsInnerWidthAndPositionAlsoWhileHidden) {
    EXPECT_EQ(test::scrollInnerWidth(controls, 172), 400);
    auto *area = static_cast<QScrollArea *>(controls.widget(172));
    EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(area->horizontalScrollBar()->singleStep(), 10);
    // While the area is hidden, the new width and position must still be kept and read back.
    controls.setVisible(172, false);
    controls.setScrollInnerWidth(172, 1000);
    controls.setScrollPosition(172, 450);
    EXPECT_EQ(test::scrollPosition(controls, 172), 450);
    controls.setVisible(172, true);
    QApplication::processEvents();
    EXPECT_EQ(test::scrollInnerWidth(controls, 172), 1000);
    EXPECT_EQ(test::scrollPosition(controls, 172), 450);
    EXPECT_EQ(controls.widget(32)->mapTo(area->viewport(), QPoint(0, 0)), QPoint(0, 0))
        << "the second view stands at the area's left edge";
    controls.setScrollPosition(172, 5000);
    // The furthest the area can scroll is the inner width minus the viewport: 1000 - 300 = 700.
    EXPECT_EQ(test::scrollPosition(controls, 172), 1000 - 300) << "no further than the inner area";
    controls.setScrollInnerWidth(172, 200);
    // An inner width of 200 is narrower than the 300-wide viewport, so there is nothing to scroll
    // and the position falls to 0.
    EXPECT_EQ(test::scrollPosition(controls, 172), 0);
}

TEST_F(QtControlsTest, ViewFollowsARedrawnOrReplacedPicture) {
    // The view takes the picture's size. Window point 20,160 lies 10,10 into view 31, which sits
    // at the scroll area's origin, 10,150, while the area is unscrolled.
    Picture *strip = store.create(31, 200, 40);
    strip->fillBox(0, 0, 200, 40, colours::red);
    controls.setPicture(31, 31);
    EXPECT_EQ(controls.widget(31)->size(), QSize(200, 40));
    EXPECT_EQ(test::rgbAt(test::grabWindow(controls), 20, 160), colours::red);

    // Drawn anew in place (same number, same size): the screen must not keep
    // the old pixels.
    strip->fillBox(0, 0, 200, 40, colours::blue);
    controls.setPicture(31, 31);
    EXPECT_EQ(test::rgbAt(test::grabWindow(controls), 20, 160), colours::blue);

    // Replaced by a picture of another size.
    store.create(31, 50, 20)->fillBox(0, 0, 50, 20, colours::red);
    controls.setPicture(31, 31);
    EXPECT_EQ(controls.widget(31)->size(), QSize(50, 20));
    EXPECT_EQ(test::rgbAt(test::grabWindow(controls), 20, 160), colours::red);
    EXPECT_EQ(test::picture(controls, 31), 31);
}

TEST_F(QtControlsTest, LampSwitchesBetweenItsPictures) {
    const QImage off = test::grabWindow(controls);
    // Window point 17,137 lies 7,7 into lamp view 1001, which stands at 10,130. The expected
    // colours are those of pictures 500 and 501 in the store.
    EXPECT_EQ(test::rgbAt(off, 17, 137), (Rgb{0, 91, 91}));
    controls.setPicture(1001, 501);
    EXPECT_EQ(test::rgbAt(test::grabWindow(controls), 17, 137), (Rgb{0, 255, 0}));
    controls.setPicture(1001, 500);
    EXPECT_EQ(test::rgbAt(test::grabWindow(controls), 17, 137), (Rgb{0, 91, 91}));
    EXPECT_EQ(test::picture(controls, 1001), 500);
}

TEST_F(QtControlsTest, ButtonTextsAreShownAsTheyAre) {
    controls.setText(110, "Bild & Ton");
    EXPECT_EQ(controls.text(110), "Bild & Ton");
    // An empty shortcut shows that "&" was not taken as a mnemonic marker, which would have bound
    // Alt+T.
    EXPECT_EQ(static_cast<QPushButton *>(controls.widget(110))->shortcut(), QKeySequence());
}

TEST_F(QtControlsTest, UnknownNumbersAreIgnoredAndReadAsEmpty) {
    controls.setText(4242, "x");
    controls.setState(4242, 1);
    controls.setVisible(4242, false);
    controls.setPicture(4242, 500);
    controls.addListRow(4242, {"a"});
    // Button 110 is not an image view, so this call is ignored and its text stays "Knopf".
    controls.setPicture(110, 500);  // not an image view
    EXPECT_EQ(controls.text(4242), "");
    EXPECT_EQ(controls.state(4242), 0);
    EXPECT_FALSE(test::isVisible(controls, 4242));
    EXPECT_FALSE(test::isEnabled(controls, 4242));
    EXPECT_EQ(test::listRowCount(controls, 4242), 0);
    EXPECT_EQ(test::listCell(controls, 4242, 0, 0), "");
    EXPECT_EQ(test::scrollPosition(controls, 4242), 0);
    EXPECT_EQ(controls.text(110), "Knopf");
}

TEST_F(QtControlsTest, DestroyAllReleasesTheWindowAndLaterCallsAreHarmless) {
    // A QPointer turns null when its widget is deleted, so it shows whether destroyAll really
    // freed the window.
    QPointer<QWidget> w = controls.window();
    controls.destroyAll();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(controls.window(), nullptr);
    EXPECT_EQ(controls.widget(110), nullptr);
    controls.setText(110, "x");
    EXPECT_EQ(controls.text(110), "");
    EXPECT_EQ(events.waitEvent(1).kind, Kind::None);
}

}  // namespace
}  // namespace kvl
