// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - window events from the Qt event loop.
#include "platform/qt/qt_events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <deque>

#include "platform/qt/monotonic_alarm.h"

namespace kvl {

namespace {

constexpr std::int64_t nanosecondsPerTick =
    std::chrono::nanoseconds(std::chrono::milliseconds(1)).count();

// The end of a wait of at most maxMs: the start of the maxMs-th tick after
// the present one. A pass that waits for 1 ms thus begins right after each
// tick starts: the passes keep step with the tick instead of drifting
// against it, and a line change is stamped with the tick that follows the
// one it happened in, the same for every change.
std::int64_t tickAlignedEnd(int maxMs) {
    const std::int64_t now = monotonicNowNs();
    return now - now % nanosecondsPerTick + maxMs * nanosecondsPerTick;
}

}  // namespace

struct QtEvents::Impl {
    explicit Impl(QtControls &c) : controls(c) {}
    QtControls &controls;
    std::deque<WindowEvent> queue;
    QEventLoop *waiting = nullptr;
    std::unique_ptr<MonotonicAlarm> alarm;

    void arrive(const WindowEvent &e) {
        queue.push_back(e);
        if (waiting) waiting->quit();
    }

    WindowEvent take() {
        WindowEvent e = queue.front();
        queue.pop_front();
        return e;
    }

    // Runs the window's events until one arrives or the timer (if any) ends
    // the wait. The loop sleeps in the system's event wait: no processor time.
    void runUntilEvent(QTimer *limit) {
        QEventLoop loop;
        waiting = &loop;
        if (limit) QObject::connect(limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::AllEvents);
        waiting = nullptr;
    }

    // Lets the window run until an event arrives or the moment has come.
    // The event loop sleeps in the system's wait meanwhile, and no event
    // loop object is made per pass.
    void runUntil(std::int64_t moment) {
        alarm->ringAt(moment);
        while (queue.empty() && !alarm->due())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!alarm->due()) alarm->cancel();
    }
};

QtEvents::QtEvents(QtControls &controls) : d(std::make_unique<Impl>(controls)) {
    controls.setEventSink([impl = d.get()](const WindowEvent &e) { impl->arrive(e); });
}

QtEvents::~QtEvents() {
    d->controls.setEventSink({});
}

WindowEvent QtEvents::waitEvent() {
    while (d->queue.empty()) d->runUntilEvent(nullptr);
    return d->take();
}

WindowEvent QtEvents::waitEvent(int maxMs) {
    if (d->queue.empty()) {
        if (!d->alarm) d->alarm = std::make_unique<MonotonicAlarm>();
        if (maxMs <= 0) {
            // No wait at all, but the window still gets its turn.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else if (d->alarm->usable()) {
            d->runUntil(tickAlignedEnd(maxMs));
        } else {
            // A precise timer: this is the capture's 1 ms pass, and a coarse
            // timer may round it up to several milliseconds.
            QTimer limit;
            limit.setTimerType(Qt::PreciseTimer);
            limit.setSingleShot(true);
            limit.start(maxMs);
            d->runUntilEvent(&limit);
        }
    }
    if (d->queue.empty()) return {};
    return d->take();
}

}  // namespace kvl
