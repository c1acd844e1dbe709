// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window and its controls as Qt widgets: making
// them and the operations every kind of control shares.
#include "platform/qt/qt_controls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "platform/events.h"
#include "platform/qt/fitted_font.h"
#include "platform/qt/push_button.h"
#include "platform/qt/qt_controls_impl.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/track_bar.h"

namespace kvl {

using qt_controls::Control;
using qt_controls::Kind;

namespace {

// The layout is fixed in pixels for a narrow 8 point face; the built-in sans
// face (metrics of the classic desktop face) at this size fits every text on
// every machine, whatever the system's font is.
constexpr int windowFontPixelSize = 11;

// The program's icon as it is, and drawn anew for larger icon sizes.
QIcon windowIcon(const Picture &icon) {
    QIcon result(QPixmap::fromImage(qImage(icon)));
    for (qreal scale : {1.5, 2.0, 3.0}) {
        QImage larger = sharpImage(icon, scale);
        if (larger.isNull()) break;
        larger.setDevicePixelRatio(1);
        result.addPixmap(QPixmap::fromImage(larger));
    }
    return result;
}

}  // namespace

QtControls::QtControls(PictureStore &pictures) : d(std::make_unique<Impl>(pictures)) {}

QtControls::~QtControls() {
    destroyAll();
}

void QtControls::createWindow(int clientWidth, int clientHeight, const std::string &title,
                              int iconPicture) {
    destroyAll();
    // The program ends only through its own end sequence, never because a
    // message box shown before or after the window happened to be the last.
    QApplication::setQuitOnLastWindowClosed(false);
    auto *w = new MainWindow(QSize(clientWidth, clientHeight));
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint);
    w->setWindowTitle(QString::fromStdString(title));
    w->setAutoFillBackground(true);
    w->setBackgroundRole(QPalette::Window);
    QFont font(builtInFont(TextFont::Surface).family());
    font.setPixelSize(windowFontPixelSize);
    font.setWeight(QFont::Normal);
    w->setFont(font);
    w->client()->setFont(font);
    if (Picture *icon = d->pictures.find(iconPicture)) w->setWindowIcon(windowIcon(*icon));
    w->onCloseRequest = [this] { d->deliver({WindowEvent::Kind::Close, 0}); };
    w->onScaleChange = [this] { d->refreshPictures(); };
    d->window = w;
    d->client = w->client();
}

