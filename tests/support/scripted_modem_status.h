// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a modem-status source whose driver a test plays.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "contacts/modem_status_source.h"
#include "tests/support/driver_models.h"

namespace kvl::test {

// Thread-safe: the monitor thread asks, the test thread plays the driver.
class ScriptedModemStatus : public ModemStatusSource {
public:
    // What the driver offers.
    bool waitSupported = true;
    bool countersSupported = true;
    // A slow driver (a USB round trip per query).
    std::chrono::microseconds readDelay{0};
    // Interrupts that come too early to end a wait and are lost.
    int interruptsToLose = 0;
    // Waits also end by themselves every tick the monitor asked for, as the
    // real driver's timer makes them; otherwise only tick() ends them.
    bool realTicks = false;
    // A status query answers with the lines as they are when it returns,
    // as a USB adapter does after its round trip; otherwise with the lines
    // as they were when it began.
    bool sampleAtAnswer = false;
    // Inputs that follow RTS through the dial: setting RTS changes them,
    // and the driver announces it.
    int followRts = 0;

    // Answers as the model's driver does: whether it waits, what its
    // counters do (counting, absent, frozen), which edges of RI it counts
    // and wakes for, and how long a status query takes. The defaults are a
    // driver that waits and counts every change at once.
    void play(const DriverModel &model);

    // The lines change; announce() also wakes a waiting monitor the way
    // the driver's interrupt would, where the driver counts the change;
    // set() alone is a change it never hears of.
    void set(int bits, bool countChange = true);
    void announce(int bits);
    // ftdi_sio: the lines change now, and a status query (a fresh request
    // to the chip) shows it at once; the driver counts it, and ends a wait,
    // only with its next status packet.
    void setBeforePacket(int bits);
    void deliverPacket();
    void setReadable(bool readable);
    // The wake-up tick fires.
    void tick();
    // The next read of the monitor thread samples the present bits, then
    // the lines change to bits (counted) before the read returns.
    void changeDuringNextRead(int bits);
    // Reads of the monitor thread wait until release(); the value is the
    // one sampled when the read began.
    void holdThreadReads();
    void release();
    // Blocks until a read of the monitor thread is being held.
    void waitUntilHeld();
    // Every query of the monitor thread (status, counters, RTS) hangs in
    // the driver until release(), as on an adapter that stopped answering.
    void hangQueries();
    // The adapter is pulled out: queries fail and a wait ends in failure.
    void unplug();

    int rtsSets() const;
    bool rts() const;

    int statusReads() const;
    int interrupts() const;
    // The wake-up tick the monitor asked for last (at the start or since).
    std::chrono::microseconds tickAsked() const;
    // Waits the monitor has begun so far; one more proves it has dealt
    // with what came before.
    int waitsBegun() const;

    bool readStatus(int &bits) override;
    bool readCounters(ModemCounters &counters) override;
    Wait waitForChange() override;
    void beginWaiting(std::chrono::microseconds tick) override;
    void endWaiting() override;
    void setTick(std::chrono::microseconds tick) override;
    void interrupt() override;
    void pause(std::chrono::microseconds duration) override;
    void wake() override;
    bool setRts(bool on) override;
    void attach() override;

private:
    // With the lock held: the driver's counting of a change from `from` to
    // `to`; true when it counted one (and so ends a wait).
    bool countLocked(int from, int to);
    // With the lock held: parks a monitor query while hanging or holding.
    void parkIfHeld(std::unique_lock<std::mutex> &lock, bool statusRead);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_bits = 0;
    bool m_readable = true;
    ModemCounters m_counters;
    DriverModel::Counters m_counterKind = DriverModel::Counters::Count;
    DriverModel::RiEdges m_riEdges = DriverModel::RiEdges::Both;
    // The lines as the driver's last status packet showed them.
    int m_packetBits = 0;
    bool m_packetsPending = false;
    // set() counted changes that no announcement has woken a wait for yet.
    bool m_countedUnannounced = false;
    int m_pendingAnnouncements = 0;
    int m_pendingTicks = 0;
    bool m_interrupted = false;
    int m_interrupts = 0;
    int m_statusReads = 0;
    bool m_changeDuringRead = false;
    int m_changeTo = 0;
    bool m_hold = false;
    bool m_hangAll = false;
    bool m_held = false;
    bool m_unplugged = false;
    bool m_pendingWake = false;
    int m_rtsSets = 0;
    bool m_rts = false;
    int m_waitsBegun = 0;
    std::chrono::microseconds m_tick{0};
    std::thread::id m_monitorThread;
};

}  // namespace kvl::test
