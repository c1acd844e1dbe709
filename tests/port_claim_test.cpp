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
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLoggingCategory>

#include "app/choose_port.h"
#include "app/dispatch.h"
#include "contacts/contacts_log.h"
#include "contacts/serial_contact_lines.h"
#include "contacts/uucp_lock.h"
#include "platform/catalogue.h"
#include "tests/support/fake_adapter.h"
#include "tests/support/fake_adapter_routing.h"
#include "tests/support/fake_platform.h"
#include "tests/support/initial_window.h"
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
    // The pipe makes the parent wait until the child holds the device, so no check runs before the
    // holder exists. The child writes its byte only after a successful open.
    explicit OtherProcess(const std::string &device = "") {
        int ready[2];
        if (::pipe(ready) != 0) return;
        // Both processes go on from here. The child is the one where fork returned 0.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // A plain open, as a getty or a daemon does it: no lock of any kind.
            if (!device.empty() && ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) < 0)
                ::_exit(1);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            // The child sleeps for good; only the SIGKILL in end() stops it.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its write end. If the child exits after a failed open, the read
        // sees end of file and returns 0, so ready stays false. A failed fork leaves m_pid
        // negative, and ready is false too.
        m_ready = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherProcess() { end(); }
    void end() {
        // Setting m_pid to -1 afterwards makes end() do nothing when called twice, for instance by
        // the destructor after an explicit end.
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
    // The child exits at once and is reaped here, so the number names no live process until the
    // system gives it out again.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Tells whether anyone opened the file since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const std::string &path) {
        // The descriptor is non-blocking, so opened() returns at once when no event is queued
        // instead of waiting.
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
    // Any queued IN_OPEN event makes the read return more than 0. The read also takes the events
    // away, so a later call sees only opens after this one.
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd = -1;
};

std::string lockText(pid_t pid) {
    char text[16];
    // The pid is right-aligned in ten characters and followed by a newline. Pid 1234, for example,
    // gives six spaces, "1234" and "\n", which is 11 characters; 16 leaves room for the
    // terminator.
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

// A process's program name as the system shows it: a child of this test
// program has the test program's name.
std::string programName(pid_t pid) {
    // The comm file ends in a newline, which the box text does not contain.
    std::string name = readText("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// The box of a probe that found devices but could use none of them.
std::vector<std::string> refusedProbe(const std::string &reason) {
    // A box text is the heading, a blank line and then the reason.
    return {"Keinen nutzbaren COM Port gefunden !\n\n" + reason};
}

// The contact lines with "COM5" on the adapter, and the system's places in
// folders of the test (the real /proc for the processes).
class PortSafety : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_adapter.ok()) << "no pseudo-terminal available";
        // Only the test's own folder is searched for locks, so no real lock of the system is read
        // or written.
        m_roots.lockFolders = {m_locks.path()};
        m_roots.sys = m_sys.path();
        ASSERT_TRUE(test::setForeignSettings(m_adapter.master(), true));
    }

    SerialContactLines::Resolver resolver() const {
        const std::string device = m_adapter.path();
        // Only "COM5" resolves, to the pseudo-terminal; any other name gives no device.
        return [device](const std::string &name) -> std::optional<std::string> {
            if (name == "COM5") return device;
            return std::nullopt;
        };
    }
    SerialContactLines lines() const { return SerialContactLines(resolver(), m_roots); }
    // The lock is named by UucpLock::fileName after the device and lies in the test's lock folder.
    std::string lockFile() const { return m_locks.file(UucpLock::fileName(m_adapter.path())); }

    // "COM5 (/dev/pts/N)", as the boxes name the port.
    std::string port() const { return "COM5 (" + m_adapter.path() + ")"; }
    std::string usedBy(pid_t pid) const {
        return port() + " wird von " + programName(pid) + " (Prozess " + std::to_string(pid) +
               ") benutzt !\nAbhilfe: das andere Programm beenden.";
    }

    // Switching a test on with "COM5" selected: the title and text of each box.
    std::vector<std::pair<std::string, std::string>> switchOnBoxes(
        SerialContactLines &contactLines) {
        // A new fake platform around the given contact lines ensures the boxes come from this
        // switch-on alone.
        test::FakePlatform fake;
        test::presetInitialWindow(fake.controls);
        Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                          fake.sound,    contactLines,  fake.clock,  fake.system};
        Session session{platform, fake.record,         fake.history,
                        "COM5",   "/home/user/dials/", fake.display};
        // Setting the toggle's state to 1 and dispatching it is what the user's click does.
        fake.controls.at(ctl::testToggle).state = 1;
        dispatchControl(session, ctl::testToggle);
        std::vector<std::pair<std::string, std::string>> boxes;
        for (const auto &box : fake.dialogs.boxes) boxes.emplace_back(box.title, box.text);
        // No event waits means the capture loop never began.
        EXPECT_EQ(fake.events.waits, 0) << "the capture must not start";
        EXPECT_EQ(fake.controls.text(ctl::testToggle), "Prüfung EINSCHALTEN");
        return boxes;
    }

    // The probe at start-up, with every box it shows.
    std::vector<std::string> probeTexts(SerialContactLines &contactLines) {
        test::FakePlatform fake;
        Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                          fake.sound,    contactLines,  fake.clock,  fake.system};
        // With an empty selected port, choosePort probes the candidates and shows its result in
        // boxes.
        Session session{platform, fake.record, fake.history, "", "/home/user/dials/", fake.display};
        choosePort(session.platform, session.selectedPort);
        std::vector<std::string> texts;
        for (const auto &box : fake.dialogs.boxes) texts.push_back(box.text);
        return texts;
    }

    FakeAdapter m_adapter;
    TempFolder m_locks;
    TempFolder m_sys;
    // lines() reads these roots each time, so a test may change them before calling it.
    SystemRoots m_roots;
};

