// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the recording of a test: every edge of a
// simulated dial in the value change dump, read back by sigrok, and every
// cycle in the table, read back and held against the evaluation and the dial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/save_strips.h"
#include "app/version.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/initial_window.h"
#include "tests/support/simulated_dial.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

constexpr int vcdPattern = 2;
constexpr int csvPattern = 3;

// One wire's values as a reader saw them: (microseconds, level), the first
// at the start of the dump.
using WireTrace = std::vector<std::pair<std::int64_t, int>>;

struct ReadBack {
    std::map<std::string, WireTrace> wires;
    std::int64_t lastTimestamp = -1;
};

// The dump as sigrok reads it (its VCD input), written out again by sigrok
// as changes only. sigrok starts its samples at the first timestamp.
ReadBack readWithSigrok(const std::string &path) {
    const auto r =
        test::runCommand("sigrok-cli -I vcd -i " + test::shellQuoted(path) + " -O vcd 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    ReadBack back;
    std::map<char, std::string> names;
    std::istringstream lines(r.output);
    std::string line;
    std::int64_t time = -1;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "$var") {
            std::string type, width, id, name;
            words >> type >> width >> id >> name;
            names[id[0]] = name;
            continue;
        }
        if (word.empty() || word[0] != '#') continue;
        do {
            if (word[0] == '#') {
                time = std::stoll(word.substr(1));
                back.lastTimestamp = time;
            } else if (word.size() == 2 && (word[0] == '0' || word[0] == '1')) {
                back.wires[names[word[1]]].push_back({time, word[0] - '0'});
            }
        } while (words >> word);
    }
    return back;
}

// What the dial did on a line, from `fromUs` on (microseconds from its time
// 0): its level there, then every change.
WireTrace dialTrace(const test::SimulatedDial &dial, ModemLine line, std::int64_t fromUs) {
    int level = dial.level(line, static_cast<double>(fromUs) / 1000.0);
    WireTrace trace{{0, level}};
    for (double ms : dial.changes(line)) {
        const std::int64_t us = test::firstMicrosecondOf(ms);
        if (us <= fromUs) continue;
        level = 1 - level;
        trace.push_back({us - fromUs, level});
    }
    return trace;
}

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The rows of a table whose every row ends with a line end.
std::vector<std::string> tableRows(std::string text) {
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << "every row ends with a line end";
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return split(text, '\n');
}

double germanNumber(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return std::stod(text);
}

// A dial's interval in milliseconds, as the journal holds its edges.
double dialMs(double laterMs, double earlierMs) {
    return static_cast<double>(test::firstMicrosecondOf(laterMs) -
                               test::firstMicrosecondOf(earlierMs)) /
           1000.0;
}

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::presetInitialWindow(fake.controls);
        fake.session.selectedPort = "COM5";
        fake.lines.usable = {"COM5"};
        fake.lines.identities["COM5"] = {"/dev/ttyUSB0", "ftdi_sio", "0403", "6001", "FT232R"};
        fake.record.soundAvailable = 1;
        // The ratio slider is the last thing an evaluation sets before the strip.
        fake.controls.onStateSet = [this](int id, int) {
            if (id == ctl::ratioSlider && fake.record.cycleEvaluated == 1)
                evaluations.push_back(fake.record);
        };
    }

    void setBounce(const std::string &answer) {
        fake.dialogs.inputAnswers.push_back(answer);
        ASSERT_TRUE(dispatchControl(fake.session, ctl::bounceButton));
    }

    // Switches the test on with the dial at its time 0, and off tailMs after
    // the dial's last rest, as the user does with the toggle.
    void runTest(const test::SimulatedDial &dial, double tailMs = 300.0) {
        test::followDial(fake, dial);
        switchedOnUs = fake.clock.us();
        fake.events.at(fake.clock.now() + static_cast<int>(std::ceil(dial.endMs() + tailMs)),
                       {WindowEvent::Kind::Control, ctl::testToggle});
        fake.controls.at(ctl::testToggle).state = 1;
        ASSERT_TRUE(dispatchControl(fake.session, ctl::testToggle));
        ASSERT_EQ(fake.controls.text(ctl::testToggle), "Prüfung EINSCHALTEN") << "switched off";
    }

    // Saves as the user does and returns the path written.
    std::string save(const std::string &name, int pattern) {
        fake.dialogs.boxes.clear();
        fake.dialogs.saveAnswers.push_back({folder.file(name), pattern});
        saveStrips(fake.session.platform, fake.session.record, fake.session.recording,
                   fake.session.startDirectory);
        EXPECT_EQ(fake.dialogs.boxes.size(), 1u);
        if (!fake.dialogs.boxes.empty()) {
            EXPECT_EQ(fake.dialogs.boxes[0].title, "Erfolg !");
        }
        return folder.file(name + (pattern == vcdPattern ? ".vcd" : ".csv"));
    }

    std::string readText(const std::string &path) {
        const auto bytes = test::readBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    test::FakePlatform fake;
    test::TempFolder folder;
    std::int64_t switchedOnUs = 0;
    std::vector<PulseRecord> evaluations;
};

