// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window and its controls as Qt widgets.
#include "platform/qt/qt_controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/qt/qt_picture.h"

namespace kvl {

namespace {

// The layout is fixed in pixels for a narrow 8 point face; the built-in sans
// face (metrics of the classic desktop face) at this size fits every text on
// every machine, whatever the system's font is.
constexpr int windowFontPixelSize = 11;
// Texts that would be cut off shrink, but not below this.
constexpr int smallestFontPixelSize = 8;
constexpr int listRowHeight = 18;

QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// A text this little too wide is drawn a shade tighter instead of smaller.
constexpr int tighteningLimit = 3;

// Starting from the window's face, shrinks a control's face until its text
// fits the room the fixed layout gives it.
void fitFont(QWidget *w, const QString &text, int width, int height) {
    if (text.isEmpty()) return;
    QFont font = w->parentWidget() ? w->parentWidget()->font() : w->font();
    for (int size = font.pixelSize(); size > smallestFontPixelSize; --size) {
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        if (fm.height() > height) continue;
        const int over = fm.boundingRect(text).right() + 1 - width;
        if (over <= 0) break;
        if (over <= tighteningLimit && text.size() > 1) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, -qreal(over + 1) / (text.size() - 1));
            break;
        }
    }
    w->setFont(font);
}

// The room a push button leaves its text inside its bevel and margins.
void fitButtonFont(QPushButton *button, const QString &shown, Rect r) {
    QStyle *style = button->style();
    const int inset = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                           style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    QString plain = shown;
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    fitFont(button, plain, r.width - inset, r.height);
}

// Buttons read "&" as a mnemonic; the system's texts are shown as they are.
QString buttonText(const std::string &text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

std::string plainButtonText(const QString &shown) {
    return QString(shown).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
}

// A push button whose keyboard focus shows as a ring in the selection
// colour, two pixels wide inside its bevel: the style's own thin line is lost
// beside the grey frame bars that surround the command buttons.
class FocusRingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), focusRingWidth));
        p.setBrush(Qt::NoBrush);
        const qreal inset = focusRingInset + focusRingWidth / 2.0;
        p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    static constexpr qreal focusRingWidth = 2;
    static constexpr qreal focusRingInset = 2;
};

// A track bar only shows a value the program sets: it takes neither the
// focus nor the mouse, the wheel or keys. It draws a tick for every value
// itself, in one colour whatever its state, under the centre of the handle
// at that value, so that scale numbers can be put right under them.
class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent) {
        setFocusPolicy(Qt::NoFocus);
        setTickPosition(QSlider::TicksBelow);
        setTickInterval(1);
    }

    // The column of the tick of `value`, in the track bar's coordinates.
    int tickX(int value) const {
        QStyleOptionSlider opt = shownOption();
        opt.sliderPosition = value;
        opt.sliderValue = value;
        return style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this)
            .center()
            .x();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QStyleOptionSlider opt = shownOption();
        style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
        p.setPen(tickColour);
        const int bottom = height() - 1 - tickGap;
        for (int v = minimum(); v <= maximum(); ++v) {
            const int x = tickX(v);
            p.drawLine(x, bottom - tickLength + 1, x, bottom);
        }
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }

private:
    // The groove ends a little inside the control, so that the outermost
    // scale numbers centred under the end ticks stay within their labels.
    static constexpr int endInset = 4;
    static constexpr int tickLength = 3;
    static constexpr int tickGap = 2;
    static constexpr QColor tickColour{96, 96, 96};

    // Groove and handle as the style draws them, never hovered, pressed or focused.
    QStyleOptionSlider shownOption() const {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.rect = rect().adjusted(endInset, 0, -endInset, 0);
        opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        opt.activeSubControls = QStyle::SC_None;
        opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Sunken);
        return opt;
    }
};

// A label of scale numbers: each number of its text stands centred under
// the tick of its value on a track bar. Its text reads as it was given.
class ScaleLabel : public QLabel {
public:
    using QLabel::QLabel;

