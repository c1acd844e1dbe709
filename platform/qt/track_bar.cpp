// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the display-only track bar and the scale numbers
// that stand under its ticks.
#include "platform/qt/track_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>
#include <QtMath>

namespace kvl {

// The style is told there are ticks below every value, so it leaves room for them and places the
// groove and handle to match. shownOption leaves out the style's own tickmarks, so only the ones
// paintEvent draws are seen.
TrackBar::TrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::NoFocus);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
}

// Asks the style where the handle would sit at `value` within the inset rectangle and takes its
// centre, so the ticks follow the handle in any style.
int TrackBar::tickX(int value) const {
    QStyleOptionSlider opt = shownOption();
    opt.sliderPosition = value;
    opt.sliderValue = value;
    return style()
        ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this)
        .center()
        .x();
}

void TrackBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QStyleOptionSlider opt = shownOption();
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    p.setPen(tickColour);
    // The ticks end tickGap pixels above the bottom edge. With a height of 30 the bottom is row
    // 27, and each tick covers rows 25 to 27.
    const int bottom = height() - 1 - tickGap;
    for (int v = minimum(); v <= maximum(); ++v) {
        const int x = tickX(v);
        p.drawLine(x, bottom - tickLength + 1, x, bottom);
    }
}

// Accepted and dropped: the slider does not move, and the event does not pass on to the parent.
void TrackBar::mousePressEvent(QMouseEvent *event) {
    event->accept();
}
void TrackBar::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}
void TrackBar::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
}
void TrackBar::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}
void TrackBar::wheelEvent(QWheelEvent *event) {
    event->accept();
}
// Ignored rather than accepted, so key presses go on to the parent widget.
void TrackBar::keyPressEvent(QKeyEvent *event) {
    event->ignore();
}

QStyleOptionSlider TrackBar::shownOption() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The groove is drawn endInset pixels in from each side.
    opt.rect = rect().adjusted(endInset, 0, -endInset, 0);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    opt.activeSubControls = QStyle::SC_None;
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Sunken);
    return opt;
}

void ScaleLabel::anchor(const TrackBar *bar, std::vector<int> values) {
    m_bar = bar;
    m_values = std::move(values);
    update();
}

void ScaleLabel::paintEvent(QPaintEvent *event) {
    const QStringList numbers = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Drawn as an ordinary label unless it is anchored and its text holds exactly one number per
    // value.
    if (!m_bar || numbers.size() != static_cast<qsizetype>(m_values.size())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QFontMetricsF fm(font());
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The tick's column goes from the bar through the label's parent into the label, so the
        // label's parent must be the bar's parent or an ancestor of it.
        const QPoint tick = mapFrom(
            parentWidget(), m_bar->mapTo(parentWidget(), QPoint(m_bar->tickX(m_values[i]), 0)));
        // The tick's pixel column is x to x + 1; the number's middle is on its middle.
        const qreal left = tick.x() + 0.5 - fm.horizontalAdvance(numbers[i]) / 2.0;
        // For a tick at x = 100 and a number 13 pixels wide, left is 100.5 - 6.5 = 94 and the cell
        // is 14 pixels wide, one more than the text, so rounding never clips it.
        const QRect cell(qRound(left), 0, qCeil(fm.horizontalAdvance(numbers[i])) + 1, height());
        style()->drawItemText(&p, cell, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(),
                              numbers[i], foregroundRole());
    }
}

}  // namespace kvl
