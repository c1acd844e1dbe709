// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol of the current set as the texts
// the window and the printed page show.
#include "evaluation/protocol_sheet.h"

#include <algorithm>
#include <cstdio>

#include "evaluation/dial_norms.h"
#include "evaluation/norm_verdict.h"
#include "evaluation/set_statistics.h"
#include "strip/strip_geometry.h"

namespace kvl {
namespace {

// Stands for a missing figure in table cells and in optionalMs.
constexpr const char *dash = "–";

std::string twoDigits(int value) {
    // %02d pads to two digits, so 7 becomes 07; 16 bytes hold any int with its sign and the
    // terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string dateText(const LocalDateTime &t) {
    // Day, month and the time parts are padded to two digits, while the year is written as is; an
    // hour of 9 and a minute of 5 read 09:05.
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year) + ", " +
           twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) + " Uhr";
}

std::string speedText(double value, SpeedMeasure m) {
    // Periods get one decimal and pulses a second get two, the same decimals speedTexts uses for
    // the crossed limit.
    return m == SpeedMeasure::PeriodMs ? decimalText(value, 1) + " ms"
                                       : decimalText(value, 2) + " Imp./s";
}

std::string ratioText(double value, RatioMeasure m) {
    return m == RatioMeasure::OpenToClosed ? decimalText(value, 2) + " : 1"
                                           : decimalText(value, 1) + " % auf";
}

std::string speedLimits(const Limits &l, SpeedMeasure m) {
    return m == SpeedMeasure::PeriodMs
               ? decimalText(l.low, 1) + " – " + decimalText(l.high, 1) + " ms"
               : decimalText(l.low, 2) + " – " + decimalText(l.high, 2) + " Impulse/s";
}

std::string ratioLimits(const Limits &l, RatioMeasure m) {
    return m == RatioMeasure::OpenToClosed
               ? decimalText(l.low, 2) + " : 1 – " + decimalText(l.high, 2) + " : 1"
               : decimalText(l.low, 1) + " – " + decimalText(l.high, 1) + " % auf";
}

// The closed share that an open : closed ratio leaves.
double closedShareOf(double openToClosed) {
    // An open : closed ratio of r means closed is 1 part of r + 1, so its share is 100 / (1 + r):
    // a ratio of 1.6 gives 100 / 2.6, about 38.5 %.
    return 100.0 / (1.0 + openToClosed);
}

std::string speedLimitsLine(const DialNorm &n) {
    std::string line = "Grenzen der Geschwindigkeit: " + speedLimits(n.speed, n.speedMeasure);
    // The accepted window is added only where the norm names one.
    if (n.acceptedSpeed)
        line += " (Betriebsgrenzen " + speedLimits(*n.acceptedSpeed, n.speedMeasure) + ")";
    return line;
}

std::string ratioLimitsLine(const DialNorm &n) {
    std::string line = "Grenzen des Verhältnisses: ";
    // A norm without a ratio window gets this note instead of limits, and no closed-share range is
    // derived.
    if (!n.ratio) return line + "keine belegte Grenze, ohne Urteil";
    line += ratioLimits(*n.ratio, n.ratioMeasure);
    if (n.ratioMeasure == RatioMeasure::OpenToClosed)
        line += " (nsi zu " + decimalText(closedShareOf(n.ratio->high), 1) + " – " +
                decimalText(closedShareOf(n.ratio->low), 1) + " %)";
    if (n.acceptedRatio)
        line += " (Betriebsgrenzen " + ratioLimits(*n.acceptedRatio, n.ratioMeasure) + ")";
    return line;
}

std::string crossedLimit(const Judged &j, const std::string &limitText) {
    // Any judgement other than Below reads as over the limit, so callers pass only failing
    // judgements.
    return j.judgement == Judgement::Below ? "unter der Grenze " + limitText
                                           : "über der Grenze " + limitText;
}

// A cell of the cycle table: the value in the norm's measure and its verdict.
std::string judgedCell(const Judged &j, const std::string &value, const std::string &limitText) {
    // NotJudged breaks out of the switch and reaches the text after it, so every judgement gets a
    // verdict word.
    switch (j.judgement) {
        case Judgement::InNorm:
            return value + " in Norm";
        case Judgement::Below:
            return value + " außerhalb < " + limitText;
        case Judgement::Above:
            return value + " außerhalb > " + limitText;
        case Judgement::NotJudged:
            break;
    }
    return value + " ohne Urteil";
}

