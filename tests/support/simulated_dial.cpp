// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a rotary dial simulated as line levels over time.
#include "tests/support/simulated_dial.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kvl::test {

namespace {

// Appends one true nsi edge and its bounces; nextEdge bounds the bounce so
// that a description whose bounce outlasts the interval is caught at once.
void addNsiEdge(std::vector<double> &changes, double at, const Bounce &bounce, double nextEdge) {
    // The true edge comes first, then 2*flips alternating changes flipMs apart. An even number of
    // flips ends on the new level. Example: flips 2, flipMs 1 at 100 gives 100, 101, 102, 103,
    // 104. With no flips the bound is not checked.
    changes.push_back(at);
    for (int k = 1; k <= 2 * bounce.flips; ++k) changes.push_back(at + k * bounce.flipMs);
    if (bounce.flips > 0 && at + 2 * bounce.flips * bounce.flipMs >= nextEdge)
        throw std::invalid_argument("nsi bounce lasts into the next edge");
}

}  // namespace

SimulatedDial::SimulatedDial(const DialDescription &d) {
    m_nsi.restLevel = 1;  // nsi is closed at rest
    m_nsr.restLevel = d.nsrWired ? d.nsrRestLevel : 0;
    m_nsa.restLevel = 0;

    // Cycles are laid end to end, each starting where the previous one's rest ended.
    double cursor = d.startMs;
    for (const DialCycle &c : d.cycles) {
        CycleMoments m;
        m.nsaClose = cursor;
        // Example with defaults: nsa closes at 0, nsi opens at 300 and closes at 362, and the next
        // opening is at 400.
        double t = cursor + c.nsaLeadMs;
        for (int k = 1; k <= c.pulses; ++k) {
            auto it = c.pulseOverrides.find(k);
            const PulseTiming p = it == c.pulseOverrides.end() ? c.timing : it->second;
            m.nsi.push_back(t);
            m.nsi.push_back(t + p.openMs);
            t += p.openMs + p.closedMs;
        }
        // Without pulses, both moments fall at the end of the lead, so nsr offsets and the nsa
        // opening are measured from there.
        const double firstOpening = m.nsi.empty() ? t : m.nsi.front();
        m.lastNsiChange = m.nsi.empty() ? t : m.nsi.back();
        m.nsaOpen = m.lastNsiChange + c.nsaTrailMs;
        for (double r : c.nsrChangesMs) m.nsr.push_back(firstOpening + r);

        if (d.nsaWired) {
            m_nsa.changes.push_back(m.nsaClose);
            m_nsa.changes.push_back(m.nsaOpen);
        }
        if (d.nsrWired) m_nsr.changes.insert(m_nsr.changes.end(), m.nsr.begin(), m.nsr.end());
        const double after = (d.nsaWired ? m.nsaOpen : m.lastNsiChange) + c.restMs;
        for (std::size_t i = 0; i < m.nsi.size(); ++i) {
            // The last edge of a cycle is bounded by the cycle's end rather than by the next
            // cycle's first edge.
            const double next = i + 1 < m.nsi.size() ? m.nsi[i + 1] : after;
            addNsiEdge(m_nsi.changes, m.nsi[i], d.nsiBounce, next);
        }
        cursor = after;
        m_cycles.push_back(std::move(m));
    }
    m_endMs = cursor;
    // A negative nsa trail, nsr offsets out of order, or a lead shorter than a bounce would leave
    // a line unsorted, which level's binary search needs.
    for (Line *l : {&m_nsi, &m_nsr, &m_nsa})
        if (!std::is_sorted(l->changes.begin(), l->changes.end()))
            throw std::invalid_argument("dial description has overlapping moments");
}

const SimulatedDial::Line &SimulatedDial::line(ModemLine which) const {
    // RI and any other value read the nsa line.
    switch (which) {
        case ModemLine::Dcd:
            return m_nsi;
        case ModemLine::Dsr:
            return m_nsr;
        case ModemLine::Ri:
            break;
    }
    return m_nsa;
}

const std::vector<double> &SimulatedDial::changes(ModemLine which) const {
    return line(which).changes;
}

int SimulatedDial::level(ModemLine which, double tMs) const {
    const Line &l = line(which);
    // A change at exactly t has already happened.
    const auto passed =
        std::upper_bound(l.changes.begin(), l.changes.end(), tMs) - l.changes.begin();
    // Example: nsi rests at 1 with changes at 300 and 362. At 299 it reads 1, at 300 it reads 0
    // (open), and at 362 it reads 1 again.
    return passed % 2 == 0 ? l.restLevel : 1 - l.restLevel;
}

void attachDial(FakeLines &lines, const SimulatedDial &dial, std::function<double()> nowMs) {
    lines.level = [&dial, nowMs = std::move(nowMs)](ModemLine line) {
        return dial.level(line, nowMs());
    };
}

std::int64_t firstMicrosecondOf(double ms) {
    // llround can round below ms; the loop then steps to the first whole microsecond not earlier.
    // Example: 0.0004 ms rounds to 0, and the loop returns 1.
    std::int64_t us = std::llround(ms * 1000.0);
    while (static_cast<double>(us) / 1000.0 < ms) ++us;
    return us;
}

void followDial(FakePlatform &fake, const SimulatedDial &dial) {
    // Dial time 0 is the fake clock's present instant. The hints of all three lines are merged and
    // sorted into one list of absolute instants.
    const std::int64_t startUs = fake.clock.us();
    const FakeClock &clock = fake.clock;
    attachDial(fake.lines, dial,
               [&clock, startUs] { return static_cast<double>(clock.us() - startUs) / 1000.0; });
    std::vector<std::int64_t> &hints = fake.lines.changeHintsUs;
    hints.clear();
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri})
        for (double ms : dial.changes(line)) hints.push_back(startUs + firstMicrosecondOf(ms));
    std::sort(hints.begin(), hints.end());
}

void connectDial(FakePlatform &fake, const SimulatedDial &dial) {
    // The port is made usable before opening it, and RTS is driven before the dial is attached.
    fake.lines.usable.insert("COM1");
    fake.lines.openContactPort("COM1");
    fake.lines.setRts(true);
    followDial(fake, dial);
}

}  // namespace kvl::test
