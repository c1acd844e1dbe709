// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the contact lines over a real serial port (Linux).
#include "contacts/serial_contact_lines.h"

#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "contacts/adapter_identity.h"
#include "contacts/contacts_log.h"
#include "contacts/modem_monitor.h"
#include "contacts/port_claim.h"
#include "contacts/port_names.h"
#include "contacts/tty_modem_status.h"

namespace kvl {

namespace {

// 300 baud 8N1, raw, no handshake of any kind: the lines carry contact
// levels, not data, and CTS must not hold anything up. CLOCAL so that a
// dial that opens nsi (DCD) is not taken for a hang-up.
bool applyLineSettings(int fd) {
    termios settings;
    if (tcgetattr(fd, &settings) != 0) return false;
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, B300) != 0 || cfsetospeed(&settings, B300) != 0) return false;
    if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
    // tcsetattr succeeds when any one of the settings took; make sure all
    // that matter did.
    termios applied;
    if (tcgetattr(fd, &applied) != 0) return false;
    return cfgetospeed(&applied) == B300 && cfgetispeed(&applied) == B300 &&
           (applied.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL)) == (CS8 | CLOCAL);
}

// For the log, which is read by whoever looks into a problem in the field.
const char *reasonName(PortRefusal::Reason reason) {
    using Reason = PortRefusal::Reason;
    switch (reason) {
        case Reason::None:
            return "none";
        case Reason::Missing:
            return "no device";
        case Reason::Console:
            return "system console";
        case Reason::NoPermission:
            return "no permission";
        case Reason::InUse:
            return "in use by another process";
        case Reason::LockedByOther:
            return "UUCP lock of another process";
        case Reason::StillReleasing:
            return "still being given back, adapter not answering";
        case Reason::NotATerminal:
            return "not a terminal";
        case Reason::SettingsRefused:
            return "300 baud 8N1 refused";
        case Reason::OpenFailed:
            return "open failed";
        case Reason::AlreadyOpen:
            return "another port is open";
    }
    return "unknown";
}

// The port as the monitor thread sees it. That thread also opens and sets up
// the device, as its first query, and gives it back after its last: on a USB
// adapter each of these steps is a request that hangs when the adapter no
// longer answers, and the monitor thread is the one that may wait for it.
// The caller only waits, for a bounded time, to hear whether the device
// could be taken.
class ClaimedPort : public ModemStatusSource {
public:
    enum class Verdict { Pending, Taken, Refused };
    using Clock = std::chrono::steady_clock;

    ClaimedPort(PortClaim::Reservation reservation, SerialContactLines::SourceFactory factory,
                PortClaim::LetGo letGo)
        : m_reservation(std::move(reservation)),
          m_factory(std::move(factory)),
          m_letGo(std::move(letGo)) {}

    // Waits at most until then.
    Verdict awaitVerdict(Clock::time_point until) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_decided.wait_until(lock, until, [this] { return m_verdict != Verdict::Pending; });
        return m_verdict;
    }
    // Why the device was refused, once the verdict says so.
    PortRefusal refusal() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_refusal;
    }

    // From the caller: nothing more is done to the device once the step under
    // way has returned, and the device is given back.
    void letGo() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            *m_letGo = true;
        }
        m_decided.notify_all();
    }

    // Takes the device.
    void attach() override {
        // The caller may have let go before this thread got to it: then the
        // device is not even opened.
        std::unique_ptr<PortClaim> claim;
        PortRefusal refusal;
        refusal.device = m_reservation->devicePath();
        if (!*m_letGo) claim = PortClaim::open(std::move(*m_reservation), &refusal);
        m_reservation.reset();
        // On failure the claim puts back whatever the settings had been.
        if (claim && !*m_letGo && !applyLineSettings(claim->fd()))
            refusal.reason = PortRefusal::Reason::SettingsRefused;
        if (!claim || *m_letGo || refusal.reason != PortRefusal::Reason::None) {
            claim.reset();
            decide(Verdict::Refused, refusal);
            return;
        }
        std::shared_ptr<ModemStatusSource> source = m_factory(claim->fd());
        m_claim = std::move(claim);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_source = std::move(source);
        }
        decide(Verdict::Taken);
        m_source->attach();
        const std::optional<bool> flag = m_source->lowLatency();
        m_lowLatency = flag ? (*flag ? 1 : 0) : -1;
    }

    std::optional<bool> lowLatency() const override {
        const int state = m_lowLatency;
        if (state < 0) return std::nullopt;
        return state == 1;
    }

    // Gives the device back, as found, once the caller has let go of it: a
    // port that stopped answering stays this program's until the test is
    // switched off, as one that answers. Nothing reaches the monitor thread
    // any more meanwhile: a wake-up signal could cut a request short.
    void detach() override {
        if (!m_claim) return;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_givingBack = true;
            m_decided.wait(lock, [this] { return m_letGo->load(); });
        }
        if (m_source) m_source->detach();
        m_claim.reset();
    }

    bool readStatus(int &bits) override { return m_source && m_source->readStatus(bits); }
    bool readCounters(ModemCounters &counters) override {
        return m_source && m_source->readCounters(counters);
    }
    Wait waitForChange() override { return m_source ? m_source->waitForChange() : Wait::Failed; }
    void beginWaiting(std::chrono::microseconds tick) override {
        if (m_source) m_source->beginWaiting(tick);
    }
    void endWaiting() override {
        if (m_source) m_source->endWaiting();
    }
    void setTick(std::chrono::microseconds tick) override {
        if (m_source) m_source->setTick(tick);
    }
    void pause(std::chrono::microseconds duration) override {
        if (m_source) m_source->pause(duration);
    }
    bool setRts(bool on) override { return m_source && m_source->setRts(on); }
    // From any thread.
    void interrupt() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source && !m_givingBack) m_source->interrupt();
    }
    void wake() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_source && !m_givingBack) m_source->wake();
    }

