// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol as a PDF file or on the printer.
#include "app/protocol_output.h"

#include <cstdio>

#include "app/print_page.h"
#include "evaluation/chart_frame.h"
#include "evaluation/protocol_page.h"
#include "evaluation/pulse_pause_chart.h"
#include "strip/safe_file.h"
#include "strip/save_name.h"

namespace kvl {
namespace {

constexpr const char *jobName = "Korvalin";
constexpr const char *pdfExtension = ".pdf";

// The page of the protocol, with the pulse/pause chart of the set.
void drawPage(PageSurface &page, const ProtocolSheet &sheet, const CycleHistory &history) {
    Picture chart(chart::width, chart::height);
    renderPulsePauseChart(chart, history);
    renderProtocolPage(page, sheet, &chart);
}

// Writes through SafeFile: a short write discards the file instead of committing it, and the
// result of the commit decides success.
bool writeWhole(const std::string &path, const std::string &bytes) {
    SafeFile file(path);
    if (!file.open()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
        file.discard();
        return false;
    }
    return file.commit();
}

// Fails without touching the file when there is no PDF job or the page could not be drawn. The
// document is read only after printOnePage has ended the job, and an empty one also counts as a
// failure.
bool writePdf(Session &session, const ProtocolSheet &sheet, const std::string &path) {
    std::unique_ptr<PdfJob> job = session.platform.dialogs.pdfJob();
    if (!job || !printOnePage(*job, sheet.title,
                              [&](PageSurface &page) { drawPage(page, sheet, session.history); }))
        return false;
    // The same page drawing serves printer and PDF; here the job carries the sheet's title as its
    // name rather than the fixed jobName.
    const std::string document = job->document();
    return !document.empty() && writeWhole(path, document);
}

}  // namespace

void saveProtocolPdf(Session &session, const ProtocolSheet &sheet) {
    Dialogs &dialogs = session.platform.dialogs;
    const SaveChoice choice =
        dialogs.saveDialog("Bitte Dateiname wählen", session.startDirectory + "NS-Prüfprotokoll",
                           {{"PDF (*.pdf)", "*.pdf"}}, 0);
    // A cancelled dialog gives an empty path and ends quietly, with no box.
    if (choice.path.empty()) return;
    const std::string path = nameWithExtension(choice.path, pdfExtension);
    if (writePdf(session, sheet, path))
        dialogs.messageBox("Erfolg !", "Prüfprotokoll wurde gespeichert");
    else
        dialogs.messageBox("Fehler !", "Prüfprotokoll wurde nicht gespeichert");
}

// A cancelled print dialog gives no job and ends without a box; only a failed job is reported.
void printProtocol(Session &session, const ProtocolSheet &sheet) {
    std::unique_ptr<PrintJob> job = session.platform.dialogs.printDialog();
    if (!job) return;
    if (!printOnePage(*job, jobName,
                      [&](PageSurface &page) { drawPage(page, sheet, session.history); }))
        tellPrintFailed(session.platform.dialogs);
}

}  // namespace kvl
