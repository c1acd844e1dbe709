// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the test protocol as the user reaches it: the
// command beside the charts, its window with the choice of norm, the PDF
// read back and rendered by poppler's tools, a PDF that cannot be written,
// and the printed page.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "app/dispatch.h"
#include "app/version.h"
#include "evaluation/chart_frame.h"
#include "measure/pulse_capture.h"
#include "platform/catalogue.h"
#include "tests/support/capture_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limits.h"

namespace kvl {
namespace {

using test::CaptureRig;
using test::DialCycle;
using test::DialDescription;
using WE = WindowEvent;

// One cycle of digit 0, ten pulses each open openMs and closed closedMs. With 62 and 38 the period
// is 100 ms and open to closed is 62 : 38, about 1.63 : 1, as the expected rows show.
DialCycle digit0(double openMs, double closedMs) {
    DialCycle c;
    c.pulses = 10;
    c.timing = {openMs, closedMs};
    return c;
}

// Ten cycles of digit 0 at 100 ms; the fourth has a last pulse 8 ms too
// long, the seventh runs at 111 ms periods: outside the Bundespost's window.
std::vector<DialCycle> faultyDial() {
    std::vector<DialCycle> cycles(10, digit0(62.0, 38.0));
    // Pulse 10 of the fourth cycle (index 3) is open 70 ms instead of 62.
    cycles[3].pulseOverrides = {{10, {70.0, 38.0}}};
    // 68.875 + 42.125 = 111 ms per period at about the same 1.63 : 1 ratio, so only the speed is
    // out.
    cycles[6] = digit0(68.875, 42.125);
    return cycles;
}

bool contains(const std::vector<std::string> &lines, const std::string &text) {
    // Matches part of a line, so a line with more text around the wanted words still counts.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &l) { return l.find(text) != std::string::npos; });
}

// The capture over a dial, as a test switched on at COM5 runs it; the
// protocol command is pressed once the dial has rested.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The port and its identity fields are what the "Port:" fact line is built from.
        rig.fake.session.selectedPort = "COM5";
        rig.fake.lines.identities["COM5"] = {"/dev/ttyUSB0", "ftdi_sio", "0403", "6001",
                                             "FT232R USB UART"};
    }

    // The three commands are disabled before the capture so that a test can see the capture enable
    // them. The protocol press is queued 200 ms after the dial ends. runCaptureNow must return
    // that control, and there must be one evaluation per cycle.
    void dial(const std::vector<DialCycle> &cycles, int bounceDelay = 0) {
        DialDescription d;
        d.cycles = cycles;
        rig.switchOn(d);
        rig.fake.record.bounceDelay = bounceDelay;
        for (int id : {ctl::runningTimeButton, ctl::pulsePauseButton, ctl::protocolButton})
            rig.fake.controls.setEnabled(id, false);
        rig.fake.events.at(rig.tickAt(rig.dial().endMs() + 200),
                           {WE::Kind::Control, ctl::protocolButton});
        ASSERT_EQ(rig.runCaptureNow(), ctl::protocolButton);
        ASSERT_EQ(rig.evaluations.size(), cycles.size());
    }

    // As the dispatcher runs the control that ended the capture.
    void openProtocol() { ASSERT_TRUE(dispatchControl(rig.fake.session, ctl::protocolButton)); }

    CaptureRig rig;
    // Both references point into rig, so they must stay declared after it: members are set up in
    // declaration order.
    test::FakeControls &c = rig.fake.controls;
    test::ProtocolLog &log = rig.fake.dialogs.protocol;
};

TEST_F(ProtocolTest, OfferedWithTheChartsItEndsTheTestAndLocksTheCommandsAsTheyDo) {
    dial(std::vector<DialCycle>(10, digit0(62.0, 38.0)), 2);
    for (int id : {ctl::runningTimeButton, ctl::pulsePauseButton, ctl::protocolButton})
        EXPECT_TRUE(c.isEnabled(id)) << "control " << id << " offered after ten cycles";
    // Runs while the window is shown, so it sees the controls as they are during the protocol
    // window.
    log.onShow = [&](const ProtocolSheet &) {
        // While the window is open the capture has ended and only exit is usable.
        for (int id : ctl::commands) EXPECT_EQ(c.isEnabled(id), id == ctl::exitButton) << id;
    };
    openProtocol();
    ASSERT_EQ(log.sheets.size(), 1u);
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.overruns, 1) << "the window was closed by the user";
    const ProtocolSheet &s = log.sheets[0];
    EXPECT_EQ(s.title, "Prüfprotokoll – 10 Abläufe der Ziffer 0");
    EXPECT_EQ(s.facts,
              (std::vector<std::string>{
                  "Datum: 11.12.2026, 09:05:07 Uhr", "Programm: Korvalin " KVL_VERSION,
                  "Port: COM5 (/dev/ttyUSB0, Treiber ftdi_sio, USB 0403:6001 (FT232R USB UART))",
                  "Entprellung: EP3"}));
    EXPECT_EQ(s.normNames, (std::vector<std::string>{"Deutsche Bundespost", "British Post Office",
                                                     "Bell System"}));
    // Index 0 is the first norm in normNames, the Deutsche Bundespost, which is used until another
    // is chosen.
    EXPECT_EQ(s.norm, 0);
    EXPECT_EQ(s.normLines[0],
              "Norm: Deutsche Bundespost – Nennwerte Periode 100 ms (10 Impulse/s), auf : zu = "
              "1,6 : 1");
    EXPECT_EQ(s.normLines[1], "Grenzen der Geschwindigkeit: 90,0 – 110,0 ms");
    EXPECT_EQ(s.normLines[2],
              "Grenzen des Verhältnisses: 1,30 : 1 – 1,90 : 1 (nsi zu 34,5 – 43,5 %)");
    // Ten cycle rows, then the four summary rows from index 10 on.
    ASSERT_EQ(s.cycles.rows.size(), 14u) << "ten cycles, mean, deviation, minimum, maximum";
    EXPECT_EQ(s.cycles.rows[0],
              (std::vector<std::string>{"1", "0", "10", "10,00", "38,0", "982,0", "300,0", "20,0",
                                        "0", "100,0 ms in Norm", "1,63 : 1 in Norm"}));
    EXPECT_EQ(s.cycles.rows[10][0], "Mittel");
    EXPECT_EQ(s.cycles.rows[11][3], "0,00") << "no spread between equal cycles";
    ASSERT_EQ(s.pulses.rows.size(), 10u);
    EXPECT_EQ(s.pulses.rows[9], (std::vector<std::string>{"10", "62,00 ± 0,00", "–"}));
    EXPECT_TRUE(s.passes);
    EXPECT_EQ(s.verdict[0],
              "Urteil nach Deutsche Bundespost: in Norm – alle 10 Abläufe innerhalb der Grenzen");
    EXPECT_EQ(s.marks, std::vector<std::string>{"keine"});
}

TEST_F(ProtocolTest, TheChosenNormJudgesTheSheetAndLastsUntilTheProgramEnds) {
    dial(std::vector<DialCycle>(10, digit0(62.0, 38.0)));
    // Choices are taken in order. The first sheet is shown on opening and each ChooseNorm shows
    // another, so there are three sheets before Close. sheets[1] is norm 2 (Bell System) and
    // sheets[2] is norm 1.
    log.choices = {{ProtocolCommand::ChooseNorm, 2},
                   {ProtocolCommand::ChooseNorm, 1},
                   {ProtocolCommand::Close, 0}};
    openProtocol();
    ASSERT_EQ(log.sheets.size(), 3u);
    EXPECT_EQ(log.sheets[1].norm, 2);
    EXPECT_TRUE(contains(log.sheets[1].normLines,
                         "Grenzen des Verhältnisses: keine belegte Grenze, ohne Urteil"));
    // Under this norm speed is given in pulses a second, and with no ratio limit the ratio column
    // carries no verdict.
    EXPECT_EQ(log.sheets[1].cycles.rows[0][9], "10,00 Imp./s in Norm");
    EXPECT_EQ(log.sheets[1].cycles.rows[0][10], "62,0 % auf ohne Urteil");
    // The British Post Office's break of 63 to 67 %: 62 % open is outside.
    const ProtocolSheet &gpo = log.sheets[2];
    EXPECT_EQ(gpo.norm, 1);
    EXPECT_FALSE(gpo.passes);
    EXPECT_EQ(gpo.cycles.rows[0][10], "62,0 % auf außerhalb < 63,0");
    EXPECT_EQ(gpo.verdict[2], "Verhältnis im Mittel: 62,0 % auf außerhalb, unter der Grenze 63,0");

    // Cleared so the second opening's sheets start at index 0. Its first sheet must already use
    // the norm chosen last.
    log.sheets.clear();
    openProtocol();
    ASSERT_EQ(log.sheets.size(), 1u);
    EXPECT_EQ(log.sheets[0].norm, 1) << "the choice outlives the window";
}

TEST_F(ProtocolTest, AValueOutsideTheAdjustmentButInsideTheAcceptedWindowSaysSo) {
    // 11 pulses a second at 65 % break: outside the British Post Office's
    // 9.5 to 10.5, inside the 7 to 12 exchanges accept.
    dial(std::vector<DialCycle>(10, digit0(59.125, 31.75)));
    log.choices = {{ProtocolCommand::ChooseNorm, 1}, {ProtocolCommand::Close, 0}};
    openProtocol();
    // The sheet shown on opening, then the one after choosing norm 1.
    ASSERT_EQ(log.sheets.size(), 2u);
    const ProtocolSheet &gpo = log.sheets[1];
    EXPECT_EQ(gpo.cycles.rows[0][9], "11,00 Imp./s außerhalb > 10,50");
    EXPECT_EQ(gpo.verdict[1],
              "Geschwindigkeit im Mittel: 11,00 Imp./s außerhalb, über der Grenze 10,50; "
              "innerhalb der Betriebsgrenzen 7,00 – 12,00 Impulse/s");
    EXPECT_TRUE(contains(gpo.verdict,
                         "Ablauf 10: Geschwindigkeit 11,00 Imp./s außerhalb, über "
                         "der Grenze 10,50; innerhalb der Betriebsgrenzen"));
}

TEST_F(ProtocolTest, AFaultyDialIsJudgedOutsideWithItsLimitsAndItsOddLastPulseMarked) {
    dial(faultyDial());
    openProtocol();
    ASSERT_EQ(log.sheets.size(), 1u);
    const ProtocolSheet &s = log.sheets[0];
    EXPECT_FALSE(s.passes);
    // Row 6 is the seventh cycle, at 111 ms above the 110 ms limit.
    EXPECT_EQ(s.cycles.rows[6][9], "111,0 ms außerhalb > 110,0");
    EXPECT_EQ(s.verdict,
              (std::vector<std::string>{
                  "Urteil nach Deutsche Bundespost: außerhalb der Norm – 1 von 10 "
                  "Abläufen außerhalb der Grenzen",
                  "Geschwindigkeit im Mittel: 101,2 ms in Norm (Grenzen 90,0 – 110,0 ms)",
                  "Verhältnis im Mittel: 1,63 : 1 in Norm (Grenzen 1,30 : 1 – 1,90 : 1)",
                  "Ablauf 7: Geschwindigkeit 111,0 ms außerhalb, über der Grenze 110,0"}));
    // The mark compares the odd last pulse with the mean and spread of the other pulses of that
    // cycle.
    EXPECT_EQ(s.marks, std::vector<std::string>{"Ablauf 4: letzter Impuls (10.) auf 70,00 ms, "
                                                "die übrigen 62,00 ± 0,00 ms"});
}

// poppler's tools read what the program wrote.
class ProtocolPdf : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        // A skip in SetUp stops the test before its body runs.
        for (const char *tool : {"pdftotext", "pdftoppm", "pdfinfo"})
            if (!test::commandAvailable(tool))
                GTEST_SKIP() << "poppler-utils' " << tool << " is missing";
    }

    // The file dialog's answer is queued before the protocol opens. The window then saves the PDF
    // and closes.
    void save(const std::string &path) {
        rig.fake.dialogs.saveAnswers.push_back({path, 0});
        log.choices = {{ProtocolCommand::SavePdf, 0}, {ProtocolCommand::Close, 0}};
        openProtocol();
    }

    test::TempFolder dir;
};

