// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window's scroll area: a borderless viewport
// onto a wider inner area that holds the strip views.
#include <QScrollArea>
#include <QScrollBar>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_controls_impl.h"

namespace kvl {

using qt_controls::Control;
using qt_controls::Kind;

void QtControls::createScrollArea(int id, Rect r, int innerWidth, int innerHeight, int scrollStep) {
    if (!d->window) return;
    auto *area = new QScrollArea(d->client);
    area->setFrameShape(QFrame::NoFrame);
    // It shows no focus, so it is no stop of the Tab key; its scroll bar is
    // worked with the mouse.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area's own size first: the scroll bars needed are decided when the
    // inner widget arrives, and a default-sized area would keep both.
    area->setGeometry(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
    auto *inner = new QWidget;
    inner->resize(innerWidth, innerHeight);
    area->setWidget(inner);
    area->horizontalScrollBar()->setSingleStep(scrollStep);
    area->verticalScrollBar()->setSingleStep(scrollStep);
    d->add(id, Kind::ScrollArea, area, r);
}

void QtControls::setScrollInnerWidth(int id, int width) {
    Control *c = d->find(id);
    if (!c || c->kind != Kind::ScrollArea) return;
    QWidget *inner = c->scroll()->widget();
    const int position = c->scroll()->horizontalScrollBar()->value();
    inner->resize(std::max(width, 0), inner->height());
    setScrollPosition(id, position);
}

void QtControls::setScrollPosition(int id, int x) {
    Control *c = d->find(id);
    if (!c || c->kind != Kind::ScrollArea) return;
    QScrollArea *area = c->scroll();
    // A hidden scroll area learns of its inner size only when it is shown;
    // set the range now so that the position holds in every layout.
    const int range = std::max(0, area->widget()->width() - area->maximumViewportSize().width());
    QScrollBar *bar = area->horizontalScrollBar();
    bar->setRange(0, range);
    bar->setPageStep(area->maximumViewportSize().width());
    bar->setValue(x);
}

}  // namespace kvl
