// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - pictures drawn with exactly the pixel coverage the
// strips and charts are specified in. Boxes, lines and circles are set pixel
// by pixel (no anti-aliasing, no pen geometry), so a test can check every
// pixel; texts are drawn by QPainter in a built-in face without anti-aliasing.
// Each operation also notes itself as a smooth vector step, from which a
// high-density screen gets the same picture sharp.
#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/qt/qt_picture.h"

namespace kvl {

namespace {

// Strips, charts and gauge faces: a small bold sans face, like the stock
// drawing font of a classic desktop; the strip labels are laid out for a
// cell of about 15 pixels.
constexpr int surfaceFontPixelSize = 13;
// Font 0: 60 points at 96 logical dots per inch.
constexpr int font0PixelSize = 80;

QString registeredFamily() {
    static QString family;
    static std::once_flag once;
    std::call_once(once, [] {
        int regular = QFontDatabase::addApplicationFont(":/fonts/LiberationSans-Regular.ttf");
        QFontDatabase::addApplicationFont(":/fonts/LiberationSans-Bold.ttf");
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        family = families.isEmpty() ? QStringLiteral("Liberation Sans") : families.first();
    });
    return family;
}

void putPixel(QImage &img, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    if (img.format() == QImage::Format_RGB888) {
        uchar *p = img.scanLine(y) + 3 * x;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    } else {
        img.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
}

void record(Picture::Impl &impl, DrawStep step) {
    if (!impl.repeatable) return;
    if (impl.drawing.use_count() > 1)
        impl.drawing = std::make_shared<std::vector<DrawStep>>(*impl.drawing);
    impl.drawing->push_back(std::move(step));
}

void forget(Picture::Impl &impl) {
    impl.repeatable = false;
    impl.drawing = std::make_shared<std::vector<DrawStep>>();
}

void bresenham(QImage &img, int x1, int y1, int x2, int y2, Rgb c) {
    // Bresenham over the whole segment, every pixel clipped on its own, so a
    // segment that starts or ends outside the picture keeps its slope.
    long long dx = std::llabs(static_cast<long long>(x2) - x1);
    long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    long long x = x1, y = y1;
    // Far-off segments are walked only while they can still reach the picture.
    const long long guard = dx - dy + 1;
    for (long long step = 0; step <= guard; ++step) {
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
            putPixel(img, static_cast<int>(x), static_cast<int>(y), c);
        if (x == x2 && y == y2) break;
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The smooth face of a drawn text: the same face and size, anti-aliased.
QFont smoothFont(TextFont font) {
    QFont f = builtInFont(font);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    return f;
}

}  // namespace

QFont builtInFont(TextFont font) {
    QFont f(registeredFamily());
    if (font == TextFont::Font0) {
        f.setPixelSize(font0PixelSize);
        f.setWeight(QFont::Normal);
    } else {
        f.setPixelSize(surfaceFontPixelSize);
        f.setWeight(QFont::Bold);
    }
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

Picture pictureFromImage(const QImage &image) {
    Picture p(1, 1);
    qImage(p) = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                        : image.convertToFormat(QImage::Format_RGB888);
    forget(p.impl());
    return p;
}

void setDrawing(Picture &picture, DrawStep step) {
    Picture::Impl &impl = picture.impl();
    impl.drawing = std::make_shared<std::vector<DrawStep>>();
    impl.drawing->push_back(std::move(step));
    impl.repeatable = true;
}

QImage sharpImage(const Picture &picture, qreal scale) {
    const Picture::Impl &impl = picture.impl();
    if (!impl.repeatable || scale <= 0) return {};
    const int w = std::max(1, qRound(picture.width() * scale));
    const int h = std::max(1, qRound(picture.height() * scale));
    QImage out(w, h,
               picture.hasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
        p.scale(qreal(w) / picture.width(), qreal(h) / picture.height());
        for (const DrawStep &step : *impl.drawing) {
            p.save();
            step(p);
            p.restore();
        }
    }
    out.setDevicePixelRatio(qreal(w) / picture.width());
    return out;
}

Picture::Picture(int width, int height) : m_impl(std::make_unique<Impl>()) {
    m_impl->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB888);
    m_impl->image.fill(Qt::black);
    const QRect all = m_impl->image.rect();
    record(*m_impl, [all](QPainter &p) { p.fillRect(all, Qt::black); });
}

Picture Picture::transparent(int width, int height) {
    Picture p(width, height);
    p.m_impl->image = QImage(p.width(), p.height(), QImage::Format_ARGB32);
    p.m_impl->image.fill(Qt::transparent);
    // A sharp picture starts transparent, too.
    p.m_impl->drawing = std::make_shared<std::vector<DrawStep>>();
    return p;
}

Picture::Picture(const Picture &other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}
Picture &Picture::operator=(const Picture &other) {
    if (this != &other) *m_impl = *other.m_impl;
    return *this;
}
Picture::Picture(Picture &&other) noexcept = default;
Picture &Picture::operator=(Picture &&other) noexcept = default;
Picture::~Picture() = default;

int Picture::width() const {
    return m_impl->image.width();
}
int Picture::height() const {
    return m_impl->image.height();
}
bool Picture::hasAlpha() const {
    return m_impl->image.hasAlphaChannel();
}

Rgb Picture::pixel(int x, int y) const {
    const QImage &img = m_impl->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return colours::black;
    if (img.format() == QImage::Format_RGB888) {
        const uchar *p = img.constScanLine(y) + 3 * x;
        return Rgb{p[0], p[1], p[2]};
    }
    const QRgb v = img.pixel(x, y);
    return Rgb{static_cast<std::uint8_t>(qRed(v)), static_cast<std::uint8_t>(qGreen(v)),
               static_cast<std::uint8_t>(qBlue(v))};
}

int Picture::alpha(int x, int y) const {
    const QImage &img = m_impl->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
    if (!img.hasAlphaChannel()) return 255;
    return qAlpha(img.pixel(x, y));
}

void Picture::setPixel(int x, int y, Rgb c) {
    QImage &img = m_impl->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    putPixel(img, x, y, c);
    forget(*m_impl);
}

void Picture::fillBox(int x, int y, int w, int h, Rgb c) {
    if (w <= 0 || h <= 0) return;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    // 64-bit ends: a box may be described far beyond the picture.
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, width()));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, height()));
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) putPixel(m_impl->image, xx, yy, c);
    const QRectF box(x, y, w, h);
    record(*m_impl, [box, c](QPainter &p) { p.fillRect(box, toQColor(c)); });
}

