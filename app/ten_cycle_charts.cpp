// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the two ten-cycle charts in place of the strips.
#include "app/ten_cycle_charts.h"

#include "evaluation/chart_frame.h"
#include "evaluation/pulse_pause_chart.h"
#include "evaluation/running_time_chart.h"
#include "platform/catalogue.h"

namespace kvl {
namespace {

// Shows `view` with `picture` in the place of the strips. Both chart views
// cover the same rectangle, so the other one is hidden: only the chart drawn
// last is on the window.
void showChartView(Controls &controls, int view, int picture) {
    controls.setVisible(ctl::stripScrollArea, false);
    for (int other : {ctl::runningTimeChartView, ctl::pulsePauseChartView})
        if (other != view) controls.setVisible(other, false);
    controls.setPicture(view, picture);
    controls.setVisible(view, true);
}

// A picture that cannot be made leaves the view showing whatever picture of
// that number there is.
template <typename Render>
void drawChart(Session &session, int view, int picture, Render render) {
    Controls &controls = session.platform.controls;
    lockCommandsForEvaluation(controls);
    if (Picture *p = session.platform.pictures.create(picture, chart::width, chart::height))
        render(*p);
    showChartView(controls, view, picture);
}

}  // namespace

void lockCommandsForEvaluation(Controls &controls) {
    for (int id : ctl::commands) controls.setEnabled(id, false);
    controls.setEnabled(ctl::exitButton, true);
}

void drawRunningTimeChart(Session &session) {
    const bool nsaAbsent = session.record.nsaAbsent != 0;
    drawChart(session, ctl::runningTimeChartView, pic::runningTimeChart,
              [&](Picture &p) { renderRunningTimeChart(p, session.history, nsaAbsent); });
}

void drawPulsePauseChart(Session &session) {
    drawChart(session, ctl::pulsePauseChartView, pic::pulsePauseChart,
              [&](Picture &p) { renderPulsePauseChart(p, session.history); });
}

}  // namespace kvl
