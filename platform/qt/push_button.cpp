// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window's push buttons: texts shown as they are,
// fitted to the button, and a focus ring that stands out.
#include "platform/qt/push_button.h"

#include <QPainter>
#include <QStyle>

#include "platform/qt/fitted_font.h"

namespace kvl {

QString buttonText(const std::string &text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

std::string plainButtonText(const QString &shown) {
    return QString(shown).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
}

void fitButtonFont(QPushButton *button, const QString &shown, Rect r) {
    QStyle *style = button->style();
    const int inset = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                           style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    QString plain = shown;
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    fitFont(button, plain, r.width - inset, r.height);
}

void FocusRingButton::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), focusRingWidth));
    p.setBrush(Qt::NoBrush);
    const qreal inset = focusRingInset + focusRingWidth / 2.0;
    p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

}  // namespace kvl