const std::vector<std::string> nothingFound{"Keinen COM Port gefunden !"};
const std::vector<std::string> com5Found{"COM5 gefunden und verwenden"};

TEST_F(PortSafety, ATerminalHeldByAnotherProcessIsNeitherFoundNorOpenedNorChanged) {
    m_adapter.setOutputs(TIOCM_DTR | TIOCM_RTS);
    // The settings and the raised DTR and RTS are kept to show afterwards that nothing changed
    // them.
    const termios before = test::settingsOf(m_adapter.master());
    OtherProcess getty(m_adapter.path());
    ASSERT_TRUE(getty.ready());
    // The watch starts after the holder's own open, so only later opens count.
    OpenWatch watch(m_adapter.path());
    ASSERT_TRUE(watch.ok());

    SerialContactLines contactLines = lines();
    // The refusal must name the holder by its program name and process number.
    EXPECT_EQ(probeTexts(contactLines), refusedProbe(usedBy(getty.pid())));
    EXPECT_FALSE(contactLines.openContactPort("COM5")) << "a test could take it";
    EXPECT_FALSE(watch.opened()) << "the device was opened";
    // An empty difference text means every setting is as before.
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    EXPECT_EQ(m_adapter.outputs(), TIOCM_DTR | TIOCM_RTS);
    // An empty history means the outputs were never switched, not even briefly.
    EXPECT_TRUE(m_adapter.outputHistory().empty());
    EXPECT_TRUE(m_locks.names().empty()) << "a lock was left for a port in use";

    // Once the other program is gone the port is free.
    getty.end();
    // Once the holder has ended, the same contact lines find the port again.
    EXPECT_EQ(probeTexts(contactLines), com5Found);
    // This time the probe did open the device, which also shows the watch works.
    EXPECT_TRUE(watch.opened());
}

