// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the program's one top-level window, fitted to the
// room of its screen.
#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>

class QGraphicsView;
class QScreen;

namespace kvl {

// The program's one top-level window. It holds the client area of fixed
// size: as it is where the screen has room for it, or shown smaller as a
// whole (every control still at hand) where the screen's free area is
// smaller than the window. Its close request is refused here and reported,
// because only the program decides when it ends (during a test a close
// request must change nothing).
class MainWindow : public QWidget {
public:
    std::function<void()> onCloseRequest;
    // Called when the client is shown at another scale or on another screen.
    std::function<void()> onScaleChange;

    explicit MainWindow(QSize clientSize);

    QWidget *client() const { return m_client; }
    qreal scale() const { return m_scale; }

    // Shows the whole client inside the free area of the window's screen.
    void fitToScreen(bool centre);
    // Paints a control now, without waiting for the window's events; a
    // client shown smaller is painted through its view.
    void repaintNow(QWidget *w);
    // Follows the screen the window is on and the room it has there.
    void watchScreen();

protected:
    // A window manager that maximises anyway (or a double click on the title)
    // must not change the fixed layout.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The window manager adds its frame only after the window is shown; the
    // room left for the client is known from then on.
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Smaller than this nothing can be read any more.
    static constexpr qreal smallestScale = 0.3;

    QWidget *m_client;
    QGraphicsView *m_view = nullptr;
    qreal m_scale = 1;
    qreal m_dpr = 0;
    QMargins m_frame;
    bool m_watching = false;
    QMetaObject::Connection m_roomWatch;

    QMargins frameMarginsNow() const;
    void watchRoom(QScreen *screen);
    // The client as it is (scale 1) or in a view that shows it smaller;
    // true when the scale changed.
    bool setScale(qreal scale);
};

}  // namespace kvl
