// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - one A4 page drawn with Qt into a PDF document in memory.
#pragma once

#include <memory>

#include "platform/pdf_job.h"

namespace kvl {

// 600 page pixels to the inch from the top left corner of the sheet, no
// margin of its own: the page drawing keeps its margins itself.
class QtPdfJob : public PdfJob {
public:
    static constexpr int pageDotsPerInch = 600;

    QtPdfJob();
    ~QtPdfJob() override;
    // The document's title is the job name.
    bool start(const std::string &jobName) override;
    PageSurface *beginDrawing() override;
    void endDrawing() override;
    bool endPageAndJob() override;
    std::string document() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvl
