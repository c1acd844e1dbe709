// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - settling on the serial port at start-up.
#include "app/choose_port.h"

#include <vector>

#include "contacts/discover_ports.h"
#include "contacts/port_refusal_text.h"

namespace kvl {

namespace {

const std::string portPrefix = "COM";
const std::string infoTitle = "COM Port Information";
const std::string entrySeparator = "   ";

void removeAll(std::string &text, const std::string &piece) {
    for (std::string::size_type at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at)) {
        text.erase(at, piece.size());
    }
}

// The outcome followed by why each port that exists could not be used.
std::string withRefusals(const std::string &outcome, const std::vector<std::string> &refusals) {
    std::string text = outcome;
    for (const std::string &refusal : refusals) text += "\n\n" + refusal;
    return text;
}

}  // namespace

void choosePort(Platform &platform, std::string &selectedPort) {
    ContactLines &lines = platform.lines;
    Dialogs &dialogs = platform.dialogs;
    const PortDiscovery discovery = discoverPorts(lines);
    const std::vector<std::string> &refusals = discovery.refusals;

    if (discovery.found == 0) {
        // Devices that exist but refused: the machine has ports, none usable.
        dialogs.messageBox(infoTitle,
                           refusals.empty()
                               ? std::string("Keinen COM Port gefunden !")
                               : withRefusals("Keinen nutzbaren COM Port gefunden !", refusals));
        selectedPort.clear();
        return;
    }
    selectedPort = discovery.lastFound;
    if (discovery.found == 1) {
        dialogs.messageBox(infoTitle,
                           withRefusals(selectedPort + " gefunden und verwenden", refusals));
        return;
    }

    std::string foundPortNumbers;
    for (const std::string &entry : discovery.portList) {
        if (!entry.empty()) foundPortNumbers += entry + entrySeparator;
    }
    removeAll(foundPortNumbers, portPrefix);

    // The box cannot be left without an answer that occurs in the list.
    std::string answer;
    while (answer.empty() || foundPortNumbers.find(answer) == std::string::npos) {
        answer = dialogs.inputBox("COM Port " + foundPortNumbers + " gefunden",
                                  "COM Port auswählen:", "");
    }

    // The answer is taken as typed, so a piece such as " 3" gives a name
    // that no device maps to; the probe below then reports it unusable.
    selectedPort = portPrefix + answer;
    if (lines.openContactPort(selectedPort)) {
        dialogs.messageBox(infoTitle, withRefusals(selectedPort + " wird verwendet", refusals));
        lines.closeContactPort();
    } else {
        // A port taken by another program since the probe says by whom.
        const PortRefusal refusal = lines.lastOpenFailure();
        std::string text = selectedPort + " nicht nutzbar !";
        if (refusalWorthTelling(refusal)) text += "\n" + portRefusalText(selectedPort, refusal);
        dialogs.messageBox(infoTitle, text);
        selectedPort.clear();
    }
}

}  // namespace kvl
