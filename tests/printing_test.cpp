// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - printing: what reaches the print job in each
// layout and on each failure, and the page itself, printed through the Qt
// printer into a PDF file and looked at as a picture.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/fill_dial_table.h"
#include "app/print_page.h"
#include "platform/catalogue.h"
#include "platform/qt/qt_print_job.h"
#include "reference/dial_table.h"
#include "strip/render_page.h"
#include "tests/support/fake_platform.h"
#include "tests/support/strip_cycles.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

const std::string heading =
    "Anschluss bekannter Nummernschalter (ohne Gewähr auf Richtigkeit und Vollständigkeit):";
const int columnX[7] = {130, 1530, 2200, 2440, 2680, 2930, 3430};

// The table as the window lists it: titles, then rows 0 to 7.
const std::vector<std::string> titles = {
    "Fernsprechapparat/Nummernschalter", "Hersteller", "nsi", "nsr", "nsa", "RTS",
    "Bemerkungen und Besonderheiten"};
const std::vector<std::vector<std::string>> rows = {
    {"", "", "", "", "", "", ""},
    {"W48/W49", "", "ge", "-", "ws", "br+gn", ""},
    {"W58/W61/W62/W63a", "FWN", "ws", "-", "gn", "br", ""},
    {"T65s", "Tesla", "ge", "-", "ws", "gn", "br frei lassen"},
    {"Variant", "FWN", "br", "-", "gn", "ws", "NS hat keinen nsr"},
    {"W38", "", "ge", "-", "ws", "br+gn", ""},
    {"W28", "", "ge", "-", "ws", "gn", ""},
    {"ZB/SA19", "", "gn", "-", "bl", "rt", ""},
};

Rgb stripColour(int n) {
    return Rgb{static_cast<std::uint8_t>(20 * n), static_cast<std::uint8_t>(220 - 15 * n), 90};
}
constexpr Rgb stripCorner = colours::blue;

// Four quadrants of different colours: a picture turned, mirrored or cut shows.
struct Quadrants {
    Rgb upperLeft, upperRight, lowerLeft, lowerRight;
};
const Quadrants wiringColours{{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 200, 0}};
const Quadrants relayColours{{128, 0, 128}, {0, 128, 128}, {255, 128, 0}, {160, 160, 40}};

Picture quadrantPicture(int w, int h, const Quadrants &q) {
    Picture p(w, h);
    p.fillBox(0, 0, w / 2, h / 2, q.upperLeft);
    p.fillBox(w / 2, 0, w - w / 2, h / 2, q.upperRight);
    p.fillBox(0, h / 2, w / 2, h - h / 2, q.lowerLeft);
    p.fillBox(w / 2, h / 2, w - w / 2, h - h / 2, q.lowerRight);
    return p;
}

std::string joined(const std::vector<std::string> &steps) {
    std::string text;
    for (const std::string &s : steps) text += (text.empty() ? "" : ", ") + s;
    return text;
}

class PrintTest : public ::testing::Test {
protected:
    test::FakePlatform fp;
    test::PrintLog log;

    void SetUp() override {
        fp.dialogs.printAnswer = [this] { return std::make_unique<test::FakePrintJob>(log); };
        // The table as buildMainWindow makes it.
        for (const DialColumn &c : dialColumns)
            fp.controls.addListColumn(ctl::dialTable, std::string(c.title), c.width);
        fillDialTable(fp.controls);
        // All ten strip pictures exist, as after a full set; each one its own
        // colour with a blue lower right quarter.
        for (int n = 1; n <= 10; ++n) {
            Picture strip(1400, 150);
            strip.fillBox(0, 0, 1400, 150, stripColour(n));
            strip.fillBox(700, 75, 700, 75, stripCorner);
            fp.pictures.put(pic::stripImage(n), std::move(strip));
        }
        fp.pictures.put(pic::wiringPicture, quadrantPicture(1200, 200, wiringColours));
        fp.pictures.put(pic::relayInterfacePicture, quadrantPicture(1200, 200, relayColours));
        fp.record.stripSlot = 10;
    }

    void showHelpPage(const std::string &page) { fp.controls.setText(ctl::helpPageButton, page); }
};

