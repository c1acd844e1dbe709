// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the protocol window on the real Qt widgets,
// headless: what it shows, which of its parts can be used, and the command
// each of them gives back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "evaluation/protocol_sheet.h"
#include "measure/ideal_dial.h"
#include "platform/qt/qt_protocol_window.h"
#include "tests/support/fake_platform.h"

namespace kvl {
namespace {

// The protocol of the ideal dial's set, as the demonstration leaves it.
ProtocolSheet idealSheet(int norm) {
    // The ideal dial's demonstration fills the fake platform's history through its session, and
    // fixed facts make the facts label comparable with a literal text.
    test::FakePlatform fp;
    showIdealDial(fp.session);
    ProtocolFacts facts;
    facts.when = {2026, 12, 11, 9, 5, 7};
    facts.version = "1.3.3";
    facts.port = "COM5";
    return protocolSheet(fp.history, norm, facts);
}

// One protocol window serves every show call of a test, and its parts are found by object name, so
// these names are what the widget code must keep.
class ProtocolWindowTest : public ::testing::Test {
public:
    template <typename T>
    T *part(const char *name) {
        // findChild gives null when no child has that name, which is why the tests assert on the
        // pointer or go through text(), which reports "(missing)".
        return window.widget()->findChild<T *>(QLatin1String(name));
    }

    // Shows the sheet; `user` runs once the window is up, as the user looking
    // at it and acting.
    ProtocolChoice showAndThen(const ProtocolSheet &sheet, std::function<void()> user) {
        // The zero timer queues the user's step to run once window.show has its event loop going.
        // show returns the choice only after that step ends the window, so every step must click a
        // command or close it, or the call would not return.
        QTimer::singleShot(0, [&] {
            // Taken at the moment the user acts, so the test at the end can tell the window really
            // was on screen and not merely built.
            seen = window.widget()->isVisible();
            user();
        });
        return window.show(sheet);
    }