// Every edge of nsi with its bounce, of nsr and of nsa reaches the file at the
// microsecond the journal holds it, and sigrok reads exactly those back.
TEST_F(RecordingTest, TheDumpHoldsEveryEdgeOfTheDialAsSigrokReadsIt) {
    if (!test::commandAvailable("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is missing";
    test::DialDescription d;
    d.startMs = 150.0;
    test::DialCycle three;
    three.pulses = 3;
    three.nsrChangesMs = {-40.0, 280.0};
    test::DialCycle zero;
    zero.timing = {64.5, 36.2};
    zero.nsrChangesMs = {-35.0, 990.0};
    d.cycles = {three, zero};
    d.nsiBounce = {2, 0.4};
    const test::SimulatedDial dial(d);
    setBounce("3");
    runTest(dial);
    ASSERT_EQ(evaluations.size(), 2u);

    const std::string path = save("Aufzeichnung", vcdPattern);
    const std::string text = readText(path);
    const std::string driver = "ftdi_sio";
    for (const std::string &line :
         {std::string("$timescale 1 us $end"), std::string("$version\n\tKorvalin " KVL_VERSION),
          std::string("\tEingeschaltet: 11.12.2026 09:05:07"), std::string("\tPort: COM5"),
          "\tAdapter-Treiber: " + (driver.empty() ? std::string("unbekannt") : driver),
          std::string("\tPrellkompensation: EP3"),
          std::string("$var wire 1 ! nsi $end\n$var wire 1 \" nsr $end\n$var wire 1 # nsa "
                      "$end\n$var wire 1 $ RTS $end")})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("übergelaufen"), std::string::npos);

    const ReadBack back = readWithSigrok(path);
    EXPECT_EQ(back.wires.at("nsi"), dialTrace(dial, ModemLine::Dcd, 0));
    EXPECT_EQ(back.wires.at("nsr"), dialTrace(dial, ModemLine::Dsr, 0));
    EXPECT_EQ(back.wires.at("nsa"), dialTrace(dial, ModemLine::Ri, 0));
    EXPECT_EQ(back.wires.at("RTS"), (WireTrace{{0, 1}})) << "driven from switching on";
    EXPECT_EQ(back.lastTimestamp, fake.session.recording.endUs - switchedOnUs)
        << "the dump lasts until switching off";
    EXPECT_EQ(fake.session.recording.endUs, fake.clock.us());
}

// Twelve digits, more than the strips hold: every cycle is a row with the
// figures the evaluation showed, and each pulse's times from the dial's edges.
TEST_F(RecordingTest, TheTableHoldsEveryCycleWithTheEvaluationsFigures) {
    test::DialDescription d;
    d.startMs = 100.0;
    const int pulses[] = {3, 10, 5, 7, 2, 9, 4, 6, 8, 10, 3, 5};
    for (int i = 0; i < 12; ++i) {
        test::DialCycle c;
        c.pulses = pulses[i];
        c.timing = {55.0 + i * 0.93, 45.0 - i * 0.71};
        c.restMs = 300.0;
        if (i == 1) c.pulseOverrides[4] = {71.37, 29.11};
        d.cycles.push_back(c);
    }
    const test::SimulatedDial dial(d);
    runTest(dial);
    ASSERT_EQ(evaluations.size(), 12u);

    const std::string path = save("Messwerte", csvPattern);
    const std::vector<std::string> rows = tableRows(readText(path));
    ASSERT_EQ(rows.size(), 13u) << "a header and one row per cycle";
    const std::vector<std::string> header = split(rows[0], ';');
    ASSERT_EQ(header.size(), 7u + 2 * 15);
    EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 9),
              (std::vector<std::string>{"Nr.", "Uhrzeit", "Ziffer", "Impulse", "Frequenz [Hz]",
                                        "Schließanteil nsi [%]", "Laufzeit [ms]",
                                        "Impuls 1 offen [ms]", "Impuls 1 geschlossen [ms]"}));
    EXPECT_EQ(header.back(), "Impuls 15 geschlossen [ms]");

    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i + 1));
        const std::vector<std::string> f = split(rows[i + 1], ';');
        ASSERT_EQ(f.size(), header.size());
        const PulseRecord &e = evaluations[i];
        const test::CycleMoments &m = dial.cycles()[i];
        EXPECT_EQ(f[0], std::to_string(i + 1));
        EXPECT_EQ(f[1], "09:05:07");
        EXPECT_EQ(f[2], std::to_string(pulses[i] % 10));
        EXPECT_EQ(f[3], std::to_string(e.nsiCount / 2));
        EXPECT_EQ(f[3], std::to_string(pulses[i]));
        EXPECT_NEAR(germanNumber(f[4]), e.pulseFrequency, 0.0005);
        EXPECT_EQ(f[5], std::to_string(e.closedPercent));
        EXPECT_NEAR(germanNumber(f[6]), dialMs(m.nsaOpen, m.nsi.front()), 0.005);
        for (int k = 1; k <= 15; ++k) {
            const std::string &open = f[7 + 2 * (k - 1)], &closed = f[8 + 2 * (k - 1)];
            if (k > pulses[i]) {
                EXPECT_EQ(open + closed, "") << "pulse " << k;
                continue;
            }
            EXPECT_NEAR(germanNumber(open), dialMs(m.nsi[2 * k - 1], m.nsi[2 * k - 2]), 0.005)
                << "open, pulse " << k;
            if (k == pulses[i]) {
                EXPECT_EQ(closed, "") << "the last pulse closes into rest";
            } else {
                EXPECT_NEAR(germanNumber(closed), dialMs(m.nsi[2 * k], m.nsi[2 * k - 1]), 0.005)
                    << "closed, pulse " << k;
            }
        }
    }

    // The call README gives reads the same table.
    if (test::commandAvailable("python3")) {
        const auto r = test::runCommand(
            "python3 -c \"import csv, sys; rows = list(csv.reader(open(sys.argv[1], "
            "encoding='utf-8'), delimiter=';')); print(len(rows), len(rows[0]), rows[0][5], "
            "rows[12][3])\" " +
            test::shellQuoted(path));
        EXPECT_EQ(r.output, "13 37 Schließanteil nsi [%] 5\n");
    }
}