// A job that fails says so in a box, as a failed save does; a cancelled
// dialog and a job that went through say nothing.
TEST_F(PrintTest, WhatTheJobGetsWhenTheDialogTheJobOrTheDrawingGivesUp) {
    struct Case {
        const char *what;
        bool cancelled, startSucceeds, drawingStarts, jobSucceeds;
        int stripSlot;
        std::string helpPage;
        std::string steps;
        bool failureBox;
    };
    const std::string emptyPage = "start Korvalin, beginDrawing, endDrawing, endPageAndJob";
    const std::string noDrawing = "start Korvalin, beginDrawing, endPageAndJob";
    const std::vector<Case> cases = {
        {"dialog cancelled", true, true, true, true, 10, "", "", false},
        {"job cannot start", false, false, true, true, 10, "", "start Korvalin", true},
        {"drawing cannot start, strips", false, true, false, true, 10, "", noDrawing, true},
        {"drawing cannot start, help page", false, true, false, true, 10, "3/3", noDrawing, true},
        {"printer system refuses the job", false, true, true, false, 0, "", emptyPage, true},
        {"no strip yet", false, true, true, true, 0, "", emptyPage, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::PrintLog caseLog;
        caseLog.startSucceeds = c.startSucceeds;
        caseLog.drawingStarts = c.drawingStarts;
        caseLog.jobSucceeds = c.jobSucceeds;
        fp.dialogs.boxes.clear();
        fp.dialogs.printDialogs = 0;
        fp.dialogs.printAnswer = [&]() -> std::unique_ptr<PrintJob> {
            if (c.cancelled) return nullptr;
            return std::make_unique<test::FakePrintJob>(caseLog);
        };
        fp.record.stripSlot = c.stripSlot;
        showHelpPage(c.helpPage);

        printPage(fp.session);

        EXPECT_EQ(fp.dialogs.printDialogs, 1);
        EXPECT_EQ(joined(caseLog.steps), c.steps);
        if (c.failureBox) {
            ASSERT_EQ(fp.dialogs.boxes.size(), 1u);
            EXPECT_EQ(fp.dialogs.boxes[0].title, "Fehler !");
            EXPECT_EQ(fp.dialogs.boxes[0].text, "Es wurde nicht gedruckt (Drucker nicht bereit ?)");
        } else {
            EXPECT_TRUE(fp.dialogs.boxes.empty());
        }
        EXPECT_EQ(fp.controls.text(ctl::helpPageButton), c.helpPage);
    }
}

TEST_F(PrintTest, TheStripsOfTheCurrentSetStandEnlargedOneUnderTheOther) {
    // 10: the full set at y = 550 .. 5500; 3: the number wrapped, so only
    // the three newest strips count, though the older seven are still drawn.
    for (int slot : {10, 3}) {
        SCOPED_TRACE("stripSlot " + std::to_string(slot));
        log = {};
        fp.record.stripSlot = slot;
        printPage(fp.session);

        std::vector<std::string> steps{"start Korvalin", "beginDrawing"};
        steps.insert(steps.end(), slot, "picture");
        steps.insert(steps.end(), {"endDrawing", "endPageAndJob"});
        EXPECT_EQ(log.steps, steps);
        ASSERT_EQ(log.pictures.size(), static_cast<size_t>(slot));
        for (int n = 1; n <= slot; ++n) {
            const test::PrintLog::DrawnPicture &d = log.pictures[n - 1];
            EXPECT_EQ(d.picture, fp.pictures.find(pic::stripImage(n))) << "strip " << n;
            EXPECT_EQ(d.x, 300);
            EXPECT_EQ(d.y, n * 550);
            EXPECT_EQ(d.width, 4000);
            EXPECT_EQ(d.height, 500);
        }
    }
}

TEST_F(PrintTest, EveryHelpPagePrintsBothPicturesAndTheWholeTableInFontZero) {
    std::vector<std::pair<int, std::string>> expected;  // (y, text) with the x below
    std::vector<int> expectedX;
    expected.emplace_back(2700, heading);
    expectedX.push_back(130);
    for (int c = 0; c < 7; ++c) {
        expected.emplace_back(2900, titles[c]);
        expectedX.push_back(columnX[c]);
    }
    for (int r = 0; r <= 7; ++r)
        for (int c = 0; c < 7; ++c) {
            expected.emplace_back(2900 + 100 * r, rows[r][c]);
            expectedX.push_back(columnX[c]);
        }

    for (const char *page : {"1/3", "2/3", "3/3"}) {
        SCOPED_TRACE(page);
        log = {};
        showHelpPage(page);
        printPage(fp.session);

        ASSERT_EQ(log.pictures.size(), 2u);
        const auto &wiring = log.pictures[0], &relay = log.pictures[1];
        EXPECT_EQ(wiring.picture, fp.pictures.find(pic::wiringPicture));
        EXPECT_EQ(relay.picture, fp.pictures.find(pic::relayInterfacePicture));
        EXPECT_EQ((std::vector<int>{wiring.x, wiring.y, wiring.width, wiring.height}),
                  (std::vector<int>{130, 100, 4500, 1000}));
        EXPECT_EQ((std::vector<int>{relay.x, relay.y, relay.width, relay.height}),
                  (std::vector<int>{130, 1400, 4500, 1000}));

        ASSERT_EQ(log.texts.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const test::PrintLog::DrawnText &t = log.texts[i];
            EXPECT_EQ(t.text, expected[i].second) << "text " << i;
            EXPECT_EQ(t.x, expectedX[i]) << "text " << i << " " << t.text;
            EXPECT_EQ(t.y, expected[i].first) << "text " << i << " " << t.text;
            EXPECT_TRUE(t.font == TextFont::Font0) << "text " << i;
            EXPECT_EQ(t.colour, colours::black) << "text " << i;
            EXPECT_EQ(t.background, colours::white) << "text " << i;
        }
        EXPECT_EQ(log.steps.front(), "start Korvalin");
        EXPECT_EQ(log.steps[log.steps.size() - 2], "endDrawing");
        EXPECT_EQ(log.steps.back(), "endPageAndJob");
    }
}

// The page drawn from what it is given, without window or controls: missing
// pictures leave their places empty, short rows get empty cells.
TEST(PageRenderer, DrawsTheStripsAndTheHelpPageFromTheirData) {
    test::PrintLog log;
    test::FakePrintJob job(log);
    PageSurface *page = job.beginDrawing();
    ASSERT_NE(page, nullptr);
    const Picture first(10, 10), third(10, 10);
    renderStripsPage(*page, {&first, nullptr, &third});
    ASSERT_EQ(log.pictures.size(), 2u);
    EXPECT_EQ(log.pictures[0].picture, &first);
    EXPECT_EQ(log.pictures[0].y, 550);
    EXPECT_EQ(log.pictures[1].picture, &third);
    EXPECT_EQ(log.pictures[1].y, 3 * 550);

    log = {};
    const Picture relay(10, 10);
    renderHelpPage(*page, nullptr, &relay, DialTableText{{"A", "B"}, {{}, {"x", "y", "z"}}});
    ASSERT_EQ(log.pictures.size(), 1u);
    EXPECT_EQ(log.pictures[0].picture, &relay);
    EXPECT_EQ(log.pictures[0].y, 1400);
    ASSERT_EQ(log.texts.size(), 1u + 3 * 7);
    EXPECT_EQ(log.texts[0].text, heading);
    const std::vector<std::vector<std::string>> lines = {{"A", "B", "", "", "", "", ""},
                                                         {"", "", "", "", "", "", ""},
                                                         {"x", "y", "z", "", "", "", ""}};
    for (size_t line = 0; line < lines.size(); ++line)
        for (int c = 0; c < 7; ++c) {
            const test::PrintLog::DrawnText &t = log.texts[1 + line * 7 + c];
            EXPECT_EQ(t.text, lines[line][c]) << "line " << line << " column " << c;
            EXPECT_EQ(t.x, columnX[c]);
            // Row 0 shares the line of the titles.
            EXPECT_EQ(t.y, 2900 + 100 * std::max(0, static_cast<int>(line) - 1));
        }
}

// The value of one "Name:   value" line of pdfinfo's report.
std::string infoField(const std::string &report, const std::string &name) {
    const std::string key = "\n" + name + ":";
    const size_t at = ("\n" + report).find(key);
    if (at == std::string::npos) return "(missing)";
    size_t from = at + key.size() - 1;
    while (from < report.size() && report[from] == ' ') ++from;
    return report.substr(from, report.find('\n', from) - from);
}

// --- the page on a Qt printer ------------------------------------------------

// The page is laid out for 600 dots per inch and looked at with 150: one
// pixel of the picture is four page pixels square.
constexpr int printerDpi = 600;
constexpr int viewDpi = 150;
constexpr int scale = printerDpi / viewDpi;

class PrintedPage : public PrintTest {
protected:
    test::TempFolder dir;

    void SetUp() override {
        PrintTest::SetUp();
        for (const char *tool : {"pdftocairo", "pdfinfo", "pdffonts"})
            if (!test::commandAvailable(tool))
                GTEST_SKIP() << "poppler-utils' " << tool << " is missing";
    }

    // A printer as the print dialog hands it over (a PDF file at 1200 dots
    // per inch), with the whole sheet printable.
    std::unique_ptr<QPrinter> pdfPrinter(const std::string &path,
                                         QPrinter::PrinterMode mode = QPrinter::HighResolution) {
        auto printer = std::make_unique<QPrinter>(mode);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(path));
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return printer;
    }

    // Prints through the Qt print job and returns the page as a picture with
    // a transparent sheet, so that white text cells stand out from the paper.
    QImage printAndLook() {
        const std::string pdf = dir.file("page.pdf");
        fp.dialogs.printAnswer = [&] { return std::make_unique<QtPrintJob>(pdfPrinter(pdf)); };
        printPage(fp.session);
        const test::CommandResult info = test::runCommand("pdfinfo " + test::shellQuoted(pdf));
        EXPECT_EQ(infoField(info.output, "Pages"), "1") << "one page";
        EXPECT_EQ(infoField(info.output, "Title"), "Korvalin") << "the job's name";
        const std::string png = dir.file("page");
        const test::CommandResult r =
            test::runCommand("pdftocairo -png -transp -singlefile -r " + std::to_string(viewDpi) +
                             " " + test::shellQuoted(pdf) + " " + test::shellQuoted(png));
        EXPECT_EQ(r.status, 0);
        QImage image(QString::fromStdString(png + ".png"));
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // The page at a point given in printer pixels.
    static QColor at(const QImage &page, int x, int y) {
        return page.pixelColor(x / scale, y / scale);
    }

    static bool near(const QColor &c, Rgb want) {
        const int tolerance = 8;
        return c.alpha() == 255 && std::abs(c.red() - want.r) <= tolerance &&
               std::abs(c.green() - want.g) <= tolerance &&
               std::abs(c.blue() - want.b) <= tolerance;
    }
    static bool paper(const QColor &c) { return c.alpha() == 0; }
    static bool dark(const QColor &c) {
        return c.alpha() > 128 && c.red() < 110 && c.green() < 110 && c.blue() < 110;
    }

    // The box of the dark pixels in a rectangle of printer pixels, in
    // printer pixels; right < left when there is none.
    static test::Box darkBox(const QImage &page, int x0, int y0, int x1, int y1) {
        test::Box b{1 << 30, 1 << 30, -1, -1};
        for (int y = y0 / scale; y < y1 / scale; ++y)
            for (int x = x0 / scale; x < x1 / scale; ++x)
                if (dark(page.pixelColor(x, y))) {
                    b.left = std::min(b.left, x * scale);
                    b.top = std::min(b.top, y * scale);
                    b.right = std::max(b.right, x * scale + scale - 1);
                    b.bottom = std::max(b.bottom, y * scale + scale - 1);
                }
        return b;
    }

    // A picture stretched into x, y, w, h: its four quarters inside, paper
    // just outside; the samples keep 40 printer pixels off the edges.
    static void expectStretched(const QImage &page, int x, int y, int w, int h,
                                const Quadrants &q) {
        const int m = 40;
        struct Sample {
            int x, y;
            Rgb colour;
        };
        const Sample inside[] = {
            {x + m, y + m, q.upperLeft},
            {x + w - m, y + m, q.upperRight},
            {x + m, y + h - m, q.lowerLeft},
            {x + w - m, y + h - m, q.lowerRight},
            {x + w / 2 - m, y + h / 2 - m, q.upperLeft},
            {x + w / 2 + m, y + h / 2 - m, q.upperRight},
            {x + w / 2 - m, y + h / 2 + m, q.lowerLeft},
            {x + w / 2 + m, y + h / 2 + m, q.lowerRight},
        };
        for (const Sample &s : inside)
            EXPECT_TRUE(near(at(page, s.x, s.y), s.colour))
                << "at " << s.x << "," << s.y << " is " << at(page, s.x, s.y).name().toStdString();
        for (auto [ox, oy] : {std::pair{x - m, y + h / 2},
                              {x + w + m, y + h / 2},
                              {x + w / 2, y - m},
                              {x + w / 2, y + h + m / 2}})
            EXPECT_TRUE(paper(at(page, ox, oy))) << "outside at " << ox << "," << oy;
    }
};

TEST_F(PrintedPage, StripsOfTheSetStandAt4000By500PrinterPixels) {
    fp.record.stripSlot = 3;  // wrapped: strips 4 to 10 belong to the set before
    const QImage page = printAndLook();
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.width(), 1240) << "A4 at " << viewDpi << " dots per inch";

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("strip " + std::to_string(n));
        const Rgb c = stripColour(n);
        expectStretched(page, 300, n * 550, 4000, 500, Quadrants{c, c, c, stripCorner});
    }
    for (int n = 4; n <= 10; ++n)
        EXPECT_TRUE(darkBox(page, 0, n * 550, 4960, n * 550 + 500).empty() &&
                    paper(at(page, 2300, n * 550 + 250)))
            << "strip " << n << " is not printed";
}

