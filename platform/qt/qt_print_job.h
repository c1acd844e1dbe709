// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a print job on a Qt printer (a real printer or a PDF file).
#pragma once

#include <memory>

#include "platform/print_job.h"

class QPrinter;

namespace kvl {

// Draws in pixels of a 600 dots per inch page, origin at the top left of the
// printable area. The page is laid out in fixed pixel numbers made for that
// resolution, where the strips and the help page fill an A4 or Letter sheet;
// the printer is asked for it, and one that prints at another resolution
// gets the page scaled to the same size on paper.
class QtPrintJob : public PrintJob {
public:
    static constexpr int pageDotsPerInch = 600;

    // Takes over a printer that the print dialog (or a test) has set up.
    explicit QtPrintJob(std::unique_ptr<QPrinter> printer);
    ~QtPrintJob() override;
    bool start(const std::string &jobName) override;
    PageSurface *beginDrawing() override;
    void endDrawing() override;
    bool endPageAndJob() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvl
