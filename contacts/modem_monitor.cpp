// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - follows an open port's modem status and journals every change.
#include "contacts/modem_monitor.h"

#include <algorithm>
#include <optional>

#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "contacts/change_timing.h"
#include "contacts/contacts_log.h"
#include "contacts/realtime_priority.h"

namespace kvl {

namespace {

int tiocmOf(unsigned levels) {
    int bits = 0;
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri}) {
        if (levels & levelBit(line)) bits |= tiocmBit(line);
    }
    return bits;
}

constexpr std::int64_t answerBoundUs =
    std::chrono::microseconds(LineJournalRing::answerBound).count();

}  // namespace

struct ModemMonitor::Core {
    explicit Core(std::shared_ptr<ModemStatusSource> s) : source(std::move(s)) {}

    struct Command {
        enum class Kind { Rts, Look } kind;
        bool on = false;
    };

    std::shared_ptr<ModemStatusSource> source;
    LineJournalRing ring;
    std::atomic<bool> stopRequested{false};
    std::atomic<Mode> mode{Mode::Idle};
    std::atomic<CounterTrust> counterTrust{CounterTrust::Unproven};
    std::atomic<pid_t> tid{0};
    std::atomic<bool> wantsRealtimeKit{false};
    bool started = false;

    // Shared with the callers; held only for moments, never across a query.
    std::mutex mutex;
    std::condition_variable signal;
    std::deque<Command> commands;
    std::uint64_t queued = 0;
    std::uint64_t done = 0;
    bool opened = false;
    bool finished = false;

    // The thread's own.
    // The driver answers TIOCGICOUNT (which says nothing yet of whether its
    // counters count modem lines: see CounterTrust).
    bool countersAnswer = false;
    TimingState timing;
    std::int64_t statusReadUs = 0;
    // Waits in a row that ended by the tick with nothing new.
    int quietTicks = 0;
    // The latest query was a read of the counters that found nothing new.
    bool countersCurrent = false;

    void run();
    void follow();
    bool answering() const { return ring.mark().answering; }
    template <typename Query>
    bool query(Query &&q);
    void runCommands();
    bool firstLook();
    bool tickLook();
    bool countersUsable() const { return countersAnswer && timing.trust != CounterTrust::Dropped; }
    // The counters alone tell whether anything changed: they have proved
    // that they count, and no change the status showed is still uncounted.
    bool countersTell() const {
        return countersUsable() && timing.trust == CounterTrust::Trusted && timing.uncounted == 0;
    }
    // Reads the counters (where usable) and the status, again while the
    // counters moved during the status read; false when the port stopped
    // answering.
    bool readLook(LookReads &reads);
    void look(std::optional<std::int64_t> wakeUs, const ModemCounters *known = nullptr,
              std::int64_t knownUs = 0);
    void record(const TimedLook &timed);
    void setFinished();
};

// Every query is timed: one that takes longer than the bound makes the port
// count as not answering, and while it still hangs the journal's readers
// are told so by the ring itself.
template <typename Query>
bool ModemMonitor::Core::query(Query &&q) {
    const std::int64_t begin = monotonicNowUs();
    ring.queryBegins(begin);
    const bool ok = q();
    const std::int64_t end = monotonicNowUs();
    ring.queryEnds();
    if (end - begin > answerBoundUs) {
        ring.setNotAnswering();
        contactsInfo("monitor: a query took " + std::to_string((end - begin) / 1000) +
                     " ms; the port counts as not answering");
    }
    return ok;
}

void ModemMonitor::Core::run() {
    tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (!raiseThisThreadToRealtime(realtimePriority)) wantsRealtimeKit = true;
    // Setting the driver up is a query like any other: it may hang.
    query([&] {
        source->attach();
        return true;
    });
    runCommands();
    const bool ok = firstLook();
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
    }
    signal.notify_all();
    if (ok) follow();
    source->detach();
    mode = Mode::Idle;
    setFinished();
}