TEST_F(PrintedPage, HelpPageHoldsBothPicturesAndTheTableInBlackOnWhiteCells) {
    showHelpPage("2/3");
    const QImage page = printAndLook();
    ASSERT_FALSE(page.isNull());

    // Font 0 is the built-in regular face, embedded, and no other face is used.
    const std::string fonts =
        test::runCommand("pdffonts " + test::shellQuoted(dir.file("page.pdf"))).output;
    EXPECT_NE(fonts.find("\nLiberationSans "), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;

    expectStretched(page, 130, 100, 4500, 1000, wiringColours);
    expectStretched(page, 130, 1400, 4500, 1000, relayColours);

    // The heading: font 0 is 80 printer pixels to the em, so from the top
    // of the brackets to the bottom of the descenders its ink is about 75
    // pixels high, starting a little below the cell's top at y = 2700.
    const test::Box h = darkBox(page, 0, 2600, 4960, 2880);
    ASSERT_FALSE(h.empty()) << "no heading";
    EXPECT_GE(h.left, 130);
    EXPECT_LE(h.left, 130 + 24);
    EXPECT_GE(h.top, 2700);
    EXPECT_LE(h.top, 2700 + 28);
    EXPECT_GE(h.bottom - h.top + 1, 60) << "font 0 too small";
    EXPECT_LE(h.bottom - h.top + 1, 92) << "font 0 too large";
    EXPECT_GT(h.right, 130 + 2500) << "the whole heading on one line";
    EXPECT_LT(h.right, 130 + 4500);
    // Its cell is white over the whole line height, beside and between the letters.
    for (int x = 130 + 8; x < h.right - 8; x += scale)
        ASSERT_TRUE(at(page, x, 2704).alpha() == 255 && at(page, x, 2704).lightness() > 200)
            << "heading cell at " << x;
    EXPECT_TRUE(paper(at(page, 130 - 12, 2740)));
    EXPECT_TRUE(paper(at(page, 2000, 2700 - 12)));

    // Row 0 is empty and shares the header line; rows 1 to 7 follow 100 pixels apart.
    for (int r = 0; r <= 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const std::string &text = r == 0 ? titles[c] : rows[r][c];
            const int y = 2900 + 100 * r;
            const int right = c < 6 ? columnX[c + 1] : 4960;
            const test::Box ink = darkBox(page, columnX[c], y, right, y + 100);
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c) + " \"" +
                         text + "\"");
            if (text.empty()) {
                EXPECT_TRUE(ink.empty());
                EXPECT_TRUE(paper(at(page, columnX[c] + 8, y + 8))) << "no cell for no text";
                continue;
            }
            ASSERT_FALSE(ink.empty());
            EXPECT_LE(ink.left, columnX[c] + 24);
            EXPECT_GE(ink.top, y);
            EXPECT_LE(ink.bottom, y + 96);
            EXPECT_TRUE(near(at(page, columnX[c] + 2, y + 4), colours::white)) << "white cell";
        }
    EXPECT_TRUE(darkBox(page, 0, 3700, 4960, 7000).empty()) << "nothing below the table";
}

