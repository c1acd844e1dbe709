// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the sampling loop of a running test.
#include "measure/pulse_capture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "measure/cycle_evaluation.h"
#include "measure/cycle_warnings.h"
#include "measure/journal_cursor.h"
#include "measure/lamps.h"
#include "platform/line_journal.h"

namespace kvl {

namespace {

// Without nsa nothing marks the start of a cycle: a short stray flick of nsi
// (or a digit 1, which has no complete period) is dropped once nsi has rested
// a little less than the cycle end needs, so it cannot join the next digit.
constexpr std::chrono::milliseconds resetQuietWithoutNsa{90};
// 100 ms of quiet on nsi ends the cycle: longer than any open or closed time
// of a dial near 10 Hz. A very slow dial whose nsi stays open 100 ms or more
// (7 Hz with under 30 % closed) is cut there and draws the warnings.
constexpr std::chrono::milliseconds cycleEndQuiet{100};
// Reading the lines as they are now needs one pass per millisecond: the
// wait for window events is the pass's pace.
constexpr std::chrono::milliseconds longestEventWait{1};
// With a journal the passes no longer depend on when the window thread
// looks, so it looks only as often as the user can see: every 10 ms keeps
// lamps and readouts within 20 ms of the dial, with the journal's own delay
// and the repaint, at a hundred wake-ups a second.
constexpr std::chrono::milliseconds journalLookInterval{10};

constexpr std::int64_t usPerTick = 1000;

constexpr int fewestKeptWithoutNsa = 4;
constexpr int fewestEvaluated = 3;
constexpr int nsaChangesPerCycle = 2;
// The last nsi slot is kept for the sentinel the evaluation writes at nsiCount.
constexpr int nsiStorable = nsiSlots - 1;

// Lamp k lights when pulse k closes, that is at an even count 2k; a 13th
// pulse or more has no lamp.
void lightDigitLamp(MeasurementDisplay &display, int nsiCount) {
    if (nsiCount < 2 || nsiCount % 2 != 0) return;
    const int lamp = nsiCount / 2;
    if (lamp <= digitLampCount) display.showDigitLamp(lamp, true);
}

bool quietLongerThan(std::int32_t now, std::int32_t since, std::chrono::milliseconds quiet) {
    return tickDiff(now, since) > quiet.count();
}

// The tick counter's value for a millisecond of the monotonic clock, which
// does not wrap: the tick is that count taken modulo 2^32.
std::int32_t tickOf(std::int64_t ms) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)));
}

// What the loop needs beyond the record: the absolute tick of the last nsi
// change, because after an evaluation the record holds relative times, and
// the change after the 15th pulse is not stored at all; whether the running
// cycle lost pulses because the record was full; and whether it lost
// changes because the journal ran over (see JournalPasses).
struct CaptureState {
    std::int32_t lastNsiChange = 0;
    bool pulsesCut = false;
    bool spoiled = false;
    // The tick at which the passes resumed after the overrun: a cycle that
    // begins after it is whole again.
    std::int32_t spoiledSince = 0;
    // nsi changes in the journal that the passes have read so far, and at
    // the start of the running cycle; and the changes the cycle took, stored
    // or not. What the journal holds beyond those was rejected.
    std::uint64_t journalNsiChanges = 0;
    std::uint64_t nsiChangesAtCycleStart = 0;
    std::int32_t nsiTaken = 0;
};

void emptyCycle(Session &session, CaptureState &state, std::int32_t now) {
    PulseRecord &record = session.record;
    record.nsiCount = 0;
    record.nsrCount = 0;
    record.cycleEvaluated = 0;
    record.nsiRejected = 0;
    state.pulsesCut = false;
    state.nsiChangesAtCycleStart = state.journalNsiChanges;
    state.nsiTaken = 0;
    if (state.spoiled && tickDiff(now, state.spoiledSince) > 0) state.spoiled = false;
    resetDigitLamps(session.display);
}

// The steps of one pass. `now` is the tick the step stands at: the tick
// counter when the lines are read as they are now, the pass's own tick when
// they are read from the journal.

