// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - follows an open port's modem status and journals every change.
#include "contacts/modem_monitor.h"

#include <algorithm>
#include <array>
#include <optional>

#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "contacts/realtime_priority.h"

namespace kvl {

namespace {

// A change counted while the status was being read may or may not be in
// what was read; ask again, but not forever on a line that chatters.
constexpr int maxRereads = 4;

struct LineInfo {
    unsigned levelBit;
    int tiocmBit;
    int ModemCounters::*counter;
};
constexpr std::array<LineInfo, 3> lineInfos{{
    {levelBit(ModemLine::Dcd), tiocmBit(ModemLine::Dcd), &ModemCounters::dcd},
    {levelBit(ModemLine::Dsr), tiocmBit(ModemLine::Dsr), &ModemCounters::dsr},
    {levelBit(ModemLine::Ri), tiocmBit(ModemLine::Ri), &ModemCounters::rng},
}};

unsigned levelsOf(int tiocmBits) {
    unsigned levels = 0;
    for (const LineInfo &line : lineInfos) {
        if (tiocmBits & line.tiocmBit) levels |= line.levelBit;
    }
    return levels;
}

int tiocmOf(unsigned levels) {
    int bits = 0;
    for (const LineInfo &line : lineInfos) {
        if (levels & line.levelBit) bits |= line.tiocmBit;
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
    bool haveCounters = false;
    ModemCounters lastCounters;
    unsigned levels = 0;
    std::int64_t confirmedUs = 0;
    std::int64_t statusReadUs = 0;
    // Waits in a row that ended by the tick with nothing new.
    int quietTicks = 0;
    // The latest query was a read of the counters that found nothing new.
    bool countersCurrent = false;

    // The change counters as one query answered them.
    struct Count {
        std::int64_t atUs = 0;
        ModemCounters counters;
    };
    // The counters read in one look: one before the status, one after each
    // status read.
    using Counts = std::array<Count, maxRereads + 1>;

    void run();
    void follow();
    bool answering() const { return ring.mark().answering; }
    template <typename Query>
    bool query(Query &&q);
    void runCommands();
    bool firstLook();
    bool tickLook();
    void look(std::optional<std::int64_t> wakeUs, const ModemCounters *known = nullptr,
              std::int64_t knownUs = 0);
    void record(unsigned newLevels, const Counts &counts, std::size_t countsRead,
                std::optional<std::int64_t> wakeUs, std::int64_t endUs);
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
    if (end - begin > answerBoundUs) ring.setNotAnswering();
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
            // is simply asked again at once.
            const std::int64_t begin = monotonicNowUs();
            tickLook();
            const std::int64_t spent = monotonicNowUs() - begin;
            const std::int64_t interval = std::chrono::microseconds(pollInterval).count();
            if (spent < interval) source->pause(std::chrono::microseconds(interval - spent));
            continue;
        }
        // The driver announces only changes after its wait has begun: read
        // the counters right before it, so that only a change within the
        // next few microseconds can slip past, and the tick finds that one.
        if (haveCounters && !countersCurrent) {
            tickLook();
            continue;
        }
        const std::chrono::microseconds wanted =
            quietTicks >= quietTicksBeforeRest ? restTick : tick;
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

bool ModemMonitor::Core::firstLook() {
    if (stopRequested || !answering()) return false;
    ModemCounters counters;
    haveCounters = query([&] { return source->readCounters(counters); });
    int bits = 0;
    std::int64_t end = 0;
    for (int attempt = 0; attempt < maxRereads; ++attempt) {
        if (!query([&] { return source->readStatus(bits); }) || !answering()) {
            ring.setNotAnswering();
            return false;
        }
        end = monotonicNowUs();
        statusReadUs = end;
        if (!haveCounters) break;
        ModemCounters after;
        if (!query([&] { return source->readCounters(after); })) {
            haveCounters = false;
            break;
        }
        if (after == counters) break;
        counters = after;
    }
    lastCounters = counters;
    levels = levelsOf(bits);
    ring.append({end, levels});
    ring.confirm(end);
    confirmedUs = end;
    return answering();
}

// Between notices: the counters tell whether anything changed since the
// last look, at the cost of one cheap query (the driver counts in its
// interrupt handler, also where a status query is a slow USB round trip).
// True when they showed nothing new.
bool ModemMonitor::Core::tickLook() {
    const std::int64_t statusCheckUs = std::chrono::microseconds(statusCheck).count();
    if (haveCounters && monotonicNowUs() - statusReadUs < statusCheckUs) {
        ModemCounters counters;
        if (query([&] { return source->readCounters(counters); })) {
            // Edges squeezed a microsecond apart may lie just past now; the
            // confirmed instant never goes back.
            const std::int64_t at = std::max(monotonicNowUs(), confirmedUs);
            if (counters == lastCounters) {
                ring.confirm(at);
                confirmedUs = at;
                countersCurrent = true;
                return true;
            }
            look(std::nullopt, &counters, at);
            return false;
        }
        haveCounters = false;
    }
    look(std::nullopt);
    return false;
}

void ModemMonitor::Core::look(std::optional<std::int64_t> wakeUs, const ModemCounters *known,
                              std::int64_t knownUs) {
    countersCurrent = false;
    Counts counts{};
    std::size_t countsRead = 0;
    bool counted = haveCounters;
    if (known) {
        counts[countsRead++] = {knownUs, *known};
    } else if (counted) {
        ModemCounters first;
        counted = query([&] { return source->readCounters(first); });
        if (counted) counts[countsRead++] = {monotonicNowUs(), first};
    }
    int bits = 0;
    std::int64_t end = 0;
    for (int attempt = 0; attempt < maxRereads; ++attempt) {
        if (!query([&] { return source->readStatus(bits); })) {
            ring.setNotAnswering();
            return;
        }
        end = monotonicNowUs();
        statusReadUs = end;
        if (!counted) break;
        ModemCounters after;
        if (!query([&] { return source->readCounters(after); })) {
            counted = false;
            break;
        }
        const bool still = after == counts[countsRead - 1].counters;
        counts[countsRead++] = {monotonicNowUs(), after};
        if (still) break;
    }
    if (!answering()) return;
    haveCounters = counted;
    record(levelsOf(bits), counts, counted ? countsRead : 0, wakeUs, end);
}

// How the changes of one look are timed. The look covers the span from the
// instant last confirmed (previousUs) to its own end; every change it found
// lies in that span, and every change a later look finds is timed after it.
// So entries never go back in time, and nothing before a confirmed instant
// is ever added.
//
// Each read of the counters splits that span: a change the n-th read counted
// and the one before did not came between the two answers. So every change
// lies within the span from the end of the last query that did not show it
// to the end of the first that did, and it is timed within that span:
//
// - A change the levels show is timed at the end of its span, the answer of
//   the first query that revealed it: never earlier than it happened (the
//   journal promises that; a pass reading the level at a tick's start must
//   never see an edge before it came), and at most one query late. One that
//   came while the status was being read is found by the counters read right
//   after it, and timed there, not at the counters read before. Two lines
//   changing within one span share that instant.
// - A notice of the driver that woke the thread, with only one line counted
//   by the look's first read: that line's first change came at the wake-up
//   (the closest the driver tells); its further changes in that span (a
//   bounce) are spread evenly from the wake-up to the end of the span.
// - Changes the counters report beyond those the levels show came and went
//   within their span: a pulse too short for the looks to see (or a bounce
//   merged into one step). They are kept, in pairs, spread evenly inside
//   their span, before a visible change in it, so that the journal holds
//   both edges of every pulse, in order, each within the span in which it
//   truly happened (or a microsecond past it where that span is too short
//   for them all). Both edges cannot be timed never early without putting
//   them at one instant, where no reader would ever see the pulse.
// - Without counters, the look's status read is the only span.
void ModemMonitor::Core::record(unsigned newLevels, const Counts &counts, std::size_t countsRead,
                                std::optional<std::int64_t> wakeUs, std::int64_t endUs) {
    const std::int64_t previousUs = confirmedUs;
    const std::int64_t floorUs = previousUs + 1;
    endUs = std::max(endUs, floorUs);

    // The spans: span j runs from bounds[j] to bounds[j + 1].
    std::array<std::int64_t, maxRereads + 2> bounds{};
    std::size_t spans = 0;
    bounds[0] = previousUs;
    if (countsRead == 0) {
        bounds[++spans] = endUs;
    } else {
        for (std::size_t j = 0; j < countsRead; ++j) {
            bounds[spans + 1] = std::max(counts[j].atUs, bounds[spans] + 1);
            ++spans;
        }
    }

    // Per line: how many changes each span holds, the latest visible one last.
    struct LinePlan {
        std::array<int, maxRereads + 1> perSpan{};
        bool shown = false;
        int n = 0;
    };
    std::array<LinePlan, lineInfos.size()> plans{};
    int movedInFirstSpan = 0;
    for (std::size_t i = 0; i < lineInfos.size(); ++i) {
        const LineInfo &line = lineInfos[i];
        LinePlan &plan = plans[i];
        plan.shown = ((levels ^ newLevels) & line.levelBit) != 0;
        const int shown = plan.shown ? 1 : 0;
        if (countsRead == 0) {
            plan.n = shown;
            plan.perSpan[0] = shown;
        } else {
            const auto countedBy = [&](std::size_t j) {
                return static_cast<long long>(counts[j].counters.*line.counter) -
                       lastCounters.*line.counter;
            };
            const long long total = countedBy(countsRead - 1);
            int n = shown;
            if (total > n) {
                // Changes alternate the level: what the levels do not show
                // comes in pairs.
                long long extra = total - n;
                extra -= extra % 2;
                n += static_cast<int>(std::min<long long>(extra, maxMergedChanges));
            }
            plan.n = n;
            // The latest n counted changes are the ones kept; the k-th of
            // them is counted change total - n + k, which lies in the span
            // of the first read that counted that many. One the counters
            // never counted (they lagged the levels) goes to the first span.
            for (int k = 1; k <= n; ++k) {
                const long long number = total - n + k;
                std::size_t j = 0;
                while (j + 1 < countsRead && countedBy(j) < number) ++j;
                plan.perSpan[j]++;
            }
        }
        if (plan.perSpan[0] > 0) ++movedInFirstSpan;
    }

    struct Event {
        std::int64_t atUs;
        unsigned bit;
    };
    std::array<Event, lineInfos.size() * (maxMergedChanges + 1)> events{};
    std::size_t count = 0;
    // The edges of one line lie at least a microsecond apart, even where the
    // span they were found in is shorter: a pulse squeezed into one instant
    // would vanish for any reader that asks for the level at an instant.
    std::int64_t lineLastUs = 0;
    std::int64_t lastUs = endUs;
    auto add = [&](std::int64_t at, unsigned bit) {
        at = std::max(std::max(at, floorUs), lineLastUs + 1);
        lineLastUs = at;
        lastUs = std::max(lastUs, at);
        events[count++] = {at, bit};
    };
    for (std::size_t i = 0; i < lineInfos.size(); ++i) {
        const LinePlan &plan = plans[i];
        if (plan.n == 0) continue;
        const unsigned bit = lineInfos[i].levelBit;
        lineLastUs = previousUs;
        // The span that holds the visible change: the latest with any.
        std::size_t visibleSpan = spans;
        if (plan.shown) {
            for (std::size_t j = 0; j < spans; ++j) {
                if (plan.perSpan[j] > 0) visibleSpan = j;
            }
        }
        for (std::size_t j = 0; j < spans; ++j) {
            int m = plan.perSpan[j];
            if (m == 0) continue;
            std::int64_t from = bounds[j];
            const std::int64_t to = bounds[j + 1];
            if (j == 0 && wakeUs && movedInFirstSpan == 1) {
                from = std::clamp(*wakeUs, floorUs, to);
                add(from, bit);
                if (--m == 0) continue;
                if (j == visibleSpan) {
                    for (int q = 1; q < m; ++q) add(from + (to - from) * q / m, bit);
                    add(to, bit);
                } else {
                    for (int q = 1; q <= m; ++q) add(from + (to - from) * q / (m + 1), bit);
                }
                continue;
            }
            const int merged = j == visibleSpan ? m - 1 : m;
            for (int q = 1; q <= merged; ++q) add(from + (to - from) * q / (merged + 1), bit);
            if (j == visibleSpan) add(to, bit);
        }
    }
    endUs = lastUs;
    std::stable_sort(events.begin(), events.begin() + count,
                     [](const Event &a, const Event &b) { return a.atUs < b.atUs; });

    // Changes of different lines at one instant share an entry.
    unsigned current = levels;
    for (std::size_t k = 0; k < count;) {
        const std::int64_t at = events[k].atUs;
        unsigned toggled = 0;
        while (k < count && events[k].atUs == at) {
            toggled |= events[k].bit;
            ++k;
        }
        current ^= toggled;
        ring.append({at, current});
    }
    if (count > 0) quietTicks = 0;
    levels = current;
    if (countsRead > 0) lastCounters = counts[countsRead - 1].counters;
    ring.confirm(endUs);
    confirmedUs = endUs;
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
        // What was queued for the next run stays queued.
        // A thread given up on in stop() may still take commands from the old
        // queue: its lock guards the hand-over.
        std::lock_guard<std::mutex> lock(m_core->mutex);
        fresh->commands.swap(m_core->commands);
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

const LineJournal &ModemMonitor::journal() const {
    return m_core->ring;
}

pid_t ModemMonitor::threadId() const {
    return m_core->tid.load();
}

}  // namespace kvl