// The page's numbers are made for 600 dots per inch, where ten strips fill
// an A4 sheet: whatever resolution the printer starts with, strip 1 stands
// half an inch from the left edge, 6.67 inches (16.9 cm) wide.
TEST_F(PrintedPage, StripsFillTheSheetWhateverResolutionThePrinterStartsWith) {
    struct Case {
        const char *what;
        QPrinter::PrinterMode mode;
        int resolution;  // 0: the mode's own
    };
    const Case cases[] = {
        {"high resolution (1200 dpi)", QPrinter::HighResolution, 0},
        {"screen resolution", QPrinter::ScreenResolution, 0},
        {"300 dpi set", QPrinter::HighResolution, 300},
    };
    if (!test::commandAvailable("pdftoppm")) GTEST_SKIP() << "poppler-utils' pdftoppm is missing";
    constexpr double lookDpi = 100;
    constexpr double cmPerInch = 2.54;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = dir.file(std::string("strip-") + std::to_string(c.resolution) +
                                         "-" + std::to_string(int(c.mode)) + ".pdf");
        fp.record.stripSlot = 1;
        fp.dialogs.printAnswer = [&] {
            auto printer = pdfPrinter(pdf, c.mode);
            if (c.resolution) printer->setResolution(c.resolution);
            return std::make_unique<QtPrintJob>(std::move(printer));
        };
        printPage(fp.session);
        const std::string png = dir.file("strip-look");
        ASSERT_EQ(test::runCommand("pdftoppm -png -singlefile -r 100 " + test::shellQuoted(pdf) +
                                   " " + test::shellQuoted(png))
                      .status,
                  0);
        const QImage page(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(page.isNull());
        EXPECT_NEAR(page.width() / lookDpi * cmPerInch, 21.0, 0.05) << "an A4 sheet";
        // The box of the strip's own colour.
        const Rgb colour = stripColour(1);
        int left = page.width(), right = -1, top = page.height(), bottom = -1;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (near(page.pixelColor(x, y), colour)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << "no strip on the page";
        auto cm = [&](double pixels) { return pixels / lookDpi * cmPerInch; };
        EXPECT_NEAR(cm(left), 300.0 / 600 * cmPerInch, 0.05) << "left edge";
        EXPECT_NEAR(cm(right + 1 - left), 4000.0 / 600 * cmPerInch, 0.05) << "width";
        EXPECT_NEAR(cm(top), 550.0 / 600 * cmPerInch, 0.05) << "top edge";
        // The lower right quarter is blue: the strip's colour covers its upper half.
        EXPECT_NEAR(cm(bottom + 1 - top), 500.0 / 600 * cmPerInch, 0.05) << "height";
    }
}

TEST_F(PrintedPage, APrinterThatCannotStartLeavesNoFile) {
    const std::string pdf = dir.file("no-folder/page.pdf");
    fp.dialogs.printAnswer = [&] { return std::make_unique<QtPrintJob>(pdfPrinter(pdf)); };
    printPage(fp.session);
    EXPECT_EQ(fp.dialogs.printDialogs, 1);
    EXPECT_TRUE(dir.names().empty());
    ASSERT_EQ(fp.dialogs.boxes.size(), 1u) << "the user hears that nothing was printed";
    EXPECT_EQ(fp.dialogs.boxes[0].title, "Fehler !");
}

}  // namespace
}  // namespace kvl
