// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - a print job on a Qt printer (a real printer or a PDF file).
#include "platform/qt/qt_print_job.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "platform/qt/qt_picture.h"

namespace kvl {
namespace {

class QtPageSurface : public PageSurface {
public:
    explicit QtPageSurface(QPainter &painter) : m_painter(painter) {}

    void drawPictureScaled(const Picture &picture, int x, int y, int w, int h) override {
        if (w <= 0 || h <= 0) return;
        m_painter.drawImage(QRect(x, y, w, h), qImage(picture));
    }

    // The font's pixel size is taken as printer pixels, as the page's other
    // numbers are: font 0 is as many printer pixels high as screen pixels.
    void selectFont(TextFont font) override { m_painter.setFont(builtInFont(font)); }
    void setTextBackground(Rgb colour) override { m_background = toQColor(colour); }
    void setTextColour(Rgb colour) override { m_colour = toQColor(colour); }

    void text(int x, int y, const std::string &utf8) override {
        const QString text = QString::fromStdString(utf8);
        if (text.isEmpty()) return;
        const QFontMetrics metrics = m_painter.fontMetrics();
        m_painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                           m_background);
        m_painter.setPen(m_colour);
        m_painter.drawText(x, y + metrics.ascent(), text);
    }

private:
    QPainter &m_painter;
    // A fresh printer page draws black text on white.
    QColor m_background = Qt::white;
    QColor m_colour = Qt::black;
};

}  // namespace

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

void QtPrintJob::endPageAndJob() {
    endDrawing();
    if (d->painter.isActive()) d->painter.end();
}

}  // namespace kvl