void resetWithoutNsa(Session &session, CaptureState &state, std::int32_t now) {
    const PulseRecord &record = session.record;
    if (record.nsaCount != 0 || record.nsiCount < 1) return;
    if (!quietLongerThan(now, state.lastNsiChange, resetQuietWithoutNsa)) return;
    if (record.nsiCount < fewestKeptWithoutNsa || record.cycleEvaluated == 1)
        emptyCycle(session, state, now);
}

// `edgeUs` is the instant of the edge the level comes from (see PulseRecord).
void takeNsa(Session &session, CaptureState &state, int level, std::int32_t now,
             std::int64_t edgeUs) {
    PulseRecord &record = session.record;
    if (level == record.nsaState) return;
    if (record.nsaCount == nsaChangesPerCycle) {
        record.nsaCount = 0;
        emptyCycle(session, state, now);
    }
    record.nsaTimes[record.nsaCount] = now;
    record.nsaEdgeUs[record.nsaCount] = edgeUs;
    session.display.showContact(Contact::Nsa, level);
    record.nsaState = level;
    record.nsaCount++;
    record.nsaAbsent = 0;
}

// nsr is read without debouncing, so a bouncing contact can give more changes
// than the cycle has slots: those are not stored, but the state and the lamp
// keep following the line. The readers use only the first two changes.
void takeNsr(Session &session, int level, std::int32_t now, std::int64_t edgeUs) {
    PulseRecord &record = session.record;
    if (level == record.nsrState) return;
    if (record.nsrCount < nsrSlots) {
        record.nsrTimes[record.nsrCount] = now;
        record.nsrEdgeUs[record.nsrCount] = edgeUs;
        record.nsrCount++;
    }
    session.display.showContact(Contact::Nsr, level);
    record.nsrState = level;
}

// `first` and `second` are the two reads, bounceDelay apart; `now` is the
// tick after the second read; `edgeUs` the instant of the edge the first
// read shows.
void takeNsi(Session &session, CaptureState &state, int first, int second, std::int32_t now,
             std::int64_t edgeUs) {
    PulseRecord &record = session.record;
    if (second != first || second == record.nsiState) return;

    record.nsiState = second;
    session.display.showContact(Contact::Nsi, second);
    state.lastNsiChange = now;
    state.nsiTaken++;

    // Every cycle starts with an opening, so that even indices are openings. A
    // closing with nothing recorded is the end of a contact that hung open; if
    // it were stored, the whole next cycle would swap open and closed times.
    if (record.nsiCount == 0 && second == 1) return;
    if (record.nsiCount >= nsiStorable) {
        // Changes appended after an evaluation are never used; a cycle that is
        // still collecting has lost pulses and must say so when it ends.
        if (record.cycleEvaluated == 0) state.pulsesCut = true;
        return;
    }
    record.nsiTimes[record.nsiCount] = now;
    record.nsiEdgeUs[record.nsiCount] = edgeUs;
    record.nsiCount++;
    lightDigitLamp(session.display, record.nsiCount);
}

// True when the cycle was evaluated: that holds the thread for a while
// (strip, tone, maybe a warning box).
bool endCycleIfQuiet(Session &session, CaptureState &state, std::int32_t now) {
    const PulseRecord &record = session.record;
    // Without nsa, nothing but nsi marks a cycle: an overrun after which no
    // change of it was recorded spoiled no cycle once nsi has been quiet as
    // long as a cycle end needs, and the next one is whole.
    if (state.spoiled && record.nsaCount == 0 && record.nsiCount == 0 &&
        quietLongerThan(now, state.lastNsiChange, cycleEndQuiet))
        state.spoiled = false;
    if (record.nsiCount < fewestEvaluated || record.cycleEvaluated != 0) return false;
    if (!quietLongerThan(now, state.lastNsiChange, cycleEndQuiet)) return false;
    if (state.spoiled) {
        // Changes of this cycle were lost, so its times and its count would
        // be wrong: it is dropped as the reset rules drop a cycle, and the
        // next one is measured again.
        emptyCycle(session, state, now);
        state.spoiled = false;
        return false;
    }
    const std::uint64_t journalled = state.journalNsiChanges - state.nsiChangesAtCycleStart;
    const auto taken = static_cast<std::uint64_t>(state.nsiTaken);
    session.record.nsiRejected =
        journalled > taken ? static_cast<std::int32_t>(journalled - taken) : 0;
    evaluateCycle(session);
    if (state.pulsesCut) {
        session.display.showWarning(warning::title, warning::tooManyPulses);
        state.pulsesCut = false;
    }
    return true;
}