struct JudgedTexts {
    std::string value;
    std::string limit;  // the crossed end, in the same measure
};

JudgedTexts speedTexts(const Judged &j, const DialNorm &n) {
    // The limit text takes the same decimals as the value in that measure; for a judgement that
    // did not fail it formats the default limit of 0, which judgedCell and meanLine do not use.
    return {speedText(j.value, n.speedMeasure), n.speedMeasure == SpeedMeasure::PeriodMs
                                                    ? decimalText(j.limit, 1)
                                                    : decimalText(j.limit, 2)};
}

JudgedTexts ratioTexts(const Judged &j, const DialNorm &n) {
    return {ratioText(j.value, n.ratioMeasure), n.ratioMeasure == RatioMeasure::OpenToClosed
                                                    ? decimalText(j.limit, 2)
                                                    : decimalText(j.limit, 1)};
}

std::string meanLine(const char *what, const Judged &j, const JudgedTexts &t,
                     const std::optional<Limits> &accepted, const std::string &window,
                     const std::string &acceptedWindow) {
    std::string line = std::string(what) + " im Mittel: " + t.value;
    // An in-norm mean quotes the full window, an unjudged one says no limit is documented, and a
    // failing one names the end it crossed.
    switch (j.judgement) {
        case Judgement::InNorm:
            return line + " in Norm (Grenzen " + window + ")";
        case Judgement::NotJudged:
            return line + " ohne Urteil (keine belegte Grenze)";
        default:
            break;
    }
    line += " außerhalb, " + crossedLimit(j, t.limit);
    // The accepted window text is appended only when judge found the value inside that window.
    if (accepted && j.withinAccepted) line += "; innerhalb der Betriebsgrenzen " + acceptedWindow;
    return line;
}

std::string optionalMs(const std::optional<double> &ms) {
    return ms ? decimalText(*ms, 1) : dash;
}

std::string spreadCell(const Spread &s) {
    return decimalText(s.mean, 2) + " ± " + decimalText(s.deviation, 2);
}

std::string bounceText(const CycleHistory &history) {
    int lowest = 0;
    int highest = 0;
    bool any = false;
    for (int slot = 1; slot <= strip::slots; ++slot) {
        const CycleEdges &e = history.slotEdges[slot];
        // Cycles with fewer than two nsi transitions are skipped.
        if (e.nsiCount < 2) continue;
        lowest = any ? std::min(lowest, e.bounceDelay) : e.bounceDelay;
        highest = any ? std::max(highest, e.bounceDelay) : e.bounceDelay;
        any = true;
    }
    // EP numbers are bounceDelay + 1, so a delay of 0 prints EP1; if no cycle qualifies, both ends
    // stay 0.
    const std::string low = "EP" + std::to_string(lowest + 1);
    // Equal ends, as with a single qualifying cycle, give one EP number instead of a range.
    if (lowest == highest) return "Entprellung: " + low;
    return "Entprellung: " + low + " bis EP" + std::to_string(highest + 1);
}

