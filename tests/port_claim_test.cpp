// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - a port that someone else uses is left alone, and
// a port this program used is left as it was found. Only pseudo-terminals are
// opened here (some posing as adapters with modem lines), never a real
// serial device; the system's lock folder, processes and console are played
// by folders of the test where it matters.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "contacts/discover_ports.h"
#include "contacts/serial_contact_lines.h"
#include "contacts/uucp_lock.h"
#include "tests/support/fake_adapter.h"
#include "tests/support/fake_adapter_routing.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_folder.h"
#include "tests/support/write_limits.h"

namespace kvl {
namespace {

using test::FakeAdapter;
using test::TempFolder;

// A child process that holds the device open (or, with an empty path, just
// lives) until the object ends.
class OtherProcess {
public:
    explicit OtherProcess(const std::string &device = "") {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // A plain open, as a getty or a daemon does it: no lock of any kind.
            if (!device.empty() && ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) < 0)
                ::_exit(1);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        m_ready = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherProcess() { end(); }
    void end() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool ready() const { return m_ready; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// The number of a process that has ended.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Tells whether anyone opened the file since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const std::string &path) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd = -1;
};

std::string lockText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string readText(const std::string &path) {
    const auto bytes = test::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string &path, const std::string &text) {
    test::writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The contact lines with "COM5" on the adapter, and the system's places in
// folders of the test (the real /proc for the processes).
class PortSafety : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_adapter.ok()) << "no pseudo-terminal available";
        m_roots.lockFolders = {m_locks.path()};
        m_roots.sys = m_sys.path();
        ASSERT_TRUE(test::setForeignSettings(m_adapter.master(), true));
    }

    SerialContactLines::Resolver resolver() const {
        const std::string device = m_adapter.path();
        return [device](const std::string &name) -> std::optional<std::string> {
            if (name == "COM5") return device;
            return std::nullopt;
        };
    }
    SerialContactLines lines() const { return SerialContactLines(resolver(), m_roots); }
    std::string lockFile() const { return m_locks.file(UucpLock::fileName(m_adapter.path())); }

    // The probe at start-up, with every box it shows.
    std::vector<std::string> probeTexts(SerialContactLines &contactLines) {
        test::FakePlatform fake;
        Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                          fake.sound,    contactLines,  fake.clock,  fake.system};
        Session session{platform, fake.record, fake.history, "", "/home/user/dials/"};
        discoverPorts(session.platform, session.selectedPort);
        std::vector<std::string> texts;
        for (const auto &box : fake.dialogs.boxes) texts.push_back(box.text);
        return texts;
    }

    FakeAdapter m_adapter;
    TempFolder m_locks;
    TempFolder m_sys;
    SystemRoots m_roots;
};

const std::vector<std::string> nothingFound{"Keinen COM Port gefunden !"};
const std::vector<std::string> com5Found{"COM5 gefunden und verwenden"};

TEST_F(PortSafety, ATerminalHeldByAnotherProcessIsNeitherFoundNorOpenedNorChanged) {
    m_adapter.setOutputs(TIOCM_DTR | TIOCM_RTS);
    const termios before = test::settingsOf(m_adapter.master());
    OtherProcess getty(m_adapter.path());
    ASSERT_TRUE(getty.ready());
    OpenWatch watch(m_adapter.path());
    ASSERT_TRUE(watch.ok());

    SerialContactLines contactLines = lines();
    EXPECT_EQ(probeTexts(contactLines), nothingFound);
    EXPECT_FALSE(contactLines.openContactPort("COM5")) << "a test could take it";
    EXPECT_FALSE(watch.opened()) << "the device was opened";
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    EXPECT_EQ(m_adapter.outputs(), TIOCM_DTR | TIOCM_RTS);
    EXPECT_TRUE(m_adapter.outputHistory().empty());
    EXPECT_TRUE(m_locks.names().empty()) << "a lock was left for a port in use";

    // Once the other program is gone the port is free.
    getty.end();
    EXPECT_EQ(probeTexts(contactLines), com5Found);
    EXPECT_TRUE(watch.opened());
}

