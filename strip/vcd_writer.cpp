// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the recording of a test as a value change dump.
#include "strip/vcd_writer.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "strip/recording_text.h"
#include "strip/safe_file.h"

namespace kvl {
namespace {

struct Wire {
    char id;
    const char *name;
    unsigned levelBit;  // 0 for RTS, which the journal does not hold
};
// Short identifiers keep the dump small; the names are the contacts'.
constexpr std::array<Wire, 4> wires{{
    {'!', "nsi", dcdLevelBit},
    {'"', "nsr", dsrLevelBit},
    {'#', "nsa", riLevelBit},
    {'$', "RTS", 0},
}};
constexpr std::size_t rtsWire = 3;

void appendNumber(std::string &out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendTimestamp(std::string &out, std::int64_t us) {
    out += '#';
    appendNumber(out, us);
    out += '\n';
}

void appendValue(std::string &out, const Wire &wire, int level) {
    out += level ? '1' : '0';
    out += wire.id;
    out += '\n';
}

// The header comment: what was recorded where, and what is missing. No
// comment may stand among the values: some readers stop there.
void appendHeader(std::string &out, const TestRecording &r, std::int64_t firstUs,
                  std::int64_t lastUs) {
    out += "$date\n\t" + dateTimeText(r.switchedOnAt) + "\n$end\n";
    out += "$version\n\t" + r.program + "\n$end\n";
    out += "$comment\n";
    out += "\tAufzeichnung einer Nummernschalter-Prüfung, " + r.program + "\n";
    out += "\tEingeschaltet: " + dateTimeText(r.switchedOnAt) +
           "; Zeiten in Mikrosekunden ab dem Einschalten\n";
    out += "\tPort: " + r.port + "\n";
    out += "\tAdapter-Treiber: " + (r.adapterDriver.empty() ? "unbekannt" : r.adapterDriver) + "\n";
    out += "\tPrellkompensation: EP" + std::to_string(r.bounceSetting) + "\n";
    out +=
        "\tnsi = DCD (Pin 1), nsr = DSR (Pin 6), nsa = RI (Pin 9), 1 = Kontakt "
        "geschlossen; RTS (Pin 7) vom Programm gesetzt\n";
    if (r.changes.empty()) out += "\tDer Port führte kein Journal: keine Kontaktwechsel\n";
    if (r.overran) {
        out += "\tDas Journal der Leitungen ist übergelaufen: " + std::to_string(r.lostChanges) +
               " Wechsel fehlen; die Aufzeichnung beginnt beim ältesten erhaltenen Wechsel, " +
               millisecondsText(firstUs) + " ms nach dem Einschalten\n";
    }
    if (r.portLost)
        out += "\tDer Port antwortete nicht mehr; nach " + millisecondsText(lastUs) +
               " ms ist nichts bekannt\n";
    if (r.running) out += "\tBeim Speichern lief die Prüfung noch\n";
    out += "$end\n";
    out += "$timescale 1 us $end\n";
    out += "$scope module dial $end\n";
    for (const Wire &w : wires) {
        out += "$var wire 1 ";
        out += w.id;
        out += ' ';
        out += w.name;
        out += " $end\n";
    }
    out += "$upscope $end\n$enddefinitions $end\n";
}

}  // namespace

std::string vcdText(const TestRecording &r, std::int64_t endUs) {
    const std::int64_t origin = r.switchedOnUs;
    const std::int64_t firstUs = r.changes.empty() ? 0 : r.changes.front().atUs - origin;
    const std::int64_t rtsOnUs = r.rtsOnUs - origin;
    // Every change has a length, however early the end was taken.
    const std::int64_t lastUs =
        std::max(endUs - origin, r.changes.empty() ? firstUs : r.changes.back().atUs - origin + 1);

    std::string out;
    // About 12 bytes a change: a timestamp of up to 10 digits and one value.
    out.reserve(1024 + r.changes.size() * 16);
    appendHeader(out, r, firstUs, lastUs);

    unsigned levels = r.changes.empty() ? 0 : r.changes.front().levels;
    int rts = rtsOnUs <= firstUs ? 1 : 0;
    appendTimestamp(out, firstUs);
    out += "$dumpvars\n";
    for (std::size_t i = 0; i < wires.size(); ++i)
        appendValue(out, wires[i], i == rtsWire ? rts : (levels & wires[i].levelBit) != 0);
    out += "$end\n";

    // The changes after the first, with RTS rising among them.
    const auto putChange = [&](std::int64_t atUs, unsigned newLevels, int newRts) {
        if (newLevels == levels && newRts == rts) return;
        appendTimestamp(out, atUs);
        for (std::size_t i = 0; i < rtsWire; ++i) {
            const unsigned bit = wires[i].levelBit;
            if ((newLevels & bit) != (levels & bit))
                appendValue(out, wires[i], (newLevels & bit) != 0);
        }
        if (newRts != rts) appendValue(out, wires[rtsWire], newRts);
        levels = newLevels;
        rts = newRts;
    };
    for (std::size_t i = 1; i < r.changes.size(); ++i) {
        const std::int64_t atUs = r.changes[i].atUs - origin;
        if (!rts && rtsOnUs < atUs) putChange(rtsOnUs, levels, 1);
        putChange(atUs, r.changes[i].levels, rts || rtsOnUs <= atUs ? 1 : 0);
    }
    if (!rts && rtsOnUs < lastUs) putChange(rtsOnUs, levels, 1);

    // The end: switching off lets RTS go. Readers take the last timestamp
    // as the length of the recording.
    appendTimestamp(out, lastUs);
    if (!r.running && rts) appendValue(out, wires[rtsWire], 0);
    return out;
}

bool writeVcd(const TestRecording &recording, std::int64_t endUs, const std::string &path) {
    const std::string text = vcdText(recording, endUs);
    SafeFile file(path);
    if (!file.open()) return false;
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return false;
    return file.commit();
}

}  // namespace kvl
