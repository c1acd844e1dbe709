// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - program entry: the Qt side, start, event loop and end.
#include "app/program.h"

#include <QApplication>

#include "app/dispatch.h"
#include "app/draw_strip.h"
#include "app/shut_down.h"
#include "app/start_sequence.h"
#include "app/version.h"
#include "app/window_measurement_display.h"
#include "contacts/serial_contact_lines.h"
#include "platform/linux/host_system.h"
#include "platform/linux/system_clock.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_sound.h"

namespace kvl {

int runProgram(int argc, char **argv) {
    QApplication application(argc, argv);
    // Lets a Wayland desktop match the window to the installed desktop entry
    // and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(KVL_APP_ID));

    MemoryPictureStore pictures;
    QtControls controls(pictures);
    QtEvents events(controls);
    QtDialogs dialogs(controls);
    SystemClock clock;
    QtSound sound(clock);
    SerialContactLines lines;
    HostSystem system;
    Platform platform{controls, pictures, events, dialogs, sound, lines, clock, system};

    PulseRecord record;
    CycleHistory history;
    WindowMeasurementDisplay display(controls, dialogs);
    Session session{platform, record, history, {}, {}, display};

    if (startSequence(session) == StartOutcome::Running) runEventLoop(session);
    return shutDown(session);
}

}  // namespace kvl