TEST_F(PortSafety, TheLockIsHeldWhileThePortIsOpenAndOnlyThen) {
    SerialContactLines first = lines();
    SerialContactLines second = lines();
    ASSERT_TRUE(first.openContactPort("COM5"));
    EXPECT_EQ(m_locks.names(), std::vector<std::string>{UucpLock::fileName(m_adapter.path())});
    EXPECT_EQ(readText(lockFile()), lockText(::getpid())) << "ten characters and a newline";
    struct stat st {};
    ASSERT_EQ(::stat(lockFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "other programs must be able to read it";
    EXPECT_FALSE(second.openContactPort("COM5"));
    EXPECT_EQ(readText(lockFile()), lockText(::getpid()));

    first.closeContactPort();
    EXPECT_TRUE(m_locks.names().empty()) << "the lock outlived the port";
    EXPECT_TRUE(second.openContactPort("COM5"));
}

struct LockCase {
    const char *label;
    std::string (*content)(pid_t live, pid_t ended);
    bool inSecondFolder;
    bool usable;
};

std::string binaryPid(pid_t pid) {
    const int value = pid;
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

const LockCase lockCases[] = {
    {"liveProcess", [](pid_t live, pid_t) { return lockText(live); }, false, false},
    {"liveProcessInTheOtherFolder", [](pid_t live, pid_t) { return lockText(live); }, true, false},
    {"liveProcessUnpadded", [](pid_t live, pid_t) { return std::to_string(live) + "\n"; }, false,
     false},
    {"liveProcessBinary", [](pid_t live, pid_t) { return binaryPid(live); }, false, false},
    {"namesNoProcess", [](pid_t, pid_t) { return std::string("locked\n"); }, false, false},
    {"empty", [](pid_t, pid_t) { return std::string(); }, false, false},
    {"staleProcess", [](pid_t, pid_t ended) { return lockText(ended); }, false, true},
    {"staleProcessInTheOtherFolder", [](pid_t, pid_t ended) { return lockText(ended); }, true,
     true},
    {"staleProcessBinary", [](pid_t, pid_t ended) { return binaryPid(ended); }, false, true},
};

void PrintTo(const LockCase &c, std::ostream *out) {
    *out << c.label;
}

class PortSafetyLocks : public PortSafety, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PortSafetyLocks, AnotherProgramsLockIsHonouredAndAStaleOneReplaced) {
    const LockCase &c = GetParam();
    TempFolder otherFolder;
    m_roots.lockFolders.push_back(otherFolder.path());
    OtherProcess owner;
    ASSERT_TRUE(owner.ready());
    const std::string folder = c.inSecondFolder ? otherFolder.path() : m_locks.path();
    const std::string lock = folder + "/" + UucpLock::fileName(m_adapter.path());
    const std::string content = c.content(owner.pid(), endedProcess());
    writeText(lock, content);
    const termios before = test::settingsOf(m_adapter.master());
    OpenWatch watch(m_adapter.path());

    SerialContactLines contactLines = lines();
    EXPECT_EQ(probeTexts(contactLines), c.usable ? com5Found : nothingFound);
    EXPECT_EQ(contactLines.openContactPort("COM5"), c.usable);
    if (c.usable) {
        // The stale lock is gone; this program's own stands in the first folder.
        EXPECT_EQ(readText(m_locks.file(UucpLock::fileName(m_adapter.path()))),
                  lockText(::getpid()));
        EXPECT_TRUE(otherFolder.names().empty());
        contactLines.closeContactPort();
        EXPECT_TRUE(m_locks.names().empty());
        EXPECT_TRUE(otherFolder.names().empty());
    } else {
        EXPECT_FALSE(watch.opened()) << "a locked device was opened";
        EXPECT_EQ(readText(lock), content) << "another program's lock was touched";
        EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PortSafetyLocks, ::testing::ValuesIn(lockCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(PortSafety, WithALockFolderThatCannotBeWrittenLocksAreStillHonoured) {
    // The device is made usable for an unprivileged user; the folder is
    // readable by all and writable by its owner only.
    ASSERT_EQ(::chmod(m_adapter.path().c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_locks.path().c_str(), 0755), 0);
    OtherProcess owner;
    ASSERT_TRUE(owner.ready());
    const std::string lock = lockFile();
    constexpr int notAsExpected = 10;
    // 0: opened and closed, 1: refused, 2: a lock file came or went.
    const auto openUnprivileged = [&](bool folderWritable) {
        return test::runWithoutPrivileges([&] {
            if ((::access(m_locks.path().c_str(), W_OK) == 0) != folderWritable)
                return notAsExpected;
            const std::vector<std::string> before = m_locks.names();
            SerialContactLines contactLines = lines();
            const bool opened = contactLines.openContactPort("COM5");
            if (m_locks.names() != before) return 2;
            return opened ? 0 : 1;
        });
    };

    const int free = openUnprivileged(false);
    if (free == test::cannotDropPrivileges) GTEST_SKIP() << "cannot become another user";
    if (free == notAsExpected) GTEST_SKIP() << "the folder stays writable for this user";
    EXPECT_EQ(free, 0) << "a free port without a lock of its own";

    writeText(lock, lockText(owner.pid()));
    EXPECT_EQ(openUnprivileged(false), 1) << "a live owner's lock";
    EXPECT_EQ(readText(lock), lockText(owner.pid()));

    // A stale lock that cannot be removed does not keep the port from use.
    writeText(lock, lockText(endedProcess()));
    EXPECT_EQ(openUnprivileged(false), 0) << "a stale lock";

    // The same in a folder that everyone may write but only owners remove
    // from (as /run/lock): another user's stale lock stays, the port is free.
    ASSERT_EQ(::chmod(m_locks.path().c_str(), 01777), 0);
    EXPECT_EQ(openUnprivileged(true), 0) << "another user's stale lock in a sticky folder";
    writeText(lock, lockText(owner.pid()));
    EXPECT_EQ(openUnprivileged(true), 1) << "another user's live lock in a sticky folder";
}

struct ConsoleCase {
    const char *label;
    // Files of the system's tree; "%dev" is the adapter's "major:minor",
    // "%name" its kernel name.
    std::vector<std::pair<std::string, std::string>> sys;
    std::vector<std::pair<std::string, std::string>> proc;
    bool isConsole;
};

const ConsoleCase consoleCases[] = {
    {"activeByNumber",
     {{"class/tty/console/active", "tty0 ttyKVL7\n"},
      {"class/tty/tty0/dev", "4:0\n"},
      {"class/tty/ttyKVL7/dev", "%dev\n"}},
     {},
     true},
    {"activeByName", {{"class/tty/console/active", "%name\n"}}, {}, true},
    {"registeredConsole",
     {},
     {{"consoles",
       "tty0                 -WU (E  p  )    4:1\nttyKVL7              -W- (EC p a)    %dev\n"}},
     true},
    {"anotherLine",
     {{"class/tty/console/active", "ttyS0\n"}, {"class/tty/ttyS0/dev", "4:64\n"}},
     {{"consoles", "ttyS0                -W- (EC p a)    4:64\n"}},
     false},
};

void PrintTo(const ConsoleCase &c, std::ostream *out) {
    *out << c.label;
}

class PortSafetyConsole : public PortSafety, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(PortSafetyConsole, TheSystemConsoleIsNeverOpened) {
    const ConsoleCase &c = GetParam();
    struct stat st {};
    ASSERT_EQ(::stat(m_adapter.path().c_str(), &st), 0);
    const std::string dev =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    const std::string name = m_adapter.path().substr(std::strlen("/dev/"));
    const auto fill = [&](const std::string &root, const auto &files) {
        for (auto [file, text] : files) {
            for (auto at = text.find("%dev"); at != std::string::npos; at = text.find("%dev"))
                text.replace(at, 4, dev);
            for (auto at = text.find("%name"); at != std::string::npos; at = text.find("%name"))
                text.replace(at, 5, name);
            const std::string path = root + "/" + file;
            for (auto slash = path.find('/', root.size() + 1); slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                ::mkdir(path.substr(0, slash).c_str(), 0755);
            writeText(path, text);
        }
    };
    TempFolder proc;
    fill(m_sys.path(), c.sys);
    fill(proc.path(), c.proc);
    m_roots.proc = proc.path();
    const termios before = test::settingsOf(m_adapter.master());
    OpenWatch watch(m_adapter.path());

    SerialContactLines contactLines = lines();
    EXPECT_EQ(probeTexts(contactLines), c.isConsole ? nothingFound : com5Found);
    EXPECT_EQ(watch.opened(), !c.isConsole);
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    EXPECT_TRUE(m_locks.names().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PortSafetyConsole, ::testing::ValuesIn(consoleCases),
                         [](const auto &info) { return std::string(info.param.label); });

// What another program or the kernel's open left on the outputs.
const int outputCases[] = {0, TIOCM_DTR, TIOCM_RTS, TIOCM_DTR | TIOCM_RTS};

TEST_F(PortSafety, SettingsAndOutputsAreRestoredAfterATest) {
    for (const int found : outputCases) {
        SCOPED_TRACE("outputs found: " + std::to_string(found));
        m_adapter.setOutputs(found);
        const termios before = test::settingsOf(m_adapter.master());
        SerialContactLines contactLines = lines();
        ASSERT_TRUE(contactLines.openContactPort("COM5"));
        EXPECT_EQ(m_adapter.outputs() & TIOCM_RTS, 0) << "RTS before the test sets it";
        const termios during = test::settingsOf(m_adapter.master());
        EXPECT_EQ(cfgetospeed(&during), B300);
        contactLines.setRts(true);
        EXPECT_NE(m_adapter.outputs() & TIOCM_RTS, 0);
        contactLines.closeContactPort();
        EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
        EXPECT_EQ(m_adapter.outputs(), found);
    }
}

TEST_F(PortSafety, TheProbeLeavesEveryCandidateAsItWas) {
    for (const int found : outputCases) {
        SCOPED_TRACE("outputs found: " + std::to_string(found));
        m_adapter.setOutputs(found);
        const termios before = test::settingsOf(m_adapter.master());
        SerialContactLines contactLines = lines();
        EXPECT_EQ(probeTexts(contactLines), com5Found);
        EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
        EXPECT_EQ(m_adapter.outputs(), found);
        EXPECT_TRUE(m_locks.names().empty());
    }
}

TEST_F(PortSafety, AFailedOpenLeavesThePortAsItWas) {
    // The driver takes raw mode but not 300 baud: the open fails after the
    // settings were partly changed.
    m_adapter.refuseSpeed(B300);
    m_adapter.setOutputs(TIOCM_DTR | TIOCM_RTS);
    const termios before = test::settingsOf(m_adapter.master());
    const int descriptors = test::openDescriptorCount();
    SerialContactLines contactLines = lines();
    EXPECT_FALSE(contactLines.openContactPort("COM5"));
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    EXPECT_EQ(m_adapter.outputs(), TIOCM_DTR | TIOCM_RTS);
    EXPECT_TRUE(m_locks.names().empty()) << "the lock outlived the failed open";
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
    EXPECT_EQ(probeTexts(contactLines), nothingFound);
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
}

}  // namespace
}  // namespace kvl
