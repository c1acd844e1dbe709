// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the display-only track bar and the scale numbers
// that stand under its ticks.
#pragma once

#include <QColor>
#include <QLabel>
#include <QSlider>
#include <QStyleOptionSlider>
#include <vector>

namespace kvl {

// A track bar only shows a value the program sets: it takes neither the
// focus nor the mouse, the wheel or keys. It draws a tick for every value
// itself, in one colour whatever its state, under the centre of the handle
// at that value, so that scale numbers can be put right under them.
class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget *parent);

    // The column of the tick of `value`, in the track bar's coordinates.
    int tickX(int value) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The groove ends a little inside the control, so that the outermost
    // scale numbers centred under the end ticks stay within their labels.
    static constexpr int endInset = 4;
    static constexpr int tickLength = 3;
    static constexpr int tickGap = 2;
    static constexpr QColor tickColour{96, 96, 96};

    // Groove and handle as the style draws them, never hovered, pressed or focused.
    QStyleOptionSlider shownOption() const;
};

// A label of scale numbers: each number of its text stands centred under
// the tick of its value on a track bar. Its text reads as it was given.
class ScaleLabel : public QLabel {
public:
    using QLabel::QLabel;

    void anchor(const TrackBar *bar, std::vector<int> values);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TrackBar *m_bar = nullptr;
    std::vector<int> m_values;
};

}  // namespace kvl