void ModemMonitor::Core::setFinished() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    signal.notify_all();
}

void ModemMonitor::Core::follow() {
    mode = Mode::Waiting;
    source->beginWaiting(tick);
    std::chrono::microseconds tickAsked = tick;
    bool waiting = true;
    while (!stopRequested && answering()) {
        runCommands();
        if (stopRequested || !answering()) break;
        if (!waiting) {
            // Looks begin once per poll interval; a query slower than that
            // is simply asked again at once. Every poll reads the status:
            // without a wait, even counters that count would only tell of a
            // change, and a look that reads them first and the status only
            // then would time the change no better.
            const std::int64_t begin = monotonicNowUs();
            look(std::nullopt);
            const std::int64_t spent = monotonicNowUs() - begin;
            const std::int64_t interval = std::chrono::microseconds(pollInterval).count();
            if (spent < interval) source->pause(std::chrono::microseconds(interval - spent));
            continue;
        }
        // The driver announces only changes after its wait has begun: read
        // the counters right before it, so that only a change within the
        // next few microseconds can slip past, and the tick finds that one.
        const bool trusted = countersTell();
        if (trusted && !countersCurrent) {
            tickLook();
            continue;
        }
        // At rest the thread looks less often: a change that the driver
        // announces ends the wait at once anyway, and only one that slipped
        // in just before a wait began waits for the tick. But a driver whose
        // counters missed a change the status showed does not announce every
        // edge (the 8250 signals RI only when it goes inactive, cdc_acm only
        // while it is active): there the tick alone finds those, and stays
        // at a millisecond.
        const std::chrono::microseconds wanted =
            timing.trust != CounterTrust::Dropped && quietTicks >= quietTicksBeforeRest ? restTick
                                                                                        : tick;
        if (wanted != tickAsked) {
            source->setTick(wanted);
            tickAsked = wanted;
        }
        const ModemStatusSource::Wait result = source->waitForChange();
        const std::int64_t at = monotonicNowUs();
        countersCurrent = false;
        switch (result) {
            case ModemStatusSource::Wait::Changed:
                quietTicks = 0;
                look(at);
                break;
            case ModemStatusSource::Wait::Interrupted:
                if (!stopRequested && tickLook()) ++quietTicks;
                break;
            case ModemStatusSource::Wait::Unsupported:
            case ModemStatusSource::Wait::Failed:
                // Without change notices (or with a port that no longer
                // answers them) only asking again and again stays current;
                // a port that is gone shows it in this very look.
                waiting = false;
                source->endWaiting();
                mode = Mode::Polling;
                contactsInfo(std::string("monitor: ") +
                             (result == ModemStatusSource::Wait::Unsupported
                                  ? "the driver cannot wait for line changes"
                                  : "a wait for line changes failed") +
                             "; polling the status every " + std::to_string(pollInterval.count()) +
                             " us");
                look(std::nullopt);
                break;
        }
    }
    if (waiting) source->endWaiting();
}

void ModemMonitor::Core::runCommands() {
    for (;;) {
        Command command;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (commands.empty()) return;
            command = commands.front();
            commands.pop_front();
        }
        // Once the port is being closed or no longer answers, nothing more
        // is done to it; the callers are only released.
        const bool carryOut = !stopRequested && answering();
        if (carryOut && command.kind == Command::Kind::Rts) {
            // A port without modem lines refuses this, which is harmless.
            query([&] { return source->setRts(command.on); });
        }
        // Before the first look there is nothing to compare with: that look
        // follows at once.
        if (carryOut && opened && answering()) look(std::nullopt);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
        }
        signal.notify_all();
    }
}

