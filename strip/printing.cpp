// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - printing the strips or the help pages.
#include "strip/printing.h"

#include <algorithm>
#include <array>

#include "platform/catalogue.h"
#include "reference/dial_table.h"
#include "strip/strip_geometry.h"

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

constexpr const char *jobName = "Korvalin";
constexpr const char *heading =
    "Anschluss bekannter Nummernschalter (ohne Gewähr auf Richtigkeit und Vollständigkeit):";
}  // namespace printed

void printStrips(Bench &bench, PageSurface &page) {
    // Only the strips of the current set: after the number wrapped, strips
    // beyond stripSlot belong to the set before.
    const int last = std::clamp(bench.record.stripSlot, 0, strip::slots);
    for (int n = 1; n <= last; ++n)
        if (const Picture *strip = bench.platform.pictures.find(pic::stripImage(n)))
            page.drawPictureScaled(*strip, printed::stripX, n * printed::stripPitch,
                                   printed::stripWidth, printed::stripHeight);
}

void printHelpPage(Bench &bench, PageSurface &page) {
    PictureStore &pictures = bench.platform.pictures;
    if (const Picture *wiring = pictures.find(pic::wiringPicture))
        page.drawPictureScaled(*wiring, printed::helpPictureX, printed::wiringPictureY,
                               printed::helpPictureWidth, printed::helpPictureHeight);
    if (const Picture *relay = pictures.find(pic::relayInterfacePicture))
        page.drawPictureScaled(*relay, printed::helpPictureX, printed::relayPictureY,
                               printed::helpPictureWidth, printed::helpPictureHeight);

    page.selectFont(TextFont::Font0);
    page.setTextBackground(colours::white);
    page.setTextColour(colours::black);
    page.text(printed::headingX, printed::headingY, printed::heading);

    // The texts come from the list the user sees, so the page shows what the window shows.
    const Controls &controls = bench.platform.controls;
    const int columns = static_cast<int>(printed::tableColumnX.size());
    for (int c = 0; c < columns; ++c)
        page.text(printed::tableColumnX[c], printed::headerRowY,
                  controls.listColumnTitle(ctl::dialTable, c));
    for (int r = 0; r <= dialRowLast; ++r)
        for (int c = 0; c < columns; ++c)
            page.text(printed::tableColumnX[c], printed::headerRowY + printed::tableRowPitch * r,
                      controls.listCell(ctl::dialTable, r, c));
}

}  // namespace

void printPage(Bench &bench) {
    Platform &platform = bench.platform;
    // Read before the dialog: the page button's text tells the layout, and
    // it is empty only in the measurement layout.
    const bool helpLayout = !platform.controls.text(ctl::helpPageButton).empty();

    std::unique_ptr<PrintJob> job = platform.dialogs.printDialog();
    if (!job) return;
    if (!job->start(printed::jobName)) return;
    if (PageSurface *page = job->beginDrawing()) {
        if (helpLayout)
            printHelpPage(bench, *page);
        else
            printStrips(bench, *page);
        job->endDrawing();
    }
    // Also when drawing could not start: the printer then gets an empty page
    // rather than a job left open.
    job->endPageAndJob();
}

}  // namespace kvl
