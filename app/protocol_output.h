// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol as a PDF file or on the printer.
#pragma once

#include "measure/session.h"
#include "platform/protocol_window.h"

namespace kvl {

// Asks for a file name and writes the protocol page there as PDF, so that
// a failure leaves neither a half-written file nor costs an older one;
// says in a box whether it was saved.
void saveProtocolPdf(Session &session, const ProtocolSheet &sheet);

// Prints the protocol page on the printer the user picks.
void printProtocol(Session &session, const ProtocolSheet &sheet);

}  // namespace kvl
