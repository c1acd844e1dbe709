// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol as one printed A4 page.
#include "evaluation/protocol_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "evaluation/chart_frame.h"
#include "platform/colour.h"

namespace kvl {
namespace {

// 600 printer pixels to the inch: A4 is 4960 x 7016. The margins are wider
// than what a printer cannot reach, since a printer draws from the corner of
// its printable area and so shifts the page by its own margin.
constexpr int left = 280;
constexpr int right = 4680;
constexpr int top = 250;
// Font 0 is 80 printer pixels high.
constexpr int linePitch = 95;
constexpr int sectionGap = 150;
// A text of font 0 takes about this much width per character (its digits
// take 44.5); a title or line wider than its room is broken at spaces.
constexpr int characterWidth = 44;
// The pulse/pause chart, four times enlarged, at the foot of the page.
constexpr int chartScale = 4;
constexpr int chartTop = 5900;

struct Column {
    int x;
    int width;
};

// Counts characters, not bytes, of a UTF-8 text.
int characters(const std::string &utf8) {
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Words broken into lines no wider than `width` (a single word may be).
std::vector<std::string> brokenAt(const std::string &text, int width) {
    const int most = std::max(1, width / characterWidth);
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && characters(line) + 1 + characters(word) > most) {
            lines.push_back(line);
            line = word;
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Lines no wider than the page; a continued line is indented.
std::vector<std::string> wrapped(const std::string &text) {
    std::vector<std::string> lines = brokenAt(text, right - left);
    for (std::size_t k = 1; k < lines.size(); ++k) lines[k] = "  " + lines[k];
    return lines;
}

int titleRows(const TextTable &table, const std::vector<int> &which,
              const std::vector<Column> &columns) {
    int rows = 1;
    for (std::size_t k = 0; k < which.size(); ++k)
        rows = std::max(
            rows, static_cast<int>(brokenAt(table.titles[which[k]], columns[k].width).size()));
    return rows;
}

// Draws the columns `which` of `table` at `columns`, the rows below
// `headRows` lines of titles; returns the y below it.
int drawTable(PageSurface &page, const TextTable &table, const std::vector<int> &which,
              const std::vector<Column> &columns, int y, int headRows) {
    for (std::size_t k = 0; k < which.size(); ++k) {
        const auto lines = brokenAt(table.titles[which[k]], columns[k].width);
        for (std::size_t l = 0; l < lines.size(); ++l)
            page.text(columns[k].x, y + static_cast<int>(l) * linePitch, lines[l]);
    }
    y += headRows * linePitch + linePitch / 3;
    for (const auto &row : table.rows) {
        for (std::size_t k = 0; k < which.size(); ++k)
            if (which[k] < static_cast<int>(row.size())) page.text(columns[k].x, y, row[which[k]]);
        y += linePitch;
    }
    return y;
}

int drawLines(PageSurface &page, const std::vector<std::string> &texts, int y, int bottom) {
    for (const std::string &text : texts) {
        for (const std::string &line : wrapped(text)) {
            if (y + linePitch > bottom) {
                page.text(left, y, "…");
                return bottom;
            }
            page.text(left, y, line);
            y += linePitch;
        }
    }
    return y;
}

}  // namespace

void renderProtocolPage(PageSurface &page, const ProtocolSheet &sheet, const Picture *chart) {
    page.selectFont(TextFont::Font0);
    page.setTextBackground(colours::white);
    page.setTextColour(colours::black);

    page.text(left, top, sheet.title);
    int y = top + linePitch + sectionGap / 2;
    for (const std::string &fact : sheet.facts) {
        page.text(left, y, fact);
        y += linePitch;
    }
    y += sectionGap / 2;
    y = drawLines(page, sheet.normLines, y, chartTop);
    y += sectionGap / 2;

    // The figures of each cycle, with the mean, deviation, minimum and maximum.
    const std::vector<Column> figures{{left, 440},        {left + 480, 280},  {left + 800, 330},
                                      {left + 1170, 420}, {left + 1630, 360}, {left + 2030, 420},
                                      {left + 2490, 500}, {left + 3030, 560}, {left + 3630, 440}};
    const std::vector<int> figureColumns{0, 1, 2, 3, 4, 5, 6, 7, 8};
    y = drawTable(page, sheet.cycles, figureColumns, figures, y,
                  titleRows(sheet.cycles, figureColumns, figures));
    y += sectionGap / 2;

    // The verdicts of the cycles, and beside them the pulses of the set.
    const std::vector<Column> verdicts{{left, 440}, {left + 480, 1200}, {left + 1720, 1160}};
    const std::vector<Column> pulses{{left + 2980, 320}, {left + 3320, 540}, {left + 3880, 540}};
    std::vector<int> verdictColumns{0};
    for (int k = static_cast<int>(sheet.cycles.titles.size()) - 2;
         k < static_cast<int>(sheet.cycles.titles.size()); ++k)
        verdictColumns.push_back(k);
    TextTable verdictRows = sheet.cycles;
    // Deviation, minimum and maximum carry no verdict.
    if (verdictRows.rows.size() > 3) verdictRows.rows.resize(verdictRows.rows.size() - 3);
    // Both tables start their rows on the same line, so that cycle n and
    // pulse n stand side by side.
    const std::vector<int> pulseColumns{0, 1, 2};
    const int headRows = std::max(titleRows(verdictRows, verdictColumns, verdicts),
                                  titleRows(sheet.pulses, pulseColumns, pulses));
    const int belowVerdicts = drawTable(page, verdictRows, verdictColumns, verdicts, y, headRows);
    const int belowPulses = drawTable(page, sheet.pulses, pulseColumns, pulses, y, headRows);
    y = std::max(belowVerdicts, belowPulses) + sectionGap / 2;

    y = drawLines(page, sheet.verdict, y, chartTop);
    y += linePitch / 2;
    std::vector<std::string> marks;
    for (std::size_t k = 0; k < sheet.marks.size(); ++k)
        marks.push_back(k == 0 ? "Auffälligkeiten: " + sheet.marks[k] : sheet.marks[k]);
    drawLines(page, marks, y, chartTop - sectionGap / 2);

    if (chart)
        page.drawPictureScaled(*chart, left, chartTop, chart::width * chartScale,
                               chart::height * chartScale);
}

}  // namespace kvl