private:
    void decide(Verdict verdict, const PortRefusal &refusal = {}) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_verdict = verdict;
            m_refusal = refusal;
        }
        m_decided.notify_all();
    }

    // The monitor thread's own, but for the handing over.
    std::optional<PortClaim::Reservation> m_reservation;
    std::unique_ptr<PortClaim> m_claim;
    SerialContactLines::SourceFactory m_factory;
    PortClaim::LetGo m_letGo;

    std::mutex m_mutex;
    // The verdict, or the caller letting go.
    std::condition_variable m_decided;
    Verdict m_verdict = Verdict::Pending;
    PortRefusal m_refusal;
    bool m_givingBack = false;
    // Set once, on the monitor thread, under the mutex; other threads read
    // it under the mutex.
    std::shared_ptr<ModemStatusSource> m_source;
    // The source's low-latency flag, read on the monitor thread after attach.
    std::atomic<int> m_lowLatency{-1};
};

}  // namespace

struct SerialContactLines::Port {
    Port(std::shared_ptr<ClaimedPort> claimed, PortClaim::LetGo flag)
        : port(claimed), letGo(std::move(flag)), monitor(std::move(claimed)) {}
    // Returns within the monitor's patience even while a step hangs; the
    // thread gives the device back once that step has returned.
    ~Port() {
        port->letGo();
        monitor.stop();
    }
    std::shared_ptr<ClaimedPort> port;
    PortClaim::LetGo letGo;
    ModemMonitor monitor;
};

SerialContactLines::SerialContactLines() : SerialContactLines(devicePathForPort) {}
SerialContactLines::SerialContactLines(Resolver resolver)
    : SerialContactLines(std::move(resolver), SystemRoots()) {}
SerialContactLines::SerialContactLines(Resolver resolver, SourceFactory sourceFactory)
    : SerialContactLines(std::move(resolver), std::move(sourceFactory), SystemRoots()) {}
SerialContactLines::SerialContactLines(Resolver resolver, SystemRoots roots)
    : SerialContactLines(
          std::move(resolver), [](int fd) { return std::make_shared<TtyModemStatus>(fd); },
          std::move(roots)) {}
SerialContactLines::SerialContactLines(Resolver resolver, SourceFactory sourceFactory,
                                       SystemRoots roots)
    : m_resolver(std::move(resolver)),
      m_sourceFactory(std::move(sourceFactory)),
      m_roots(std::move(roots)) {}
// A device let go is given back on a thread of its own. The program must not
// end before that is done: the device would stay as the test left it and the
// lock file would outlive the program. One that still has not answered after
// the patience is left to the system.
SerialContactLines::~SerialContactLines() {
    closeContactPort();
    const auto until = std::chrono::steady_clock::now() + exitPatience;
    for (const PortClaim::LetGo &flag : m_letGo) {
        if (PortClaim::awaitReturn(flag, until)) continue;
        // The lock file needs no adapter to go, and left behind it would
        // name a process that has ended.
        contactsInfo("a port still does not answer at the end; its lock file is removed");
        PortClaim::abandonLocks(flag);
    }
}

bool SerialContactLines::refuse(const std::string &name, PortRefusal refusal) {
    m_lastFailure = std::move(refusal);
    const PortRefusal &r = m_lastFailure;
    if (contactsDebugOn())
        contactsDebug("port " + name + " (" + r.device + ") refused: " + reasonName(r.reason) +
                      "; holder " + std::to_string(r.holderPid) + " " + r.holderName + "; lock " +
                      r.lockFile + "; errno " + std::to_string(r.error));
    return false;
}

