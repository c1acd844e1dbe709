// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a modem-status source whose driver a test plays.
#include "tests/support/scripted_modem_status.h"

#include <sys/ioctl.h>

namespace kvl::test {

// Copies the model into the public knobs and the private counting rules under the lock, so a
// monitor query running meanwhile sees either the old driver or the new one. Counters count as
// supported for every kind except Absent.
void ScriptedModemStatus::play(const DriverModel &model) {
    std::lock_guard<std::mutex> lock(m_mutex);
    waitSupported = model.canWait;
    countersSupported = model.counters != DriverModel::Counters::Absent;
    m_counterKind = model.counters;
    m_riEdges = model.ri;
    readDelay = model.statusQuery;
    // A status query that asks the device answers with the lines as they
    // are when its answer comes; a driver's own copy is current at once.
    sampleAtAnswer = model.statusFromDevice;
}

// XOR leaves exactly the lines that differ, and DCD and DSR each count any edge. For RI, going
// from RI to 0 is counted by Both and Trailing. Going from 0 to RI is counted by Both and
// WhileActive. WhileActive also counts when RI stays up while another line changes.
bool ScriptedModemStatus::countLocked(int from, int to) {
    const int changed = from ^ to;
    bool counted = false;
    if (changed & TIOCM_CD) {
        m_counters.dcd++;
        counted = true;
    }
    if (changed & TIOCM_DSR) {
        m_counters.dsr++;
        counted = true;
    }
    bool ri = false;
    switch (m_riEdges) {
        case DriverModel::RiEdges::Both:
            ri = (changed & TIOCM_RI) != 0;
            break;
        case DriverModel::RiEdges::Trailing:
            ri = (changed & TIOCM_RI) != 0 && (to & TIOCM_RI) == 0;
            break;
        case DriverModel::RiEdges::WhileActive:
            ri = (to & TIOCM_RI) != 0;
            break;
    }
    if (ri) {
        m_counters.rng++;
        counted = true;
    }
    return counted;
}

// Both copies move together, so a later deliverPacket sees no difference for this change. A
// counted change is remembered so the next announce() still wakes a wait even if its own change
// counts nothing.
void ScriptedModemStatus::set(int bits, bool countChange) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int from = m_bits;
    m_bits = bits;
    m_packetBits = bits;
    if (countChange && countLocked(from, bits)) m_countedUnannounced = true;
}

// Example: set(TIOCM_CD) then announce(TIOCM_CD). The second call counts nothing, but the flag
// left by set() makes it wake. Each announcement adds one pending wake-up, and one waitForChange
// consumes it as Changed.
void ScriptedModemStatus::announce(int bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int from = m_bits;
    m_bits = bits;
    m_packetBits = bits;
    // The driver's wait ends on counters that moved since it began.
    const bool counted = countLocked(from, bits) || m_countedUnannounced;
    m_countedUnannounced = false;
    if (!counted) return;
    m_pendingAnnouncements++;
    m_wake.notify_all();
}

// Only m_bits moves, so readStatus shows the new lines at once. m_packetBits keeps the last
// packet's view until deliverPacket.
void ScriptedModemStatus::setBeforePacket(int bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bits = bits;
    m_packetsPending = true;
}

// Counts only the net change since the last packet. If CD is set and cleared again before the
// packet, from equals to for CD, nothing is counted and no wait ends. Without a pending packet
// this does nothing.
void ScriptedModemStatus::deliverPacket() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_packetsPending) return;
    m_packetsPending = false;
    const int from = m_packetBits;
    m_packetBits = m_bits;
    if (!countLocked(from, m_bits)) return;
    m_pendingAnnouncements++;
    m_wake.notify_all();
}

void ScriptedModemStatus::setReadable(bool readable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readable = readable;
}

// Ends one wait as Interrupted, unless an announcement is pending, which is taken first.
void ScriptedModemStatus::tick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingTicks++;
    m_wake.notify_all();
}

// Only a status read on the monitor thread consumes this; reads from other threads leave it armed.
void ScriptedModemStatus::changeDuringNextRead(int bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changeDuringRead = true;
    m_changeTo = bits;
}

void ScriptedModemStatus::holdThreadReads() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = true;
}

void ScriptedModemStatus::release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hold = false;
    m_hangAll = false;
    m_wake.notify_all();
}

// Unlike holdThreadReads, this parks counter and RTS queries too, not only status reads.
void ScriptedModemStatus::hangQueries() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hangAll = true;
}

// Afterwards status reads fail, counter reads and setRts fail, and a wait returns Failed; the
// notify ends any wait already running.
void ScriptedModemStatus::unplug() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = true;
    m_readable = false;
    m_wake.notify_all();
}

int ScriptedModemStatus::rtsSets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rtsSets;
}

bool ScriptedModemStatus::rts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rts;
}

// Only the thread recorded by beginWaiting or attach parks; before either call no thread matches
// the id, so nothing parks. Setting m_held and notifying lets waitUntilHeld return. Waiting
// releases the mutex, so the test thread can call release().
void ScriptedModemStatus::parkIfHeld(std::unique_lock<std::mutex> &lock, bool statusRead) {
    if (std::this_thread::get_id() != m_monitorThread) return;
    if (!m_hangAll && !(statusRead && m_hold)) return;
    m_held = true;
    m_wake.notify_all();
    m_wake.wait(lock, [&] { return !m_hangAll && !(statusRead && m_hold); });
    m_held = false;
}