bool ModemMonitor::Core::readLook(LookReads &reads) {
    const auto readCounters = [&] {
        ModemCounters counters;
        if (!query([&] { return source->readCounters(counters); })) {
            if (countersAnswer) contactsInfo("monitor: the driver keeps no change counters");
            countersAnswer = false;
            return false;
        }
        reads.addCounters(monotonicNowUs(), counters);
        return true;
    };
    bool counted = countersUsable();
    if (counted && reads.count == 0) counted = readCounters();
    for (int attempt = 0; attempt < maxStatusReads; ++attempt) {
        int bits = 0;
        if (!query([&] { return source->readStatus(bits); }) || !answering()) {
            ring.setNotAnswering();
            return false;
        }
        const std::int64_t end = monotonicNowUs();
        statusReadUs = end;
        reads.addStatus(end, bits);
        if (!counted) break;
        const ModemCounters before = reads.reads[reads.count - 2].counters;
        if (!readCounters()) break;
        if (reads.reads[reads.count - 1].counters == before) break;
    }
    return answering();
}

bool ModemMonitor::Core::firstLook() {
    if (stopRequested || !answering()) return false;
    countersAnswer = true;
    LookReads reads;
    if (!readLook(reads)) return false;
    timing = openingState(reads);
    counterTrust = countersAnswer ? timing.trust : CounterTrust::Dropped;
    ring.append({timing.confirmedUs, timing.levels});
    ring.confirm(timing.confirmedUs);
    return answering();
}

// Between notices: where the counters have proved that they count, they
// tell whether anything changed since the last look at the cost of one
// cheap query (the driver counts in its interrupt handler, also where a
// status query is a slow USB round trip). Elsewhere only the status tells.
// True when the look found nothing new.
bool ModemMonitor::Core::tickLook() {
    const std::int64_t statusCheckUs = std::chrono::microseconds(statusCheck).count();
    if (countersTell() && monotonicNowUs() - statusReadUs < statusCheckUs) {
        ModemCounters counters;
        if (query([&] { return source->readCounters(counters); })) {
            // Edges squeezed a microsecond apart may lie just past now; the
            // confirmed instant never goes back.
            const std::int64_t at = std::max(monotonicNowUs(), timing.confirmedUs);
            if (counters == timing.counters) {
                LookReads reads;
                reads.addCounters(at, counters);
                record(timeLook(timing, reads));
                countersCurrent = true;
                return true;
            }
            look(std::nullopt, &counters, at);
            return false;
        }
        countersAnswer = false;
    }
    const std::uint64_t written = ring.mark().written;
    look(std::nullopt);
    return ring.mark().written == written;
}

void ModemMonitor::Core::look(std::optional<std::int64_t> wakeUs, const ModemCounters *known,
                              std::int64_t knownUs) {
    countersCurrent = false;
    LookReads reads;
    reads.wakeUs = wakeUs;
    if (known) reads.addCounters(knownUs, *known);
    if (!readLook(reads)) return;
    record(timeLook(timing, reads));
}

void ModemMonitor::Core::record(const TimedLook &timed) {
    for (std::size_t i = 0; i < timed.count; ++i) ring.append(timed.entries[i]);
    if (timed.count > 0) quietTicks = 0;
    if (timed.state.trust != timing.trust) {
        if (timed.state.trust == CounterTrust::Trusted) {
            contactsInfo(
                "monitor: the driver's change counters counted a change the status "
                "showed; ticks read them alone");
        } else {
            contactsInfo(
                "monitor: the status showed a change the driver's counters did not "
                "count within " +
                std::to_string(counterLag.count()) +
                " ms; counters dropped for this test, every look reads the status");
        }
    }
    timing = timed.state;
    counterTrust = countersAnswer ? timing.trust : CounterTrust::Dropped;
    ring.confirm(timing.confirmedUs);
}

ModemMonitor::ModemMonitor(ModemStatusSource &source)
    : m_source(&source, [](ModemStatusSource *) {}),
      m_sharesSource(false),
      m_core(std::make_shared<Core>(m_source)) {}

ModemMonitor::ModemMonitor(std::shared_ptr<ModemStatusSource> source)
    : m_source(std::move(source)), m_sharesSource(true), m_core(std::make_shared<Core>(m_source)) {}

