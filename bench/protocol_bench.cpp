// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - how long the test protocol takes: its statistics
// and verdict for ten cycles of digit 0, the texts of its window, and its
// page drawn as PDF and saved. The statistics are computed when the window
// opens and again on every change of norm, so they must not be felt; the
// PDF is made on a button press.
//
//   protocol_bench [--keep FILE.pdf]   also keeps the saved page for a look
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/protocol_output.h"
#include "bench/support/stats.h"
#include "bench/support/table.h"
#include "evaluation/chart_frame.h"
#include "evaluation/dial_norms.h"
#include "evaluation/norm_verdict.h"
#include "evaluation/protocol_page.h"
#include "evaluation/protocol_sheet.h"
#include "evaluation/pulse_pause_chart.h"
#include "evaluation/set_statistics.h"
#include "platform/qt/qt_pdf_job.h"
#include "tests/support/capture_rig.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace kvl;

// Milliseconds of each of `runs` runs of work.
std::vector<double> timed(int runs, const std::function<void()> &work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return ms;
}

// Ten cycles of digit 0 as a worn dial gives them: each cycle a little
// faster or slower, one last pulse long, taken by the real capture on the
// fake clock.
void captureSet(test::CaptureRig &rig) {
    test::DialDescription d;
    for (int k = 0; k < 10; ++k) {
        test::DialCycle c;
        c.pulses = 10;
        c.timing = {61.4 + 0.37 * (k % 4), 38.3 - 0.21 * (k % 3)};
        if (k == 5) c.pulseOverrides = {{10, {69.6, 38.3}}};
        d.cycles.push_back(c);
    }
    rig.run(d);
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char *keep = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];

    test::CaptureRig rig;
    captureSet(rig);
    const CycleHistory &history = rig.fake.history;
    if (setStatistics(history).cycles.size() != 10) {
        std::fprintf(stderr, "the capture did not store ten cycles\n");
        return 1;
    }
    ProtocolFacts facts;
    facts.version = "bench";
    facts.port = "COM5";
    const ProtocolSheet sheet = protocolSheet(history, defaultNorm, facts);

    constexpr int quickRuns = 2000;
    constexpr int pdfRuns = 30;
    const std::vector<double> statistics = timed(quickRuns, [&] {
        const SetStatistics s = setStatistics(history);
        const Verdict v = judgeSet(s, dialNorms()[defaultNorm]);
        if (v.cycles.size() != 10) std::abort();
    });
    const std::vector<double> texts =
        timed(quickRuns, [&] { protocolSheet(history, defaultNorm, facts); });
    std::size_t bytes = 0;
    const std::vector<double> drawn = timed(pdfRuns, [&] {
        QtPdfJob job;
        job.start(sheet.title);
        if (PageSurface *page = job.beginDrawing()) {
            Picture chart(chart::width, chart::height);
            renderPulsePauseChart(chart, history);
            renderProtocolPage(*page, sheet, &chart);
            job.endDrawing();
        }
        job.endPageAndJob();
        bytes = job.document().size();
    });
    test::TempFolder dir;
    const std::vector<double> saved = timed(pdfRuns, [&] {
        rig.fake.dialogs.saveAnswers.push_back({dir.file("protokoll.pdf"), 0});
        saveProtocolPdf(rig.fake.session, sheet);
    });
    for (const auto &box : rig.fake.dialogs.boxes)
        if (box.title != "Erfolg !") {
            std::fprintf(stderr, "saving failed: %s\n", box.text.c_str());
            return 1;
        }
    if (keep) {
        rig.fake.dialogs.saveAnswers.push_back({keep, 0});
        saveProtocolPdf(rig.fake.session, sheet);
    }

    using bench::fmt;
    bench::Table table({"figure", "target", "median", "p99", "max", ""});
    const auto row = [&](const char *what, const char *target, double limit,
                         const std::vector<double> &ms) {
        const double worst = bench::maximum(ms);
        table.row({what, target, fmt("%.3f ms", bench::quantile(ms, 0.5)),
                   fmt("%.3f ms", bench::quantile(ms, 0.99)), fmt("%.3f ms", worst),
                   limit > 0 ? bench::verdict(worst < limit) : ""});
    };
    row("statistics and verdict, ten cycles of digit 0", "< 5 ms", 5.0, statistics);
    row("the window's texts (statistics, verdict, tables)", "", 0.0, texts);
    row("PDF page drawn in memory (with the pulse/pause chart)", "< 200 ms", 200.0, drawn);
    row("PDF saved (drawn, written, synced, renamed)", "< 200 ms", 200.0, saved);
    table.print();
    std::printf("\nPDF size: %zu bytes; %d / %d / %d / %d runs\n", bytes, quickRuns, quickRuns,
                pdfRuns, pdfRuns);
    return 0;
}
