// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the built-in vector artwork rendered with Qt Svg.
#include "platform/artwork.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/qt/qt_picture.h"

namespace kvl {

namespace {

QString resourcePath(const std::string &name) {
    return QStringLiteral(":/artwork/") + QString::fromStdString(name) + QStringLiteral(".svg");
}

}  // namespace

std::string artworkSource(const std::string &name) {
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

Picture renderArtwork(const std::string &name, int width, int height,
                      ArtworkBackground background) {
    // The drawings name the built-in face; it must be known before Qt Svg
    // resolves their fonts, or the texts would fall back to whatever the
    // machine has.
    builtInFont(TextFont::Surface);

    const bool masked = background == ArtworkBackground::Transparent;
    QImage image(width, height,
                 masked ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(masked ? QColor(Qt::transparent) : QColor(Qt::white));

    const QString path = resourcePath(name);
    const QRectF all(0, 0, width, height);
    auto draw = [path, all, masked](QPainter &painter) {
        if (!masked) painter.fillRect(all, Qt::white);
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return;
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        renderer.render(&painter, all);
    };
    {
        QPainter painter(&image);
        draw(painter);
    }
    // The drawing stays with the picture: a high-density screen renders it
    // again at its own density instead of enlarging these pixels.
    Picture picture = pictureFromImage(image);
    setDrawing(picture, draw);
    return picture;
}

}  // namespace kvl