    // A null parent makes the window top level.
    QtProtocolWindow window{nullptr};
    bool seen = false;
};

std::string joined(const std::vector<std::string> &lines) {
    std::string all;
    // The newline goes only between lines: {"a", "b"} gives "a\nb", and an empty list gives "".
    for (const std::string &line : lines) all += (all.empty() ? "" : "\n") + line;
    return all;
}

std::string text(const QLabel *label) {
    // A missing label then fails as a plain mismatch rather than dereferencing null.
    return label ? label->text().toStdString() : "(missing)";
}

TEST_F(ProtocolWindowTest, ShowsTheSheetsTextsTablesAndTheUsableCommands) {
    const ProtocolSheet sheet = idealSheet(0);
    const ProtocolChoice choice = showAndThen(sheet, [&] {
        EXPECT_EQ(window.widget()->windowTitle().toStdString(), "Prüfprotokoll");
        EXPECT_TRUE(window.widget()->isModal());
        EXPECT_EQ(text(part<QLabel>("title")), "Prüfprotokoll – 10 Abläufe der Ziffer 0");
        EXPECT_EQ(text(part<QLabel>("facts")),
                  "Datum: 11.12.2026, 09:05:07 Uhr\nProgramm: Korvalin 1.3.3\nPort: COM5\n"
                  "Entprellung: EP1");
        EXPECT_EQ(text(part<QLabel>("normLines")), joined(sheet.normLines));
        EXPECT_EQ(sheet.normLines[0].substr(0, 25), "Norm: Deutsche Bundespost");
        QComboBox *norm = part<QComboBox>("norm");
        ASSERT_NE(norm, nullptr);
        ASSERT_EQ(norm->count(), 3);
        EXPECT_EQ(norm->itemText(1).toStdString(), "British Post Office");
        EXPECT_EQ(norm->currentIndex(), 0);
        EXPECT_TRUE(norm->isEnabled());

        QTableWidget *cycles = part<QTableWidget>("cycles");
        ASSERT_NE(cycles, nullptr);
        // Ten cycle rows followed by summary rows; the summary begins at row 10 with "Mittel".
        ASSERT_EQ(cycles->rowCount(), 14);
        ASSERT_EQ(cycles->columnCount(), 11);
        EXPECT_EQ(cycles->horizontalHeaderItem(3)->text().toStdString(), "Frequenz Hz");
        // Numbers use a decimal comma; the ideal dial's 100 ms period shows as 10,00 Hz.
        EXPECT_EQ(cycles->item(0, 3)->text().toStdString(), "10,00");
        EXPECT_EQ(cycles->item(9, 9)->text().toStdString(), "100,0 ms in Norm");
        EXPECT_EQ(cycles->item(10, 0)->text().toStdString(), "Mittel");
        QTableWidget *pulses = part<QTableWidget>("pulses");
        ASSERT_NE(pulses, nullptr);
        ASSERT_EQ(pulses->rowCount(), 10);
        // Every first pulse of the ideal dial is open 62 ms, so the spread is zero.
        EXPECT_EQ(pulses->item(0, 1)->text().toStdString(), "62,00 ± 0,00");

        EXPECT_EQ(text(part<QLabel>("verdict")), joined(sheet.verdict));
        EXPECT_EQ(sheet.verdict.size(), 3u);
        EXPECT_EQ(text(part<QLabel>("marks")), "Auffälligkeiten:\nkeine");
        for (const auto &[name, caption] : {std::pair{"savePdf", "Als PDF speichern"},
                                            {"print", "Drucken"},
                                            {"close", "Schließen"}}) {
            QPushButton *b = part<QPushButton>(name);
            ASSERT_NE(b, nullptr) << name;
            EXPECT_EQ(b->text().toStdString(), caption);
            EXPECT_TRUE(b->isVisible() && b->isEnabled()) << name;
        }
        // Close ends show, which then returns the Close command checked below.
        part<QPushButton>("close")->click();
    });
    EXPECT_TRUE(seen) << "the window was open while the user looked";
    EXPECT_EQ(choice.command, ProtocolCommand::Close);
}

TEST_F(ProtocolWindowTest, EachCommandComesBackAndRefillingTheNormIsNoChoice) {
    struct Step {
        const char *name;
        std::function<void(ProtocolWindowTest &)> act;
        ProtocolCommand command;
        int norm;
    };
    const Step steps[] = {
        {"save", [](ProtocolWindowTest &t) { t.part<QPushButton>("savePdf")->click(); },
         ProtocolCommand::SavePdf, 0},
        {"print", [](ProtocolWindowTest &t) { t.part<QPushButton>("print")->click(); },
         ProtocolCommand::Print, 0},
        {"norm", [](ProtocolWindowTest &t) { t.part<QComboBox>("norm")->setCurrentIndex(2); },
         ProtocolCommand::ChooseNorm, 2},
        {"escape",
         [](ProtocolWindowTest &t) {
             // Escape is sent straight to the window widget, as a key press would arrive, and must
             // end it like Close.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(t.window.widget(), &escape);
         },
         ProtocolCommand::Close, 0},
        {"close box", [](ProtocolWindowTest &t) { t.window.widget()->close(); },
         ProtocolCommand::Close, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Shown again with another norm: filling the choice must not count as choosing.
        const ProtocolChoice c = showAndThen(idealSheet(1), [&] { step.act(*this); });
        EXPECT_EQ(c.command, step.command);
        if (step.command == ProtocolCommand::ChooseNorm) {
            EXPECT_EQ(c.norm, step.norm);
        }
    }
    // Closing after the last show leaves the reused window hidden.
    window.close();
    EXPECT_FALSE(window.widget()->isVisible());
}

// The verdict in green when the dial passes, in red when it does not.
TEST_F(ProtocolWindowTest, TheVerdictIsGreenInNormAndRedOutside) {
    // Under norm 1 the ideal dial fails on its break, so its verdict must turn red.
    for (const int norm : {0, 1}) {  // the British Post Office wants 63 % break, the ideal has 62
        SCOPED_TRACE(norm);
        showAndThen(idealSheet(norm), [&] {
            QLabel *verdict = part<QLabel>("verdict");
            // The label is rendered to an image, and pixels of plainly green or plainly red colour
            // are counted.
            const QImage look = verdict->grab().toImage();
            int green = 0, red = 0;
            for (int y = 0; y < look.height(); ++y)
                for (int x = 0; x < look.width(); ++x) {
                    const QColor c = look.pixelColor(x, y);
                    if (c.red() < 60 && c.green() > 100 && c.blue() < 60) ++green;
                    if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
                }
            // At least 50 pixels of the expected colour and none at all of the other, so a mixed
            // or neutral verdict fails.
            EXPECT_GT(norm == 0 ? green : red, 50);
            EXPECT_EQ(norm == 0 ? red : green, 0);
            part<QPushButton>("close")->click();
        });
    }
}

}  // namespace
}  // namespace kvl
