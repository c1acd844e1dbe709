// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the event loop, the command table and the layouts.
#include <gtest/gtest.h>

#include <optional>

#include "app/dispatch.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"
#include "tests/support/initial_window.h"
#include "tests/support/simulated_dial.h"

namespace kvl {
namespace {

using test::commandControls;
using WE = WindowEvent;

// The credit line, the ten-cycle row and its frame: visible together in the
// measurement and evaluation layouts, hidden in the help layout.
std::vector<int> evaluationRow() {
    // The fixed controls of the row; the frame bars are added as an inclusive range from first to
    // last.
    std::vector<int> ids = {ctl::creditLabel, ctl::tenCycleLabel, ctl::runningTimeButton,
                            ctl::pulsePauseButton, ctl::leaveEvaluationButton};
    for (int bar = ctl::firstEvaluationFrameBar; bar <= ctl::lastEvaluationFrameBar; ++bar)
        ids.push_back(bar);
    // The test protocol beside the two charts, with its frame.
    ids.push_back(ctl::protocolButton);
    for (int bar = ctl::firstProtocolFrameBar; bar <= ctl::lastProtocolFrameBar; ++bar)
        ids.push_back(bar);
    return ids;
}

// A fixture holding a FakePlatform whose window is preset as at start-up; the helpers read
// controls by id. c refers into fake and is declared after it, so it is bound only once fake
// exists.
class Shell : public ::testing::Test {
protected:
    void SetUp() override { test::presetInitialWindow(c); }

    bool visible(int id) const { return c.isVisible(id); }
    bool enabled(int id) const { return c.isEnabled(id); }
    std::string text(int id) const { return c.text(id); }
    // The user presses the toggle: it changes its state, then its event arrives.
    bool pressToggle() {
        // The state is flipped before the event arrives, as the toolkit does: dispatch reads the
        // new state, 1 to switch on and 0 to switch off.
        c.at(ctl::testToggle).state = c.state(ctl::testToggle) ? 0 : 1;
        return dispatchControl(fake.session, ctl::testToggle);
    }
    // In the measurement layout the page button's text is empty;
    // PageButtonOutsideTheHelpLayoutDoesNothing depends on this.
    void expectMeasurementLayout() {
        EXPECT_TRUE(visible(ctl::stripScrollArea));
        EXPECT_FALSE(visible(ctl::helpPicture));
        EXPECT_FALSE(visible(ctl::helpPageButton));
        EXPECT_FALSE(visible(ctl::dialTable));
        EXPECT_EQ(text(ctl::helpPageButton), "");
        for (int id : evaluationRow()) EXPECT_TRUE(visible(id)) << "control " << id;
    }
    void expectHelpPage(const std::string &page) {
        EXPECT_EQ(text(ctl::helpPageButton), page);
        EXPECT_TRUE(visible(ctl::helpPageButton));
        EXPECT_FALSE(visible(ctl::stripScrollArea));
        for (int id : evaluationRow()) EXPECT_FALSE(visible(id)) << "control " << id;
        // Page 3/3 shows the dial table in place of the help picture; pages 1 and 2 are also
        // checked for their picture.
        const bool tablePage = page == "3/3";
        EXPECT_EQ(visible(ctl::dialTable), tablePage) << page;
        EXPECT_EQ(visible(ctl::helpPicture), !tablePage) << page;
        if (page == "1/3") {
            EXPECT_EQ(c.picture(ctl::helpPicture), pic::wiringPicture);
        }
        if (page == "2/3") {
            EXPECT_EQ(c.picture(ctl::helpPicture), pic::relayInterfacePicture);
        }
    }
    // The toggle is left out of the loop because it stays enabled in both states, so that a
    // running test can always be switched off.
    void expectCommandsEnabled(bool on) {
        for (int id : commandControls)
            if (id != ctl::testToggle) {
                EXPECT_EQ(enabled(id), on) << "command " << id;
            }
        EXPECT_TRUE(enabled(ctl::testToggle));
    }
    void setBounce(const std::string &answer) {
        fake.dialogs.inputAnswers.push_back(answer);
        // The ASSERT ends only this helper on failure; the calling test goes on and fails at its
        // own checks.
        ASSERT_TRUE(dispatchControl(fake.session, ctl::bounceButton));
    }

