// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - one A4 page drawn with Qt into a PDF document in memory.
#include "platform/qt/qt_pdf_job.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/qt/qt_page_surface.h"

namespace kvl {

struct QtPdfJob::Impl {
    // Declared in this order so that the painter ends before its writer,
    // and the writer before the buffer it writes into.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QtPageSurface surface{painter};
    bool drawing = false;
    bool finished = false;
};

QtPdfJob::QtPdfJob() : d(std::make_unique<Impl>()) {}

QtPdfJob::~QtPdfJob() {
    endPageAndJob();
}

bool QtPdfJob::start(const std::string &jobName) {
    if (d->writer || !d->buffer.open(QIODevice::WriteOnly)) return false;
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    d->writer->setTitle(QString::fromStdString(jobName));
    d->writer->setCreator(QStringLiteral("Korvalin"));
    d->writer->setPageSize(QPageSize(QPageSize::A4));
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    d->writer->setResolution(pageDotsPerInch);
    return d->painter.begin(d->writer.get());
}

PageSurface *QtPdfJob::beginDrawing() {
    if (!d->painter.isActive() || d->drawing) return nullptr;
    d->painter.save();
    d->drawing = true;
    return &d->surface;
}

void QtPdfJob::endDrawing() {
    if (!d->drawing) return;
    d->painter.restore();
    d->drawing = false;
}

bool QtPdfJob::endPageAndJob() {
    endDrawing();
    if (!d->painter.isActive()) return false;
    // Ending the painter writes the rest of the document into the buffer.
    d->finished = d->painter.end();
    d->writer.reset();
    d->buffer.close();
    return d->finished;
}

std::string QtPdfJob::document() const {
    return d->finished ? d->bytes.toStdString() : std::string();
}

}  // namespace kvl
