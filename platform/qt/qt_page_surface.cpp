// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a printed page drawn with a Qt painter.
#include "platform/qt/qt_page_surface.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/qt/qt_picture.h"

namespace kvl {

// Draws on a page through one painter. The font and colours set by selectFont, setTextBackground
// and setTextColour stay in force for every later text call. A picture is stretched to fill its
// rectangle, and nothing is drawn when the width or height is zero or less.
void QtPageSurface::drawPictureScaled(const Picture &picture, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    m_painter.drawImage(QRect(x, y, w, h), qImage(picture));
}

void QtPageSurface::selectFont(TextFont font) {
    m_painter.setFont(builtInFont(font));
}

void QtPageSurface::setTextBackground(Rgb colour) {
    m_background = toQColor(colour);
}

void QtPageSurface::setTextColour(Rgb colour) {
    m_colour = toQColor(colour);
}

void QtPageSurface::text(int x, int y, const std::string &utf8) {
    const QString text = QString::fromStdString(utf8);
    // Empty text paints no background box either.
    if (text.isEmpty()) return;
    const QFontMetrics metrics = m_painter.fontMetrics();
    // The box is the text's advance wide and one line high, starting at y, so y is the top of the
    // line.
    m_painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                       m_background);
    m_painter.setPen(m_colour);
    // The baseline lies one ascent below y.
    m_painter.drawText(x, y + metrics.ascent(), text);
}

}  // namespace kvl
