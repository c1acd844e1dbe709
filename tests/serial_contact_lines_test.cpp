// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the contact lines over a terminal device.
// Only pseudo-terminals and non-terminals are opened here, never a real
// serial device of this machine.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "contacts/serial_contact_lines.h"
#include "platform/line_journal.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scripted_modem_status.h"

namespace kvl {
namespace {

using test::PseudoTerminal;

const ModemLine allLines[] = {ModemLine::Dcd, ModemLine::Dsr, ModemLine::Ri};

void expectAllLinesRead0(SerialContactLines &lines, const char *when) {
    for (ModemLine line : allLines) EXPECT_EQ(lines.readLine(line), 0) << when;
}

class SerialContactLinesPty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pty.ok()) << "no pseudo-terminal available"; }

    SerialContactLines::Resolver resolver() {
        std::map<std::string, std::string> devices{{"COM7", m_pty.slavePath()},
                                                   {"COM8", m_other.slavePath()}};
        return [devices](const std::string &name) -> std::optional<std::string> {
            auto it = devices.find(name);
            if (it == devices.end()) return std::nullopt;
            return it->second;
        };
    }

    // The tty's own exclusive flag (shared by every descriptor of it), or
    // -1 when it cannot be looked at. Open as root to get past the flag.
    int exclusiveFlag() {
        const int fd = ::open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return errno == EBUSY ? 1 : -1;
        int flag = -1;
        if (ioctl(fd, TIOCGEXCL, &flag) != 0) flag = -1;
        ::close(fd);
        return flag;
    }

    PseudoTerminal m_pty;
    PseudoTerminal m_other;
};

TEST_F(SerialContactLinesPty, AppliesTheLineSettings) {
    SerialContactLines lines(resolver());
    ASSERT_TRUE(lines.openContactPort("COM7"));
    termios t;
    ASSERT_EQ(tcgetattr(m_pty.master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B300);
    EXPECT_EQ(cfgetispeed(&t), B300);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "parity, 2 stop bits or RTS/CTS";
    EXPECT_NE(t.c_cflag & CLOCAL, 0u) << "an open nsi would count as a hang-up";
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << "software handshake";
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "not raw";
    // A pseudo-terminal has no modem lines: its status cannot be read.
    expectAllLinesRead0(lines, "pty");
    lines.setRts(true);
    expectAllLinesRead0(lines, "pty after RTS");
}

TEST_F(SerialContactLinesPty, HoldsThePortExclusivelyUntilClosed) {
    SerialContactLines first(resolver());
    SerialContactLines second(resolver());
    ASSERT_TRUE(first.openContactPort("COM7"));
    EXPECT_FALSE(second.openContactPort("COM7")) << "a second open of a held port";
    // The failed open must not take the exclusive flag away from the holder.
    const int flag = exclusiveFlag();
    if (flag >= 0) {
        EXPECT_EQ(flag, 1) << "other programs could open the held port";
    }

    // Opening again on the same lines fails and keeps the open connection:
    // the port stays held, so others still cannot have it.
    EXPECT_FALSE(first.openContactPort("COM7"));
    EXPECT_FALSE(first.openContactPort("COM8"));
    EXPECT_FALSE(second.openContactPort("COM7")) << "the failed reopen released the port";

    first.closeContactPort();
    if (flag >= 0) {
        EXPECT_EQ(exclusiveFlag(), 0) << "closing left the tty exclusive";
    }
    EXPECT_TRUE(second.openContactPort("COM7")) << "closing did not release the port";
    EXPECT_FALSE(first.openContactPort("COM7"));
    EXPECT_TRUE(first.openContactPort("COM8"));
}

TEST_F(SerialContactLinesPty, ClosesHarmlesslyReopensAndLeaksNothing) {
    const int before = test::openDescriptorCount();
    {
        SerialContactLines lines(resolver());
        lines.closeContactPort();
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(lines.openContactPort("COM7")) << "round " << round;
            EXPECT_FALSE(lines.openContactPort("COM7"));
            lines.closeContactPort();
            lines.closeContactPort();
            expectAllLinesRead0(lines, "closed");
            EXPECT_FALSE(lines.openContactPort("COM9"));
        }
        // Left open: the destructor must close it.
        ASSERT_TRUE(lines.openContactPort("COM7"));
    }
    EXPECT_EQ(test::openDescriptorCount(), before);
    SerialContactLines again(resolver());
    EXPECT_TRUE(again.openContactPort("COM7")) << "the destructor left the port held";
}

struct UnusableCase {
    const char *label;
    const char *name;
    std::optional<std::string> device;
};

class SerialContactLinesUnusable : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(SerialContactLinesUnusable, FailsCleanly) {
    const UnusableCase &c = GetParam();
    char plainFile[] = "/tmp/kvl-not-a-port-XXXXXX";
    const int plain = mkstemp(plainFile);
    ASSERT_GE(plain, 0);
    ::close(plain);
    std::string device = c.device.value_or("");
    if (device == "<plain file>") device = plainFile;