void QtControls::createLabel(int id, Rect r, const std::string &text, std::optional<Rgb> front,
                             std::optional<Rgb> back) {
    if (!d->window) return;
    auto *label = new ScaleLabel(QString::fromStdString(text), d->client);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(0);
    label->setIndent(0);
    QPalette palette = label->palette();
    if (front) {
        // Only the active and inactive groups: a disabled label still greys out.
        palette.setColor(QPalette::Active, QPalette::WindowText, toQColor(*front));
        palette.setColor(QPalette::Inactive, QPalette::WindowText, toQColor(*front));
    }
    if (back) {
        palette.setColor(QPalette::Window, toQColor(*back));
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
    fitFont(label, label->text(), r.width, r.height);
    d->add(id, Kind::Label, label, r);
}

void QtControls::createButton(int id, Rect r, const std::string &text) {
    if (!d->window) return;
    auto *button = new FocusRingButton(buttonText(text), d->client);
    button->setAutoDefault(false);
    fitButtonFont(button, button->text(), r);
    QObject::connect(button, &QPushButton::clicked, [this, id] {
        d->deliver({WindowEvent::Kind::Control, id});
    });
    d->add(id, Kind::Button, button, r);
}

void QtControls::createToggle(int id, Rect r, const std::string &text) {
    if (!d->window) return;
    auto *button = new FocusRingButton(buttonText(text), d->client);
    button->setCheckable(true);
    button->setAutoDefault(false);
    fitButtonFont(button, button->text(), r);
    // clicked comes only from the user (or click()), never from setChecked.
    QObject::connect(button, &QPushButton::clicked, [this, id] {
        d->deliver({WindowEvent::Kind::Control, id});
    });
    d->add(id, Kind::Toggle, button, r);
}

void QtControls::createTrackBar(int id, Rect r, int minimum, int maximum, int value) {
    if (!d->window) return;
    // Only the program moves it: it delivers no events.
    auto *slider = new TrackBar(d->client);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    d->add(id, Kind::TrackBar, slider, r);
}

void QtControls::alignScaleLabel(int labelId, int trackBarId, const std::vector<int> &values) {
    Control *label = d->find(labelId);
    Control *bar = d->find(trackBarId);
    if (!label || !bar || label->kind != Kind::Label || bar->kind != Kind::TrackBar) return;
    auto *scale = static_cast<ScaleLabel *>(label->widget);
    // Placed one by one, the numbers need no shrinking or tightening to fit.
    scale->setFont(d->client->font());
    scale->anchor(static_cast<TrackBar *>(bar->widget), values);
}

void QtControls::createImageView(int id, Rect r, int pictureNumber, int parent) {
    if (!d->window) return;
    Control &c = d->add(id, Kind::ImageView, new PictureView(d->parentFor(parent)), r);
    d->showPicture(c, pictureNumber);
}

void QtControls::setToolTip(int id, const std::string &text) {
    if (Control *c = d->find(id)) c->widget->setToolTip(QString::fromStdString(text));
}

void QtControls::showWindow() {
    if (!d->window) return;
    MainWindow *w = d->window;
    w->fitToScreen(true);
    w->showNormal();
    // The frame is known only once the window is shown (or later, when the
    // window manager has added it): the outer size is centred and limited
    // to the screen again then.
    w->fitToScreen(true);
    w->watchScreen();
    // The keyboard starts on the first command, not on whatever was created first.
    for (QWidget *next = d->client->nextInFocusChain(); next && next != d->client;
         next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(d->client) &&
            next->isEnabled()) {
            next->setFocus(Qt::OtherFocusReason);
            break;
        }
}

void QtControls::destroyAll() {
    d->controls.clear();
    d->pixmaps.clear();
    // Widgets can only be released while the application object lives; at
    // process end without it the system takes them back.
    if (QCoreApplication::instance()) delete d->window;
    d->window = nullptr;
    d->client = nullptr;
}

void QtControls::setVisible(int id, bool visible) {
    if (Control *c = d->find(id)) c->widget->setVisible(visible);
}

void QtControls::setEnabled(int id, bool enabled) {
    if (Control *c = d->find(id)) c->widget->setEnabled(enabled);
}

void QtControls::setText(int id, const std::string &text) {
    Control *c = d->find(id);
    if (!c) return;
    const QRect g = c->widget->geometry();
    const Rect room{g.x(), g.y(), g.width(), g.height()};
    if (c->kind == Kind::Label) {
        auto *label = static_cast<QLabel *>(c->widget);
        label->setText(QString::fromStdString(text));
        fitFont(label, label->text(), room.width, room.height);
    } else if (c->kind == Kind::Button || c->kind == Kind::Toggle) {
        auto *button = static_cast<QPushButton *>(c->widget);
        button->setText(buttonText(text));
        fitButtonFont(button, button->text(), room);
    }
}

std::string QtControls::text(int id) const {
    const Control *c = d->find(id);
    if (!c) return {};
    if (c->kind == Kind::Label) return static_cast<QLabel *>(c->widget)->text().toStdString();
    if (c->kind == Kind::Button || c->kind == Kind::Toggle)
        return plainButtonText(static_cast<QPushButton *>(c->widget)->text());
    return {};
}

void QtControls::setState(int id, int state) {
    Control *c = d->find(id);
    if (!c) return;
    if (c->kind == Kind::Toggle)
        static_cast<QPushButton *>(c->widget)->setChecked(state != 0);
    else if (c->kind == Kind::TrackBar)
        static_cast<QSlider *>(c->widget)->setValue(state);
}

int QtControls::state(int id) const {
    const Control *c = d->find(id);
    if (!c) return 0;
    if (c->kind == Kind::Toggle) return static_cast<QPushButton *>(c->widget)->isChecked() ? 1 : 0;
    if (c->kind == Kind::TrackBar) return static_cast<QSlider *>(c->widget)->value();
    return 0;
}

void QtControls::setPicture(int viewId, int pictureNumber) {
    Control *c = d->find(viewId);
    if (c && c->kind == Kind::ImageView) d->showPicture(*c, pictureNumber);
}

void QtControls::repaintNow(int id) {
    if (id == WindowEvent::windowItself) {
        if (!d->window || !d->client) return;
        // A window just shown is mapped and exposed only through window
        // system events; until then nothing can be painted. Input waits for
        // the program's own event loop, as for a splash screen.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        d->window->repaintNow(d->client);
        return;
    }
    Control *c = d->find(id);
    if (c && d->window) d->window->repaintNow(c->widget);
}

QWidget *QtControls::window() const {
    return d->window;
}

QWidget *QtControls::client() const {
    return d->client;
}

double QtControls::windowScale() const {
    return d->window ? d->window->scale() : 1.0;
}

QWidget *QtControls::widget(int id) const {
    const Control *c = d->find(id);
    return c ? c->widget : nullptr;
}

void QtControls::setEventSink(std::function<void(const WindowEvent &)> sink) {
    d->sink = std::move(sink);
}

}  // namespace kvl
