// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - an adapter that stops answering never holds up
// the window thread, and is given back as it was found once it answers again.
// Only pseudo-terminals posing as adapters are opened here, never a real
// serial device; the lock folder and the system's process and console
// trees are folders of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <sys/ioctl.h>
#include <termios.h>

#include "app/choose_port.h"
#include "app/command_texts.h"
#include "app/dispatch.h"
#include "contacts/serial_contact_lines.h"
#include "contacts/uucp_lock.h"
#include "platform/catalogue.h"
#include "platform/line_journal.h"
#include "tests/support/fake_adapter.h"
#include "tests/support/fake_adapter_routing.h"
#include "tests/support/fake_platform.h"
#include "tests/support/initial_window.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using test::FakeAdapter;
using test::TempFolder;

// What the window thread may be held by any one call, whatever the adapter
// does.
constexpr milliseconds windowBound{50};
// Long enough for anything that is only waiting to be scheduled, on a busy
// machine; far shorter than the seconds a hung USB request takes.
constexpr std::chrono::seconds settleTime{5};

const ModemLine allLines[] = {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri};

bool eventually(const std::function<bool()> &condition) {
    const auto deadline = Clock::now() + settleTime;
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return condition();
}

milliseconds timeOf(const std::function<void()> &call) {
    const auto begin = Clock::now();
    call();
    return std::chrono::duration_cast<milliseconds>(Clock::now() - begin);
}

// "COM5" on the adapter. The look through /proc for other users of the
// device goes to an empty folder: it never waits on the adapter, and what is
// measured here is what does.
class HungAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_adapter.ok()) << "no pseudo-terminal available";
        m_roots.lockFolders = {m_locks.path()};
        m_roots.proc = m_proc.path();
        m_roots.sys = m_sys.path();
        ASSERT_TRUE(test::setForeignSettings(m_adapter.master(), false));
        m_adapter.setOutputs(TIOCM_DTR | TIOCM_RTS);
        m_adapter.setInputs(TIOCM_CD);  // a dial at rest: nsi closed
        m_found = test::settingsOf(m_adapter.master());
        m_descriptors = test::openDescriptorCount();
    }

    void TearDown() override {
        // Whatever a test left hanging is answered, and the adapter must
        // then be given back as it was found.
        m_adapter.answerAgain();
        EXPECT_TRUE(eventually([&] { return givenBack(); })) << "the adapter was not given back";
    }

    SerialContactLines::Resolver resolver() const {
        const std::string device = m_adapter.path();
        return [device](const std::string &name) -> std::optional<std::string> {
            if (name == "COM5") return device;
            return std::nullopt;
        };
    }
    SerialContactLines lines() const { return SerialContactLines(resolver(), m_roots); }

    // No lock file, no descriptor, and the settings and outputs as found.
    bool givenBack() const {
        return m_locks.names().empty() && test::openDescriptorCount() == m_descriptors &&
               test::settingsDifferences(m_found, test::settingsOf(m_adapter.master())).empty() &&
               m_adapter.outputs() == (TIOCM_DTR | TIOCM_RTS);
    }

    FakeAdapter m_adapter;
    TempFolder m_locks;
    TempFolder m_proc;
    TempFolder m_sys;
    SystemRoots m_roots;
    termios m_found{};
    int m_descriptors = 0;
};

enum class StopsAnswering { AtOpen, DuringTheTest, AtClose };

struct HangCase {
    const char *label;
    StopsAnswering when;
};

void PrintTo(const HangCase &c, std::ostream *out) {
    *out << c.label;
}

class HangingAdapter : public HungAdapter, public ::testing::WithParamInterface<HangCase> {};

