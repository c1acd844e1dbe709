// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol of the current set as the texts
// the window and the printed page show.
#pragma once

#include <string>

#include "measure/cycle_history.h"
#include "platform/clock.h"
#include "platform/protocol_window.h"
#include "strip/recording_text.h"

namespace kvl {

// What the protocol states besides the figures.
struct ProtocolFacts {
    LocalDateTime when;
    std::string version;
    std::string port;     // "COM5"; empty when none was chosen
    std::string adapter;  // the device behind the port; empty when unknown
};

// The set in `history` judged against norm `norm` of dialNorms().
ProtocolSheet protocolSheet(const CycleHistory &history, int norm, const ProtocolFacts &facts);

}  // namespace kvl
