// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the Qt image behind a Picture, for the Qt side only.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "platform/picture.h"

class QPainter;

namespace kvl {

inline QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// One step of a picture's drawing, repeated on a painter whose coordinates
// are the picture's pixels.
using DrawStep = std::function<void(QPainter &)>;

struct Picture::Impl {
    QImage image;
    // How the picture was drawn, step by step; shared between copies and
    // never changed once shared (a copy that draws on makes its own).
    std::shared_ptr<std::vector<DrawStep>> drawing = std::make_shared<std::vector<DrawStep>>();
    // False once the pixels are no longer what the drawing gives.
    bool repeatable = true;
};

inline QImage &qImage(Picture &picture) {
    return picture.impl().image;
}
inline const QImage &qImage(const Picture &picture) {
    return picture.impl().image;
}
// A picture holding a copy of image: 24-bit, or with a mask when image has
// alpha. It has no drawing of its own until setDrawing gives it one.
Picture pictureFromImage(const QImage &image);
// Gives a picture whose pixels came from elsewhere the drawing they were
// rendered from (vector artwork), to be repeated at other densities.
void setDrawing(Picture &picture, DrawStep step);

// The picture drawn anew at `scale` device pixels per picture pixel, with
// smooth edges and text, its device pixel ratio set to the scale actually
// used; a null image when the picture's drawing cannot be repeated. At a
// scale of 1 the exact pixels are what a screen shows, so this is only for
// other scales.
QImage sharpImage(const Picture &picture, qreal scale);

// The built-in faces; registered on first use (needs a QGuiApplication).
QFont builtInFont(TextFont font);

}  // namespace kvl