TextTable cycleTable(const SetStatistics &s, const Verdict &v, const DialNorm &n) {
    TextTable t;
    // Eleven titles; each row below pushes its cells in this order so that cell k sits under title
    // k, and the page takes the last two as its verdict columns.
    t.titles = {"Ablauf",    "Ziffer",          "Impulse",           "Frequenz Hz",
                "nsi zu %",  "Laufzeit ms",     "nsa bis 1. auf ms", "letztes zu bis nsa ms",
                "verworfen", "Geschwindigkeit", "Verhältnis"};
    for (std::size_t k = 0; k < s.cycles.size(); ++k) {
        const CycleFigures &c = s.cycles[k];
        // judgeSet pushes one verdict per statistics cycle in the same order, so index k matches
        // cycle k.
        const CycleVerdict &cv = v.cycles[k];
        std::vector<std::string> row{std::to_string(c.slot), std::to_string(c.digit),
                                     std::to_string(c.pulses)};
        if (cv.measurable) {
            row.push_back(decimalText(c.frequencyHz, 2));
            row.push_back(decimalText(c.closedPercent, 1));
        } else {
            // Two dashes keep the row aligned where frequency and closed share have no complete
            // period to come from.
            row.insert(row.end(), {dash, dash});
        }
        row.push_back(decimalText(c.runningMs, 1));
        row.push_back(optionalMs(c.nsaToFirstOpeningMs));
        row.push_back(optionalMs(c.lastClosingToNsaMs));
        row.push_back(std::to_string(c.rejected));
        if (cv.measurable) {
            const JudgedTexts speed = speedTexts(cv.speed, n);
            const JudgedTexts ratio = ratioTexts(cv.ratio, n);
            row.push_back(judgedCell(cv.speed, speed.value, speed.limit));
            row.push_back(judgedCell(cv.ratio, ratio.value, ratio.limit));
        } else {
            // Both verdict columns are filled here too, so every cycle row has all eleven cells.
            row.insert(row.end(), {"keine Periode", "keine Periode"});
        }
        t.rows.push_back(std::move(row));
    }
    const auto summary = [&](const char *name, double frequency, double closed) {
        // Starts with one empty cell per title and fills only the name, frequency and closed-share
        // columns.
        std::vector<std::string> row(t.titles.size());
        row[0] = name;
        row[3] = decimalText(frequency, 2);
        row[4] = decimalText(closed, 1);
        return row;
    };
    const Spread &f = s.frequencyHz;
    const Spread &z = s.closedPercent;
    std::vector<std::string> mean = summary("Mittel", f.mean, z.mean);
    // Verdict cells 9 and 10 are filled only when at least one frequency was counted; otherwise
    // the mean row leaves them empty.
    if (f.count > 0) {
        const JudgedTexts speed = speedTexts(v.meanSpeed, n);
        const JudgedTexts ratio = ratioTexts(v.meanRatio, n);
        mean[9] = judgedCell(v.meanSpeed, speed.value, speed.limit);
        mean[10] = judgedCell(v.meanRatio, ratio.value, ratio.limit);
    }
    // These four summary rows must stay last and in this order: the page drops the last three from
    // its verdict table and keeps the mean row.
    t.rows.push_back(mean);
    t.rows.push_back(summary("Std.-Abw.", f.deviation, z.deviation));
    t.rows.push_back(summary("Minimum", f.minimum, z.minimum));
    t.rows.push_back(summary("Maximum", f.maximum, z.maximum));
    return t;
}

TextTable pulseTable(const SetStatistics &s) {
    TextTable t;
    t.titles = {"Impuls", "auf ms (Mittel ± Std.-Abw.)", "zu danach ms (Mittel ± Std.-Abw.)"};
    for (std::size_t k = 0; k < s.openByPulse.size(); ++k) {
        // A pulse without a closed entry after it shows a dash in the last column.
        t.rows.push_back({std::to_string(k + 1), spreadCell(s.openByPulse[k]),
                          k < s.closedByPulse.size() ? spreadCell(s.closedByPulse[k]) : dash});
    }
    return t;
}

std::string withinAccepted(const Judged &j) {
    return j.withinAccepted ? "; innerhalb der Betriebsgrenzen" : "";
}

std::vector<std::string> verdictLines(const SetStatistics &s, const Verdict &v, const DialNorm &n) {
    std::vector<std::string> lines;
    const std::string total = std::to_string(s.cycles.size());
    if (v.passes)
        lines.push_back("Urteil nach " + n.name + ": in Norm – alle " + total +
                        " Abläufe innerhalb der Grenzen");
    else
        lines.push_back("Urteil nach " + n.name + ": außerhalb der Norm – " +
                        std::to_string(v.failingCycles) + " von " + total +
                        " Abläufen außerhalb der Grenzen");
    // With no counted frequency there are no mean judgements to report, so only the overall line
    // is returned.
    if (s.frequencyHz.count == 0) return lines;
    const std::string speedWindow = speedLimits(n.speed, n.speedMeasure);
    const std::string acceptedSpeed =
        n.acceptedSpeed ? speedLimits(*n.acceptedSpeed, n.speedMeasure) : "";
    lines.push_back(meanLine("Geschwindigkeit", v.meanSpeed, speedTexts(v.meanSpeed, n),
                             n.acceptedSpeed, speedWindow, acceptedSpeed));
    // A norm without a ratio window passes an empty window text; meanLine then takes its NotJudged
    // branch and does not use it.
    const std::string ratioWindow = n.ratio ? ratioLimits(*n.ratio, n.ratioMeasure) : "";
    const std::string acceptedRatio =
        n.acceptedRatio ? ratioLimits(*n.acceptedRatio, n.ratioMeasure) : "";
    lines.push_back(meanLine("Verhältnis", v.meanRatio, ratioTexts(v.meanRatio, n), n.acceptedRatio,
                             ratioWindow, acceptedRatio));
    // Only cycles that cannot be judged, or have a speed or ratio outside the window, get a line
    // here; a cycle failing both gets two.
    for (const CycleVerdict &cv : v.cycles) {
        const std::string cycle = "Ablauf " + std::to_string(cv.slot) + ": ";
        if (!cv.measurable) {
            lines.push_back(cycle + "keine vollständige Periode, nicht beurteilbar");
            continue;
        }
        if (cv.speed.fails()) {
            const JudgedTexts t = speedTexts(cv.speed, n);
            lines.push_back(cycle + "Geschwindigkeit " + t.value + " außerhalb, " +
                            crossedLimit(cv.speed, t.limit) + withinAccepted(cv.speed));
        }
        if (cv.ratio.fails()) {
            const JudgedTexts t = ratioTexts(cv.ratio, n);
            lines.push_back(cycle + "Verhältnis " + t.value + " außerhalb, " +
                            crossedLimit(cv.ratio, t.limit) + withinAccepted(cv.ratio));
        }
    }
    return lines;
}

