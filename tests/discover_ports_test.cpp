// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - finding and choosing the port at start-up.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

#include "app/choose_port.h"
#include "contacts/discover_ports.h"
#include "contacts/serial_contact_lines.h"
#include "tests/support/fake_platform.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_folder.h"

namespace kvl {
namespace {

using test::FakePlatform;

// Every message box that choosePort shows must carry this title; the parameterised test checks it
// on each box.
const char *const infoTitle = "COM Port Information";

// One run of choosePort: usable names the ports the fake lines open, answers are typed into the
// chooser in order, boxTexts lists every message box text in order, and selected is the port
// expected afterwards, empty when none is taken.
struct DiscoveryCase {
    const char *name;
    std::set<std::string> usable;
    std::vector<std::string> answers;
    std::string chooserTitle;  // empty: no chooser expected
    std::vector<std::string> boxTexts;
    std::string selected;
    // Ports whose device exists but refused, and why.
    std::map<std::string, PortRefusal> refused = {};
};

// Builds one refusal for the table; the pid and holder default to 0 and empty for reasons that
// name no process, and the user name is always filled so the no-permission text can name the user.
PortRefusal refusal(PortRefusal::Reason reason, const std::string &device, int pid = 0,
                    const std::string &holder = "") {
    PortRefusal r;
    r.reason = reason;
    r.device = device;
    r.holderPid = pid;
    r.holderName = holder;
    r.userName = "anna";
    return r;
}

// Expected texts shared by several cases below, so a change of wording is made here once.
const std::string modemManagerOnCom5 =
    "COM5 (/dev/ttyUSB0) wird von ModemManager (Prozess 812) benutzt !\nAbhilfe: einige Sekunden "
    "warten oder ModemManager den Adapter per udev-Regel (ENV{ID_MM_DEVICE_IGNORE}=\"1\") nicht "
    "mehr prüfen lassen.";
const std::string noPermissionOnCom6 =
    "COM6 (/dev/ttyUSB1): keine Berechtigung !\nAbhilfe: den Benutzer anna in die Gruppe dialout "
    "aufnehmen: sudo adduser anna dialout\ndanach neu anmelden.";

// The cases expect the chooser to ask again on cancel, on empty input, on a full port name, on
// another case and on a number absent from the list. Once an answer occurs within the listed
// numbers (as "2" inside "1   12"), it is rechecked as "COM" plus the answer verbatim and refused
// when that port does not open. Refusals with a device are joined after the main text, each with
// its remedy; Missing and NotATerminal add nothing.
const DiscoveryCase discoveryCases[] = {
    {"none", {}, {}, "", {"Keinen COM Port gefunden !"}, ""},
    {"onlyCom3", {"COM3"}, {}, "", {"COM3 gefunden und verwenden"}, "COM3"},
    {"onlyCom26", {"COM26"}, {}, "", {"COM26 gefunden und verwenden"}, "COM26"},
    {"com1Com3Typed3",
     {"COM1", "COM3"},
     {"3"},
     "COM Port 1   3    gefunden",
     {"COM3 wird verwendet"},
     "COM3"},
    {"absentNumberAsksAgain",
     {"COM1", "COM3"},
     {"2", "3"},
     "COM Port 1   3    gefunden",
     {"COM3 wird verwendet"},
     "COM3"},
    {"cancelAndEmptyAskAgain",
     {"COM1", "COM3"},
     {"", "", "1"},
     "COM Port 1   3    gefunden",
     {"COM1 wird verwendet"},
     "COM1"},
    {"fullNameOrOtherCaseAsksAgain",
     {"COM1", "COM3"},
     {"COM3", "com3", "1"},
     "COM Port 1   3    gefunden",
     {"COM1 wird verwendet"},
     "COM1"},
    {"pieceOf12",
     {"COM1", "COM12"},
     {"2"},
     "COM Port 1   12    gefunden",
     {"COM2 nicht nutzbar !"},
     ""},
    {"blank", {"COM1", "COM3"}, {" "}, "COM Port 1   3    gefunden", {"COM  nicht nutzbar !"}, ""},
    {"spanningTwo",
     {"COM1", "COM3"},
     {"1   3"},
     "COM Port 1   3    gefunden",
     {"COM1   3 nicht nutzbar !"},
     ""},
    {"leadingBlank",
     {"COM1", "COM3"},
     {" 3"},
     "COM Port 1   3    gefunden",
     {"COM 3 nicht nutzbar !"},
     ""},
    // Devices that exist but refused are told of, one after the other, each
    // with its way out; a name without a device stays quiet.
    {"refusedOnly",
     {},
     {},
     "",
     {"Keinen nutzbaren COM Port gefunden !\n\n" + modemManagerOnCom5 + "\n\n" +
      noPermissionOnCom6},
     "",
     {{"COM5", refusal(PortRefusal::Reason::InUse, "/dev/ttyUSB0", 812, "ModemManager")},
      {"COM6", refusal(PortRefusal::Reason::NoPermission, "/dev/ttyUSB1")},
      {"COM7", refusal(PortRefusal::Reason::Missing, "/dev/ttyUSB2")}}},
    {"unpluggedOnlyIsNothingFound",
     {},
     {},
     "",
     {"Keinen COM Port gefunden !"},
     "",
     {{"COM7", refusal(PortRefusal::Reason::Missing, "/dev/ttyUSB2")},
      {"COM1", refusal(PortRefusal::Reason::NotATerminal, "/dev/ttyS0")}}},
    {"oneFoundAnotherRefused",
     {"COM3"},
     {},
     "",
     {"COM3 gefunden und verwenden\n\n" + noPermissionOnCom6},
     "COM3",
     {{"COM6", refusal(PortRefusal::Reason::NoPermission, "/dev/ttyUSB1")}}},
    {"chosenAfterARefusal",
     {"COM1", "COM3"},
     {"3"},
     "COM Port 1   3    gefunden",
     {"COM3 wird verwendet\n\n" + modemManagerOnCom5},
     "COM3",
     {{"COM5", refusal(PortRefusal::Reason::InUse, "/dev/ttyUSB0", 812, "ModemManager")}}},
    {"chosenNameRefused",
     {"COM1", "COM12"},
     {"2"},
     "COM Port 1   12    gefunden",
     {"COM2 nicht nutzbar !\nCOM2 (/dev/ttyS1) ist die Konsole des Systems und wird nie geöffnet "
      "!\nAbhilfe: einen anderen COM Port (USB-Adapter) verwenden."},
     "",
     {{"COM2", refusal(PortRefusal::Reason::Console, "/dev/ttyS1")}}},
    {"threePorts",
     {"COM2", "COM5", "COM26"},
     {"26"},
     "COM Port 2   5   26    gefunden",
     {"COM26 wird verwendet"},
     "COM26"},
};

// Runs ReportsAndSettles once for each entry of discoveryCases.
class DiscoverPorts : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(DiscoverPorts, ReportsAndSettles) {
    const DiscoveryCase &c = GetParam();
    FakePlatform fake;
    fake.lines.usable = c.usable;
    fake.lines.refusals = c.refused;
    // COM27 is usable but outside COM1..COM26, so a probe that went past 26 would find it and
    // upset both the box texts and the counts below.
    fake.lines.usable.insert("COM27");  // never probed
    fake.dialogs.inputAnswers.assign(c.answers.begin(), c.answers.end());
    // A stale selection that must be overwritten, with an empty name when nothing is usable.
    fake.session.selectedPort = "COM9";  // whatever was there is replaced

