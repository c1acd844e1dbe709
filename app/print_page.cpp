// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - printing the strips or the help pages.
#include "app/print_page.h"

#include "app/command_texts.h"
#include "platform/catalogue.h"
#include "reference/dial_table.h"
#include "strip/render_page.h"
#include "strip/strip_export.h"

namespace kvl {
namespace {

constexpr const char *jobName = "Korvalin";

// The table's own data, from which the window's list is filled too.
DialTableText knownDialTable() {
    DialTableText table;
    for (const DialColumn &column : dialColumns) table.titles.emplace_back(column.title);
    for (std::string_view row : dialRows) table.rows.push_back(splitDialRow(row));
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
    const bool printed = printOnePage(*job, jobName, [&](PageSurface &page) {
        // Pictures and texts are looked up only now: the dialog ran the
        // event loop meanwhile.
        if (helpLayout)
            renderHelpPage(page, platform.pictures.find(pic::wiringPicture),
                           platform.pictures.find(pic::relayInterfacePicture), knownDialTable());
        else
            renderStripsPage(page, currentStrips(session.platform.pictures, session.record));
    });
    if (!printed) tellPrintFailed(platform.dialogs);
}

bool printOnePage(PrintJob &job, const std::string &name,
                  const std::function<void(PageSurface &)> &draw) {
    if (!job.start(name)) return false;
    PageSurface *page = job.beginDrawing();
    if (page) {
        draw(*page);
        job.endDrawing();
    }
    // Also when drawing could not start: the printer then gets an empty page
    // rather than a job left open, and the user hears that it failed.
    const bool ended = job.endPageAndJob();
    return page && ended;
}

void tellPrintFailed(Dialogs &dialogs) {
    dialogs.messageBox(text::printFailedTitle, text::printFailed);
}

}  // namespace kvl
