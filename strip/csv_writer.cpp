// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the figures of every cycle of a test as a table.
#include "strip/csv_writer.h"

#include <cstdio>

#include "strip/recording_text.h"
#include "strip/safe_file.h"

namespace kvl {
namespace {

constexpr char separator = ';';
// Ten pulses dial the 0; more than ten are no digit.
constexpr int pulsesOfZero = 10;

std::string headerRow() {
    std::string row =
        "Nr.;Uhrzeit;Ziffer;Impulse;Frequenz [Hz];Schließanteil nsi [%];"
        "Laufzeit [ms]";
    for (int k = 1; k <= csvPulseColumns; ++k) {
        const std::string pulse = "Impuls " + std::to_string(k);
        row += separator + pulse + " offen [ms]" + separator + pulse + " geschlossen [ms]";
    }
    return row + "\n";
}

// From the first nsi opening until nsa opens again; without nsa, or before
// it opened, until the last nsi change.
std::int64_t runningTimeUs(const RecordedCycle &c) {
    const std::int64_t first = c.nsiEdgeUs[0];
    const std::int64_t lastNsi = c.nsiEdgeUs[c.nsiCount - 1];
    if (c.nsaCount == 2 && c.nsaEdgeUs[1] >= lastNsi) return c.nsaEdgeUs[1] - first;
    return lastNsi - first;
}

void appendRow(std::string &out, int number, const RecordedCycle &c) {
    const int pulses = c.nsiCount / 2;
    out += std::to_string(number);
    out += separator + timeOfDayText(c.evaluatedAt);
    out += separator;
    if (pulses >= 1 && pulses <= pulsesOfZero) out += std::to_string(pulses % pulsesOfZero);
    out += separator + std::to_string(pulses);
    out += separator + decimalText(c.pulseFrequency, 3);
    out += separator + std::to_string(c.closedPercent);
    out += separator + millisecondsText(runningTimeUs(c));
    // Pulse k is open from the opening 2k - 2 to the closing 2k - 1, and
    // closed from there to the next opening; the last pulse closes into rest.
    for (int k = 1; k <= csvPulseColumns; ++k) {
        const int opening = 2 * k - 2, closing = 2 * k - 1, next = 2 * k;
        out += separator;
        if (k <= pulses) out += millisecondsText(c.nsiEdgeUs[closing] - c.nsiEdgeUs[opening]);
        out += separator;
        if (k <= pulses && next < c.nsiCount)
            out += millisecondsText(c.nsiEdgeUs[next] - c.nsiEdgeUs[closing]);
    }
    out += '\n';
}

}  // namespace

std::string csvText(const TestRecording &recording) {
    std::string out = headerRow();
    out.reserve(out.size() + recording.cycles.size() * 256);
    int number = 0;
    for (const RecordedCycle &c : recording.cycles)
        if (c.nsiCount > 0) appendRow(out, ++number, c);
    return out;
}

bool writeCsv(const TestRecording &recording, const std::string &path) {
    const std::string text = csvText(recording);
    SafeFile file(path);
    if (!file.open()) return false;
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return false;
    return file.commit();
}

}  // namespace kvl