    choosePort(fake.session.platform, fake.session.selectedPort);

    EXPECT_EQ(fake.session.selectedPort, c.selected);
    std::vector<std::string> texts;
    for (const auto &box : fake.dialogs.boxes) {
        EXPECT_EQ(box.title, infoTitle);
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, c.boxTexts);

    if (c.chooserTitle.empty()) {
        EXPECT_TRUE(fake.dialogs.inputs.empty());
    } else {
        // One input box for each queued answer: the chooser stops asking at the answer it settles
        // on, so a box that came back too often or too seldom shows up here.
        EXPECT_EQ(fake.dialogs.inputs.size(), c.answers.size()) << "the box did not come back";
        for (const auto &input : fake.dialogs.inputs) {
            EXPECT_EQ(input.title, c.chooserTitle);
            EXPECT_EQ(input.prompt, "COM Port auswählen:");
            EXPECT_EQ(input.defaultText, "");
        }
    }
    // Counts the input boxes asked for after the queued answers ran out.
    EXPECT_EQ(fake.dialogs.inputOverruns, 0);

    // COM1 .. COM26 in order, then the chosen name once more.
    std::vector<std::string> probed(fake.lines.openAttempts.begin(),
                                    fake.lines.openAttempts.begin() + 26);
    for (int n = 0; n < 26; ++n) EXPECT_EQ(probed[n], "COM" + std::to_string(n + 1));
    // A chooser adds one recheck of the typed name: com1Com3Typed3 gives 26 + 1 = 27 attempts, the
    // last one "COM3".
    const std::size_t recheck = c.chooserTitle.empty() ? 0 : 1;
    EXPECT_EQ(fake.lines.openAttempts.size(), 26 + recheck);
    if (recheck) {
        EXPECT_EQ(fake.lines.openAttempts.back(), "COM" + c.answers.back());
    }
    // Every port opened is closed again: the test opens it later.
    EXPECT_TRUE(fake.lines.openPort.empty());
    const bool recheckOpened = recheck && !c.selected.empty();
    // Each usable port opened in the probe is closed once, plus the recheck when it opened.
    // chosenAfterARefusal gives 2 + 1 = 3 closes; pieceOf12 gives 2 + 0 because COM2 did not open.
    // COM27 is not counted because c.usable is the case's own set.
    EXPECT_EQ(fake.lines.closes, static_cast<int>(c.usable.size()) + (recheckOpened ? 1 : 0));
}

// Names each instance after its case so a failure points to the row of the table.
INSTANTIATE_TEST_SUITE_P(Table, DiscoverPorts, ::testing::ValuesIn(discoveryCases),
                         [](const auto &info) { return std::string(info.param.name); });

// With the real contact lines: a port found in the probe is closed again,
// so the test can open it later.
TEST(DiscoverPortsOverTerminals, FoundPortIsFreeAfterwards) {
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    // COM3 maps to the pseudo terminal and COM4 to /dev/null; the single expected box shows that
    // /dev/null adds no refusal text.
    SerialContactLines lines([&](const std::string &name) -> std::optional<std::string> {
        if (name == "COM3") return pty.slavePath();
        if (name == "COM4") return std::string("/dev/null");
        return std::nullopt;
    });
    FakePlatform fake;
    // The same platform as the fake's, with the real contact lines in place of the fake ones.
    Platform platform{fake.controls, fake.pictures, fake.events, fake.dialogs,
                      fake.sound,    lines,         fake.clock,  fake.system};
    Session session{platform, fake.record, fake.history, "", "/home/user/dials/", fake.display};

    choosePort(session.platform, session.selectedPort);

    EXPECT_EQ(session.selectedPort, "COM3");
    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].text, "COM3 gefunden und verwenden");
    // Opening succeeds only because the probe closed the port again.
    EXPECT_TRUE(lines.openContactPort(session.selectedPort));
}