// The calls of a test, from switching on to switching off and on again,
// while the adapter hangs at one point: none holds the caller, a port that
// never answered reads as all contacts open, and once the adapter answers
// again it is given back and can be used again.
TEST_P(HangingAdapter, NeverHoldsTheCallerAndIsGivenBackOnceItAnswers) {
    const StopsAnswering when = GetParam().when;
    SerialContactLines contactLines = lines();
    std::vector<std::pair<std::string, milliseconds>> holds;
    const auto timed = [&](const std::string &call, const std::function<void()> &action) {
        holds.emplace_back(call, timeOf(action));
    };

    if (when == StopsAnswering::AtOpen) m_adapter.stopAnswering();
    bool opened = false;
    timed("openContactPort", [&] { opened = contactLines.openContactPort("COM5"); });
    EXPECT_TRUE(opened) << "a port that is still being set up is open";
    if (when == StopsAnswering::AtOpen) {
        EXPECT_TRUE(m_adapter.awaitHangingRequest(settleTime));
    } else {
        ASSERT_TRUE(eventually([&] { return contactLines.journal()->mark().written > 0; }));
    }
    if (when == StopsAnswering::DuringTheTest) {
        m_adapter.stopAnswering();
        EXPECT_TRUE(m_adapter.awaitHangingRequest(settleTime));
    }
    timed("setRts", [&] { contactLines.setRts(true); });
    for (const ModemLine line : allLines) {
        timed("readLine", [&] { contactLines.readLine(line); });
    }
    ASSERT_NE(contactLines.journal(), nullptr);
    if (when != StopsAnswering::AtClose) {
        EXPECT_TRUE(eventually([&] { return !contactLines.journal()->mark().answering; }))
            << "no answer within the bound must count as not answering";
        for (const ModemLine line : allLines) {
            timed("readLine", [&] { EXPECT_EQ(contactLines.readLine(line), 0); });
        }
    } else {
        EXPECT_TRUE(eventually([&] { return contactLines.readLine(ModemLine::Dcd) == 1; }));
        // Only putting the settings back hangs.
        m_adapter.stopAnswering(FakeAdapter::Requests::Settings);
    }
    timed("closeContactPort", [&] { contactLines.closeContactPort(); });
    EXPECT_EQ(contactLines.journal(), nullptr);
    // Still this program's, being given back: not to be taken meanwhile.
    bool reopened = true;
    timed("openContactPort again", [&] { reopened = contactLines.openContactPort("COM5"); });
    EXPECT_FALSE(reopened) << "the port was taken again while it was still being given back";
    EXPECT_EQ(contactLines.lastOpenFailure().reason, PortRefusal::Reason::StillReleasing);
    if (when == StopsAnswering::AtClose) {
        EXPECT_TRUE(m_adapter.awaitHangingRequest(settleTime)) << "the return did not hang";
    }
    EXPECT_FALSE(m_locks.names().empty()) << "the lock went before the device was given back";

    for (const auto &[call, held] : holds) {
        EXPECT_LT(held, windowBound) << call << " held the caller " << held.count() << " ms";
    }
    milliseconds longest{0};
    for (const auto &hold : holds) longest = std::max(longest, hold.second);
    std::printf("[ measure  ] %s: longest hold of the caller %lld ms\n", GetParam().label,
                static_cast<long long>(longest.count()));

    // The adapter answers again: it is given back as found, and a new test
    // gets it.
    m_adapter.answerAgain();
    EXPECT_TRUE(eventually([&] { return givenBack(); })) << "not given back as found";
    ASSERT_TRUE(contactLines.openContactPort("COM5"));
    contactLines.setRts(true);
    EXPECT_TRUE(eventually([&] { return contactLines.readLine(ModemLine::Dcd) == 1; }));
    EXPECT_TRUE(contactLines.journal()->mark().answering);
    contactLines.closeContactPort();
}

INSTANTIATE_TEST_SUITE_P(Table, HangingAdapter,
                         ::testing::Values(HangCase{"atOpen", StopsAnswering::AtOpen},
                                           HangCase{"duringTheTest", StopsAnswering::DuringTheTest},
                                           HangCase{"atClose", StopsAnswering::AtClose}),
                         [](const auto &info) { return std::string(info.param.label); });

// A slow adapter (one waking from USB power saving, say) is not refused for
// taking longer than the caller waits: it is set up meanwhile and used.
TEST_F(HungAdapter, ASlowAdapterIsSetUpAfterTheOpenReturnedAndUsed) {
    m_adapter.delayRequests(milliseconds(15));
    SerialContactLines contactLines = lines();
    bool opened = false;
    EXPECT_LT(timeOf([&] { opened = contactLines.openContactPort("COM5"); }), windowBound);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(eventually([&] {
        const termios now = test::settingsOf(m_adapter.master());
        return cfgetospeed(&now) == B300 && (m_adapter.outputs() & TIOCM_RTS) == 0;
    })) << "not set up";
    EXPECT_LT(timeOf([&] { contactLines.setRts(true); }), windowBound);
    EXPECT_TRUE(eventually([&] { return contactLines.readLine(ModemLine::Dcd) == 1; }));
    EXPECT_TRUE(contactLines.journal()->mark().answering);
    // Giving it back takes about as long as the close waits for it; opened
    // again at once, the port is taken as soon as it is back.
    m_adapter.delayRequests(milliseconds(10));
    EXPECT_LT(timeOf([&] { contactLines.closeContactPort(); }), windowBound);
    bool reopened = false;
    EXPECT_LT(timeOf([&] { reopened = contactLines.openContactPort("COM5"); }), windowBound);
    EXPECT_TRUE(reopened) << "a port closed a moment ago was not taken again";
    contactLines.closeContactPort();
}