    test::FakePlatform fake;
    test::FakeControls &c = fake.controls;
};

// --- layouts -----------------------------------------------------------

TEST_F(Shell, HelpButtonShowsPageOneAndKeepsTheCommands) {
    // Disabled beforehand to show that switching layouts leaves enabled states as they were.
    c.setEnabled(ctl::runningTimeButton, false);
    ASSERT_TRUE(dispatchControl(fake.session, ctl::helpButton));
    expectHelpPage("1/3");
    expectCommandsEnabled(true);
    EXPECT_FALSE(enabled(ctl::runningTimeButton)) << "enabled states are not the layout's";
}

TEST_F(Shell, HelpPagesCycleAndWrap) {
    dispatchControl(fake.session, ctl::helpButton);
    // After page one the page button steps 2/3, 3/3 and then wraps to 1/3.
    for (const char *page : {"2/3", "3/3", "1/3", "2/3", "3/3", "1/3"}) {
        ASSERT_TRUE(dispatchControl(fake.session, ctl::helpPageButton));
        expectHelpPage(page);
    }
}

// The wiring page names the adapter of the selected port and how its lines
// were followed in its latest use; what is not known is left out.
struct AdapterCase {
    const char *name;
    std::string port;
    AdapterIdentity identity;
    LineTiming timing;
    std::string text;
};

// A known timing; pollMs is 0 when the lines are waited on and 1 when they are polled, which the
// expected text reads as every 1 ms. An empty optional leaves its part out of the text.
LineTiming timing(bool waits, std::optional<bool> counters, std::optional<bool> lowLatency,
                  std::optional<bool> realtime) {
    LineTiming t;
    t.known = true;
    t.waits = waits;
    t.pollMs = waits ? 0 : 1;
    t.countersUsed = counters;
    t.lowLatency = lowLatency;
    t.realtime = realtime;
    return t;
}

// An empty product name drops the parentheses, a default (unknown) timing drops the whole lines
// part, an empty identity leaves only the port name, and an empty port gives the no-port text even
// though an identity is registered for it.
const AdapterCase adapterCases[] = {
    {"FtdiAfterATest",
     "COM5",
     {"/dev/ttyUSB0", "ftdi_sio", "0403", "6001", "FT232R USB UART"},
     timing(true, true, true, true),
     "COM5: /dev/ttyUSB0, Treiber ftdi_sio, USB 0403:6001 (FT232R USB UART); Leitungen: wartet "
     "auf Änderungen, Zähler genutzt, FTDI Low Latency gesetzt, mit Echtzeit-Priorität"},
    {"Cp210xPolled",
     "COM6",
     {"/dev/ttyUSB1", "cp210x", "10c4", "ea60", ""},
     timing(false, false, std::nullopt, false),
     "COM6: /dev/ttyUSB1, Treiber cp210x, USB 10c4:ea60; Leitungen: alle 1 ms abgefragt, Zähler "
     "nicht genutzt, ohne Echtzeit-Priorität"},
    {"BuiltInUartNotYetUsed",
     "COM1",
     {"/dev/ttyS0", "serial8250", "", "", ""},
     {},
     "COM1: /dev/ttyS0, Treiber serial8250"},
    {"NothingKnown", "COM7", {}, {}, "COM7"},
    {"NoPort", "", {"/dev/ttyUSB0", "ftdi_sio", "", "", ""}, {}, "Kein COM Port gewählt"},
};

class AdapterLine : public Shell, public ::testing::WithParamInterface<AdapterCase> {};

TEST_P(AdapterLine, StandsOnTheWiringPageOnly) {
    const AdapterCase &a = GetParam();
    fake.session.selectedPort = a.port;
    fake.lines.identities[a.port] = a.identity;
    fake.lines.timings[a.port] = a.timing;

    // Help opens on page 1/3, the only page that shows the adapter label.
    ASSERT_TRUE(dispatchControl(fake.session, ctl::helpButton));
    EXPECT_TRUE(visible(ctl::adapterLabel));
    EXPECT_EQ(text(ctl::adapterLabel), a.text);
    for (const char *page : {"2/3", "3/3", "1/3"}) {
        ASSERT_TRUE(dispatchControl(fake.session, ctl::helpPageButton));
        EXPECT_EQ(visible(ctl::adapterLabel), std::string(page) == "1/3") << page;
    }
    // Paging does not rebuild the text: it reads the same after a full round.
    EXPECT_EQ(text(ctl::adapterLabel), a.text);
    // The ideal dial command returns to the measurement layout, which hides the label.
    ASSERT_TRUE(dispatchControl(fake.session, ctl::idealDialButton));
    EXPECT_FALSE(visible(ctl::adapterLabel)) << "in the measurement layout";
}

INSTANTIATE_TEST_SUITE_P(Adapters, AdapterLine, ::testing::ValuesIn(adapterCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A third press of help after reaching the table starts again at page 1/3 instead of stepping on.
TEST_F(Shell, HelpButtonOnTheTablePageStartsAgainAtPageOne) {
    dispatchControl(fake.session, ctl::helpButton);
    dispatchControl(fake.session, ctl::helpPageButton);
    dispatchControl(fake.session, ctl::helpPageButton);
    ASSERT_TRUE(visible(ctl::dialTable));
    dispatchControl(fake.session, ctl::helpButton);
    expectHelpPage("1/3");
}

TEST_F(Shell, PageButtonOutsideTheHelpLayoutDoesNothing) {
    // Its text is empty in the measurement layout, which reads as no page.
    ASSERT_TRUE(dispatchControl(fake.session, ctl::helpPageButton));
    expectMeasurementLayout();
    // Nothing was drawn: an empty page text is not read as any page.
    EXPECT_TRUE(c.pictureLog.empty());
}

TEST_F(Shell, PrintingKeepsTheHelpLayout) {
    dispatchControl(fake.session, ctl::helpButton);
    dispatchControl(fake.session, ctl::helpPageButton);
    // Printing leaves the help layout and its page as they were.
    ASSERT_TRUE(dispatchControl(fake.session, ctl::printButton));
    expectHelpPage("2/3");
}

// Controls whose action returns to the measurement layout first.
class BackToMeasurement : public Shell, public ::testing::WithParamInterface<int> {};

TEST_P(BackToMeasurement, FromTheTablePage) {
    dispatchControl(fake.session, ctl::helpButton);
    dispatchControl(fake.session, ctl::helpPageButton);
    dispatchControl(fake.session, ctl::helpPageButton);
    // Makes sure the table page was really reached before the command is tried.
    ASSERT_EQ(text(ctl::helpPageButton), "3/3");

    ASSERT_TRUE(dispatchControl(fake.session, GetParam()));
    expectMeasurementLayout();
}

// Names each instance by the numeric control id.
INSTANTIATE_TEST_SUITE_P(Commands, BackToMeasurement,
                         ::testing::Values(ctl::idealDialButton, ctl::saveButton),
                         [](const auto &info) { return std::to_string(info.param); });

TEST_F(Shell, ToggleInTheHelpLayoutReturnsToMeasurementThenSwitchesOn) {
    dispatchControl(fake.session, ctl::helpButton);
    // No port is selected, so after returning to the measurement layout switching on only changes
    // the toggle's look.
    ASSERT_TRUE(pressToggle());
    expectMeasurementLayout();
    EXPECT_EQ(text(ctl::testToggle), "Prüfung AUSSCHALTEN");
}

// --- switching the test on and off ---------------------------------------

TEST_F(Shell, WithoutAPortTheToggleOnlyChangesItsLook) {
    // EP5 is set here so that switching off can be seen to put it back to EP1 with a delay of 0.
    setBounce("5");
    ASSERT_TRUE(pressToggle());
    EXPECT_EQ(text(ctl::testToggle), "Prüfung AUSSCHALTEN");
    EXPECT_EQ(c.state(ctl::testToggle), 1);
    expectCommandsEnabled(false);
    EXPECT_TRUE(fake.lines.openAttempts.empty());
    EXPECT_TRUE(fake.lines.rtsCalls.empty());
    EXPECT_TRUE(fake.dialogs.boxes.empty());
    // Without a port no capture starts, so no event is waited for.
    EXPECT_EQ(fake.events.waits, 0) << "no capture without a port";

    ASSERT_TRUE(pressToggle());
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    expectCommandsEnabled(true);
    // Switching off puts the bounce compensation back to its default.
    EXPECT_EQ(text(ctl::bounceButton), "EP1");
    EXPECT_EQ(fake.record.bounceDelay, 0);
}

struct NsiOpenCase {
    const char *name;
    bool portUsable;
};

class NsiOpen : public Shell, public ::testing::WithParamInterface<NsiOpenCase> {};

TEST_P(NsiOpen, TellsOnceAndReturnsToTestOff) {
    fake.session.selectedPort = "COM5";
    if (GetParam().portUsable) fake.lines.usable = {"COM5"};
    std::optional<std::int32_t> dcdReadAt;
    // All lines read 0, so nsi (DCD) reads open; the first DCD read records the time on the fake
    // clock.
    fake.lines.level = [&](ModemLine line) {
        if (line == ModemLine::Dcd && !dcdReadAt) dcdReadAt = fake.clock.now();
        return 0;
    };
    setBounce("5");
    // Taken after the bounce box so that the 100 ms is measured from the press of the toggle.
    const std::int32_t pressedAt = fake.clock.now();

    ASSERT_TRUE(pressToggle());

    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Keine Prüfung möglich !");
    EXPECT_EQ(fake.dialogs.boxes[0].text, "nsi ist offen oder nicht angeschlossen");
    EXPECT_EQ(fake.lines.openAttempts, std::vector<std::string>{"COM5"});
    // RTS is raised exactly once and the one sleep follows it, so the contact read happens on a
    // settled line.
    EXPECT_EQ(fake.lines.rtsCalls, std::vector<bool>{true});
    EXPECT_EQ(fake.clock.sleeps, std::vector<int>{100}) << "RTS settles 100 ms before the read";
    if (GetParam().portUsable) {
        ASSERT_TRUE(dcdReadAt.has_value());
        // DCD is read no sooner than 100 ms after the press.
        EXPECT_GE(tickDiff(*dcdReadAt, pressedAt), 100);
    }
    EXPECT_EQ(fake.events.waits, 0) << "the capture must not start";
    EXPECT_EQ(c.state(ctl::testToggle), 0);
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    // The port opened for the check is closed before the window returns to test off.
    EXPECT_TRUE(fake.lines.openPort.empty()) << "the port is closed again";
    expectCommandsEnabled(true);
    EXPECT_EQ(text(ctl::bounceButton), "EP1");
    EXPECT_EQ(fake.record.bounceDelay, 0);
}

// Only the usable-port case is run.
INSTANTIATE_TEST_SUITE_P(Dials, NsiOpen, ::testing::Values(NsiOpenCase{"ContactOpen", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A port that cannot be opened is no matter of the dial: the box says why
// and what to do, the lines are not driven, and the window is back in the
// test-off state.
struct RefusedCase {
    const char *name;
    PortRefusal refusal;
    std::string text;
};

// A refusal on /dev/ttyUSB0; the user name is filled only for NoPermission, the one reason whose
// text names the user.
PortRefusal refusal(PortRefusal::Reason reason, int pid = 0, std::string holder = "",
                    std::string lock = "") {
    PortRefusal r;
    r.reason = reason;
    r.device = "/dev/ttyUSB0";
    r.holderPid = pid;
    r.holderName = std::move(holder);
    r.lockFile = std::move(lock);
    if (reason == PortRefusal::Reason::NoPermission) r.userName = "anna";
    return r;
}

// InUse without a holder gives the general other-program text; LockedByOther names the lock file,
// the holder and its pid.
const RefusedCase refusedCases[] = {
    {"NoPermission", refusal(PortRefusal::Reason::NoPermission),
     "COM5 (/dev/ttyUSB0): keine Berechtigung !\nAbhilfe: den Benutzer anna in die Gruppe dialout "
     "aufnehmen: sudo adduser anna dialout\ndanach neu anmelden."},
    {"ModemManager", refusal(PortRefusal::Reason::InUse, 812, "ModemManager"),
     "COM5 (/dev/ttyUSB0) wird von ModemManager (Prozess 812) benutzt !\nAbhilfe: einige "
     "Sekunden warten oder ModemManager den Adapter per udev-Regel "
     "(ENV{ID_MM_DEVICE_IGNORE}=\"1\") nicht mehr prüfen lassen."},
    {"Brltty", refusal(PortRefusal::Reason::InUse, 377, "brltty"),
     "COM5 (/dev/ttyUSB0) wird von brltty (Prozess 377) benutzt !\nAbhilfe: ohne Braillezeile "
     "brltty entfernen: sudo apt remove brltty"},
    {"ExclusiveTty", refusal(PortRefusal::Reason::InUse),
     "COM5 (/dev/ttyUSB0) wird von einem anderen Programm benutzt !\nAbhilfe: das andere "
     "Programm beenden."},
    {"LockFile",
     refusal(PortRefusal::Reason::LockedByOther, 4711, "minicom", "/run/lock/LCK..ttyUSB0"),
     "COM5 (/dev/ttyUSB0) ist durch die Sperrdatei /run/lock/LCK..ttyUSB0 von minicom (Prozess "
     "4711) belegt !\nAbhilfe: das andere Programm beenden."},
    {"Console", refusal(PortRefusal::Reason::Console),
     "COM5 (/dev/ttyUSB0) ist die Konsole des Systems und wird nie geöffnet !\nAbhilfe: einen "
     "anderen COM Port (USB-Adapter) verwenden."},
    {"StillHung", refusal(PortRefusal::Reason::StillReleasing),
     "COM5 (/dev/ttyUSB0) antwortet nicht und ist noch nicht freigegeben !\nAbhilfe: den Adapter "
     "aus- und wieder einstecken."},
    {"Unplugged", refusal(PortRefusal::Reason::Missing),
     "COM5 (/dev/ttyUSB0) ist nicht vorhanden !\nAbhilfe: den Adapter einstecken."},
};

class RefusedPort : public Shell, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPort, SaysWhyInsteadOfBlamingTheDial) {
    fake.session.selectedPort = "COM5";
    fake.lines.refusals = {{"COM5", GetParam().refusal}};
    // Every line reads 1, so the box can only come from the refusal and not from an open nsi.
    fake.lines.level = [](ModemLine) { return 1; };
    setBounce("5");

    ASSERT_TRUE(pressToggle());

    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Keine Prüfung möglich !");
    EXPECT_EQ(fake.dialogs.boxes[0].text, GetParam().text);
    EXPECT_EQ(fake.lines.openAttempts, std::vector<std::string>{"COM5"});
    // The port never opened, so RTS is not touched and nothing waits for it to settle.
    EXPECT_TRUE(fake.lines.rtsCalls.empty()) << "RTS of a port not opened";
    EXPECT_TRUE(fake.clock.sleeps.empty());
    EXPECT_EQ(fake.events.waits, 0) << "the capture must not start";
    EXPECT_EQ(c.state(ctl::testToggle), 0);
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    expectCommandsEnabled(true);
    EXPECT_EQ(text(ctl::bounceButton), "EP1");
    EXPECT_EQ(fake.record.bounceDelay, 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, RefusedPort, ::testing::ValuesIn(refusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A test that runs: nsi closed, nsr as given. The user releases the toggle
// 300 ms later; a capture that samples the fake lines sees the release
// through the scheduled event, one that returns at once is handled too.
class RunningTest : public Shell, public ::testing::WithParamInterface<int> {
protected:
    // A snapshot of the window and the lines taken at one moment of the capture.
    struct Look {
        std::string toggleText;
        std::vector<bool> locked;  // 110..160 disabled
        // Starts true and is ANDed in look(), so it stays true only when all four evaluation
        // buttons are disabled.
        bool evaluationLocked = false;
        std::string openPort;
        bool rts = false;
        int bounceDelay = -1;
    };
    Look look() const {
        // evaluationLocked is seeded with true here; the bounceDelay of -1 set in the struct is
        // always replaced by the record's value.
        Look l{text(ctl::testToggle),  {}, true, fake.lines.openPort, fake.lines.rts,
               fake.record.bounceDelay};
        for (int id : commandControls)
            if (id != ctl::testToggle) l.locked.push_back(!enabled(id));
        for (int id : {ctl::runningTimeButton, ctl::pulsePauseButton, ctl::leaveEvaluationButton,
                       ctl::protocolButton})
            l.evaluationLocked = l.evaluationLocked && !enabled(id);
        return l;
    }
    void SetUp() override {
        Shell::SetUp();
        fake.session.selectedPort = "COM5";
        fake.lines.usable = {"COM5"};
        // DCD reads 1 (nsi closed) and DSR reads the parameter (nsr); the first DSR read takes a
        // snapshot of the state the window is in at that moment.
        fake.lines.level = [this](ModemLine line) {
            if (line == ModemLine::Dsr && !atNsrRead) atNsrRead = look();
            if (line == ModemLine::Dcd) return 1;
            if (line == ModemLine::Dsr) return GetParam();
            return 0;
        };
        // The user's release of the toggle, delivered 300 ms after the start.
        fake.events.at(fake.clock.now() + 300, {WE::Kind::Control, ctl::testToggle});
        // The first delivery takes a snapshot of the state the capture runs in. Setting the
        // toggle's state to 0 before its event is delivered makes dispatch read that event as
        // switching off.
        fake.events.beforeDelivery = [this](const WE &e) {
            if (!atFirstWait) atFirstWait = look();
            if (e.kind == WE::Kind::Control && e.control == ctl::testToggle)
                c.at(ctl::testToggle).state = 0;
        };
    }
    std::optional<Look> atNsrRead;
    // Left empty when the capture returns without pumping events, so the checks on it are skipped.
    std::optional<Look> atFirstWait;
};

TEST_P(RunningTest, StartsInTheTestRunningStateAndEndsSwitchedOff) {
    const int nsr = GetParam();
    // EP4 gives a bounce delay of 4 - 1 = 3 while the capture runs.
    setBounce("4");
    // A stale scroll position that the start of the test must reset to 0.
    c.setScrollPosition(ctl::stripScrollArea, 2900);

    ASSERT_TRUE(pressToggle());

    EXPECT_TRUE(fake.dialogs.boxes.empty());
    EXPECT_EQ(fake.lines.openAttempts, std::vector<std::string>{"COM5"});
    ASSERT_TRUE(atNsrRead.has_value());
    EXPECT_EQ(atNsrRead->toggleText, "Prüfung AUSSCHALTEN");
    EXPECT_EQ(atNsrRead->locked, std::vector<bool>(6, true));
    EXPECT_TRUE(atNsrRead->rts);
    if (atFirstWait) {  // the capture pumped events: the state it ran in
        EXPECT_EQ(atFirstWait->toggleText, "Prüfung AUSSCHALTEN");
        EXPECT_EQ(atFirstWait->locked, std::vector<bool>(6, true));
        EXPECT_TRUE(atFirstWait->evaluationLocked);
        EXPECT_EQ(atFirstWait->openPort, "COM5");
        EXPECT_EQ(atFirstWait->bounceDelay, 3) << "the capture runs with the chosen compensation";
    }

    // What the capture was handed.
    EXPECT_EQ(c.picture(ctl::nsiLamp), pic::contactLampOn);
    EXPECT_EQ(c.picture(ctl::nsrLamp), nsr ? pic::contactLampOn : pic::contactLampOff);
    EXPECT_EQ(fake.record.nsiState, 1);
    EXPECT_EQ(fake.record.nsrState, nsr);
    EXPECT_EQ(fake.record.stripSlot, 0);
    // The strip area's inner width as the start of the test sets it.
    EXPECT_EQ(c.scrollInnerWidth(ctl::stripScrollArea), 1450);
    EXPECT_EQ(c.scrollPosition(ctl::stripScrollArea), 0);
    EXPECT_EQ(c.picture(ctl::stripView(1)), pic::blankStrip);
    for (int id : {ctl::runningTimeButton, ctl::pulsePauseButton, ctl::leaveEvaluationButton,
                   ctl::protocolButton})
        EXPECT_FALSE(enabled(id)) << "control " << id << " stays locked until ten cycles";

    // The toggle's release ran switchTestOff once.
    EXPECT_EQ(c.state(ctl::testToggle), 0);
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    EXPECT_TRUE(fake.lines.openPort.empty());
    // The single release closes the port exactly once.
    EXPECT_EQ(fake.lines.closes, 1);
    expectCommandsEnabled(true);
    EXPECT_EQ(text(ctl::bounceButton), "EP1");
    EXPECT_EQ(fake.record.bounceDelay, 0);
    expectMeasurementLayout();
}

TEST_P(RunningTest, ASecondTestStartsLikeTheFirst) {
    ASSERT_TRUE(pressToggle());
    // A fresh release for the second run; the snapshot is cleared so that it shows the second
    // start and not the first.
    fake.events.at(fake.clock.now() + 300, {WE::Kind::Control, ctl::testToggle});
    atNsrRead.reset();
    ASSERT_TRUE(pressToggle());
    EXPECT_TRUE(fake.dialogs.boxes.empty());
    EXPECT_EQ(fake.lines.openAttempts.size(), 2u);
    ASSERT_TRUE(atNsrRead.has_value());
    EXPECT_EQ(atNsrRead->toggleText, "Prüfung AUSSCHALTEN");
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    EXPECT_TRUE(fake.lines.openPort.empty());
}

INSTANTIATE_TEST_SUITE_P(NsrLevels, RunningTest, ::testing::Values(0, 1),
                         [](const auto &info) { return "nsr" + std::to_string(info.param); });

// --- a port that stops answering ---------------------------------------------

// The adapter is pulled out in the middle of a digit: the test ends as
// switching off ends it, says why, draws nothing from the silence, and after
// the adapter is back the next test works.
TEST_F(Shell, APortThatStopsAnsweringEndsTheTestAndTheNextOneWorks) {
    fake.session.selectedPort = "COM5";
    fake.lines.usable = {"COM5"};
    fake.record.soundAvailable = 1;
    test::DialDescription d;
    // One default cycle, that is a digit 0.
    d.cycles = {test::DialCycle{}};  // a digit 0
    const test::SimulatedDial dial(d);
    // Makes the fake lines follow the simulated dial's changes over time.
    test::followDial(fake, dial);
    // Time in microseconds: 5000 µs after the tenth nsi change (index 9), so the loss falls in the
    // middle of the digit.
    const std::int64_t lostAt =
        fake.clock.us() + static_cast<std::int64_t>(dial.cycles()[0].nsi[9] * 1000) + 5000;
    fake.lines.unansweredFromUs = lostAt;
    setBounce("3");
    std::optional<std::string> portAtBox;
    // Records which port is held at the moment the box is shown, to prove that the port was
    // released before the box waits.
    fake.dialogs.onMessageBox = [&](const test::FakeDialogs::Box &) {
        portAtBox = fake.lines.openPort;
    };

    ASSERT_TRUE(pressToggle());

    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Keine Prüfung möglich !");
    EXPECT_EQ(fake.dialogs.boxes[0].text, "Der COM Port antwortet nicht mehr (Adapter getrennt ?)");
    ASSERT_TRUE(portAtBox.has_value());
    EXPECT_EQ(*portAtBox, "") << "the port is let go before the box waits for the user";
    // The loss is noticed within 10 ms of the lines going silent.
    EXPECT_LE(fake.clock.us() - lostAt, 10 * 1000) << "ended at the first look after the loss";
    EXPECT_TRUE(fake.lines.openPort.empty());
    EXPECT_EQ(fake.lines.closes, 1);
    EXPECT_EQ(c.state(ctl::testToggle), 0);
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    expectCommandsEnabled(true);
    EXPECT_EQ(text(ctl::bounceButton), "EP1");
    EXPECT_EQ(fake.record.bounceDelay, 0);
    // Nothing was measured from the failure.
    EXPECT_EQ(fake.record.stripSlot, 0);
    EXPECT_EQ(c.picture(ctl::stripView(1)), pic::blankStrip);
    EXPECT_EQ(text(ctl::frequencyReadout), "0,0");
    EXPECT_EQ(fake.record.cycleEvaluated, 0);
    // The ten changes seen before the loss; no opening is added at the moment the lines fell
    // silent.
    EXPECT_EQ(fake.record.nsiCount, 10) << "the changes up to the loss, and no made-up opening";
    // The levels of the moment of the loss are no longer the lines'.
    for (const int lamp : {ctl::nsaLamp, ctl::nsrLamp, ctl::nsiLamp})
        EXPECT_EQ(c.picture(lamp), pic::contactLampOff) << "lamp " << lamp;

    // The adapter is plugged in again.
    fake.lines.unansweredFromUs.reset();
    // A new simulated dial on the same description; the release is scheduled 300 ms after it ends,
    // so one full cycle gets through.
    const test::SimulatedDial again(d);
    test::followDial(fake, again);
    fake.events.at(fake.clock.now() + static_cast<int>(again.endMs()) + 300,
                   {WE::Kind::Control, ctl::testToggle});
    ASSERT_TRUE(pressToggle());
    // Still the one box of the first run: the second run adds none.
    EXPECT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.lines.openAttempts.size(), 2u);
    // One cycle measured: one strip slot, 20 changes and 10.0 Hz.
    EXPECT_EQ(fake.record.stripSlot, 1);
    EXPECT_EQ(text(ctl::frequencyReadout), "10.0");
    EXPECT_EQ(fake.record.nsiCount, 20);
    EXPECT_TRUE(fake.lines.openPort.empty());
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    expectCommandsEnabled(true);
}

// A port that does not answer at all reads every line as 0: nsi reads open.
TEST_F(Shell, APortThatDoesNotAnswerAtSwitchOnGivesNoTest) {
    fake.session.selectedPort = "COM5";
    fake.lines.usable = {"COM5"};
    // DCD would read closed, but since the port answers from no moment on, every line reads 0 and
    // nsi is taken as open.
    fake.lines.level = [](ModemLine line) { return line == ModemLine::Dcd ? 1 : 0; };
    fake.lines.unansweredFromUs = fake.clock.us();
    ASSERT_TRUE(pressToggle());
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Keine Prüfung möglich !");
    EXPECT_EQ(fake.dialogs.boxes[0].text, "nsi ist offen oder nicht angeschlossen");
    EXPECT_EQ(fake.events.waits, 0) << "the capture must not start";
    EXPECT_TRUE(fake.lines.openPort.empty());
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
}

// --- bounce compensation ---------------------------------------------------

struct BounceCase {
    std::vector<std::string> answers;  // "" is also what a cancelled box returns
    int value;
};

class BounceBox : public Shell, public ::testing::WithParamInterface<BounceCase> {};

// The box comes back until an answer gives a value from 1 to 10; the label reads EP plus the value
// and the delay is the value minus 1.
TEST_P(BounceBox, AsksUntilAValueFromOneToTen) {
    for (const auto &a : GetParam().answers) fake.dialogs.inputAnswers.push_back(a);
    ASSERT_TRUE(dispatchControl(fake.session, ctl::bounceButton));

    // Exactly one box for each queued answer, so the last answer is the one taken.
    ASSERT_EQ(fake.dialogs.inputs.size(), GetParam().answers.size());
    EXPECT_EQ(fake.dialogs.inputOverruns, 0);
    for (const auto &box : fake.dialogs.inputs) {
        EXPECT_EQ(box.title, "Vorsicht !  Nur zur Fehlereigrenzung ändern !");
        EXPECT_EQ(box.prompt, "1ms ist Norm, 2-10 möglich (ungenaue Gesamtprüfung!)");
        EXPECT_EQ(box.defaultText, "1");
    }
    EXPECT_EQ(text(ctl::bounceButton), "EP" + std::to_string(GetParam().value));
    EXPECT_EQ(fake.record.bounceDelay, GetParam().value - 1);
}

// A leading blank and trailing text after the digits are accepted; 0, 11, negatives, a number too
// large for an int, non-numbers and empty answers (also a cancelled box) each ask again. The
// expected values of the prefixed answers are as listed.
INSTANTIATE_TEST_SUITE_P(Answers, BounceBox,
                         ::testing::Values(BounceCase{{"1"}, 1}, BounceCase{{"5"}, 5},
                                           BounceCase{{"10"}, 10}, BounceCase{{" 7"}, 7},
                                           BounceCase{{"7ms"}, 7}, BounceCase{{"\t$A"}, 10},
                                           BounceCase{{"%11"}, 3}, BounceCase{{"0", "2"}, 2},
                                           BounceCase{{"11", "3"}, 3}, BounceCase{{"abc", "4"}, 4},
                                           BounceCase{{"", "6"}, 6}, BounceCase{{"-3", "8"}, 8},
                                           BounceCase{{"99999999999", "9"}, 9},
                                           BounceCase{{"", "0", "11", "x", "-1", "$B", "2"}, 2}));

// --- the evaluation layout -------------------------------------------------

TEST_F(Shell, LeavingTheEvaluationRestoresTheCommandsButNotTheTest) {
    // A chart opened while a test ran: the capture ended with the chart
    // button, the port is still held and the toggle is released.
    fake.lines.usable = {"COM5"};
    // The port is opened and RTS raised straight on the fake, as a test that is still running
    // leaves them.
    fake.lines.openContactPort("COM5");
    fake.lines.setRts(true);
    c.setText(ctl::testToggle, "Prüfung AUSSCHALTEN");
    c.at(ctl::testToggle).state = 1;  // the toggle's state is not this action's
    // Every command except exit disabled, as while a test runs.
    for (int id : commandControls)
        if (id != ctl::exitButton) c.setEnabled(id, false);
    c.setVisible(ctl::stripScrollArea, false);
    c.setVisible(ctl::runningTimeChartView, true);

    // Leaving enables every command and swaps the charts for the strip. It resets the toggle's
    // text but leaves its state at 1 and the port open with no close, since the test is not
    // switched off.
    ASSERT_TRUE(dispatchControl(fake.session, ctl::leaveEvaluationButton));

    for (int id : commandControls) EXPECT_TRUE(enabled(id)) << "command " << id;
    EXPECT_FALSE(visible(ctl::runningTimeChartView));
    EXPECT_FALSE(visible(ctl::pulsePauseChartView));
    EXPECT_TRUE(visible(ctl::stripScrollArea));
    EXPECT_EQ(text(ctl::testToggle), "Prüfung EINSCHALTEN");
    EXPECT_EQ(c.state(ctl::testToggle), 1);
    EXPECT_EQ(fake.lines.openPort, "COM5");
    EXPECT_EQ(fake.lines.closes, 0);
}

// --- the event loop ---------------------------------------------------------

struct LoopCase {
    const char *name;
    std::vector<WE> events;
    bool helpShown;      // did helpButton's action run?
    std::string page;    // the page button's text afterwards
    // Dispatch stops right after exit or close, so events queued after them are never taken.
    int eventsConsumed;  // the loop must stop right after the ending event
};

class EventLoop : public Shell, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(EventLoop, RunsEachControlOnceAndEndsOnExitOrClose) {
    std::int32_t at = fake.clock.now();
    // Events are scheduled one tick apart so they arrive in the given order.
    for (const WE &e : GetParam().events) fake.events.at(at++, e);

    runEventLoop(fake.session);

    EXPECT_EQ(visible(ctl::helpPicture), GetParam().helpShown);
    EXPECT_EQ(text(ctl::helpPageButton), GetParam().page);
    EXPECT_EQ(fake.events.waits, GetParam().eventsConsumed);
    // Every wait in the idle loop passes -1, meaning no time limit.
    for (int limit : fake.events.waitLimits) EXPECT_EQ(limit, -1) << "the idle loop has no limit";
}

const WE close{WE::Kind::Close, 0};
const WE other{WE::Kind::Other, 0};
WE control(int id) {
    return {WE::Kind::Control, id};
}

// Other events and controls without an action (the photo view, the slider, id 0) each use up one
// wait and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Scripts, EventLoop,
    ::testing::Values(
        LoopCase{"HelpThenPageThenClose",
                 {control(ctl::helpButton), other, control(ctl::helpPageButton), close},
                 true,
                 "2/3",
                 4},
        LoopCase{"ControlsWithoutActionAreIgnored",
                 {control(ctl::dialPhotoView), control(ctl::frequencySlider), control(0),
                  control(ctl::helpButton), close},
                 true,
                 "1/3",
                 5},
        LoopCase{
            "ExitEndsAtOnce", {control(ctl::exitButton), control(ctl::helpButton)}, false, "", 1},
        LoopCase{"CloseEndsAtOnce", {close, control(ctl::helpButton)}, false, "", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Shell, OnlyTheExitButtonEndsTheProgram) {
    for (int id : {ctl::helpButton, ctl::helpPageButton, ctl::bounceButton, ctl::printButton,
                   ctl::leaveEvaluationButton, ctl::dialPhotoView, ctl::exitButton}) {
        // A queued answer lets the bounce box close at its first ask.
        if (id == ctl::bounceButton) fake.dialogs.inputAnswers.push_back("1");
        // dispatchControl returns false only for the exit button; every other control keeps the
        // loop running.
        EXPECT_EQ(dispatchControl(fake.session, id), id != ctl::exitButton) << "control " << id;
    }
}

}  // namespace
}  // namespace kvl