std::vector<std::string> markLines(const SetStatistics &s) {
    std::vector<std::string> lines;
    for (const PulseMark &m : s.marks) {
        // Any pulse number other than 1 is called the last pulse.
        const std::string which = m.pulse == 1 ? "erster Impuls" : "letzter Impuls";
        lines.push_back("Ablauf " + std::to_string(m.slot) + ": " + which + " (" +
                        std::to_string(m.pulse) + ".) auf " + decimalText(m.openMs, 2) +
                        " ms, die übrigen " + decimalText(m.othersMeanMs, 2) + " ± " +
                        decimalText(m.othersDeviationMs, 2) + " ms");
    }
    for (const CycleFigures &c : s.cycles)
        if (c.rejected > 0)
            lines.push_back("Ablauf " + std::to_string(c.slot) + ": " + std::to_string(c.rejected) +
                            " nsi-Wechsel von der Entprellung verworfen");
    // keine is put in when nothing is marked, so the page, which prefixes the first entry with its
    // heading, always prints that heading.
    if (lines.empty()) lines.push_back("keine");
    return lines;
}

}  // namespace

ProtocolSheet protocolSheet(const CycleHistory &history, int norm, const ProtocolFacts &facts) {
    const std::vector<DialNorm> &norms = dialNorms();
    // Clamping keeps the index inside the list: with three norms, -1 becomes 0 and 7 becomes 2.
    norm = std::clamp(norm, 0, static_cast<int>(norms.size()) - 1);
    const DialNorm &n = norms[norm];
    // Statistics and verdict are computed once here and shared by every table and line below, so
    // they all describe the same figures.
    const SetStatistics s = setStatistics(history);
    const Verdict v = judgeSet(s, n);

    ProtocolSheet sheet;
    sheet.title = "Prüfprotokoll";
    if (!s.cycles.empty()) {
        // The digit is taken from the first cycle; an empty set keeps the bare title.
        sheet.title += " – " + std::to_string(s.cycles.size()) + " Abläufe der Ziffer " +
                       std::to_string(s.cycles.front().digit);
    }
    sheet.facts = {"Datum: " + dateText(facts.when), "Programm: Korvalin " + facts.version,
                   "Port: " + (facts.port.empty() ? std::string("keiner") : facts.port) +
                       (facts.adapter.empty() ? "" : " (" + facts.adapter + ")"),
                   bounceText(history)};
    // All norm names are listed, not just the one used; sheet.norm holds its clamped index into
    // them.
    for (const DialNorm &each : norms) sheet.normNames.push_back(each.name);
    sheet.norm = norm;
    sheet.normLines = {"Norm: " + n.name + " – Nennwerte " + n.nominal, speedLimitsLine(n),
                       ratioLimitsLine(n), "Quelle: " + n.source};
    sheet.cycles = cycleTable(s, v, n);
    sheet.pulses = pulseTable(s);
    sheet.verdict = verdictLines(s, v, n);
    sheet.passes = v.passes;
    sheet.marks = markLines(s);
    return sheet;
}

}  // namespace kvl