    const int before = test::openDescriptorCount();
    SerialContactLines lines([&](const std::string &) -> std::optional<std::string> {
        if (!c.device) return std::nullopt;
        return device;
    });
    EXPECT_FALSE(lines.openContactPort(c.name));
    expectAllLinesRead0(lines, c.name);
    lines.setRts(true);
    lines.closeContactPort();
    EXPECT_EQ(test::openDescriptorCount(), before) << "descriptor leaked";
    std::remove(plainFile);
}

INSTANTIATE_TEST_SUITE_P(Table, SerialContactLinesUnusable,
                         ::testing::Values(
                             // Test harnesses mask serial nodes with /dev/null.
                             UnusableCase{"maskedNode", "COM1", std::string("/dev/null")},
                             UnusableCase{"missingNode", "COM5",
                                          std::string("/dev/ttyUSB-kvl-absent")},
                             UnusableCase{"directory", "COM6", std::string("/")},
                             UnusableCase{"plainFile", "COM6", std::string("<plain file>")},
                             UnusableCase{"unmappedName", "COM 3", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.label); });

// A scripted driver behind a pseudo-terminal: the descriptor handling is the
// real one, the modem lines are the test's.
class SerialContactLinesScripted : public ::testing::Test {
protected:
    using Configure = std::function<void(test::ScriptedModemStatus &)>;

    void SetUp() override { ASSERT_TRUE(m_pty.ok()) << "no pseudo-terminal available"; }

    SerialContactLines makeLines(Configure configure = {}) {
        auto resolver =
            [path = m_pty.slavePath()](const std::string &name) -> std::optional<std::string> {
            if (name == "COM7") return path;
            return std::nullopt;
        };
        auto factory = [this, configure](int) {
            auto source = std::make_shared<test::ScriptedModemStatus>();
            source->followRts = TIOCM_CD;  // a dial at rest: nsi closed
            if (configure) configure(*source);
            m_sources.push_back(source);
            return source;
        };
        return SerialContactLines(resolver, factory);
    }

    static std::chrono::steady_clock::duration timeOf(const std::function<void()> &call) {
        const auto begin = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - begin;
    }

    static bool eventually(const std::function<bool()> &condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }

    PseudoTerminal m_pty;
    std::vector<std::shared_ptr<test::ScriptedModemStatus>> m_sources;
};

// What switching a test on does: open, RTS on, (wait), read nsi.
TEST_F(SerialContactLinesScripted, RtsDrivesTheDialAndTheJournalFollows) {
    SerialContactLines lines = makeLines();
    EXPECT_EQ(lines.journal(), nullptr) << "no port open";
    ASSERT_TRUE(lines.openContactPort("COM7"));
    ASSERT_EQ(m_sources.size(), 1u);
    test::ScriptedModemStatus &source = *m_sources.back();
    const LineJournal *journal = lines.journal();
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(eventually([&] { return journal->mark().written > 0; }));
    EXPECT_FALSE(source.rts()) << "opening must leave RTS off until the test sets it";
    EXPECT_EQ(source.rtsSets(), 1);
    EXPECT_EQ(lines.readLine(ModemLine::Dcd), 0);
    LineChange atOpen;
    ASSERT_TRUE(journal->entry(0, atOpen));
    EXPECT_EQ(atOpen.levels, 0u);

    lines.setRts(true);
    EXPECT_TRUE(eventually([&] { return lines.readLine(ModemLine::Dcd) == 1; }));
    EXPECT_TRUE(source.rts());
    EXPECT_EQ(lines.readLine(ModemLine::Ri), 0);
    const JournalMark mark = journal->mark();
    EXPECT_TRUE(mark.answering);
    LineChange latest;
    ASSERT_TRUE(journal->entry(mark.written - 1, latest));
    EXPECT_EQ(latest.levels, dcdLevelBit);
    EXPECT_GT(latest.atUs, atOpen.atUs);

    source.announce(TIOCM_CD | TIOCM_RI);
    EXPECT_TRUE(eventually([&] { return lines.readLine(ModemLine::Ri) == 1; }));
    lines.closeContactPort();
    EXPECT_EQ(lines.journal(), nullptr);
    expectAllLinesRead0(lines, "closed");
}

