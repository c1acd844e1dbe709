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

    QSvgRenderer renderer(resourcePath(name));
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    return pictureFromImage(image);
}

}  // namespace kvl
