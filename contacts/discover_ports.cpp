// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - finding the serial ports that can be used.
#include "contacts/discover_ports.h"

#include "contacts/port_refusal_text.h"

namespace kvl {

// Tries COM1 up to COM highestPortNumber in ascending order, so lastFound ends as the
// highest-numbered port that opened; every open and close lies between beginProbe and endProbe.
PortDiscovery discoverPorts(ContactLines &lines) {
    PortDiscovery discovery;
    lines.beginProbe();
    for (int n = 0; n < highestPortNumber; ++n) {
        // Entry n names port n + 1: n = 0 gives "COM1".
        const std::string name = "COM" + std::to_string(n + 1);
        if (!lines.openContactPort(name)) {
            const PortRefusal refusal = lines.lastOpenFailure();
            // A refusal not worth telling leaves the entry empty and adds no text.
            if (refusalWorthTelling(refusal))
                discovery.refusals.push_back(portRefusalText(name, refusal));
            continue;
        }
        discovery.portList[n] = name;
        // Closed again at once, since the probe only checks whether the port opens.
        lines.closeContactPort();
        ++discovery.found;
        discovery.lastFound = name;
    }
    lines.endProbe();
    return discovery;
}

}  // namespace kvl