    void anchor(const TrackBar *bar, std::vector<int> values) {
        m_bar = bar;
        m_values = std::move(values);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        const QStringList numbers = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!m_bar || numbers.size() != static_cast<qsizetype>(m_values.size())) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        const QFontMetricsF fm(font());
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QPoint tick = mapFrom(
                parentWidget(), m_bar->mapTo(parentWidget(), QPoint(m_bar->tickX(m_values[i]), 0)));
            // The tick's pixel column is x to x + 1; the number's middle is on its middle.
            const qreal left = tick.x() + 0.5 - fm.horizontalAdvance(numbers[i]) / 2.0;
            const QRect cell(qRound(left), 0, qCeil(fm.horizontalAdvance(numbers[i])) + 1,
                             height());
            style()->drawItemText(&p, cell, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(),
                                  numbers[i], foregroundRole());
        }
    }

private:
    const TrackBar *m_bar = nullptr;
    std::vector<int> m_values;
};

// The program's one top-level window. It holds the client area of fixed
// size: as it is where the screen has room for it, or shown smaller as a
// whole (every control still at hand) where the screen's free area is
// smaller than the window. Its close request is refused here and reported,
// because only the program decides when it ends (during a test a close
// request must change nothing).
class MainWindow : public QWidget {
public:
    std::function<void()> onCloseRequest;
    // Called when the client is shown at another scale or on another screen.
    std::function<void()> onScaleChange;

    explicit MainWindow(QSize clientSize) : m_client(new QWidget(this)) {
        m_client->setFixedSize(clientSize);
        m_client->setAutoFillBackground(true);
        m_client->setBackgroundRole(QPalette::Window);
        setFixedSize(clientSize);
    }

    QWidget *client() const { return m_client; }
    qreal scale() const { return m_scale; }

    // Shows the whole client inside the free area of the window's screen.
    void fitToScreen(bool centre) {
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect room = screen->availableGeometry();
        const QMargins frame = frameMarginsNow();
        m_frame = frame;
        const QSize full = m_client->size();
        const qreal fit =
            std::min({qreal(1), qreal(room.width() - frame.left() - frame.right()) / full.width(),
                      qreal(room.height() - frame.top() - frame.bottom()) / full.height()});
        const bool rescaled = setScale(std::max(fit, smallestScale));
        const qreal dpr = devicePixelRatioF();
        const bool changed = rescaled || dpr != m_dpr;
        m_dpr = dpr;
        // A window of another size is centred anew; one that only moved to
        // a screen of another density stays where the user put it.
        if (centre || rescaled) {
            const QSize outer =
                (size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
                    .boundedTo(room.size());
            move(room.x() + (room.width() - outer.width()) / 2,
                 room.y() + (room.height() - outer.height()) / 2);
        }
        if (changed && onScaleChange) onScaleChange();
    }

    // Paints a control now, without waiting for the window's events; a
    // client shown smaller is painted through its view.
    void repaintNow(QWidget *w) {
        if (!m_view) {
            w->repaint();
            return;
        }
        const QRectF inClient(QPointF(w->mapTo(m_client, QPoint(0, 0))), QSizeF(w->size()));
        w->update();
        m_view->viewport()->repaint(
            m_view->mapFromScene(inClient).boundingRect().adjusted(-1, -1, 1, 1));
    }

    // Follows the screen the window is on and the room it has there.
    void watchScreen() {
        QWindow *handle = windowHandle();
        if (!handle || m_watching) return;
        m_watching = true;
        // After the move that brought the window there has been taken in
        // whole: a new size given in the middle of it would be undone.
        QObject::connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
            watchRoom(screen);
            QTimer::singleShot(0, this, [this] { fitToScreen(false); });
        });
        watchRoom(handle->screen());
    }

