// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a control's face shrunk until its text fits its room.
#include "platform/qt/fitted_font.h"

#include <QFontMetrics>
#include <QWidget>

namespace kvl {

namespace {

// Texts that would be cut off shrink, but not below this.
constexpr int smallestFontPixelSize = 8;

// A text this little too wide is drawn a shade tighter instead of smaller.
constexpr int tighteningLimit = 3;

}  // namespace

void fitFont(QWidget *w, const QString &text, int width, int height) {
    if (text.isEmpty()) return;
    QFont font = w->parentWidget() ? w->parentWidget()->font() : w->font();
    for (int size = font.pixelSize(); size > smallestFontPixelSize; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        if (fm.height() > height) continue;
        const int over = fm.boundingRect(text).right() + 1 - width;
        if (over <= 0) break;
        if (over <= tighteningLimit && text.size() > 1) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, -qreal(over + 1) / (text.size() - 1));
            break;
        }
    }
    w->setFont(font);
}

}  // namespace kvl