void Picture::fillRoundedBox(int x, int y, int w, int h, int rx, int ry, Rgb c) {
    if (w <= 0 || h <= 0) return;
    rx = std::clamp(rx, 0, w / 2);
    ry = std::clamp(ry, 0, h / 2);
    for (int row = 0; row < h; ++row) {
        // Horizontal inset of this row: inside a corner band the ellipse
        // quarter of radii rx, ry decides, measured at the pixel centres.
        int inset = 0;
        double dy = -1.0;
        if (row < ry)
            dy = ry - (row + 0.5);
        else if (row >= h - ry)
            dy = (row + 0.5) - (h - ry);
        if (dy >= 0.0 && rx > 0 && ry > 0) {
            const double t = 1.0 - (dy * dy) / (double(ry) * ry);
            const double half = t > 0.0 ? rx * std::sqrt(t) : 0.0;
            inset = static_cast<int>(std::lround(rx - half));
        }
        const int x0 = std::max(x + inset, 0);
        const int x1 = std::min(x + w - inset, width());
        for (int xx = x0; xx < x1; ++xx) putPixel(m_impl->image, xx, y + row, c);
    }
    const QRectF box(x, y, w, h);
    record(*m_impl, [box, rx, ry, c](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(c));
        p.drawRoundedRect(box, rx, ry);
    });
}

void Picture::fillCircle(int cx, int cy, int r, Rgb c) {
    if (r < 0) return;
    // r² + r/2 gives round discs at the small radii of the chart points.
    const long long limit = static_cast<long long>(r) * r + r / 2;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy <= limit)
                putPixel(m_impl->image, cx + dx, cy + dy, c);
    // The pixels reach half a pixel beyond the centres of the outermost ones.
    const QPointF centre(cx + 0.5, cy + 0.5);
    record(*m_impl, [centre, r, c](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(c));
        p.drawEllipse(centre, r + 0.5, r + 0.5);
    });
}