protected:
    // A window manager that maximises anyway (or a double click on the title)
    // must not change the fixed layout.
    void changeEvent(QEvent *event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange &&
            (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        if (event->size() != minimumSize() && minimumSize() == maximumSize()) resize(minimumSize());
    }
    // The window manager adds its frame only after the window is shown; the
    // room left for the client is known from then on.
    void moveEvent(QMoveEvent *event) override {
        QWidget::moveEvent(event);
        if (isVisible() && frameMarginsNow() != m_frame)
            QTimer::singleShot(0, this, [this] { fitToScreen(true); });
    }
    void closeEvent(QCloseEvent *event) override {
        event->ignore();
        if (onCloseRequest) onCloseRequest();
    }

private:
    // Smaller than this nothing can be read any more.
    static constexpr qreal smallestScale = 0.3;

    QWidget *m_client;
    QGraphicsView *m_view = nullptr;
    qreal m_scale = 1;
    qreal m_dpr = 0;
    QMargins m_frame;
    bool m_watching = false;
    QMetaObject::Connection m_roomWatch;

    QMargins frameMarginsNow() const {
        if (!isVisible()) return {};
        const QRect inner = geometry(), outer = frameGeometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }

    void watchRoom(QScreen *screen) {
        QObject::disconnect(m_roomWatch);
        if (screen)
            m_roomWatch = QObject::connect(
                screen, &QScreen::availableGeometryChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { fitToScreen(true); }); });
    }

    // The client as it is (scale 1) or in a view that shows it smaller;
    // true when the scale changed.
    bool setScale(qreal scale) {
        const QSize full = m_client->size();
        if (scale >= 1) {
            if (m_view) {
                // The proxy hands the client back before it goes (it would
                // take the client with it).
                QGraphicsProxyWidget *proxy = m_client->graphicsProxyWidget();
                proxy->setWidget(nullptr);
                delete proxy;
                m_client->setAttribute(Qt::WA_DontShowOnScreen, false);
                m_client->setParent(this);
                m_client->move(0, 0);
                m_client->show();
                delete m_view;
                m_view = nullptr;
            }
            setFixedSize(full);
        } else {
            if (!m_view) {
                m_view = new QGraphicsView(this);
                auto *scene = new QGraphicsScene(m_view);
                m_view->setScene(scene);
                m_view->setFrameShape(QFrame::NoFrame);
                m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                       QPainter::SmoothPixmapTransform);
                m_view->setBackgroundBrush(palette().window());
                m_view->setFocusPolicy(Qt::StrongFocus);
                m_client->hide();
                m_client->setParent(nullptr);
                scene->addWidget(m_client);
                m_client->show();
                scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(full)));
                m_view->show();
            }
            const QSize shown(std::max(1, int(std::floor(full.width() * scale))),
                              std::max(1, int(std::floor(full.height() * scale))));
            m_view->setTransform(QTransform::fromScale(qreal(shown.width()) / full.width(),
                                                       qreal(shown.height()) / full.height()));
            m_view->setGeometry(0, 0, shown.width(), shown.height());
            setFixedSize(shown);
        }
        const bool changed = scale != m_scale;
        m_scale = std::min(scale, qreal(1));
        return changed;
    }
};

enum class Kind { Label, Button, Toggle, TrackBar, ImageView, List, ScrollArea };

struct Control {
    Kind kind = Kind::Label;
    QWidget *widget = nullptr;
    int picture = -1;
    // What the view shows now, so that setting the same unchanged picture
    // again (the lamps, a thousand times a second) costs nothing.
    qint64 shownKey = 0;
    qreal shownScale = 1;
    QScrollArea *scroll() const { return static_cast<QScrollArea *>(widget); }
};

}  // namespace

struct QtControls::Impl {
    explicit Impl(PictureStore &store) : pictures(store) {}

    PictureStore &pictures;
    MainWindow *window = nullptr;
    // The client area: every control's parent (or their scroll area's).
    QWidget *client = nullptr;
    std::map<int, Control> controls;
    // Per picture number the pixmap made from it, with the image's cache key
    // and the device scale it was made for; a replaced or redrawn picture has
    // another key.
    struct CachedPixmap {
        qint64 key = 0;
        qreal scale = 1;
        QPixmap pixmap;
    };
    std::map<int, CachedPixmap> pixmaps;
    std::function<void(const WindowEvent &)> sink;

    void deliver(WindowEvent e) {
        if (sink) sink(e);
    }

    const Control *find(int id) const {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }
    Control *find(int id) {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }

