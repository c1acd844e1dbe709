// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the order of start-up and shutDown.
#include <gtest/gtest.h>

#include "app/shut_down.h"
#include "app/start_sequence.h"
#include "platform/catalogue.h"
#include "tests/support/fake_platform.h"

namespace kvl {
namespace {

using Log = std::vector<std::string>;

// The fakes, each also writing what happened into one shared log, so that
// the order across facilities can be read.
struct LoggingSystem : test::FakeSystem {
    explicit LoggingSystem(Log &log) : log(log) {}
    // Logs the guard name before delegating, so the entry appears even when the fake refuses the
    // guard; the second-instance test expects exactly that one entry.
    bool acquireSingleInstance(const std::string &name) override {
        log.push_back("guard " + name);
        return FakeSystem::acquireSingleInstance(name);
    }
    std::string currentDirectory() override {
        log.push_back("directory");
        return FakeSystem::currentDirectory();
    }
    Log &log;
};

struct LoggingSound : test::FakeSound {
    explicit LoggingSound(Log &log) : log(log) {}
    bool initialise() override {
        log.push_back("sound");
        return FakeSound::initialise();
    }
    void loadClip(int number, std::vector<std::uint8_t> wav) override {
        // Only the number goes into the log; the clip bytes are moved into the fake, where the
        // clip tests compare them.
        log.push_back("clip " + std::to_string(number));
        FakeSound::loadClip(number, std::move(wav));
    }
    void shutdown() override {
        log.push_back("sound off");
        FakeSound::shutdown();
    }
    Log &log;
};

struct LoggingControls : test::FakeControls {
    explicit LoggingControls(Log &log) : log(log) {}
    void showWindow() override {
        log.push_back("show");
        FakeControls::showWindow();
    }
    void destroyAll() override {
        log.push_back("controls off");
        FakeControls::destroyAll();
    }
    Log &log;
};

struct LoggingLines : test::FakeLines {
    explicit LoggingLines(Log &log) : log(log) {}
    void closeContactPort() override {
        log.push_back("port off");
        FakeLines::closeContactPort();
    }
    Log &log;
};

struct LoggingPictures : MemoryPictureStore {
    explicit LoggingPictures(Log &log) : log(log) {}
    void clear() override {
        log.push_back("pictures off");
        MemoryPictureStore::clear();
    }
    Log &log;
};

// A clip that tells which number it was made for.
std::vector<std::uint8_t> markedClip(int number) {
    // The first byte is the number, so clips made for different numbers compare unequal and a clip
    // stored under the wrong number fails the equality check.
    return {static_cast<std::uint8_t>(number), 0x52, 0x49};
}

class StartUp : public ::testing::Test {
protected:
    // Steps that only log, with a look at the state they are called in.
    StartSteps loggingSteps() {
        StartSteps s;
        s.toneClip = markedClip;
        // Loads nothing; it only records when in the order the step ran.
        s.loadPictures = [this](PictureStore &) { log.push_back("pictures"); };
        s.discoverPorts = [this](Session &b) {
            log.push_back("discover");
            b.selectedPort = "COM7";
            // Read at discovery time: a created control or a shown window before this point sets
            // the flag, and RunsItsStepsInOrder expects false.
            windowExistedAtDiscovery = controls.windowShown || !controls.creationOrder.empty();
        };
        s.buildMainWindow = [this](Session &b) {
            log.push_back("window");
            // The show call goes through LoggingControls, so the log gets "window" followed by
            // "show".
            b.platform.controls.createWindow(1280, 460, "title", pic::programIcon);
            // The real one opens the window once it is complete.
            b.platform.controls.showWindow();
        };
        s.showIdealDial = [this](Session &b) {
            log.push_back("ideal");
            // The test puts 6 into the record beforehand and expects 0 here, so the slot must be
            // reset before this step runs.
            stripSlotAtDemo = b.record.stripSlot;
        };
        return s;
    }

