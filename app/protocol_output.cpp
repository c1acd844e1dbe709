// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the test protocol as a PDF file or on the printer.
#include "app/protocol_output.h"

#include <cstdio>

#include "evaluation/chart_frame.h"
#include "evaluation/protocol_page.h"
#include "evaluation/pulse_pause_chart.h"
#include "strip/safe_file.h"

namespace kvl {
namespace {

constexpr const char *jobName = "Korvalin";
constexpr const char *pdfExtension = ".pdf";

bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Drawn and ended whatever happens, so a printer is never left waiting.
void drawPage(PrintJob &job, const ProtocolSheet &sheet, const CycleHistory &history) {
    if (PageSurface *page = job.beginDrawing()) {
        Picture chart(chart::width, chart::height);
        renderPulsePauseChart(chart, history);
        renderProtocolPage(*page, sheet, &chart);
        job.endDrawing();
    }
    job.endPageAndJob();
}

bool writeWhole(const std::string &path, const std::string &bytes) {
    SafeFile file(path);
    if (!file.open()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
        file.discard();
        return false;
    }
    return file.commit();
}

bool writePdf(Session &session, const ProtocolSheet &sheet, const std::string &path) {
    std::unique_ptr<PdfJob> job = session.platform.dialogs.pdfJob();
    if (!job || !job->start(sheet.title)) return false;
    drawPage(*job, sheet, session.history);
    const std::string document = job->document();
    return !document.empty() && writeWhole(path, document);
}

}  // namespace

void saveProtocolPdf(Session &session, const ProtocolSheet &sheet) {
    Dialogs &dialogs = session.platform.dialogs;
    const SaveChoice choice =
        dialogs.saveDialog("Bitte Dateiname wählen", session.startDirectory + "NS-Prüfprotokoll",
                           {{"PDF (*.pdf)", "*.pdf"}}, 0);
    if (choice.path.empty()) return;
    const std::string path =
        endsWith(choice.path, pdfExtension) ? choice.path : choice.path + pdfExtension;
    if (writePdf(session, sheet, path))
        dialogs.messageBox("Erfolg !", "Prüfprotokoll wurde gespeichert");
    else
        dialogs.messageBox("Fehler !", "Prüfprotokoll wurde nicht gespeichert");
}

void printProtocol(Session &session, const ProtocolSheet &sheet) {
    std::unique_ptr<PrintJob> job = session.platform.dialogs.printDialog();
    if (!job || !job->start(jobName)) return;
    drawPage(*job, sheet, session.history);
}

}  // namespace kvl