ModemMonitor::~ModemMonitor() {
    stop();
}

bool ModemMonitor::waitForThread(const std::function<bool()> &done,
                                 std::chrono::milliseconds patience,
                                 const std::function<void()> &nudge) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock<std::mutex> lock(m_core->mutex);
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        lock.unlock();
        nudge();
        lock.lock();
        m_core->signal.wait_for(
            lock, std::min<std::chrono::steady_clock::duration>(stopRetry, deadline - now));
    }
    return true;
}

void ModemMonitor::start() {
    start(callerPatience);
}

void ModemMonitor::start(std::chrono::milliseconds patience) {
    if (m_thread.joinable()) return;
    if (m_core->started) {
        auto fresh = std::make_shared<Core>(m_source);
        // What was queued for the next run stays queued. A thread given up
        // on in stop() may still take commands from the old queue: its lock
        // guards the hand-over, and the old core outlives the lock.
        const std::shared_ptr<Core> old = m_core;
        {
            std::lock_guard<std::mutex> lock(old->mutex);
            fresh->commands.swap(old->commands);
        }
        m_core = fresh;
    }
    m_core->started = true;
    std::shared_ptr<Core> core = m_core;
    m_thread = std::thread([core] { core->run(); });
    waitForThread([&] { return core->opened || core->finished; }, patience, [] {});
}

void ModemMonitor::stop() {
    if (!m_thread.joinable()) return;
    Core &core = *m_core;
    core.stopRequested = true;
    // With a source the caller owns, the thread must be gone before it is.
    const auto patience = m_sharesSource ? std::chrono::milliseconds(callerPatience)
                                         : std::chrono::milliseconds(std::chrono::hours(24));
    // A wake-up that arrives just before the thread enters its wait is
    // lost, and the wait would then last until the next line change or
    // tick: keep asking.
    if (waitForThread([&] { return core.finished; }, patience, [&] { core.source->interrupt(); })) {
        m_thread.join();
    } else {
        // A query hangs in the driver. The thread keeps what it needs and
        // lets go of it (closing the port) once the query returns.
        m_thread.detach();
    }
}

std::uint64_t ModemMonitor::queue(bool rts, bool on) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->commands.push_back(
            {rts ? Core::Command::Kind::Rts : Core::Command::Kind::Look, on});
        ticket = ++m_core->queued;
    }
    if (m_thread.joinable()) m_core->source->wake();
    return ticket;
}

void ModemMonitor::awaitDone(std::uint64_t ticket) {
    if (!m_thread.joinable()) return;
    std::shared_ptr<Core> core = m_core;
    waitForThread([&] { return core->done >= ticket || core->finished; }, callerPatience,
                  [&] { core->source->wake(); });
}

void ModemMonitor::queueRts(bool on) {
    queue(true, on);
}

void ModemMonitor::setRts(bool on) {
    // RealtimeKit grants only a few requests per user in a while: ask when
    // a test drives RTS, not for each port the probe opens and closes.
    if (on && m_thread.joinable() && m_core->tid != 0 && m_core->wantsRealtimeKit.exchange(false)) {
        askRealtimeKit(m_core->tid, realtimePriority);
    }
    awaitDone(queue(true, on));
}

void ModemMonitor::refreshNow() {
    if (!m_thread.joinable()) return;
    awaitDone(queue(false, false));
}

int ModemMonitor::latest() const {
    const int levels = m_core->ring.latestLevels();
    return levels < 0 ? -1 : tiocmOf(static_cast<unsigned>(levels));
}

ModemMonitor::Mode ModemMonitor::mode() const {
    return m_core->mode.load();
}

CounterTrust ModemMonitor::counterTrust() const {
    return m_core->counterTrust.load();
}

const LineJournal &ModemMonitor::journal() const {
    return m_core->ring;
}

pid_t ModemMonitor::threadId() const {
    return m_core->tid.load();
}

}  // namespace kvl
