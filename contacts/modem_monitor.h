// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - follows an open port's modem status and journals every change.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/types.h>

#include "contacts/change_timing.h"
#include "contacts/line_journal_ring.h"
#include "contacts/modem_status_source.h"

namespace kvl {

// The capture must know when each edge came, to the millisecond, however
// late the window thread gets to it; and on many USB adapters one status
// query takes longer than a millisecond or hangs. So a thread of this class
// is the only one that talks to the port: it journals every change of DCD,
// DSR and RI with the instant it happened, and the window thread reads the
// journal and the latest levels without any system call and without ever
// waiting on the adapter.
class ModemMonitor {
public:
    // Between the driver's notices the monitor looks once per tick: at the
    // change counters alone where they have proved that they count, else at
    // the status. Right before each wait it reads the counters too, so a
    // change is missed by the driver's notice only if it comes in the
    // microseconds between that read and the driver starting to wait; the
    // tick finds such a change, and the changes a driver never announces. Each look also confirms
    // the journal complete up to its instant, which the capture's passes need to move on while the
    // lines hold still. While the lines change (bounces come in bursts) the tick is short: a change
    // that slipped past a wait is found within it.
    static constexpr std::chrono::microseconds tick{1000};
    // Once the lines have held still for this many ticks in a row, the tick
    // is restTick: each wake-up costs processor time, and the journal
    // confirmed a few milliseconds behind at rest is plenty for a window that
    // looks every 10 ms (a change itself wakes the thread and confirms at
    // once). Ten ticks outlast a contact's bounce and the capture's second
    // nsi read behind an edge.
    static constexpr int quietTicksBeforeRest = 10;
    static constexpr std::chrono::microseconds restTick{5000};
    // However still the counters keep, the status itself is read at least
    // this often: an adapter whose driver still answers from its own
    // counters may no longer answer the status query (it stopped sending),
    // and that must come to light; and counters that have counted changes
    // may still miss an edge of one line (cdc_acm counts RI only while it is
    // active), which the status then shows this late at the most, once.
    static constexpr std::chrono::milliseconds statusCheck{20};
    // Where the driver cannot wait for changes (cp210x), how often the
    // thread looks, at rest too: each poll reads the status, so each change
    // is timed at most a poll and a status query late, which the capture's
    // 1 ms ticks tolerate. A USB adapter's status query is a control
    // transfer that answers about once per 1 ms USB frame anyway, and looks
    // more often would cost more processor than the 3 % a running test may
    // take.
    static constexpr std::chrono::microseconds pollInterval{1000};
    // How long a caller waits for the thread to carry out what it asked
    // (the first look at start, RTS, a fresh look, ending): long enough for
    // any adapter that answers in the normal way, short enough that the
    // window thread never stalls noticeably on one that does not.
    static constexpr std::chrono::milliseconds callerPatience{20};
    // How often stop() repeats its wake-up, which may come just before the
    // thread begins to wait and be lost.
    static constexpr std::chrono::milliseconds stopRetry{2};
    // The real-time priority asked for: above every normal thread, below
    // the kernel's interrupt threads and RealtimeKit's usual limit of 20.
    static constexpr int realtimePriority = 10;

    enum class Mode { Idle, Waiting, Polling };

    // The caller keeps source alive until stop() has returned; stop() then
    // waits for the thread even if a query hangs.
    explicit ModemMonitor(ModemStatusSource &source);
    // The thread shares the source: stop() returns within callerPatience
    // even while a query hangs, and the thread lets go of the source (which
    // may close the port) when that query returns.
    explicit ModemMonitor(std::shared_ptr<ModemStatusSource> source);
    ~ModemMonitor();
    ModemMonitor(const ModemMonitor &) = delete;
    ModemMonitor &operator=(const ModemMonitor &) = delete;

    // Starts the thread, which first carries out what was queued, then
    // journals the levels it finds (entry 0). Waits for that first look at
    // most callerPatience, or at most patience.
    void start();
    void start(std::chrono::milliseconds patience);
    void stop();

    // Sets RTS on the thread and looks at the inputs again (they follow RTS
    // through the dial), waiting at most callerPatience for both. Setting it
    // on starts a test: where the thread could not raise its own priority,
    // RealtimeKit is asked then.
    void setRts(bool on);
    // The same without waiting; before start() it is done ahead of the
    // first look.
    void queueRts(bool on);
    // A fresh look on the thread, waiting at most callerPatience.
    void refreshNow();

    // The TIOCM_* bits of DCD, DSR and RI of the latest look; -1 before the
    // first one and once the port no longer answers.
    int latest() const;
    Mode mode() const;
    // How far the driver's change counters are believed in the present or
    // latest run; Dropped also where the driver keeps none.
    CounterTrust counterTrust() const;
    // The journal of the present or latest run; valid while this monitor
    // lives and until the next start().
    const LineJournal &journal() const;
    // The kernel's id of the thread, 0 before it ran.
    pid_t threadId() const;

private:
    struct Core;
    // Hands RTS (rts) or a fresh look to the thread; the ticket tells when
    // it is done.
    std::uint64_t queue(bool rts, bool on);
    void awaitDone(std::uint64_t ticket);
    // Waits until done() holds or patience has passed, nudging the thread
    // again every stopRetry (a nudge may come too early to count).
    bool waitForThread(const std::function<bool()> &done, std::chrono::milliseconds patience,
                       const std::function<void()> &nudge);

    std::shared_ptr<ModemStatusSource> m_source;
    bool m_sharesSource;
    std::shared_ptr<Core> m_core;
    std::thread m_thread;
};

}  // namespace kvl