// The probe looks through the processes once for all the devices it tries,
// not once for each (a walk through /proc costs milliseconds with many
// processes): counted as the openings of the process folder itself.
TEST(DiscoverPortsOverTerminals, TheProcessesAreLookedThroughOncePerProbe) {
    // Three pseudo terminals that stand for COM1..COM3; the lambda reads them through this vector
    // by reference.
    std::vector<std::unique_ptr<test::PseudoTerminal>> ptys;
    for (int i = 0; i < 3; ++i) {
        ptys.push_back(std::make_unique<test::PseudoTerminal>());
        ASSERT_TRUE(ptys.back()->ok());
    }
    test::TempFolder proc;
    // An empty temporary folder as the process root and no lock folders, so the walk through the
    // processes reads only that folder.
    SystemRoots roots;
    roots.proc = proc.path();
    roots.lockFolders = {};
    SerialContactLines lines(
        [&](const std::string &name) -> std::optional<std::string> {
            for (int i = 0; i < 3; ++i)
                if (name == "COM" + std::to_string(i + 1)) return ptys[i]->slavePath();
            return std::nullopt;
        },
        roots);
    // Non-blocking, so the read loop below ends once the queue is empty instead of waiting for
    // more events.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // Closings between the openings keep the kernel from merging them.
    ASSERT_GE(inotify_add_watch(watcher, proc.path().c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);

    const PortDiscovery found = discoverPorts(lines);

    EXPECT_EQ(found.found, 3);
    int walks = 0;
    // Aligned for inotify_event, because the buffer is read through that type.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // The folder itself, not one inside it.
            if (event->len == 0 && (event->mask & IN_OPEN)) ++walks;
            // Each record is its fixed header followed by len bytes of name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watcher);
    // One opening of the folder for three devices: the processes were looked through once for the
    // whole probe.
    EXPECT_EQ(walks, 1);
}

}  // namespace
}  // namespace kvl