void Picture::fillDisc(double cx, double cy, double radius, Rgb c) {
    if (radius < 0) return;
    const double limit = radius * radius + 1e-9;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
    const int x1 = std::min(width() - 1, static_cast<int>(std::ceil(cx + radius)));
    const int y1 = std::min(height() - 1, static_cast<int>(std::ceil(cy + radius)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= limit) putPixel(m_impl->image, x, y, c);
        }
    // Drawn smooth, the disc ends where its widest row of pixels ends.
    // (exact for a centre in the middle of a pixel, as the lamps have it).
    const double shown = std::floor(radius) + 0.5;
    record(*m_impl, [cx, cy, shown, c](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(c));
        p.drawEllipse(QPointF(cx, cy), shown, shown);
    });
}

void Picture::line(int x1, int y1, int x2, int y2, Rgb c) {
    bresenham(m_impl->image, x1, y1, x2, y2, c);
    // One pixel wide through the centres of the end pixels, both included.
    const QLineF along(x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5);
    record(*m_impl, [along, c](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(toQColor(c), 1.0, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(along);
    });
}

void Picture::lineByExtent(int x, int y, int w, int h, Rgb c) {
    fillBox(x, y, w, h, c);
}

namespace {

void paintText(QPainter &p, const QFont &f, int x, int y, const QString &text, Rgb colour,
               int angleDegrees) {
    p.setFont(f);
    const QFontMetrics fm(f);
    p.translate(x, y);
    if (angleDegrees != 0) p.rotate(-angleDegrees);
    p.setPen(toQColor(colour));
    p.drawText(0, fm.ascent(), text);
}

void drawText(Picture::Impl &impl, int x, int y, const std::string &utf8, Rgb colour, TextFont font,
              int angleDegrees) {
    const QString text = QString::fromStdString(utf8);
    {
        QPainter p(&impl.image);
        paintText(p, builtInFont(font), x, y, text, colour, angleDegrees);
    }
    record(impl,
           [=](QPainter &p) { paintText(p, smoothFont(font), x, y, text, colour, angleDegrees); });
}

}  // namespace

void Picture::text(int x, int y, const std::string &utf8, Rgb colour, TextFont font) {
    drawText(*m_impl, x, y, utf8, colour, font, 0);
}

void Picture::rotatedText(int x, int y, const std::string &utf8, int angleDegrees, Rgb colour,
                          TextFont font) {
    drawText(*m_impl, x, y, utf8, colour, font, angleDegrees);
}

namespace {

// The step that draws `source` into the rectangle: its own drawing where it
// has one, else its pixels.
DrawStep sourceStep(const Picture &source, const QRectF &into) {
    const Picture::Impl &from = source.impl();
    const QSizeF size(source.width(), source.height());
    if (from.repeatable)
        return [drawing = from.drawing, size, into](QPainter &p) {
            p.translate(into.topLeft());
            p.scale(into.width() / size.width(), into.height() / size.height());
            p.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
            for (const DrawStep &step : *drawing) {
                p.save();
                step(p);
                p.restore();
            }
        };
    return [image = from.image, into](QPainter &p) { p.drawImage(into, image); };
}

}  // namespace

void Picture::drawPicture(const Picture &source, int x, int y) {
    {
        QPainter p(&m_impl->image);
        p.drawImage(x, y, source.m_impl->image);
    }
    record(*m_impl, sourceStep(source, QRectF(x, y, source.width(), source.height())));
}

void Picture::drawPictureScaled(const Picture &source, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    {
        QPainter p(&m_impl->image);
        p.drawImage(QRect(x, y, w, h), source.m_impl->image);
    }
    record(*m_impl, sourceStep(source, QRectF(x, y, w, h)));
}

const unsigned char *Picture::rgbRow(int y) const {
    if (m_impl->image.format() != QImage::Format_RGB888 || y < 0 || y >= height()) return nullptr;
    return m_impl->image.constScanLine(y);
}

struct MemoryPictureStore::Store {
    std::map<int, Picture> pictures;
};

MemoryPictureStore::MemoryPictureStore() : m_store(std::make_unique<Store>()) {}
MemoryPictureStore::~MemoryPictureStore() = default;

Picture *MemoryPictureStore::create(int number, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto [it, inserted] = m_store->pictures.insert_or_assign(number, Picture(width, height));
    return &it->second;
}

void MemoryPictureStore::put(int number, Picture picture) {
    m_store->pictures.insert_or_assign(number, std::move(picture));
}

Picture *MemoryPictureStore::find(int number) {
    auto it = m_store->pictures.find(number);
    return it == m_store->pictures.end() ? nullptr : &it->second;
}

void MemoryPictureStore::clear() {
    m_store->pictures.clear();
}

}  // namespace kvl