    QWidget *parentFor(int parent) {
        if (parent != 0) {
            Control *c = find(parent);
            if (c && c->kind == Kind::ScrollArea) return c->scroll()->widget();
        }
        return client;
    }

    // Earlier controls stand in front of later ones, as the layout was drawn
    // for: the sliders, scale labels and readouts are created before the gauge
    // faces they lie on.
    Control &add(int id, Kind kind, QWidget *w, Rect r) {
        w->setGeometry(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
        w->lower();
        w->show();
        Control &c = controls[id];
        if (c.widget) delete c.widget;
        c = Control{};
        c.kind = kind;
        c.widget = w;
        return c;
    }

    // Device pixels per client pixel: the screen's density times the scale
    // the client is shown at.
    qreal deviceScale() const { return window ? window->devicePixelRatioF() * window->scale() : 1; }

    // Where a client pixel is not one device pixel, a picture with a drawing
    // is drawn anew at the device's density; its pixels stay as they are.
    const QPixmap *pixmapFor(const Picture &picture, int number, qreal scale) {
        const QImage &image = qImage(picture);
        CachedPixmap &cached = pixmaps[number];
        if (cached.pixmap.isNull() || cached.key != image.cacheKey() || cached.scale != scale) {
            const QImage sharp = scale != 1 ? sharpImage(picture, scale) : QImage();
            cached.pixmap = QPixmap::fromImage(sharp.isNull() ? image : sharp);
            cached.key = image.cacheKey();
            cached.scale = scale;
        }
        return &cached.pixmap;
    }

    void showPicture(Control &c, int number) {
        auto *view = static_cast<QLabel *>(c.widget);
        c.picture = number;
        const Picture *picture = pictures.find(number);
        if (!picture) {
            // Nothing to show: the view keeps its size and stays empty.
            view->clear();
            c.shownKey = 0;
            return;
        }
        const qreal scale = deviceScale();
        const qint64 key = qImage(*picture).cacheKey();
        if (c.shownKey == key && c.shownScale == scale) return;
        c.shownKey = key;
        c.shownScale = scale;
        view->setPixmap(*pixmapFor(*picture, number, scale));
        // The view takes the picture's own size, whatever density it is drawn at.
        const QSize size(picture->width(), picture->height());
        if (view->size() != size) view->resize(size);
    }

    // After a change of scale or screen: every view anew.
    void refreshPictures() {
        for (auto &[id, c] : controls)
            if (c.kind == Kind::ImageView && c.picture >= 0) {
                c.shownKey = 0;
                showPicture(c, c.picture);
            }
    }
};

QtControls::QtControls(PictureStore &pictures) : d(std::make_unique<Impl>(pictures)) {}

QtControls::~QtControls() {
    destroyAll();
}

namespace {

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
    auto *view = new QLabel(d->parentFor(parent));
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setMargin(0);
    // No background of its own: lamps with a mask show the window through.
    view->setAutoFillBackground(false);
    Control &c = d->add(id, Kind::ImageView, view, r);
    d->showPicture(c, pictureNumber);
}

void QtControls::createList(int id, Rect r, Rgb front, Rgb back) {
    if (!d->window) return;
    auto *table = new QTableWidget(d->client);
    table->setColumnCount(0);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setSortingEnabled(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(listRowHeight);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(false);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, toQColor(back));
    palette.setColor(QPalette::AlternateBase, toQColor(back));
    palette.setColor(QPalette::Text, toQColor(front));
    table->setPalette(palette);
    d->add(id, Kind::List, table, r);
}

void QtControls::addListColumn(int id, const std::string &title, int width) {
    Control *c = d->find(id);
    if (!c || c->kind != Kind::List) return;
    auto *table = static_cast<QTableWidget *>(c->widget);
    const int column = table->columnCount();
    table->setColumnCount(column + 1);
    table->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromStdString(title)));
    table->setColumnWidth(column, width);
}

