// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a printed page drawn with a Qt painter.
#pragma once

#include <QColor>

#include "platform/print_job.h"

class QPainter;

namespace kvl {

// Draws on whatever the painter paints on: a printer's page or a PDF page.
class QtPageSurface : public PageSurface {
public:
    explicit QtPageSurface(QPainter &painter) : m_painter(painter) {}

    void drawPictureScaled(const Picture &picture, int x, int y, int w, int h) override;
    // The font's pixel size is taken as page pixels, as the page's other
    // numbers are: font 0 is as many page pixels high as screen pixels.
    void selectFont(TextFont font) override;
    void setTextBackground(Rgb colour) override;
    void setTextColour(Rgb colour) override;
    void text(int x, int y, const std::string &utf8) override;

private:
    QPainter &m_painter;
    // A fresh page draws black text on white.
    QColor m_background = Qt::white;
    QColor m_colour = Qt::black;
};

}  // namespace kvl
