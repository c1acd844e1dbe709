// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the program's one top-level window, fitted to the
// room of its screen.
#include "platform/qt/qt_main_window.h"

#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace kvl {

MainWindow::MainWindow(QSize clientSize) : m_client(new QWidget(this)) {
    m_client->setFixedSize(clientSize);
    m_client->setAutoFillBackground(true);
    m_client->setBackgroundRole(QPalette::Window);
    setFixedSize(clientSize);
}

void MainWindow::fitToScreen(bool centre) {
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = frameMarginsNow();
    m_frame = frame;
    const QSize full = m_client->size();
    // Qt rounds the room to whole logical pixels: at a fractional scale that
    // may be half a device pixel more than the screen has (1600 pixels at 1.5
    // are 1066.7 logical, given as 1067, and a window 1067 wide would end
    // in the 1601st). Only whole device pixels count.
    const qreal screenDpr = screen->devicePixelRatio();
    const auto whole = [screenDpr](int logical) {
        return int(std::floor(std::floor(logical * screenDpr + 1e-6) / screenDpr + 1e-6));
    };
    const qreal fit = std::min(
        {qreal(1), qreal(whole(room.width()) - frame.left() - frame.right()) / full.width(),
         qreal(whole(room.height()) - frame.top() - frame.bottom()) / full.height()});
    const bool rescaled = setScale(std::max(fit, smallestScale));
    const qreal dpr = devicePixelRatioF();
    const bool changed = rescaled || dpr != m_dpr;
    m_dpr = dpr;
    // A window of another size is centred anew; one that only moved to
    // a screen of another density stays where the user put it.
    if (centre || rescaled) {
        const QSize outer =
            (size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
                .boundedTo(room.size());
        move(room.x() + (room.width() - outer.width()) / 2,
             room.y() + (room.height() - outer.height()) / 2);
    }
    if (changed && onScaleChange) onScaleChange();
}

void MainWindow::repaintNow(QWidget *w) {
    if (!m_view) {
        w->repaint();
        return;
    }
    const QRectF inClient(QPointF(w->mapTo(m_client, QPoint(0, 0))), QSizeF(w->size()));
    w->update();
    m_view->viewport()->repaint(
        m_view->mapFromScene(inClient).boundingRect().adjusted(-1, -1, 1, 1));
}

void MainWindow::watchScreen() {
    QWindow *handle = windowHandle();
    if (!handle || m_watching) return;
    m_watching = true;
    // After the move that brought the window there has been taken in
    // whole: a new size given in the middle of it would be undone.
    QObject::connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
        watchRoom(screen);
        QTimer::singleShot(0, this, [this] { fitToScreen(false); });
    });
    watchRoom(handle->screen());
}

void MainWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (event->size() != minimumSize() && minimumSize() == maximumSize()) resize(minimumSize());
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (isVisible() && frameMarginsNow() != m_frame)
        QTimer::singleShot(0, this, [this] { fitToScreen(true); });
}

void MainWindow::closeEvent(QCloseEvent *event) {
    event->ignore();
    if (onCloseRequest) onCloseRequest();
}

QMargins MainWindow::frameMarginsNow() const {
    if (!isVisible()) return {};
    const QRect inner = geometry(), outer = frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void MainWindow::watchRoom(QScreen *screen) {
    QObject::disconnect(m_roomWatch);
    if (screen)
        m_roomWatch = QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            QTimer::singleShot(0, this, [this] { fitToScreen(true); });
        });
}

bool MainWindow::setScale(qreal scale) {
    const QSize full = m_client->size();
    if (scale >= 1) {
        if (m_view) {
            // The proxy hands the client back before it goes (it would
            // take the client with it).
            QGraphicsProxyWidget *proxy = m_client->graphicsProxyWidget();
            proxy->setWidget(nullptr);
            delete proxy;
            m_client->setAttribute(Qt::WA_DontShowOnScreen, false);
            m_client->setParent(this);
            m_client->move(0, 0);
            m_client->show();
            delete m_view;
            m_view = nullptr;
        }
        setFixedSize(full);
    } else {
        if (!m_view) {
            m_view = new QGraphicsView(this);
            auto *scene = new QGraphicsScene(m_view);
            m_view->setScene(scene);
            m_view->setFrameShape(QFrame::NoFrame);
            m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            m_view->setBackgroundBrush(palette().window());
            m_view->setFocusPolicy(Qt::StrongFocus);
            m_client->hide();
            m_client->setParent(nullptr);
            scene->addWidget(m_client);
            m_client->show();
            scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(full)));
            m_view->show();
        }
        const QSize shown(std::max(1, int(std::floor(full.width() * scale))),
                          std::max(1, int(std::floor(full.height() * scale))));
        m_view->setTransform(QTransform::fromScale(qreal(shown.width()) / full.width(),
                                                   qreal(shown.height()) / full.height()));
        m_view->setGeometry(0, 0, shown.width(), shown.height());
        setFixedSize(shown);
    }
    const bool changed = scale != m_scale;
    m_scale = std::min(scale, qreal(1));
    return changed;
}

}  // namespace kvl