// The control that ends the test with this event, if it does: any control
// but the window itself (control 0), or the toggle found released. A close
// request is swallowed: the test goes on.
std::optional<int> endingControl(Session &session, const WindowEvent &event) {
    if (event.kind == WindowEvent::Kind::Control && event.control != WindowEvent::windowItself)
        return event.control;
    return session.display.releasedToggle();
}

// Without a journal (contact lines that can only be read as they are now;
// the serial port's always keep one) a change is stamped with the tick at
// which a pass happens to see it, and whatever holds the window thread up
// delays it.
void samplePass(Session &session, CaptureState &state) {
    Clock &clock = session.platform.clock;
    ContactLines &lines = session.platform.lines;
    resetWithoutNsa(session, state, clock.tick());
    const int nsa = lines.readLine(ModemLine::Ri);
    takeNsa(session, state, nsa, clock.tick(), clock.monotonicUs());
    const int nsr = lines.readLine(ModemLine::Dsr);
    takeNsr(session, nsr, clock.tick(), clock.monotonicUs());
    const std::int64_t firstReadUs = clock.monotonicUs();
    const int first = lines.readLine(ModemLine::Dcd);
    clock.sleepMs(session.record.bounceDelay);
    const int second = lines.readLine(ModemLine::Dcd);
    takeNsi(session, state, first, second, clock.tick(), firstReadUs);
    endCycleIfQuiet(session, state, clock.tick());
}

int sampleLines(Session &session, CaptureState &state) {
    for (;;) {
        samplePass(session, state);
        const WindowEvent event =
            session.platform.events.waitEvent(static_cast<int>(longestEventWait.count()));
        if (const auto ended = endingControl(session, event)) return *ended;
    }
}

// The passes run on the journal of line changes: the pass of every
// millisecond tick is run, in order, once the journal holds the levels it
// reads for good, with exactly what a sampler that never missed a
// millisecond would have read and stamped, however late the window thread
// comes to it: while it draws a strip, sounds a tone, shows a warning box
// or waits for the processor, nothing is lost or shifted.
//
// The pass of tick T reads the lines at the start of that tick, at
// T * 1000 us of the monotonic clock: an edge is stamped with the first tick
// that begins at or after it, so every edge is stamped alike, at most one
// tick after it happened. The second nsi read is at the start of tick
// T + bounceDelay, and the nsi change, like the cycle end that follows it
// in the pass, stands at that tick: the tick after the second read.
//
// The journal is a ring. A window thread held up so long that the ring went
// round (minutes of a bouncing contact) has lost changes: the passes of the
// ticks they fell in cannot be run. They go on at the first tick that
// begins at or after the oldest change still held, and the cycle in
// progress then is not evaluated, since its times and count would be wrong.
class JournalPasses {
public:
    JournalPasses(Session &session, CaptureState &state, const LineJournal &journal)
        : m_session(session),
          m_state(state),
          m_journal(journal),
          m_atTick(journal),
          m_afterDelay(journal),
          m_nextTick(session.platform.clock.monotonicUs() / usPerTick) {
        // The changes up to the first pass came with switching on (RTS
        // raised the closed contacts): no cycle rejected them.
        if (m_atTick.levelsAt(readInstant(m_nextTick), m_journal.mark().written)) {
            m_state.journalNsiChanges = m_atTick.changesPassed(ModemLine::Dcd);
            m_state.nsiChangesAtCycleStart = m_state.journalNsiChanges;
        }
    }

    // Runs every pass from the last one done up to the latest whose reads
    // are final and that has begun by now. False when the port stopped
    // answering: every pass the journal still covered has run then, and no
    // later one can.
    bool catchUp() {
        for (;;) {
            const JournalMark mark = m_journal.mark();
            const std::int64_t until =
                std::min(mark.completeUntilUs, m_session.platform.clock.monotonicUs());
            bool evaluated = false;
            while (!evaluated && readInstant(m_nextTick + m_session.record.bounceDelay) <= until) {
                switch (runPass(mark.written)) {
                    case Pass::Done:
                        break;
                    case Pass::Evaluated:
                        evaluated = true;
                        break;
                    case Pass::Overrun:
                        // Nothing readable at all only while the writer
                        // overtakes the search; the next look goes on.
                        if (!resumeAfterOverrun(mark.written)) return mark.answering;
                        break;
                }
            }
            // The evaluation held the thread: the journal has grown meanwhile.
            if (!evaluated) return mark.answering;
        }
    }

private:
    enum class Pass { Done, Evaluated, Overrun };