void QtControls::createScrollArea(int id, Rect r, int innerWidth, int innerHeight, int scrollStep) {
    if (!d->window) return;
    auto *area = new QScrollArea(d->client);
    area->setFrameShape(QFrame::NoFrame);
    // It shows no focus, so it is no stop of the Tab key; its scroll bar is
    // worked with the mouse.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area's own size first: the scroll bars needed are decided when the
    // inner widget arrives, and a default-sized area would keep both.
    area->setGeometry(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
    auto *inner = new QWidget;
    inner->resize(innerWidth, innerHeight);
    area->setWidget(inner);
    area->horizontalScrollBar()->setSingleStep(scrollStep);
    area->verticalScrollBar()->setSingleStep(scrollStep);
    d->add(id, Kind::ScrollArea, area, r);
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

bool QtControls::isVisible(int id) const {
    // The control's own state, also before the window is shown.
    const Control *c = d->find(id);
    return c && !c->widget->isHidden();
}

void QtControls::setEnabled(int id, bool enabled) {
    if (Control *c = d->find(id)) c->widget->setEnabled(enabled);
}

bool QtControls::isEnabled(int id) const {
    const Control *c = d->find(id);
    return c && c->widget->isEnabled();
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

int QtControls::picture(int viewId) const {
    const Control *c = d->find(viewId);
    return c && c->kind == Kind::ImageView ? c->picture : -1;
}

void QtControls::repaintNow(int id) {
    Control *c = d->find(id);
    if (c && d->window) d->window->repaintNow(c->widget);
}

void QtControls::setScrollInnerWidth(int id, int width) {
    Control *c = d->find(id);
    if (!c || c->kind != Kind::ScrollArea) return;
    QWidget *inner = c->scroll()->widget();
    const int position = c->scroll()->horizontalScrollBar()->value();
    inner->resize(std::max(width, 0), inner->height());
    setScrollPosition(id, position);
}

int QtControls::scrollInnerWidth(int id) const {
    const Control *c = d->find(id);
    return c && c->kind == Kind::ScrollArea ? c->scroll()->widget()->width() : 0;
}

void QtControls::setScrollPosition(int id, int x) {
    Control *c = d->find(id);
    if (!c || c->kind != Kind::ScrollArea) return;
    QScrollArea *area = c->scroll();
    // A hidden scroll area learns of its inner size only when it is shown;
    // set the range now so that the position holds in every layout.
    const int range = std::max(0, area->widget()->width() - area->maximumViewportSize().width());
    QScrollBar *bar = area->horizontalScrollBar();
    bar->setRange(0, range);
    bar->setPageStep(area->maximumViewportSize().width());
    bar->setValue(x);
}

int QtControls::scrollPosition(int id) const {
    const Control *c = d->find(id);
    return c && c->kind == Kind::ScrollArea ? c->scroll()->horizontalScrollBar()->value() : 0;
}

void QtControls::addListRow(int id, const std::vector<std::string> &cells) {
    Control *c = d->find(id);
    if (!c || c->kind != Kind::List) return;
    auto *table = static_cast<QTableWidget *>(c->widget);
    const int row = table->rowCount();
    table->insertRow(row);
    const int columns = std::min(static_cast<int>(cells.size()), table->columnCount());
    for (int column = 0; column < columns; ++column)
        table->setItem(row, column, new QTableWidgetItem(QString::fromStdString(cells[column])));
}

int QtControls::listRowCount(int id) const {
    const Control *c = d->find(id);
    return c && c->kind == Kind::List ? static_cast<QTableWidget *>(c->widget)->rowCount() : 0;
}

int QtControls::listColumnCount(int id) const {
    const Control *c = d->find(id);
    return c && c->kind == Kind::List ? static_cast<QTableWidget *>(c->widget)->columnCount() : 0;
}

std::string QtControls::listColumnTitle(int id, int column) const {
    const Control *c = d->find(id);
    if (!c || c->kind != Kind::List) return {};
    const QTableWidgetItem *item =
        static_cast<QTableWidget *>(c->widget)->horizontalHeaderItem(column);
    return item ? item->text().toStdString() : std::string();
}

std::string QtControls::listCell(int id, int row, int column) const {
    const Control *c = d->find(id);
    if (!c || c->kind != Kind::List) return {};
    const QTableWidgetItem *item = static_cast<QTableWidget *>(c->widget)->item(row, column);
    return item ? item->text().toStdString() : std::string();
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
