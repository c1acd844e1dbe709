// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - image views that show a picture of the store at its
// own size, drawn at the density of the device.
#include "platform/qt/picture_view.h"

#include "platform/qt/qt_picture.h"

namespace kvl {

const QPixmap &PixmapCache::pixmapFor(const Picture &picture, int number, qreal scale) {
    const QImage &image = qImage(picture);
    CachedPixmap &cached = m_pixmaps[number];
    if (cached.pixmap.isNull() || cached.key != image.cacheKey() || cached.scale != scale) {
        const QImage sharp = scale != 1 ? sharpImage(picture, scale) : QImage();
        cached.pixmap = QPixmap::fromImage(sharp.isNull() ? image : sharp);
        cached.key = image.cacheKey();
        cached.scale = scale;
    }
    return cached.pixmap;
}

PictureView::PictureView(QWidget *parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    // No background of its own: lamps with a mask show the window through.
    setAutoFillBackground(false);
}

void PictureView::showPicture(int number, PictureStore &pictures, PixmapCache &pixmaps,
                              qreal deviceScale) {
    m_picture = number;
    const Picture *picture = pictures.find(number);
    if (!picture) {
        // Nothing to show: the view keeps its size and stays empty.
        clear();
        m_shownKey = 0;
        return;
    }
    const qint64 key = qImage(*picture).cacheKey();
    if (m_shownKey == key && m_shownScale == deviceScale) return;
    m_shownKey = key;
    m_shownScale = deviceScale;
    setPixmap(pixmaps.pixmapFor(*picture, number, deviceScale));
    // The view takes the picture's own size, whatever density it is drawn at.
    const QSize size(picture->width(), picture->height());
    if (this->size() != size) resize(size);
}

void PictureView::refresh(PictureStore &pictures, PixmapCache &pixmaps, qreal deviceScale) {
    if (m_picture < 0) return;
    m_shownKey = 0;
    showPicture(m_picture, pictures, pixmaps, deviceScale);
}

}  // namespace kvl