TEST_F(PortSafety, TheLockIsHeldWhileThePortIsOpenAndOnlyThen) {
    SerialContactLines first = lines();
    // Two instances in one process stand for two users of the same port.
    SerialContactLines second = lines();
    ASSERT_TRUE(first.openContactPort("COM5"));
    // Exactly one lock file exists while the port is open.
    EXPECT_EQ(m_locks.names(), std::vector<std::string>{UucpLock::fileName(m_adapter.path())});
    EXPECT_EQ(readText(lockFile()), lockText(::getpid())) << "ten characters and a newline";
    struct stat st {};
    ASSERT_EQ(::stat(lockFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "other programs must be able to read it";
    // The lock names this very process, yet the second instance is refused and the lock stays
    // unchanged.
    EXPECT_FALSE(second.openContactPort("COM5"));
    EXPECT_EQ(readText(lockFile()), lockText(::getpid()));

    // Closing removes the lock, and then the other instance may open the port.
    first.closeContactPort();
    EXPECT_TRUE(m_locks.names().empty()) << "the lock outlived the port";
    EXPECT_TRUE(second.openContactPort("COM5"));
}

struct LockCase {
    const char *label;
    // content builds the lock file's text from a live and an ended process number. Each case uses
    // one of them or neither.
    std::string (*content)(pid_t live, pid_t ended);
    bool inSecondFolder;
    bool usable;
    // namesLiveOwner chooses the refusal text that names the owning program and process.
    bool namesLiveOwner = false;
};

std::string binaryPid(pid_t pid) {
    // The pid is stored as the native bytes of an int, with no text or newline.
    const int value = pid;
    return std::string(reinterpret_cast<const char *>(&value), sizeof value);
}

// A live pid, padded, unpadded or binary, blocks the port in either folder. So do a text naming no
// process and an empty file. Only an ended pid counts as stale and is replaced.
const LockCase lockCases[] = {
    {"liveProcess", [](pid_t live, pid_t) { return lockText(live); }, false, false, true},
    {"liveProcessInTheOtherFolder", [](pid_t live, pid_t) { return lockText(live); }, true, false,
     true},
    {"liveProcessUnpadded", [](pid_t live, pid_t) { return std::to_string(live) + "\n"; }, false,
     false, true},
    {"liveProcessBinary", [](pid_t live, pid_t) { return binaryPid(live); }, false, false, true},
    {"namesNoProcess", [](pid_t, pid_t) { return std::string("locked\n"); }, false, false},
    {"empty", [](pid_t, pid_t) { return std::string(); }, false, false},
    {"staleProcess", [](pid_t, pid_t ended) { return lockText(ended); }, false, true},
    {"staleProcessInTheOtherFolder", [](pid_t, pid_t ended) { return lockText(ended); }, true,
     true},
    {"staleProcessBinary", [](pid_t, pid_t ended) { return binaryPid(ended); }, false, true},
};

// gtest prints a parameter through this, so failures show the case's label.
void PrintTo(const LockCase &c, std::ostream *out) {
    *out << c.label;
}

class PortSafetyLocks : public PortSafety, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PortSafetyLocks, AnotherProgramsLockIsHonouredAndAStaleOneReplaced) {
    const LockCase &c = GetParam();
    TempFolder otherFolder;
    // The second folder comes after the test's own folder, and both are searched.
    m_roots.lockFolders.push_back(otherFolder.path());
    // With no device the owner only lives, giving a pid that stays valid for the whole case.
    OtherProcess owner;
    ASSERT_TRUE(owner.ready());
    const std::string folder = c.inSecondFolder ? otherFolder.path() : m_locks.path();
    const std::string lock = folder + "/" + UucpLock::fileName(m_adapter.path());
    const std::string content = c.content(owner.pid(), endedProcess());
    writeText(lock, content);
    const termios before = test::settingsOf(m_adapter.master());
    // The watch starts after the lock was written, so only opens by the code under test count.
    OpenWatch watch(m_adapter.path());

    SerialContactLines contactLines = lines();
    // A lock that names no live process cannot say by whom.
    const std::string locked =
        c.namesLiveOwner
            ? port() + " ist durch die Sperrdatei " + lock + " von " + programName(owner.pid()) +
                  " (Prozess " + std::to_string(owner.pid()) +
                  ") belegt !\nAbhilfe: das andere Programm beenden."
            : port() + " ist durch die Sperrdatei " + lock +
                  " belegt !\nAbhilfe: das Programm beenden, das sie angelegt hat.";
    // The probe refuses with the locked text exactly when the port is not usable.
    EXPECT_EQ(probeTexts(contactLines), c.usable ? com5Found : refusedProbe(locked));
    EXPECT_EQ(contactLines.openContactPort("COM5"), c.usable);
    if (c.usable) {
        // The stale lock is gone; this program's own stands in the first folder.
        EXPECT_EQ(readText(m_locks.file(UucpLock::fileName(m_adapter.path()))),
                  lockText(::getpid()));
        // A stale lock found in the second folder is removed, not moved or copied.
        EXPECT_TRUE(otherFolder.names().empty());
        contactLines.closeContactPort();
        EXPECT_TRUE(m_locks.names().empty());
        EXPECT_TRUE(otherFolder.names().empty());
    } else {
        EXPECT_FALSE(watch.opened()) << "a locked device was opened";
        // A lock that blocks must stay byte for byte as written.
        EXPECT_EQ(readText(lock), content) << "another program's lock was touched";
        EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    }
}

// The generator names each instance after its label, which gtest requires to be alphanumeric or
// underscore.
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
    // 10 lies outside the results 0..2 below. It marks that the folder's writability was not what
    // the step assumed.
    constexpr int notAsExpected = 10;
    // 0: opened and closed, 1: refused, 2: a lock file came or went.
    const auto openUnprivileged = [&](bool folderWritable) {
        // The lambda's number comes back as the result. test::cannotDropPrivileges means it could
        // not run as another user.
        return test::runWithoutPrivileges([&] {
            // The check makes sure each step runs with the folder writability it is meant for.
            if ((::access(m_locks.path().c_str(), W_OK) == 0) != folderWritable)
                return notAsExpected;
            const std::vector<std::string> before = m_locks.names();
            SerialContactLines contactLines = lines();
            const bool opened = contactLines.openContactPort("COM5");
            // Any lock file that came or went during the open, even one removed again, changes the
            // list of names.
            if (m_locks.names() != before) return 2;
            return opened ? 0 : 1;
        });
    };

    // A free port must open even though no lock can be written in a read-only folder.
    const int free = openUnprivileged(false);
    if (free == test::cannotDropPrivileges) GTEST_SKIP() << "cannot become another user";
    if (free == notAsExpected) GTEST_SKIP() << "the folder stays writable for this user";
    EXPECT_EQ(free, 0) << "a free port without a lock of its own";

    // The owner is alive, so its lock must still be honoured.
    writeText(lock, lockText(owner.pid()));
    EXPECT_EQ(openUnprivileged(false), 1) << "a live owner's lock";
    EXPECT_EQ(readText(lock), lockText(owner.pid()));

    // A stale lock that cannot be removed does not keep the port from use.
    writeText(lock, lockText(endedProcess()));
    // The stale lock cannot be removed here, yet the port is free.
    EXPECT_EQ(openUnprivileged(false), 0) << "a stale lock";

    // The same in a folder that everyone may write but only owners remove
    // from (as /run/lock): another user's stale lock stays, the port is free.
    ASSERT_EQ(::chmod(m_locks.path().c_str(), 01777), 0);
    EXPECT_EQ(openUnprivileged(true), 0) << "another user's stale lock in a sticky folder";
    writeText(lock, lockText(owner.pid()));
    // A live lock still blocks in the sticky folder.
    EXPECT_EQ(openUnprivileged(true), 1) << "another user's live lock in a sticky folder";
}