// Returns at once when a query is already parked; m_held clears as soon as that query resumes.
void ScriptedModemStatus::waitUntilHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_held; });
}

int ScriptedModemStatus::statusReads() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusReads;
}

int ScriptedModemStatus::interrupts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_interrupts;
}

std::chrono::microseconds ScriptedModemStatus::tickAsked() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tick;
}

int ScriptedModemStatus::waitsBegun() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitsBegun;
}

bool ScriptedModemStatus::readStatus(int &bits) {
    // The delay is slept before locking, so a slow query never blocks the test thread's calls.
    if (readDelay.count() > 0) std::this_thread::sleep_for(readDelay);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_statusReads++;
    // Bits and readability are sampled before parking, so a held read answers with what it saw
    // when it began.
    const int sampled = m_bits;
    const bool readable = m_readable;
    const bool onMonitor = std::this_thread::get_id() == m_monitorThread;
    parkIfHeld(lock, true);
    if (onMonitor && m_changeDuringRead) {
        m_changeDuringRead = false;
        // set() takes the lock itself, so it must be dropped first. The change is counted and left
        // unannounced for the next announce().
        lock.unlock();
        set(m_changeTo);
        lock.lock();
    }
    if (!readable) return false;
    // Example: 0 is sampled and CD arrives during the read. With sampleAtAnswer the read returns
    // CD, otherwise 0.
    bits = sampleAtAnswer ? m_bits : sampled;
    return true;
}

bool ScriptedModemStatus::readCounters(ModemCounters &counters) {
    std::unique_lock<std::mutex> lock(m_mutex);
    parkIfHeld(lock, false);
    // Unplugging is checked after parking, so a counter query that hung through an unplug still
    // fails.
    if (!countersSupported || m_unplugged) return false;
    if (m_counterKind == DriverModel::Counters::Frozen) {
        // Only line errors would move them, and no data flows.
        counters = ModemCounters{};
        return true;
    }
    counters = m_counters;
    return true;
}

ModemStatusSource::Wait ScriptedModemStatus::waitForChange() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An unsupported wait is not counted in waitsBegun.
    if (!waitSupported) return Wait::Unsupported;
    m_waitsBegun++;
    auto ended = [this] {
        return m_interrupted || m_unplugged || m_pendingWake || m_pendingAnnouncements > 0 ||
               m_pendingTicks > 0;
    };
    // With real ticks, wait_for gives up after one tick even with nothing pending, and the wait
    // then returns Interrupted.
    if (realTicks && m_tick.count() > 0) {
        m_wake.wait_for(lock, m_tick, ended);
    } else {
        m_wake.wait(lock, ended);
    }
    m_pendingWake = false;
    // Order of outcomes: an unplug beats an announcement, which beats a tick. m_interrupted is not
    // cleared here, so after interrupt() every wait returns Interrupted at once until attach().
    if (m_unplugged) return Wait::Failed;
    if (m_pendingAnnouncements > 0) {
        m_pendingAnnouncements--;
        return Wait::Changed;
    }
    if (m_pendingTicks > 0) m_pendingTicks--;
    return Wait::Interrupted;
}

void ScriptedModemStatus::beginWaiting(std::chrono::microseconds tick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tick = tick;
    m_monitorThread = std::this_thread::get_id();
}

void ScriptedModemStatus::endWaiting() {}

void ScriptedModemStatus::setTick(std::chrono::microseconds tick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tick = tick;
}

void ScriptedModemStatus::attach() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_monitorThread = std::this_thread::get_id();
    // As the tty's source: a new run is no longer stopped.
    m_interrupted = false;
}

void ScriptedModemStatus::interrupt() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupts++;
    // Example: with interruptsToLose 1, the first call is only counted and the second ends waits.
    if (m_interrupts <= interruptsToLose) return;
    m_interrupted = true;
    m_wake.notify_all();
}

void ScriptedModemStatus::pause(std::chrono::microseconds duration) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Neither this nor waitForChange clears m_interrupted, so once interrupted every pause returns
    // at once.
    m_wake.wait_for(lock, duration, [this] { return m_interrupted || m_pendingWake; });
    m_pendingWake = false;
}

void ScriptedModemStatus::wake() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingWake = true;
    m_wake.notify_all();
}

bool ScriptedModemStatus::setRts(bool on) {
    std::unique_lock<std::mutex> lock(m_mutex);
    parkIfHeld(lock, false);
    if (m_unplugged) return false;
    m_rtsSets++;
    m_rts = on;
    if (followRts == 0) return true;
    // Example: followRts TIOCM_DSR, bits CD, on. The result CD|DSR is announced, DSR counts and a
    // wait ends. announce() locks, so the lock is dropped first.
    const int bits = on ? (m_bits | followRts) : (m_bits & ~followRts);
    lock.unlock();
    announce(bits);
    return true;
}

}  // namespace kvl::test
