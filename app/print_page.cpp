// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - printing the strips or the help pages.
#include "app/print_page.h"

#include "platform/catalogue.h"
#include "reference/dial_table.h"
#include "strip/render_page.h"
#include "strip/strip_export.h"

namespace kvl {
namespace {

constexpr const char *jobName = "Korvalin";

// The texts come from the list the user sees, so the page shows what the window shows.
DialTableText listedDialTable(const Controls &controls) {
    DialTableText table;
    const int columns = static_cast<int>(dialColumns.size());
    for (int c = 0; c < columns; ++c)
        table.titles.push_back(controls.listColumnTitle(ctl::dialTable, c));
    for (int r = 0; r <= dialRowLast; ++r) {
        std::vector<std::string> &cells = table.rows.emplace_back();
        for (int c = 0; c < columns; ++c) cells.push_back(controls.listCell(ctl::dialTable, r, c));
    }
    return table;
}

}  // namespace

void printPage(Session &session) {
    Platform &platform = session.platform;
    // Read before the dialog: the page button's text tells the layout, and
    // it is empty only in the measurement layout.
    const bool helpLayout = !platform.controls.text(ctl::helpPageButton).empty();

    std::unique_ptr<PrintJob> job = platform.dialogs.printDialog();
    if (!job) return;
    if (!job->start(jobName)) return;
    if (PageSurface *page = job->beginDrawing()) {
        // Pictures and texts are looked up only now: the dialog ran the
        // event loop meanwhile.
        if (helpLayout)
            renderHelpPage(*page, platform.pictures.find(pic::wiringPicture),
                           platform.pictures.find(pic::relayInterfacePicture),
                           listedDialTable(platform.controls));
        else
            renderStripsPage(*page, currentStrips(session.platform.pictures, session.record));
        job->endDrawing();
    }
    // Also when drawing could not start: the printer then gets an empty page
    // rather than a job left open.
    job->endPageAndJob();
}

}  // namespace kvl