struct ConsoleCase {
    const char *label;
    // Files of the system's tree; "%dev" is the adapter's "major:minor",
    // "%name" its kernel name.
    std::vector<std::pair<std::string, std::string>> sys;
    // The proc files use the same marks as sys and go into a fake /proc.
    std::vector<std::pair<std::string, std::string>> proc;
    bool isConsole;
};

// The adapter is the console when it is named in console/active by its number, by its kernel name,
// or by its number in /proc/consoles. The last case has a console on another line.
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
    // This gives the "major:minor" text of the device node, the form the sys dev files and
    // /proc/consoles use.
    const std::string dev =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    // Stripping "/dev/" leaves the kernel name, "pts/3" for instance.
    const std::string name = m_adapter.path().substr(std::strlen("/dev/"));
    const auto fill = [&](const std::string &root, const auto &files) {
        for (auto [file, text] : files) {
            // Each search starts from the beginning again; this ends because the inserted text
            // contains no mark.
            for (auto at = text.find("%dev"); at != std::string::npos; at = text.find("%dev"))
                text.replace(at, 4, dev);
            for (auto at = text.find("%name"); at != std::string::npos; at = text.find("%name"))
                text.replace(at, 5, name);
            const std::string path = root + "/" + file;
            // Every parent folder below root is made first. mkdir failing on an existing folder is
            // harmless here.
            for (auto slash = path.find('/', root.size() + 1); slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                ::mkdir(path.substr(0, slash).c_str(), 0755);
            writeText(path, text);
        }
    };
    TempFolder proc;
    fill(m_sys.path(), c.sys);
    fill(proc.path(), c.proc);
    // The fake /proc must be in the roots before lines() copies them.
    m_roots.proc = proc.path();
    const termios before = test::settingsOf(m_adapter.master());
    OpenWatch watch(m_adapter.path());

    SerialContactLines contactLines = lines();
    const std::string console = port() +
                                " ist die Konsole des Systems und wird nie geöffnet !\nAbhilfe: "
                                "einen anderen COM Port (USB-Adapter) verwenden.";
    EXPECT_EQ(probeTexts(contactLines), c.isConsole ? refusedProbe(console) : com5Found);
    // A port that is not the console is opened by the probe, and the console never is.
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
        // RTS is down right after the open, whatever was found.
        EXPECT_EQ(m_adapter.outputs() & TIOCM_RTS, 0) << "RTS before the test sets it";
        const termios during = test::settingsOf(m_adapter.master());
        // During use the port runs at 300 baud.
        EXPECT_EQ(cfgetospeed(&during), B300);
        contactLines.setRts(true);
        EXPECT_NE(m_adapter.outputs() & TIOCM_RTS, 0);
        contactLines.closeContactPort();
        EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
        // After closing, the outputs are back to exactly what was found, including any DTR or RTS
        // that were raised.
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
        // The probe leaves no lock behind for any port it tried.
        EXPECT_TRUE(m_locks.names().empty());
    }
}

