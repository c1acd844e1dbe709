// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the printed page drawn from what it shows: the
// strips of a set, or the help page.
#include "strip/render_page.h"

#include <array>

#include "platform/colour.h"

namespace kvl {
namespace {

// The page is laid out in printer pixels, the same numbers on every printer:
// whatever a small page cannot hold is cut off, nothing is rescaled.
namespace printed {
constexpr int stripX = 300;
constexpr int stripPitch = 550;  // strip n stands at y = n * stripPitch
constexpr int stripWidth = 4000;
constexpr int stripHeight = 500;

constexpr int helpPictureX = 130;
constexpr int wiringPictureY = 100;
constexpr int relayPictureY = 1400;
constexpr int helpPictureWidth = 4500;
constexpr int helpPictureHeight = 1000;

constexpr int headingX = 130;
constexpr int headingY = 2700;
constexpr int headerRowY = 2900;
// Row 0 of the table is empty and shares its line with the header row.
constexpr int tableRowPitch = 100;
constexpr std::array<int, 7> tableColumnX{130, 1530, 2200, 2440, 2680, 2930, 3430};

constexpr const char *heading =
    "Anschluss bekannter Nummernschalter (ohne Gewähr auf Richtigkeit und Vollständigkeit):";
}  // namespace printed

// Every column has its cell, an empty one where the text has none, as the
// window's list reads.
void tableLine(PageSurface &page, int y, const std::vector<std::string> &cells) {
    for (size_t c = 0; c < printed::tableColumnX.size(); ++c)
        page.text(printed::tableColumnX[c], y, c < cells.size() ? cells[c] : std::string());
}

}  // namespace

void renderStripsPage(PageSurface &page, const std::vector<const Picture *> &strips) {
    for (size_t i = 0; i < strips.size(); ++i)
        if (strips[i])
            page.drawPictureScaled(*strips[i], printed::stripX,
                                   static_cast<int>(i + 1) * printed::stripPitch,
                                   printed::stripWidth, printed::stripHeight);
}

void renderHelpPage(PageSurface &page, const Picture *wiring, const Picture *relayInterface,
                    const DialTableText &table) {
    if (wiring)
        page.drawPictureScaled(*wiring, printed::helpPictureX, printed::wiringPictureY,
                               printed::helpPictureWidth, printed::helpPictureHeight);
    if (relayInterface)
        page.drawPictureScaled(*relayInterface, printed::helpPictureX, printed::relayPictureY,
                               printed::helpPictureWidth, printed::helpPictureHeight);

    page.selectFont(TextFont::Font0);
    page.setTextBackground(colours::white);
    page.setTextColour(colours::black);
    page.text(printed::headingX, printed::headingY, printed::heading);

    tableLine(page, printed::headerRowY, table.titles);
    for (size_t r = 0; r < table.rows.size(); ++r)
        tableLine(page, printed::headerRowY + printed::tableRowPitch * static_cast<int>(r),
                  table.rows[r]);
}

}  // namespace kvl
