// Korvalin dial tester - the evaluation layout around a drawn chart.
#include "evaluation/chart_view.h"

#include "platform/catalogue.h"

namespace kvl {

void lockCommandsForChart(Controls &controls) {
    // exitButton is in the disabled list too and is enabled again below, so after the call it is
    // the only one of the seven that works.
    for (int id : {ctl::testToggle, ctl::idealDialButton, ctl::printButton, ctl::saveButton,
                   ctl::helpButton, ctl::exitButton, ctl::bounceButton})
        controls.setEnabled(id, false);
    controls.setEnabled(ctl::exitButton, true);
}

void showChartView(Controls &controls, int view, int picture) {
    controls.setVisible(ctl::stripScrollArea, false);
    // The loop skips `view` itself, so either chart view can be passed and only the other one is
    // hidden.
    for (int other : {ctl::runningTimeChartView, ctl::pulsePauseChartView})
        if (other != view) controls.setVisible(other, false);
    controls.setPicture(view, picture);
    controls.setVisible(view, true);
}

}  // namespace kvl