// The wiring page tells whether the driver's counters were used: a driver
// that counts is believed once it counted a change the status showed, one
// whose counters never move (cp210x) is not, and is polled.
TEST_F(SerialContactLinesScripted, TellsWhetherTheDriversCountersWereUsed) {
    struct Case {
        const test::DriverModel &model;
        bool waits;
        bool countersUsed;
    };
    for (const Case &c : {Case{test::uart8250, true, true}, Case{test::cp210x, false, false}}) {
        SCOPED_TRACE(c.model.name);
        SerialContactLines lines =
            makeLines([&](test::ScriptedModemStatus &s) { s.play(c.model); });
        EXPECT_FALSE(lines.lineTiming("COM7").known) << "never open";
        ASSERT_TRUE(lines.openContactPort("COM7"));
        test::ScriptedModemStatus &source = *m_sources.back();
        lines.setRts(true);
        ASSERT_TRUE(eventually([&] { return lines.readLine(ModemLine::Dcd) == 1; }));
        // nsi opens and closes; the status shows both.
        for (int bits : {0, TIOCM_CD}) {
            source.announce(bits);
            ASSERT_TRUE(
                eventually([&] { return lines.readLine(ModemLine::Dcd) == (bits ? 1 : 0); }));
        }
        // Counters that did not count it are given up only after a while.
        ASSERT_TRUE(eventually([&] {
            const LineTiming t = lines.lineTiming("COM7");
            return t.countersUsed.has_value() && *t.countersUsed == c.countersUsed;
        }));
        const LineTiming open = lines.lineTiming("COM7");
        EXPECT_TRUE(open.known);
        EXPECT_EQ(open.waits, c.waits);
        EXPECT_EQ(open.pollMs, c.waits ? 0 : 1);
        EXPECT_FALSE(open.lowLatency.has_value()) << "no FTDI adapter";
        lines.closeContactPort();
        EXPECT_EQ(lines.lineTiming("COM7").countersUsed, open.countersUsed) << "kept after close";
        m_sources.clear();
    }
}

// An adapter that stops answering must never hold up the window thread: a
// call returns within the monitor's patience (20 ms), the open within its
// own (25 ms) and the look through /proc; 50 ms leaves margin.
TEST_F(SerialContactLinesScripted, AdapterThatHangsNeverHoldsTheCaller) {
    constexpr auto bound = std::chrono::milliseconds(50);
    const int descriptorsBefore = test::openDescriptorCount();
    {
        SerialContactLines lines = makeLines([](test::ScriptedModemStatus &s) { s.hangQueries(); });
        bool opened = false;
        EXPECT_LT(timeOf([&] { opened = lines.openContactPort("COM7"); }), bound);
        ASSERT_TRUE(opened);
        EXPECT_LT(timeOf([&] { lines.setRts(true); }), bound);
        int dcd = -1;
        EXPECT_LT(timeOf([&] { dcd = lines.readLine(ModemLine::Dcd); }), bound);
        EXPECT_EQ(dcd, 0) << "nothing is known of a port that never answered";
        ASSERT_NE(lines.journal(), nullptr);
        EXPECT_TRUE(eventually([&] { return !lines.journal()->mark().answering; }))
            << "no answer within the bound must count as not answering";
        EXPECT_EQ(lines.journal()->mark().written, 0u);
        expectAllLinesRead0(lines, "hanging");
        EXPECT_LT(timeOf([&] { lines.closeContactPort(); }), bound);
        EXPECT_EQ(lines.journal(), nullptr);
        // The descriptor stays with the thread while its query hangs.
        EXPECT_FALSE(lines.openContactPort("COM7")) << "the hanging descriptor still holds it";
    }
    // When the query returns, the thread closes the descriptor and the port
    // can be used again.
    m_sources.front()->release();
    EXPECT_TRUE(eventually([&] { return test::openDescriptorCount() == descriptorsBefore; }));
    SerialContactLines again = makeLines();
    ASSERT_TRUE(again.openContactPort("COM7"));
    again.setRts(true);
    EXPECT_TRUE(eventually([&] { return again.readLine(ModemLine::Dcd) == 1; }));
    EXPECT_TRUE(again.journal()->mark().answering);
}

TEST_F(SerialContactLinesScripted, UnpluggedDuringATestStopsAnsweringAndWorksAfterReplug) {
    SerialContactLines lines = makeLines();
    ASSERT_TRUE(lines.openContactPort("COM7"));
    lines.setRts(true);
    ASSERT_TRUE(eventually([&] { return lines.readLine(ModemLine::Dcd) == 1; }));
    const std::uint64_t written = lines.journal()->mark().written;
    m_sources.back()->unplug();
    EXPECT_TRUE(eventually([&] { return !lines.journal()->mark().answering; }));
    expectAllLinesRead0(lines, "unplugged");
    EXPECT_EQ(lines.journal()->mark().written, written) << "a dead port is no contact opening";
    EXPECT_LT(timeOf([&] { lines.closeContactPort(); }), std::chrono::milliseconds(50));

    // Plugged in again: the next open gets a fresh driver.
    ASSERT_TRUE(lines.openContactPort("COM7"));
    lines.setRts(true);
    EXPECT_TRUE(eventually([&] { return lines.readLine(ModemLine::Dcd) == 1; }));
    EXPECT_TRUE(lines.journal()->mark().answering);
    lines.closeContactPort();
}

// The default mapping: only names that map to no device are tried here, so
// nothing of this machine is opened.
TEST(SerialContactLinesNames, UnmappedNamesNeverOpen) {
    SerialContactLines lines;
    for (const char *name : {"COM 3", "COM27", "COM03", "com3", "", "/dev/null"}) {
        EXPECT_FALSE(lines.openContactPort(name)) << name;
        expectAllLinesRead0(lines, name);
    }
}

}  // namespace
}  // namespace kvl
