// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - printing the strips or the help pages.
#pragma once

#include <functional>
#include <string>

#include "measure/session.h"

namespace kvl {

// Prints one page on the printer the user picks: the strips of the current
// set, or in the help layout both wiring pictures with the table of known dials.
// A box tells when the job failed.
void printPage(Session &session);

// Draws one page through the job (drawn by `draw` when drawing can start),
// and ends the job whatever happens, so that a printer is never left
// waiting. False when the job failed, which the caller tells the user.
bool printOnePage(PrintJob &job, const std::string &jobName,
                  const std::function<void(PageSurface &)> &draw);
// The box for a failed print job.
void tellPrintFailed(Dialogs &dialogs);

}  // namespace kvl