// The recording of a test stays after switching off, also across a switch-on
// that found nsi open, and the next test replaces it.
TEST_F(RecordingTest, TheRecordingLastsUntilTheNextTestStarts) {
    test::DialDescription first;
    first.startMs = 100.0;
    first.cycles = {test::DialCycle{}, test::DialCycle{}};
    first.cycles[0].pulses = first.cycles[1].pulses = 3;
    runTest(test::SimulatedDial(first));
    const TestRecording &r = fake.session.recording;
    ASSERT_TRUE(r.exists);
    EXPECT_FALSE(r.running);
    EXPECT_EQ(r.cycles.size(), 2u);
    const std::int64_t firstSwitchOn = r.switchedOnUs;

    // nsi hangs open: no test, and the recording stays.
    fake.lines.level = [](ModemLine) { return 0; };
    fake.controls.at(ctl::testToggle).state = 1;
    ASSERT_TRUE(dispatchControl(fake.session, ctl::testToggle));
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].text, "nsi ist offen oder nicht angeschlossen");
    EXPECT_EQ(r.switchedOnUs, firstSwitchOn);
    EXPECT_EQ(r.cycles.size(), 2u);
    EXPECT_EQ(tableRows(readText(save("nach-Fehlstart", csvPattern))).size(), 3u);

    test::DialDescription second;
    second.startMs = 100.0;
    second.cycles = {test::DialCycle{}};
    second.cycles[0].pulses = 5;
    runTest(test::SimulatedDial(second));
    EXPECT_EQ(r.switchedOnUs, switchedOnUs);
    EXPECT_GT(r.switchedOnUs, firstSwitchOn);
    ASSERT_EQ(r.cycles.size(), 1u);
    const std::vector<std::string> rows = tableRows(readText(save("zweite", csvPattern)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(split(rows[1], ';')[3], "5");
    ASSERT_FALSE(r.changes.empty());
    EXPECT_EQ(r.changes.front().atUs, switchedOnUs) << "nothing of the first test";
}

// A chart opened after ten digits ends the capture but keeps the port open:
// a save then holds the changes up to that moment. The next switch-on goes on
// with the open port, and its recording begins at that switch-on.
TEST_F(RecordingTest, ARecordingSavedWhileThePortIsStillOpenReachesToNow) {
    if (!test::commandAvailable("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is missing";
    test::DialDescription tenFives;
    tenFives.startMs = 100.0;
    test::DialCycle five;
    five.pulses = 5;
    five.restMs = 200.0;
    tenFives.cycles.assign(10, five);
    const test::SimulatedDial dial(tenFives);
    test::followDial(fake, dial);
    switchedOnUs = fake.clock.us();
    fake.events.at(fake.clock.now() + static_cast<int>(dial.endMs()) + 100,
                   {WindowEvent::Kind::Control, ctl::runningTimeButton});
    fake.controls.at(ctl::testToggle).state = 1;
    ASSERT_TRUE(dispatchControl(fake.session, ctl::testToggle));
    ASSERT_EQ(fake.lines.openPort, "COM5") << "the chart ended the capture, not the test";
    ASSERT_TRUE(fake.session.recording.running);
    fake.clock.advance(700);

    const std::string path = save("offen", vcdPattern);
    EXPECT_NE(readText(path).find("\tBeim Speichern lief die Prüfung noch\n"), std::string::npos);
    const ReadBack back = readWithSigrok(path);
    EXPECT_EQ(back.lastTimestamp, fake.clock.us() - switchedOnUs);
    EXPECT_EQ(back.wires.at("nsi"), dialTrace(dial, ModemLine::Dcd, 0));
    EXPECT_EQ(back.wires.at("nsa"), dialTrace(dial, ModemLine::Ri, 0));
    EXPECT_EQ(back.wires.at("RTS"), (WireTrace{{0, 1}}));

    // The toggle again: a new test on the port still open, switched off at the end.
    test::DialDescription oneThree;
    oneThree.startMs = 100.0;
    oneThree.cycles = {test::DialCycle{}};
    oneThree.cycles[0].pulses = 3;
    const test::SimulatedDial next(oneThree);
    runTest(next);
    EXPECT_FALSE(fake.session.recording.overran);
    const ReadBack again = readWithSigrok(save("danach", vcdPattern));
    EXPECT_EQ(again.wires.at("nsi"), dialTrace(next, ModemLine::Dcd, 0));
    EXPECT_EQ(again.wires.at("nsa"), dialTrace(next, ModemLine::Ri, 0));
    EXPECT_EQ(again.lastTimestamp, fake.session.recording.endUs - switchedOnUs);
    EXPECT_EQ(fake.session.recording.cycles.size(), 1u);
}

// A journal that went round before the test was switched off, and a port that
// stopped answering: the dump says so and holds what is known, as sigrok reads it.
struct LossCase {
    const char *name;
    std::uint64_t capacity;  // 0: room without end
    bool portLost;
};

class RecordingLoss : public RecordingTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(RecordingLoss, TheDumpSaysWhatIsMissingAndHoldsWhatIsKnown) {
    if (!test::commandAvailable("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is missing";
    const LossCase &c = GetParam();
    test::DialDescription d;
    d.startMs = 120.0;
    d.cycles = {test::DialCycle{}, test::DialCycle{}};
    d.cycles[0].nsrChangesMs = {-30.0, 985.0};
    const test::SimulatedDial dial(d);
    // Every change of the dial in the order the journal holds them.
    std::vector<std::int64_t> changesUs;
    for (ModemLine line : {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri})
        for (double ms : dial.changes(line)) changesUs.push_back(test::firstMicrosecondOf(ms));
    std::sort(changesUs.begin(), changesUs.end());

    fake.lines.journalCapacity = c.capacity;
    std::int64_t lostAtUs = 0;
    if (c.portLost) {
        // In the middle of the second digit.
        lostAtUs = test::firstMicrosecondOf(dial.cycles()[1].nsi[9]) + 3000;
        fake.lines.unansweredFromUs = fake.clock.us() + lostAtUs;
    }
    runTest(dial);

    const std::string path = save("Aufzeichnung", vcdPattern);
    const std::string text = readText(path);
    const TestRecording &r = fake.session.recording;
    // Two entries at switching on (the levels before and after RTS rose), and
    // one per change up to the loss of the port.
    constexpr std::uint64_t atSwitchOn = 2;
    const auto journalled = static_cast<std::uint64_t>(
        std::count_if(changesUs.begin(), changesUs.end(),
                      [&](std::int64_t us) { return !c.portLost || us < lostAtUs; }));
    const std::uint64_t written = atSwitchOn + journalled;
    std::int64_t firstUs = 0;
    if (c.capacity != 0) {
        ASSERT_TRUE(r.overran);
        EXPECT_EQ(r.lostChanges, written - c.capacity);
        firstUs = changesUs[written - c.capacity - atSwitchOn];
        const std::string note = "\tDas Journal der Leitungen ist übergelaufen: " +
                                 std::to_string(written - c.capacity) +
                                 " Wechsel fehlen; die Aufzeichnung beginnt beim ältesten "
                                 "erhaltenen Wechsel, ";
        EXPECT_NE(text.find(note), std::string::npos) << text.substr(0, 900);
        EXPECT_NE(text.find("$enddefinitions $end\n#" + std::to_string(firstUs) + "\n"),
                  std::string::npos)
            << "the dump begins at the oldest change held";
    }
    std::int64_t endUs = fake.clock.us() - switchedOnUs;
    if (c.portLost) {
        ASSERT_TRUE(r.portLost);
        endUs = lostAtUs - 1;
        EXPECT_NE(text.find("\tDer Port antwortete nicht mehr; nach "), std::string::npos);
    }
    EXPECT_EQ(r.endUs - switchedOnUs, endUs);

    // sigrok starts at the first timestamp.
    const ReadBack back = readWithSigrok(path);
    EXPECT_EQ(back.lastTimestamp, endUs - firstUs);
    for (const auto &[wire, line] :
         {std::pair{"nsi", ModemLine::Dcd}, std::pair{"nsr", ModemLine::Dsr},
          std::pair{"nsa", ModemLine::Ri}}) {
        WireTrace expected = dialTrace(dial, line, firstUs);
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [&](const auto &e) { return e.first >= endUs - firstUs; }),
                       expected.end());
        EXPECT_EQ(back.wires.at(wire), expected) << wire;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingLoss,
                         ::testing::Values(LossCase{"journalOverran", 25, false},
                                           LossCase{"portLost", 0, true},
                                           LossCase{"both", 30, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvl
