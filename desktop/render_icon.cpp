// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - renders the program icon's SVG drawing as square PNG files for the icon
// theme.
//   render_icon SVG OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/SIZE.png for each size
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Needs the program name, the SVG, the folder and at least one size; usage errors exit with 2,
    // and a drawing or file that cannot be read or written exits with 1.
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: render_icon SVG OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    QSvgRenderer drawing(arguments[1]);
    if (!drawing.isValid()) {
        std::fprintf(stderr, "render_icon: %s is not a usable SVG drawing\n",
                     qPrintable(arguments[1]));
        return 1;
    }
    const QDir folder(arguments[2]);
    // mkpath(".") creates the output folder and any missing parents, and it also succeeds when the
    // folder already exists.
    if (!folder.mkpath(QStringLiteral("."))) return 1;
    // Sizes are handled in order, so a bad size after good ones leaves the earlier PNG files
    // already written.
    for (int i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments[i].toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "render_icon: %s is not a size\n", qPrintable(arguments[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared to transparent and the drawing's
        // empty parts stay see-through.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle the drawing is scaled to the whole image, so size 48 gives a
        // 48x48 picture.
        drawing.render(&painter);
        // The painter is ended before saving so that all of its drawing is in the image.
        painter.end();
        const QString file = folder.filePath(QString::number(size) + QStringLiteral(".png"));
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