TEST_F(PortSafety, AFailedOpenLeavesThePortAsItWas) {
    // The driver takes raw mode but not 300 baud: the open fails after the
    // settings were partly changed.
    m_adapter.refuseSpeed(B300);
    m_adapter.setOutputs(TIOCM_DTR | TIOCM_RTS);
    const termios before = test::settingsOf(m_adapter.master());
    // The count of open descriptors shows the failed open closed everything it opened.
    const int descriptors = test::openDescriptorCount();
    SerialContactLines contactLines = lines();
    EXPECT_FALSE(contactLines.openContactPort("COM5"));
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    EXPECT_EQ(m_adapter.outputs(), TIOCM_DTR | TIOCM_RTS);
    EXPECT_TRUE(m_locks.names().empty()) << "the lock outlived the failed open";
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
    // The failure's reason is kept for the box that follows.
    EXPECT_EQ(contactLines.lastOpenFailure().reason, PortRefusal::Reason::SettingsRefused);
    EXPECT_EQ(probeTexts(contactLines),
              refusedProbe(port() + " nimmt 300 Baud 8N1 nicht an !\nAbhilfe: einen anderen "
                                    "Adapter verwenden."));
    // The probe's own attempt also restores the partly changed settings.
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
}

// --- why a port is refused ----------------------------------------------

// The login name of this test's user, as the box names it.
std::string userName() {
    // getpwuid uses the effective user; an empty name stands when no entry exists.
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "";
}

// One way another program, the system or the user's rights keep the port
// from this program, played with the folders of the test (/proc, /sys, the
// lock folder) and the fake driver's answer to the open.
struct RefusalCase {
    const char *label;
    PortRefusal::Reason reason;
    // Sets the case up; returns the process named as the holder, or 0.
    pid_t (*arrange)(FakeAdapter &adapter, const std::string &proc, const std::string &sys,
                     const std::string &lockFile, OtherProcess &other);
    std::string holderName;
    // namesLock tells whether the refusal names the lock file and whether one lock must remain.
    bool namesLock;
    // The text after "COM5 (<device>)"; "%user" is this user's name,
    // "%pid" the holder's number, "%lock" the lock file.
    std::string text;
};

