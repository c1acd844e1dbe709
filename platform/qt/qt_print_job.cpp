// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a print job on a Qt printer (a real printer or a PDF file).
#include "platform/qt/qt_print_job.h"

#include <QPainter>
#include <QPrinter>

#include "platform/qt/qt_page_surface.h"

namespace kvl {

struct QtPrintJob::Impl {
    // Declared in this order so that the painter ends before its printer goes.
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    QtPageSurface surface{painter};
    bool drawing = false;
};

QtPrintJob::QtPrintJob(std::unique_ptr<QPrinter> printer) : d(std::make_unique<Impl>()) {
    d->printer = std::move(printer);
}

QtPrintJob::~QtPrintJob() {
    // A job given up half way is still closed, so the printer is not left waiting.
    endPageAndJob();
}

bool QtPrintJob::start(const std::string &jobName) {
    if (!d->printer || d->painter.isActive()) return false;
    d->printer->setDocName(QString::fromStdString(jobName));
    d->printer->setResolution(pageDotsPerInch);
    // Beginning to paint on a printer starts its document with the first page.
    return d->painter.begin(d->printer.get());
}

PageSurface *QtPrintJob::beginDrawing() {
    if (!d->painter.isActive() || d->drawing) return nullptr;
    d->painter.save();
    d->painter.resetTransform();
    // A printer that keeps a resolution of its own gets the page enlarged or
    // reduced to the same size on paper.
    d->painter.scale(qreal(d->printer->logicalDpiX()) / pageDotsPerInch,
                     qreal(d->printer->logicalDpiY()) / pageDotsPerInch);
    d->drawing = true;
    return &d->surface;
}

void QtPrintJob::endDrawing() {
    if (!d->drawing) return;
    d->painter.restore();
    d->drawing = false;
}

bool QtPrintJob::endPageAndJob() {
    endDrawing();
    if (!d->painter.isActive()) return false;
    const bool ended = d->painter.end();
    return ended && d->printer->printerState() != QPrinter::Error;
}

}  // namespace kvl