// Switching a test on with an adapter that does not answer: the window is
// told within a second that no test is possible, and nothing waits for the
// adapter.
TEST_F(HungAdapter, SwitchingOnTellsThatNoTestIsPossible) {
    m_adapter.stopAnswering();
    test::FakePlatform fake;
    test::presetInitialWindow(fake.controls);
    SerialContactLines contactLines = lines();
    Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                      fake.sound,    contactLines,  fake.clock,  fake.system};
    Session session{platform, fake.record, fake.history, "COM5", "/home/user/dials/", fake.display};
    fake.controls.at(ctl::testToggle).state = 1;

    const milliseconds took = timeOf([&] { dispatchControl(session, ctl::testToggle); });

    EXPECT_LT(took, std::chrono::seconds(1));
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Keine Prüfung möglich !");
    EXPECT_EQ(fake.dialogs.boxes[0].text, "nsi ist offen oder nicht angeschlossen");
    EXPECT_EQ(fake.controls.state(ctl::testToggle), 0);
    EXPECT_EQ(fake.controls.text(ctl::testToggle), "Prüfung EINSCHALTEN");
    EXPECT_EQ(contactLines.journal(), nullptr) << "the port is let go";
    EXPECT_EQ(fake.events.waits, 0) << "the capture must not start";
}

// The probe at start-up opens and closes every candidate: one that hangs
// costs it no more than the patience of the two calls, and is given back
// once it answers.
TEST_F(HungAdapter, TheProbeDoesNotWaitForAHungAdapter) {
    m_adapter.stopAnswering();
    test::FakePlatform fake;
    SerialContactLines contactLines = lines();
    Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                      fake.sound,    contactLines,  fake.clock,  fake.system};
    Session session{platform, fake.record, fake.history, "", "/home/user/dials/", fake.display};
    const milliseconds took = timeOf([&] { choosePort(session.platform, session.selectedPort); });
    std::printf("[ measure  ] probe of a hung adapter: %lld ms\n",
                static_cast<long long>(took.count()));
    // A hung USB request ends after seconds, if ever.
    EXPECT_LT(took, milliseconds(500));
    // A port still being set up counts as found: whether it answers shows
    // when a test is switched on.
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].text, "COM5 gefunden und verwenden");
}

// At the end of the program a device still being given back is waited for,
// within a bound: the settings and the lock file must not be left as the
// test had them only because the adapter was slow to answer.
TEST_F(HungAdapter, TheEndWaitsForAReturnUnderWayWithinABound) {
    {
        auto contactLines = std::make_unique<SerialContactLines>(resolver(), m_roots);
        ASSERT_TRUE(contactLines->openContactPort("COM5"));
        ASSERT_TRUE(eventually([&] { return contactLines->journal()->mark().written > 0; }));
        m_adapter.stopAnswering();
        contactLines->closeContactPort();
        ASSERT_TRUE(m_adapter.awaitHangingRequest(settleTime));
        std::thread answer([&] {
            std::this_thread::sleep_for(milliseconds(40));
            m_adapter.answerAgain();
        });
        contactLines.reset();
        answer.join();
        EXPECT_TRUE(givenBack()) << "the program ended before the adapter was given back";
    }
    {
        auto contactLines = std::make_unique<SerialContactLines>(resolver(), m_roots);
        ASSERT_TRUE(contactLines->openContactPort("COM5"));
        ASSERT_TRUE(eventually([&] { return contactLines->journal()->mark().written > 0; }));
        m_adapter.stopAnswering();
        ASSERT_FALSE(m_locks.names().empty());
        const milliseconds took = timeOf([&] { contactLines.reset(); });
        EXPECT_GE(took, SerialContactLines::exitPatience - milliseconds(5));
        EXPECT_LT(took, SerialContactLines::exitPatience + milliseconds(500));
        EXPECT_FALSE(givenBack());
        // The device is left to the system, but the lock file needs no
        // adapter: it must not outlive the program it names.
        EXPECT_TRUE(m_locks.names().empty()) << "the lock file outlived the program";
    }
}

// Switching on again while the adapter of the last test still hangs: the
// box says that the adapter does not answer, not that nsi is open.
TEST_F(HungAdapter, SwitchingOnWhileTheLastAdapterStillHangsSaysSo) {
    test::FakePlatform fake;
    test::presetInitialWindow(fake.controls);
    SerialContactLines contactLines = lines();
    ASSERT_TRUE(contactLines.openContactPort("COM5"));
    ASSERT_TRUE(eventually([&] { return contactLines.journal()->mark().written > 0; }));
    m_adapter.stopAnswering();
    contactLines.closeContactPort();
    ASSERT_TRUE(m_adapter.awaitHangingRequest(settleTime));
    Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                      fake.sound,    contactLines,  fake.clock,  fake.system};
    Session session{platform, fake.record, fake.history, "COM5", "/home/user/dials/", fake.display};
    fake.controls.at(ctl::testToggle).state = 1;

    const milliseconds took = timeOf([&] { dispatchControl(session, ctl::testToggle); });

    EXPECT_LT(took, std::chrono::seconds(1));
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Keine Prüfung möglich !");
    EXPECT_EQ(fake.dialogs.boxes[0].text,
              "COM5 (" + m_adapter.path() +
                  ") antwortet nicht und ist noch nicht freigegeben !\nAbhilfe: den Adapter aus- "
                  "und wieder einstecken.");
    EXPECT_EQ(fake.controls.text(ctl::testToggle), "Prüfung EINSCHALTEN");
    EXPECT_EQ(fake.events.waits, 0) << "the capture must not start";
}

}  // namespace
}  // namespace kvl