void makeFile(const std::string &path, const std::string &text) {
    // Each parent folder is made first. The search starts at 1 to skip the leading slash of an
    // absolute path.
    for (auto slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    writeText(path, text);
}

const RefusalCase refusalCases[] = {
    {"noPermission", PortRefusal::Reason::NoPermission,
     [](FakeAdapter &adapter, const std::string &, const std::string &, const std::string &,
        OtherProcess &) -> pid_t {
         // The fake driver answers the open with EACCES, which must read as missing permission.
         adapter.refuseOpen(EACCES);
         return 0;
     },
     "", false,
     ": keine Berechtigung !\nAbhilfe: den Benutzer %user in die Gruppe dialout aufnehmen: sudo "
     "adduser %user dialout\ndanach neu anmelden."},
    {"exclusiveFlagOfAnother", PortRefusal::Reason::InUse,
     [](FakeAdapter &adapter, const std::string &, const std::string &, const std::string &,
        OtherProcess &) -> pid_t {
         // EBUSY means another exclusive user, and its holder is not known.
         adapter.refuseOpen(EBUSY);
         return 0;
     },
     "", false,
     " wird von einem anderen Programm benutzt !\nAbhilfe: das andere Programm beenden."},
    {"modemManagerHoldsIt", PortRefusal::Reason::InUse,
     [](FakeAdapter &adapter, const std::string &proc, const std::string &, const std::string &,
        OtherProcess &) -> pid_t {
         // What /proc shows of a daemon that has the device open.
         makeFile(proc + "/4242/comm", "ModemManager\n");
         ::mkdir((proc + "/4242/fd").c_str(), 0755);
         // A link from a fake fd entry to the device makes it look as if process 4242 holds it
         // open; no real process 4242 is needed.
         EXPECT_EQ(::symlink(adapter.path().c_str(), (proc + "/4242/fd/7").c_str()), 0);
         return 4242;
     },
     "ModemManager", false,
     " wird von ModemManager (Prozess %pid) benutzt !\nAbhilfe: einige Sekunden warten oder "
     "ModemManager den Adapter per udev-Regel (ENV{ID_MM_DEVICE_IGNORE}=\"1\") nicht mehr prüfen "
     "lassen."},
    {"liveLockOfATerminalProgram", PortRefusal::Reason::LockedByOther,
     [](FakeAdapter &, const std::string &proc, const std::string &, const std::string &lockFile,
        OtherProcess &other) -> pid_t {
         // The comm file in the fake /proc gives the live process the name "minicom" instead of
         // the test program's.
         makeFile(proc + "/" + std::to_string(other.pid()) + "/comm", "minicom\n");
         writeText(lockFile, lockText(other.pid()));
         return other.pid();
     },
     "minicom", true,
     " ist durch die Sperrdatei %lock von minicom (Prozess %pid) belegt !\nAbhilfe: das andere "
     "Programm beenden."},
    {"systemConsole", PortRefusal::Reason::Console,
     [](FakeAdapter &adapter, const std::string &, const std::string &sys, const std::string &,
        OtherProcess &) -> pid_t {
         // The console is named by the adapter's kernel name alone.
         makeFile(sys + "/class/tty/console/active",
                  adapter.path().substr(std::strlen("/dev/")) + "\n");
         return 0;
     },
     "", false,
     " ist die Konsole des Systems und wird nie geöffnet !\nAbhilfe: einen anderen COM Port "
     "(USB-Adapter) verwenden."},
};

void PrintTo(const RefusalCase &c, std::ostream *out) {
    *out << c.label;
}

std::string replaced(std::string text, const std::string &mark, const std::string &by) {
    // The search goes on after the inserted text, so a replacement that contains the mark is not
    // replaced again.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

class PortRefusals : public PortSafety, public ::testing::WithParamInterface<RefusalCase> {};

// The probe and switching on say why, name the holder, and leave the device
// unopened and unchanged.
TEST_P(PortRefusals, SayWhyAndWhatToDo) {
    const RefusalCase &c = GetParam();
    TempFolder proc;
    // Holder names and open files come from this fake /proc.
    m_roots.proc = proc.path();
    OtherProcess other;
    ASSERT_TRUE(other.ready());
    // The case arranges its cause before the settings are noted and the watch starts.
    const pid_t holder = c.arrange(m_adapter, proc.path(), m_sys.path(), lockFile(), other);
    const termios before = test::settingsOf(m_adapter.master());
    OpenWatch watch(m_adapter.path());
    ASSERT_TRUE(watch.ok());

    SerialContactLines contactLines = lines();
    EXPECT_FALSE(contactLines.openContactPort("COM5"));
    const PortRefusal refusal = contactLines.lastOpenFailure();
    EXPECT_EQ(refusal.reason, c.reason);
    EXPECT_EQ(refusal.device, m_adapter.path());
    // A refusal without a known holder reports 0.
    EXPECT_EQ(refusal.holderPid, holder);
    EXPECT_EQ(refusal.holderName, c.holderName);
    EXPECT_EQ(refusal.lockFile, c.namesLock ? lockFile() : "");

    // The expected text fills in the user, the holder's number and the lock file.
    const std::string text = port() + replaced(replaced(replaced(c.text, "%user", userName()),
                                                        "%pid", std::to_string(holder)),
                                               "%lock", lockFile());
    EXPECT_EQ(probeTexts(contactLines), refusedProbe(text));
    // Switching on must show one box with the same reason under its own title.
    const std::vector<std::pair<std::string, std::string>> boxes = switchOnBoxes(contactLines);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Keine Prüfung möglich !");
    EXPECT_EQ(boxes[0].second, text) << "not the box for an open nsi";

    EXPECT_FALSE(watch.opened()) << "the refused device was opened";
    EXPECT_EQ(test::settingsDifferences(before, test::settingsOf(m_adapter.master())), "");
    // The outputs stay at 0 because a refused port is never raised.
    EXPECT_EQ(m_adapter.outputs(), 0);
    const std::vector<std::string> locks = m_locks.names();
    // Only the live lock case leaves a lock, and that lock is another program's.
    EXPECT_EQ(locks.size(), c.namesLock ? 1u : 0u) << "a lock was left, or another's removed";

    // Once the cause is gone the port is found again.
    m_adapter.refuseOpen(0);
    // The console file and the 4242 link stay in place, so these cases end here.
    if (c.reason == PortRefusal::Reason::Console || holder == 4242) return;
    ::unlink(lockFile().c_str());
    EXPECT_TRUE(contactLines.openContactPort("COM5"));
    // A successful open resets the kept reason to None.
    EXPECT_EQ(contactLines.lastOpenFailure().reason, PortRefusal::Reason::None);
    contactLines.closeContactPort();
}

INSTANTIATE_TEST_SUITE_P(Table, PortRefusals, ::testing::ValuesIn(refusalCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A machine without serial devices, or with their nodes masked (as the tests
// that start the program do), has nothing to tell but that none was found.
TEST(PortRefusalsQuiet, NoDeviceAtAllIsJustNotFound) {
    // Without roots, the resolver gives COM1 as /dev/null, a device that is no terminal, and COM2
    // as a path that does not exist.
    SerialContactLines contactLines([](const std::string &name) -> std::optional<std::string> {
        if (name == "COM1") return std::string("/dev/null");
        if (name == "COM2") return std::string("/dev/kvl-no-such-device");
        return std::nullopt;
    });
    test::FakePlatform fake;
    Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                      fake.sound,    contactLines,  fake.clock,  fake.system};
    std::string selected;
    choosePort(platform, selected);
    std::vector<std::string> texts;
    for (const auto &box : fake.dialogs.boxes) texts.push_back(box.text);
    // Neither candidate gives a refusal box, only the plain "nothing found".
    EXPECT_EQ(texts, nothingFound);
    EXPECT_FALSE(contactLines.openContactPort("COM1"));
    // /dev/null opens but is no terminal, which gives its own reason.
    EXPECT_EQ(contactLines.lastOpenFailure().reason, PortRefusal::Reason::NotATerminal);
}

// The log says why a port was refused once it is switched on, and only then.
TEST_F(PortSafety, ARefusalIsLoggedOnlyWhenTheLogIsOn) {
    // The handler must be a lambda without captures to convert to QtMessageHandler, so it reaches
    // the vector through this static pointer.
    static std::vector<std::string> *messages = nullptr;
    std::vector<std::string> logged;
    messages = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &m) {
            // Only messages of the korvalin.contacts category are kept.
            if (messages && context.category &&
                std::string(context.category) == "korvalin.contacts")
                messages->push_back(m.toStdString());
        });
    m_adapter.refuseOpen(EACCES);
    SerialContactLines contactLines = lines();

    EXPECT_FALSE(contactsDebugOn()) << "the log is off unless asked for";
    EXPECT_FALSE(contactLines.openContactPort("COM5"));
    EXPECT_TRUE(logged.empty());

    // The rule switches on debug output for the contacts category only.
    QLoggingCategory::setFilterRules("korvalin.contacts.debug=true");
    EXPECT_FALSE(contactLines.openContactPort("COM5"));
    // Both are restored before the ASSERT below, which could return early and leave the handler
    // installed.
    QLoggingCategory::setFilterRules("");
    qInstallMessageHandler(previous);
    // Clearing the pointer stops later messages from reaching the ended vector.
    messages = nullptr;

    // Only the second open, made while the log was on, wrote a message.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("COM5"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(m_adapter.path()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("refused"), std::string::npos) << logged[0];
}

}  // namespace
}  // namespace kvl
