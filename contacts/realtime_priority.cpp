// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - real-time scheduling for the thread that times the line changes.
#include "contacts/realtime_priority.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

#ifdef QT_DBUS_LIB
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#endif

namespace kvl {

namespace {

// CPU time a real-time thread may use without once blocking. RealtimeKit
// insists on a limit (200 ms by default) before it grants anything; it also
// guards the desktop against a real-time thread that runs away, which the
// monitor thread, blocking every millisecond, never comes near.
constexpr rlim_t realtimeRunLimitUs = 200000;

void limitRealtimeRun() {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= realtimeRunLimitUs) return;
    limit.rlim_cur = std::min(limit.rlim_max, realtimeRunLimitUs);
    setrlimit(RLIMIT_RTTIME, &limit);
}

}  // namespace

bool raiseThisThreadToRealtime(int priority) {
    rlimit allowed{};
    if (getrlimit(RLIMIT_RTPRIO, &allowed) == 0 && allowed.rlim_cur < rlim_t(priority) &&
        allowed.rlim_max > allowed.rlim_cur) {
        // The soft limit may be raised up to the hard one by anybody.
        allowed.rlim_cur = std::min<rlim_t>(allowed.rlim_max, priority);
        setrlimit(RLIMIT_RTPRIO, &allowed);
    }
    limitRealtimeRun();
    sched_param param{};
    param.sched_priority = priority;
    // Children of the program (there are none today) must not inherit it.
    if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) return true;
    if (getrlimit(RLIMIT_RTPRIO, &allowed) != 0 || allowed.rlim_cur == 0) return false;
    param.sched_priority = static_cast<int>(std::min<rlim_t>(allowed.rlim_cur, priority));
    return sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

void askRealtimeKit(pid_t tid, int priority) {
#ifdef QT_DBUS_LIB
    // QtDBus needs the application object, and the tests have none.
    if (!QCoreApplication::instance() || tid <= 0) return;
    limitRealtimeRun();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    QDBusMessage request = QDBusMessage::createMethodCall(
        "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
        "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
    request << QVariant::fromValue(static_cast<qulonglong>(tid))
            << QVariant::fromValue(static_cast<uint>(priority));
    // Nobody waits for the answer: a refusal changes nothing, and the
    // window thread must not wait on the bus.
    bus.send(request);
#else
    (void)tid;
    (void)priority;
#endif
}

bool threadIsRealtime(pid_t tid) {
    const int policy = sched_getscheduler(tid);
    return policy >= 0 && ((policy & ~SCHED_RESET_ON_FORK) == SCHED_RR ||
                           (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO);
}

}  // namespace kvl
