// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - image views that show a picture of the store at its
// own size, drawn at the density of the device.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <map>

#include "platform/picture.h"

namespace kvl {

// Per picture number the pixmap made from it, with the image's cache key
// and the device scale it was made for; a replaced or redrawn picture has
// another key.
class PixmapCache {
public:
    // Where a client pixel is not one device pixel, a picture with a drawing
    // is drawn anew at the device's density; its pixels stay as they are.
    const QPixmap &pixmapFor(const Picture &picture, int number, qreal scale);
    void clear() { m_pixmaps.clear(); }

private:
    struct CachedPixmap {
        qint64 key = 0;
        qreal scale = 1;
        QPixmap pixmap;
    };
    std::map<int, CachedPixmap> m_pixmaps;
};

class PictureView : public QLabel {
public:
    explicit PictureView(QWidget *parent);

    // The number of the picture it shows, or waits for; -1 before the first.
    int pictureNumber() const { return m_picture; }
    // Shows picture `number` of the store as it is now, at `deviceScale`
    // device pixels per client pixel.
    void showPicture(int number, PictureStore &pictures, PixmapCache &pixmaps, qreal deviceScale);
    // After a change of scale or screen: the picture anew.
    void refresh(PictureStore &pictures, PixmapCache &pixmaps, qreal deviceScale);

private:
    int m_picture = -1;
    // What the view shows now, so that setting the same unchanged picture
    // again (the lamps, a thousand times a second) costs nothing.
    qint64 m_shownKey = 0;
    qreal m_shownScale = 1;
};

}  // namespace kvl
