// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - one A4 page drawn as a print job is, kept as a PDF
// document in memory.
#pragma once

#include <string>

#include "platform/print_job.h"

namespace kvl {

// Draws in the same printer pixels as a print job (600 to the inch, origin
// at the top left of the sheet), so one drawing serves the printer and the file.
class PdfJob : public PrintJob {
public:
    // The finished document after endPageAndJob; empty when it could not be made.
    virtual std::string document() const = 0;
};

}  // namespace kvl