TEST_F(ProtocolPdf, ThePdfHoldsTheFactsFiguresNormVerdictMarksAndTheChartOnOneA4Page) {
    dial(faultyDial());
    // The name is given without an extension: the folder listing below must show ".pdf" added.
    save(dir.file("protokoll"));
    ASSERT_EQ(rig.fake.dialogs.saves.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.saves[0].title, "Bitte Dateiname wählen");
    EXPECT_EQ(rig.fake.dialogs.saves[0].defaultPath, "/home/user/dials/NS-Prüfprotokoll");
    ASSERT_EQ(rig.fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.boxes[0].title, "Erfolg !");
    EXPECT_EQ(rig.fake.dialogs.boxes[0].text, "Prüfprotokoll wurde gespeichert");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"protokoll.pdf"});
    const std::string pdf = dir.file("protokoll.pdf");

    const ProtocolSheet &s = log.sheets[0];
    const test::CommandResult info = test::runCommand("pdfinfo " + test::shellQuoted(pdf));
    ASSERT_EQ(info.status, 0) << info.output;
    // Finds "name:" in pdfinfo's output and returns what follows the spaces up to the line's end.
    // It returns an empty string when the field is absent.
    const auto field = [&](const std::string &name) {
        const std::size_t at = info.output.find(name + ":");
        if (at == std::string::npos) return std::string();
        const std::size_t from = info.output.find_first_not_of(' ', at + name.size() + 1);
        return info.output.substr(from, info.output.find('\n', from) - from);
    };
    EXPECT_EQ(field("Pages"), "1");
    // 595 x 842 points is 210 x 297 mm, A4.
    EXPECT_EQ(field("Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(field("Title"), s.title);

    const test::CommandResult text =
        test::runCommand("pdftotext -layout " + test::shellQuoted(pdf) + " -");
    ASSERT_EQ(text.status, 0);
    // Every text of the sheet is on the page (pdftotext may space the
    // columns of a line differently, so each line is found on its own).
    std::vector<std::string> expected = s.facts;
    for (const auto *lines : {&s.normLines, &s.verdict})
        expected.insert(expected.end(), lines->begin(), lines->end());
    expected.push_back(s.title);
    // In the PDF the first mark follows the label "Auffälligkeiten: ".
    expected.push_back("Auffälligkeiten: " + s.marks[0]);
    for (const std::string &line : expected)
        EXPECT_NE(text.output.find(line), std::string::npos) << "missing: " << line;
    for (const auto &row : s.cycles.rows)
        for (const std::string &cell : row)
            EXPECT_NE(text.output.find(cell), std::string::npos) << "missing cell: " << cell;
    for (const auto &row : s.pulses.rows)
        for (const std::string &cell : row)
            EXPECT_NE(text.output.find(cell), std::string::npos) << "missing pulse: " << cell;
    EXPECT_NE(text.output.find("111,0 ms außerhalb > 110,0"), std::string::npos) << text.output;

    // Rendered: an A4 sheet with text at the top and the pulse/pause chart
    // (4400 x 760 at 600 dpi, at 280, 5900) at the foot.
    constexpr int dpi = 75;
    const std::string png = dir.file("look");
    ASSERT_EQ(test::runCommand("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " " +
                               test::shellQuoted(pdf) + " " + test::shellQuoted(png))
                  .status,
              0);
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    // 620 pixels at 75 dpi is about 210 mm.
    EXPECT_NEAR(page.width() * 25.4 / dpi, 210.0, 0.5) << "A4 in mm";
    EXPECT_NEAR(page.height() * 25.4 / dpi, 297.0, 0.5);
    const auto at = [&](int printerPixel) { return printerPixel * dpi / 600; };
    const Rgb chartColour = colours::chartBackground;
    // Reduced eightfold, the chart's fine grid blends into its background.
    const auto chartColoured = [&](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        // Each channel may differ by under 16 from the background, for the blended grid and
        // antialiasing.
        return std::abs(c.red() - chartColour.r) < 16 && std::abs(c.green() - chartColour.g) < 16 &&
               std::abs(c.blue() - chartColour.b) < 16;
    };
    // A point 20 printer pixels into the chart, halfway across, at (310, 740).
    EXPECT_TRUE(chartColoured(at(280 + 2200), at(5900 + 20)));
    // At (577, 812), well inside the chart but to the right of where the bars are drawn.
    EXPECT_TRUE(chartColoured(at(280 + 4 * 1085), at(5900 + 4 * 150))) << "right of the bars";
    // Three rendered pixels above the chart's top edge, and below it three pixels right of its
    // right edge, at x = 550 + 3.
    EXPECT_FALSE(chartColoured(at(280 + 2200), at(5900) - 3)) << "above the chart";
    EXPECT_FALSE(chartColoured(at(280 + 4400) + 3, at(5900 + 20))) << "beside the chart";
    // Counts dark pixels in the title band, printer rows 250 to 330 and columns 280 to 2000, which
    // is 10 x 215 rendered pixels.
    int dark = 0;
    for (int y = at(250); y < at(330); ++y)
        for (int x = at(280); x < at(2000); ++x)
            if (page.pixelColor(x, y).lightness() < 100) ++dark;
    EXPECT_GT(dark, 100) << "the title";
}

TEST_F(ProtocolPdf, AFolderThatCannotBeWrittenGivesTheMessageAndLeavesNothing) {
    dial(std::vector<DialCycle>(10, digit0(62.0, 38.0)));
    // The save runs in a forked child, so the rig's message boxes change only there. The child
    // reports the message check through its exit status, 0 when exactly one error box was shown.
    const int result = test::runWithReadOnlyFolder(dir.path(), [&] {
        save(dir.file("protokoll"));
        const auto &boxes = rig.fake.dialogs.boxes;
        const bool failed = boxes.size() == 1 && boxes[0].title == "Fehler !" &&
                            boxes[0].text == "Prüfprotokoll wurde nicht gespeichert";
        return failed ? 0 : 1;
    });
    if (result == test::cannotMount) GTEST_SKIP() << "cannot mount the folder read-only";
    EXPECT_EQ(result, 0) << "the failure message";
    // Checked by the parent after the child has ended: no file, partial or whole, may remain.
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(ProtocolTest, APdfThatCannotBeMadeIsReportedAndNoFileIsLeft) {
    dial(std::vector<DialCycle>(10, digit0(62.0, 38.0)));
    // A local folder, since ProtocolTest has none of its own.
    test::TempFolder dir;
    // The PDF maker gives nothing, so no document can be written.
    rig.fake.dialogs.pdfAnswer = [] { return nullptr; };
    rig.fake.dialogs.saveAnswers.push_back({dir.file("protokoll.pdf"), 0});
    log.choices = {{ProtocolCommand::SavePdf, 0}, {ProtocolCommand::Close, 0}};
    openProtocol();
    ASSERT_EQ(rig.fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.boxes[0].text, "Prüfprotokoll wurde nicht gespeichert");
    EXPECT_TRUE(dir.names().empty());
}

TEST_F(ProtocolTest, PrintingDrawsThePageThroughThePrintJobAndCancellingPrintsNothing) {
    dial(std::vector<DialCycle>(10, digit0(62.0, 38.0)));
    // With no printAnswer set, the print dialog is counted but no job is made: nothing prints and
    // no message appears.
    log.choices = {{ProtocolCommand::Print, 0}, {ProtocolCommand::Close, 0}};
    openProtocol();
    EXPECT_EQ(rig.fake.dialogs.printDialogs, 1) << "cancelled: nothing else happens";
    EXPECT_TRUE(rig.fake.dialogs.boxes.empty());

    test::PrintLog printed;
    // Each job records its steps, pictures and texts into printed.
    rig.fake.dialogs.printAnswer = [&] { return std::make_unique<test::FakePrintJob>(printed); };
    log.choices = {{ProtocolCommand::Print, 0}, {ProtocolCommand::Close, 0}};
    openProtocol();
    ASSERT_GE(printed.steps.size(), 3u);
    EXPECT_EQ(printed.steps.front(), "start Korvalin");
    EXPECT_EQ(printed.steps.back(), "endPageAndJob");
    ASSERT_EQ(printed.pictures.size(), 1u) << "the pulse/pause chart";
    EXPECT_EQ(printed.pictures[0].x, 280);
    EXPECT_EQ(printed.pictures[0].y, 5900);
    // The chart is printed at four times its own size at (280, 5900), the same place the rendered
    // PDF test looks for it.
    EXPECT_EQ(printed.pictures[0].width, 4 * chart::width);
    EXPECT_EQ(printed.pictures[0].height, 4 * chart::height);
    std::vector<std::string> texts;
    for (const auto &t : printed.texts) {
        EXPECT_EQ(t.font, TextFont::Font0);
        EXPECT_GE(t.x, 280);
        // All text must lie above the chart's top edge and not left of its left margin.
        EXPECT_LT(t.y, 5900) << t.text << " runs into the chart";
        texts.push_back(t.text);
    }
    // The last sheet shown is the one that was printed.
    const ProtocolSheet &s = log.sheets.back();
    for (const std::string &line : s.facts) EXPECT_TRUE(contains(texts, line)) << line;
    EXPECT_TRUE(contains(texts, s.verdict[0]));
    EXPECT_TRUE(contains(texts, "100,0 ms in Norm"));
    EXPECT_TRUE(contains(texts, "62,00 ± 0,00"));
}

}  // namespace
}  // namespace kvl
