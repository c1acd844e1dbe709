// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the one end sequence of the program.
#include "app/shut_down.h"

namespace kvl {

int shutDown(Session &session) {
    Platform &platform = session.platform;
    platform.sound.shutdown();
    platform.lines.closeContactPort();
    platform.controls.destroyAll();
    platform.pictures.clear();
    session.record = PulseRecord{};
    session.history = CycleHistory{};
    return 0;
}

}  // namespace kvl