    static std::int64_t readInstant(std::int64_t tickMs) { return tickMs * usPerTick; }

    Pass runPass(std::uint64_t written) {
        const int delay = m_session.record.bounceDelay;
        const auto atTick = m_atTick.levelsAt(readInstant(m_nextTick), written);
        const auto afterDelay = m_afterDelay.levelsAt(readInstant(m_nextTick + delay), written);
        if (!atTick || !afterDelay) return Pass::Overrun;
        const std::int32_t now = tickOf(m_nextTick);
        const std::int32_t afterSecondRead = tickOf(m_nextTick + delay);
        ++m_nextTick;

        m_state.journalNsiChanges = m_atTick.changesPassed(ModemLine::Dcd);
        resetWithoutNsa(m_session, m_state, now);
        takeNsa(m_session, m_state, levelOf(*atTick, ModemLine::Ri), now,
                m_atTick.lastChangeUs(ModemLine::Ri));
        takeNsr(m_session, levelOf(*atTick, ModemLine::Dsr), now,
                m_atTick.lastChangeUs(ModemLine::Dsr));
        takeNsi(m_session, m_state, levelOf(*atTick, ModemLine::Dcd),
                levelOf(*afterDelay, ModemLine::Dcd), afterSecondRead,
                m_atTick.lastChangeUs(ModemLine::Dcd));
        return endCycleIfQuiet(m_session, m_state, afterSecondRead) ? Pass::Evaluated : Pass::Done;
    }

    bool resumeAfterOverrun(std::uint64_t written) {
        std::uint64_t index = 0;
        LineChange oldest;
        if (!oldestReadableEntry(m_journal, m_atTick.next(), written, index, oldest)) return false;
        m_atTick.restartAt(index, oldest);
        m_afterDelay.restartAt(index, oldest);
        // The first tick that begins at or after the oldest change held.
        const std::int64_t firstWhole = oldest.atUs / usPerTick + (oldest.atUs % usPerTick > 0);
        m_nextTick = std::max(m_nextTick, firstWhole);
        m_state.spoiled = true;
        m_state.spoiledSince = tickOf(m_nextTick);
        // The lost changes came right before the oldest one held: nsi is
        // quiet only from here on, or the cycle would seem to have ended
        // in the gap and its rest be taken for a cycle of its own.
        m_state.lastNsiChange = m_state.spoiledSince;
        return true;
    }

    Session &m_session;
    CaptureState &m_state;
    const LineJournal &m_journal;
    JournalCursor m_atTick;      // reads at the start of the pass's tick
    JournalCursor m_afterDelay;  // the second nsi read, bounceDelay later
    std::int64_t m_nextTick;     // milliseconds of the monotonic clock
};

int replayJournal(Session &session, CaptureState &state, const LineJournal &journal) {
    JournalPasses passes(session, state, journal);
    for (;;) {
        if (!passes.catchUp()) return capturePortLost;
        const WindowEvent event =
            session.platform.events.waitEvent(static_cast<int>(journalLookInterval.count()));
        if (const auto ended = endingControl(session, event)) {
            // A sampler that never missed a millisecond had run the passes
            // up to the moment the event came before it took the event.
            passes.catchUp();
            return *ended;
        }
    }
}

}  // namespace

int runCapture(Session &session) {
    PulseRecord &record = session.record;
    MeasurementDisplay &display = session.display;

    record.nsaAbsent = 1;
    record.nsaState = 0;
    record.cycleEvaluated = 0;
    record.nsaCount = 0;
    record.nsiCount = 0;
    record.nsrCount = 0;
    resetDigitLamps(display);
    display.showFrequency("0,0", 0);
    display.showClosedPercent("0", 0);

    CaptureState state;
    const LineJournal *journal = session.platform.lines.journal();
    const int endedBy =
        journal ? replayJournal(session, state, *journal) : sampleLines(session, state);
    display.releaseToggle();
    return endedBy;
}

}  // namespace kvl
