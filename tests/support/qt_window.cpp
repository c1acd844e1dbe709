// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the real Qt window on the offscreen platform.
#include "tests/support/qt_window.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>
#include <cstdlib>

#include "platform/catalogue.h"
#include "platform/qt/picture_view.h"
#include "platform/qt/qt_picture.h"

namespace kvl::test {

namespace {

// Draws a filled disc of radius 7 centred on pixel (7, 7) on a transparent 16 by 16 image. Pixels
// with dx² + dy² ≤ 49 take the body colour.
Picture lamp(Rgb body) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 7, dy = y - 7;
            if (dx * dx + dy * dy <= 49) image.setPixelColor(x, y, QColor(body.r, body.g, body.b));
        }
    return pictureFromImage(image);
}

// A solid field of one colour, for the photos and wiring plates.
Picture plain(int w, int h, Rgb colour) {
    Picture p(w, h);
    p.fillBox(0, 0, w, h, colour);
    return p;
}

}  // namespace

// Gives every picture number the window shows at start-up a generated image. Off and on lamps get
// clearly different colours, so a grab can tell their states apart.
void putStandInPictures(PictureStore &pictures) {
    pictures.put(pic::digitLampOff, lamp({0, 91, 91}));
    pictures.put(pic::digitLampOn, lamp({0, 255, 0}));
    pictures.put(pic::highDigitLampOff, lamp({128, 0, 0}));
    pictures.put(pic::highDigitLampOn, lamp({255, 0, 0}));
    pictures.put(pic::contactLampOff, lamp({170, 170, 0}));
    pictures.put(pic::contactLampOn, lamp({255, 255, 0}));
    pictures.put(pic::dialPhoto, plain(200, 200, {40, 40, 40}));
    pictures.put(pic::wiringPicture, plain(1200, 200, {250, 250, 200}));
    pictures.put(pic::relayInterfacePicture, plain(1200, 200, {200, 250, 250}));
    pictures.put(pic::programIcon, lamp({0, 0, 0}));
}

// Reads the widget's own hidden flag rather than on-screen visibility, so it answers before the
// window is shown. An unknown id reads as hidden.
bool isVisible(const QtControls &controls, int id) {
    const QWidget *w = controls.widget(id);
    return w && !w->isHidden();
}

bool isEnabled(const QtControls &controls, int id) {
    const QWidget *w = controls.widget(id);
    return w && w->isEnabled();
}

// Gives -1 when the id has no widget or the widget is not a picture view.
int picture(const QtControls &controls, int viewId) {
    const auto *view = dynamic_cast<const PictureView *>(controls.widget(viewId));
    return view ? view->pictureNumber() : -1;
}

int scrollInnerWidth(const QtControls &controls, int id) {
    const auto *area = qobject_cast<const QScrollArea *>(controls.widget(id));
    return area ? area->widget()->width() : 0;
}

int scrollPosition(const QtControls &controls, int id) {
    const auto *area = qobject_cast<const QScrollArea *>(controls.widget(id));
    return area ? area->horizontalScrollBar()->value() : 0;
}

// Gives 0 when the id has no table widget.
int listRowCount(const QtControls &controls, int id) {
    const auto *table = qobject_cast<const QTableWidget *>(controls.widget(id));
    return table ? table->rowCount() : 0;
}

int listColumnCount(const QtControls &controls, int id) {
    const auto *table = qobject_cast<const QTableWidget *>(controls.widget(id));
    return table ? table->columnCount() : 0;
}

// Gives an empty string when there is no table or no header item for that column.
std::string listColumnTitle(const QtControls &controls, int id, int column) {
    const auto *table = qobject_cast<const QTableWidget *>(controls.widget(id));
    const QTableWidgetItem *item = table ? table->horizontalHeaderItem(column) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

// Gives an empty string when the cell has no item.
std::string listCell(const QtControls &controls, int id, int row, int column) {
    const auto *table = qobject_cast<const QTableWidget *>(controls.widget(id));
    const QTableWidgetItem *item = table ? table->item(row, column) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

QImage grabWindow(QtControls &controls) {
    // Converted to RGB32 so rgbAt reads every grab the same way, with no alpha.
    return controls.client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts pixels whose three channels each lie within tolerance of the colour, and skips parts of r
// outside the image. Example: colour (255, 255, 0), tolerance 10, pixel (250, 248, 5) counts.
int countNear(const QImage &image, Rect r, Rgb colour, int tolerance) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
            const Rgb c = rgbAt(image, x, y);
            n += std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
                 std::abs(c.b - colour.b) <= tolerance;
        }
    return n;
}

}  // namespace kvl::test
