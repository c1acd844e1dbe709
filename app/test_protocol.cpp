// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol of the accepted set in its window.
#include "app/test_protocol.h"

#include <optional>

#include "app/adapter_description.h"
#include "app/protocol_output.h"
#include "app/ten_cycle_charts.h"
#include "app/version.h"
#include "evaluation/dial_norms.h"
#include "evaluation/protocol_sheet.h"

namespace kvl {

void showTestProtocol(Session &session) {
    Platform &platform = session.platform;
    lockCommandsForEvaluation(platform.controls);
    std::unique_ptr<ProtocolWindow> window = platform.dialogs.protocolWindow();
    if (!window) return;

    // The facts of the moment the protocol was opened: a PDF saved or a page
    // printed later states the same date as the window.
    ProtocolFacts facts;
    facts.when = platform.clock.localDateTime();
    facts.version = KVL_VERSION;
    facts.port = session.selectedPort;
    if (!facts.port.empty())
        facts.adapter = adapterSummary(platform.lines.adapterIdentity(facts.port));

    const int norms = static_cast<int>(dialNorms().size());
    while (true) {
        const ProtocolSheet sheet = protocolSheet(session.history, session.protocolNorm, facts);
        const ProtocolChoice choice = window->show(sheet);
        switch (choice.command) {
            case ProtocolCommand::ChooseNorm:
                if (choice.norm >= 0 && choice.norm < norms) session.protocolNorm = choice.norm;
                break;
            case ProtocolCommand::SavePdf:
                saveProtocolPdf(session, sheet);
                break;
            case ProtocolCommand::Print:
                printProtocol(session, sheet);
                break;
            case ProtocolCommand::Close:
                window->close();
                return;
        }
    }
}

}  // namespace kvl
