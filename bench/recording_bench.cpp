// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how long keeping and saving the recording of a long
// test takes, and how much memory it needs: one hour of continuous dialling
// (about 70 000 line changes) copied out of a journal as switching off does,
// then written as a value change dump and as a table. Saving runs on the
// window thread, so its time is time the window does not answer.
#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/stats.h"
#include "bench/support/table.h"
#include "measure/test_recording.h"
#include "strip/csv_writer.h"
#include "strip/vcd_writer.h"
#include "tests/support/simulated_dial.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

constexpr std::chrono::hours sessionLength{1};
constexpr int runs = 7;
constexpr double targetMs = 200.0;
constexpr double targetExtraMiB = 20.0;

// A journal that has kept every change, as the ring does while it is not
// overrun.
class HeldJournal : public LineJournal {
public:
    explicit HeldJournal(std::vector<LineChange> entries) : m_entries(std::move(entries)) {}
    JournalMark mark() const override {
        JournalMark m;
        m.written = m_entries.size();
        m.completeUntilUs = m_entries.empty() ? 0 : m_entries.back().atUs + 1;
        return m;
    }
    bool entry(std::uint64_t index, LineChange &out) const override {
        if (index >= m_entries.size()) return false;
        out = m_entries[index];
        return true;
    }

private:
    std::vector<LineChange> m_entries;
};

// Kibibytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKiB(const std::string &field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The peak of resident memory is set back to the present (Linux 4.0 on).
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

struct Cost {
    std::vector<double> ms;
    double extraMiB = -1.0;  // the peak above what was resident before
};

Cost measure(const std::function<bool()> &work) {
    Cost cost;
    for (int i = 0; i < runs; ++i) {
        // Memory freed by the runs before goes back to the system, so that
        // this run's needs show in the peak.
        ::malloc_trim(0);
        const long before = statusKiB("VmRSS");
        const bool peakReset = resetPeak();
        const auto start = std::chrono::steady_clock::now();
        if (!work()) std::fprintf(stderr, "the work failed\n");
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        cost.ms.push_back(spent.count());
        if (peakReset) {
            const double extra = static_cast<double>(statusKiB("VmHWM") - before) / 1024.0;
            cost.extraMiB = std::max(cost.extraMiB, extra);
        }
    }
    return cost;
}

// Continuous dialling of the digit 0: wound up, run down, a short rest, and
// the next; nsr and nsa change twice a cycle.
test::DialDescription anHourOfDialling() {
    test::DialDescription d;
    d.startMs = 50.0;
    test::DialCycle c;
    c.nsaLeadMs = 120.0;
    c.restMs = 120.0;
    c.nsrChangesMs = {-60.0, 990.0};
    const double cycleMs = c.nsaLeadMs + 1000.0 + c.nsaTrailMs + c.restMs;
    const double sessionMs = std::chrono::duration<double, std::milli>(sessionLength).count();
    for (double t = d.startMs; t + cycleMs < sessionMs; t += cycleMs) d.cycles.push_back(c);
    return d;
}

std::vector<LineChange> journalOf(const test::SimulatedDial &dial, std::int64_t originUs) {
    struct Edge {
        std::int64_t us;
        unsigned bit;
    };
    std::vector<Edge> edges;
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri})
        for (double ms : dial.changes(line))
            edges.push_back({originUs + test::firstMicrosecondOf(ms), levelBit(line)});
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.us < b.us; });
    unsigned levels = dcdLevelBit;  // nsi closed at rest
    std::vector<LineChange> entries{{originUs, levels}};
    for (const Edge &e : edges) {
        levels ^= e.bit;
        entries.push_back({e.us, levels});
    }
    return entries;
}

PulseRecord evaluated(const test::CycleMoments &m, std::int64_t originUs) {
    PulseRecord r;
    r.nsiCount = static_cast<std::int32_t>(m.nsi.size());
    for (std::size_t i = 0; i < m.nsi.size(); ++i)
        r.nsiEdgeUs[i] = originUs + test::firstMicrosecondOf(m.nsi[i]);
    r.nsaCount = 2;
    r.nsaEdgeUs[0] = originUs + test::firstMicrosecondOf(m.nsaClose);
    r.nsaEdgeUs[1] = originUs + test::firstMicrosecondOf(m.nsaOpen);
    r.pulseFrequency = 10.0f;
    r.closedPercent = 38;
    return r;
}

}  // namespace
}  // namespace kvl

int main() {
    using namespace kvl;
    using bench::fmt;

    const test::SimulatedDial dial(anHourOfDialling());
    constexpr std::int64_t switchedOnUs = 5'000'000;
    const HeldJournal journal(journalOf(dial, switchedOnUs));
    const std::uint64_t changes = journal.mark().written - 1;

    TestRecording recording;
    const long beforeKeeping = statusKiB("VmRSS");
    const Cost keeping = measure([&] {
        RecordingStart start;
        start.switchedOnUs = switchedOnUs;
        start.rtsOnUs = switchedOnUs;
        start.program = "Korvalin";
        start.port = "COM5";
        beginRecording(recording, start);
        for (const test::CycleMoments &m : dial.cycles())
            recordCycle(recording, evaluated(m, switchedOnUs),
                        LocalDateTime{2026, 12, 13, 9, 0, 0});
        endRecording(recording, &journal, switchedOnUs + test::firstMicrosecondOf(dial.endMs()));
        return recording.changes.size() == changes + 1;
    });
    const double keptMiB = static_cast<double>(statusKiB("VmRSS") - beforeKeeping) / 1024.0;

    test::TempFolder folder;
    const std::string vcdPath = folder.file("hour.vcd"), csvPath = folder.file("hour.csv");
    const Cost vcd = measure([&] { return writeVcd(recording, recording.endUs, vcdPath); });
    const Cost csv = measure([&] { return writeCsv(recording, csvPath); });
    const auto size = [](const std::string &path) {
        return static_cast<double>(test::readBytes(path).size()) / (1024.0 * 1024.0);
    };

    std::printf("One hour of continuous dialling: %zu cycles, %llu line changes; %d runs each.\n",
                dial.cycles().size(), static_cast<unsigned long long>(changes), runs);
    std::printf("Resident memory before: %.1f MiB.\n\n",
                static_cast<double>(beforeKeeping) / 1024.0);
    bench::Table table({"what", "median ms", "max ms", "peak extra MiB", "file MiB", "target"});
    table.row({"copy the journal and keep the cycles (switching off)",
               fmt("%.1f", bench::quantile(keeping.ms, 0.5)),
               fmt("%.1f", bench::maximum(keeping.ms)),
               fmt("%.1f (kept %.1f)", keeping.extraMiB, keptMiB), "", ""});
    const auto row = [&](const char *what, const Cost &c, const std::string &path) {
        const bool met = bench::maximum(c.ms) < targetMs && c.extraMiB < targetExtraMiB;
        table.row(
            {what, fmt("%.1f", bench::quantile(c.ms, 0.5)), fmt("%.1f", bench::maximum(c.ms)),
             fmt("%.1f", c.extraMiB), fmt("%.2f", size(path)),
             fmt("< %.0f ms, < %.0f MiB: %s", targetMs, targetExtraMiB, bench::verdict(met))});
    };
    row("write the value change dump (VCD)", vcd, vcdPath);
    row("write the table (CSV)", csv, csvPath);
    table.print();
    return 0;
}