    // Declared first: members are built in declaration order, so the log exists before the logging
    // fakes that take a reference to it.
    Log log;
    test::FakePlatform fake;
    LoggingSystem system{log};
    LoggingSound sound{log};
    LoggingControls controls{log};
    LoggingLines lines{log};
    LoggingPictures pictures{log};
    // Logging fakes stand in for the facilities whose order is checked; the plain fakes of fake
    // stand in for the rest.
    Platform platform{controls, pictures, fake.events, fake.dialogs,
                      sound,    lines,    fake.clock,  system};
    WindowMeasurementDisplay display{controls, fake.dialogs};
    Session session{platform, fake.record, fake.history, "", "", display};
    // Starts true, and the slot starts at -1, so a step that never runs cannot pass the checks.
    bool windowExistedAtDiscovery = true;
    int stripSlotAtDemo = -1;
};

TEST_F(StartUp, RunsItsStepsInOrder) {
    fake.record.stripSlot = 6;
    ASSERT_EQ(startSequence(session, loggingSteps()), StartOutcome::Running);

    // Guard, sound, twelve clips, pictures, directory, discovery, window, show, ideal dial.
    Log expected = {"guard KVL", "sound"};
    for (int clip = 1; clip <= 12; ++clip) expected.push_back("clip " + std::to_string(clip));
    for (const char *step : {"pictures", "directory", "discover", "window", "show", "ideal"})
        expected.push_back(step);
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(windowExistedAtDiscovery) << "discovery's boxes come before the window";
    EXPECT_EQ(stripSlotAtDemo, 0);
    EXPECT_EQ(session.selectedPort, "COM7");
    EXPECT_TRUE(fake.dialogs.boxes.empty());
}

TEST_F(StartUp, LoadsEveryClipFromTheBuiltInData) {
    startSequence(session, loggingSteps());
    EXPECT_EQ(fake.record.soundAvailable, 1);
    ASSERT_EQ(sound.clips.size(), 12u);
    for (int clip = 1; clip <= 12; ++clip) EXPECT_EQ(sound.clips[clip], markedClip(clip));
}

TEST_F(StartUp, WithoutSoundNoClipIsLoadedAndStartUpGoesOn) {
    // The checks below expect a failed sound start to leave soundAvailable 0, load no clip, show
    // no box and still show the window.
    sound.works = false;
    ASSERT_EQ(startSequence(session, loggingSteps()), StartOutcome::Running);
    EXPECT_EQ(fake.record.soundAvailable, 0);
    EXPECT_TRUE(sound.loadOrder.empty());
    EXPECT_TRUE(fake.dialogs.boxes.empty()) << "no message about sound";
    EXPECT_TRUE(controls.windowShown);
}

TEST_F(StartUp, RecordArraysStartZeroed) {
    // Nonzero values, one of them negative, so that zero afterwards shows startSequence cleared
    // each array.
    fake.record.nsiTimes.fill(17);
    fake.record.nsaTimes.fill(-3);
    fake.record.nsrTimes.fill(9);
    startSequence(session, loggingSteps());
    for (auto v : fake.record.nsiTimes) EXPECT_EQ(v, 0);
    for (auto v : fake.record.nsaTimes) EXPECT_EQ(v, 0);
    for (auto v : fake.record.nsrTimes) EXPECT_EQ(v, 0);
}

TEST_F(StartUp, StartDirectoryEndsInOneSeparator) {
    const struct {
        const char *directory;
        const char *startDirectory;
    } cases[] = {
        {"/home/user/dials", "/home/user/dials/"},
        {"/home/user/dials/", "/home/user/dials/"},
        {"/", "/"},
        {"", ""},  // unknown: no separator that would make it the root
    };
    for (const auto &c : cases) {
        system.directory = c.directory;
        // Each case reuses one session; the stale value makes a run that leaves the field
        // untouched fail.
        session.startDirectory = "stale";
        startSequence(session, loggingSteps());
        EXPECT_EQ(session.startDirectory, c.startDirectory) << "\"" << c.directory << "\"";
        // A nonempty directory gains one backslash when none ends it, so "/" becomes "/\" here
        // because only the given separator counts; an empty one stays empty.
        EXPECT_EQ(startDirectoryOf(c.directory, '\\'),
                  std::string(c.directory).empty() ? "" : std::string(c.directory) + "\\");
    }
    // Already ends in the separator, so no second one is added.
    EXPECT_EQ(startDirectoryOf("C:\\", '\\'), "C:\\");
}

// The program's own steps, as the program runs them.
TEST_F(StartUp, SecondInstanceTellsTheUserAndCreatesNoWindow) {
    system.firstInstance = false;
    // The log then holds only the guard: nothing after a refused guard runs, as the checks on
    // windows, ports and pictures confirm.
    ASSERT_EQ(startSequence(session), StartOutcome::AlreadyRunning);

    ASSERT_EQ(fake.dialogs.boxes.size(), 1u);
    EXPECT_EQ(fake.dialogs.boxes[0].title, "Meldung");
    EXPECT_EQ(fake.dialogs.boxes[0].text, "Das Programm ist schon gestartet !");
    EXPECT_EQ(log, Log{"guard KVL"});
    EXPECT_TRUE(controls.creationOrder.empty());
    EXPECT_FALSE(controls.windowShown);
    EXPECT_TRUE(lines.openAttempts.empty()) << "no port is probed";
    EXPECT_EQ(pictures.find(pic::wiringPicture), nullptr);

    // Cleared so only shutDown's entries are compared: it releases the same four facilities in the
    // same order even after start-up stopped at the guard.
    log.clear();
    EXPECT_EQ(shutDown(session), 0);
    EXPECT_EQ(log, (Log{"sound off", "port off", "controls off", "pictures off"}));
}

TEST_F(StartUp, ShutDownReleasesEverythingInOrder) {
    startSequence(session, loggingSteps());
    // An open port, a picture and nonzero counters give shutDown something to release, so an empty
    // port, a missing picture and counters back at 0 are visible afterwards.
    lines.usable = {"COM7"};
    lines.openContactPort("COM7");
    pictures.create(pic::blankStrip, 4, 4);
    fake.record.nsiCount = 12;
    fake.history.setCount = 3;
    log.clear();

    EXPECT_EQ(shutDown(session), 0);

    EXPECT_EQ(log, (Log{"sound off", "port off", "controls off", "pictures off"}));
    EXPECT_TRUE(lines.openPort.empty());
    EXPECT_TRUE(controls.destroyed);
    EXPECT_EQ(pictures.find(pic::blankStrip), nullptr);
    EXPECT_EQ(fake.record.nsiCount, 0);
    EXPECT_EQ(fake.history.setCount, 0);
}

}  // namespace
}  // namespace kvl
