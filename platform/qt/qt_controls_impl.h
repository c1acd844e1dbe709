// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - what the Qt controls keep of the window: shared by
// the files that make and work its controls, for the Qt side only.
#pragma once

#include <QColor>
#include <QScrollArea>
#include <algorithm>
#include <functional>
#include <map>

#include "platform/qt/picture_view.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_picture.h"

namespace kvl {

namespace qt_controls {

enum class Kind { Label, Button, Toggle, TrackBar, ImageView, List, ScrollArea };

struct Control {
    Kind kind = Kind::Label;
    QWidget *widget = nullptr;
    QScrollArea *scroll() const { return static_cast<QScrollArea *>(widget); }
    PictureView *view() const { return static_cast<PictureView *>(widget); }
};

}  // namespace qt_controls

struct QtControls::Impl {
    using Kind = qt_controls::Kind;
    using Control = qt_controls::Control;

    explicit Impl(PictureStore &store) : pictures(store) {}

    PictureStore &pictures;
    MainWindow *window = nullptr;
    // The client area: every control's parent (or their scroll area's).
    QWidget *client = nullptr;
    std::map<int, Control> controls;
    PixmapCache pixmaps;
    std::function<void(const WindowEvent &)> sink;

    void deliver(WindowEvent e) {
        if (sink) sink(e);
    }

    const Control *find(int id) const {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }
    Control *find(int id) {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }

    QWidget *parentFor(int parent) {
        if (parent != 0) {
            Control *c = find(parent);
            if (c && c->kind == Kind::ScrollArea) return c->scroll()->widget();
        }
        return client;
    }

    // Earlier controls stand in front of later ones, as the layout was drawn
    // for: the sliders, scale labels and readouts are created before the gauge
    // faces they lie on.
    Control &add(int id, Kind kind, QWidget *w, Rect r) {
        w->setGeometry(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
        w->lower();
        w->show();
        Control &c = controls[id];
        if (c.widget) delete c.widget;
        c = Control{};
        c.kind = kind;
        c.widget = w;
        return c;
    }

    // Device pixels per client pixel: the screen's density times the scale
    // the client is shown at.
    qreal deviceScale() const { return window ? window->devicePixelRatioF() * window->scale() : 1; }

    void showPicture(Control &c, int number) {
        c.view()->showPicture(number, pictures, pixmaps, deviceScale());
    }

    // After a change of scale or screen: every view anew.
    void refreshPictures() {
        for (auto &[id, c] : controls)
            if (c.kind == Kind::ImageView) c.view()->refresh(pictures, pixmaps, deviceScale());
    }
};

}  // namespace kvl