bool SerialContactLines::openContactPort(const std::string &name) {
    using std::chrono::steady_clock;
    using Reason = PortRefusal::Reason;
    PortRefusal refusal;
    // One port at a time; the one already open stays in use.
    if (m_port) {
        refusal.reason = Reason::AlreadyOpen;
        return refuse(name, refusal);
    }
    const std::optional<std::string> path = m_resolver ? m_resolver(name) : std::nullopt;
    refusal.device = path.value_or("");
    if (!path) {
        refusal.reason = Reason::Missing;
        return refuse(name, refusal);
    }

    // A port closed a moment ago may still be being given back. The time
    // waited for that comes out of the patience; the look for other users
    // of the device that follows does not, since it never waits on the
    // device.
    const auto begin = steady_clock::now();
    if (!PortClaim::awaitReturn(*path, begin + openPatience)) {
        refusal.reason = Reason::StillReleasing;
        return refuse(name, refusal);
    }
    const auto waited = steady_clock::now() - begin;
    auto letGo = std::make_shared<std::atomic<bool>>(false);
    std::optional<PortClaim::Reservation> reservation =
        PortClaim::reserve(*path, m_roots, letGo, &refusal);
    if (!reservation) return refuse(name, refusal);
    const auto deadline = steady_clock::now() + (openPatience - waited);

    auto claimed = std::make_shared<ClaimedPort>(std::move(*reservation), m_sourceFactory, letGo);
    auto port = std::make_unique<Port>(claimed, letGo);
    // Opening a tty raises RTS; the dial must see it only when the test
    // sets it. Done by the monitor thread, before its first look.
    port->monitor.queueRts(false);
    // The first look follows the set-up and RTS: when it is done within the
    // patience, the lines read right after this call are already the port's.
    port->monitor.start(std::max(
        std::chrono::milliseconds(0),
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now())));
    if (claimed->awaitVerdict(deadline) == ClaimedPort::Verdict::Refused)
        return refuse(name, claimed->refusal());
    m_port = std::move(port);
    m_portName = name;
    m_tested = false;
    m_lastFailure = PortRefusal{};
    return true;
}

// The inputs follow RTS through the dial: the monitor looks again right
// after it set RTS, so the next read already sees what they do now.
void SerialContactLines::setRts(bool on) {
    if (!m_port) return;
    m_port->monitor.setRts(on);
    if (on) m_tested = true;
}

int SerialContactLines::readLine(ModemLine line) {
    if (!m_port) return 0;
    const int bits = m_port->monitor.latest();
    if (bits < 0) return 0;
    return (bits & tiocmBit(line)) != 0 ? 1 : 0;
}

void SerialContactLines::closeContactPort() {
    if (!m_port) return;
    // Only the ports still being given back are remembered.
    const auto now = std::chrono::steady_clock::now();
    m_letGo.erase(std::remove_if(m_letGo.begin(), m_letGo.end(),
                                 [&](const PortClaim::LetGo &flag) {
                                     return PortClaim::awaitReturn(flag, now);
                                 }),
                  m_letGo.end());
    m_letGo.push_back(m_port->letGo);
    m_timedPort = m_portName;
    m_lastTiming = timingOfOpenPort();
    m_port.reset();
}

const LineJournal *SerialContactLines::journal() const {
    return m_port ? &m_port->monitor.journal() : nullptr;
}

}  // namespace kvl

namespace kvl {

PortRefusal SerialContactLines::lastOpenFailure() const {
    return m_lastFailure;
}

AdapterIdentity SerialContactLines::adapterIdentity(const std::string &name) const {
    const std::optional<std::string> path = m_resolver ? m_resolver(name) : std::nullopt;
    if (!path) return {};
    return readAdapterIdentity(*path, m_roots.sys);
}

void SerialContactLines::beginProbe() {
    m_roots.holders = std::make_shared<const DeviceHolders>(DeviceHolders::scan(m_roots.proc));
}

void SerialContactLines::endProbe() {
    m_roots.holders.reset();
}

LineTiming SerialContactLines::lineTiming(const std::string &name) const {
    if (m_port && name == m_portName) return timingOfOpenPort();
    if (name == m_timedPort) return m_lastTiming;
    return {};
}

// The monitor says whether it waits or polls and how far it believes the
// driver's counters; the driver's source whether the FTDI low-latency flag
// is set.
LineTiming SerialContactLines::timingOfOpenPort() const {
    LineTiming timing;
    if (!m_port) return timing;
    switch (m_port->monitor.mode()) {
        case ModemMonitor::Mode::Idle:
            return timing;
        case ModemMonitor::Mode::Waiting:
            timing.waits = true;
            break;
        case ModemMonitor::Mode::Polling:
            timing.pollMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(ModemMonitor::pollInterval)
                    .count());
            break;
    }
    timing.known = true;
    switch (m_port->monitor.counterTrust()) {
        case CounterTrust::Trusted:
            timing.countersUsed = true;
            break;
        case CounterTrust::Dropped:
            timing.countersUsed = false;
            break;
        case CounterTrust::Unproven:
            break;  // not found out yet: no change came
    }
    timing.lowLatency = m_port->port->lowLatency();
    // The monitor thread asks for real-time scheduling when a test starts;
    // the scheduler tells whether it was granted. After the probe alone
    // nothing was asked yet.
    if (const pid_t thread = m_tested ? m_port->monitor.threadId() : 0) {
        const int policy = sched_getscheduler(thread);
        if (policy >= 0) timing.realtime = policy == SCHED_FIFO || policy == SCHED_RR;
    }
    return timing;
}

}  // namespace kvl
