// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the sound layer without a sound server: no
// sound reported, beeps on the PC speaker where there is one, else silent
// waits of the beep's length.
#include <linux/input.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/pc_speaker.h"
#include "platform/qt/qt_sound.h"
#include "resources/dtmf_clips.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace kvl {
namespace {

using test::FakeClock;
using test::TempFolder;

// A clock whose sleeps let the test look at the world while the caller is held.
class WatchingClock : public FakeClock {
public:
    void sleepMs(int ms) override {
        if (duringSleep) duringSleep();
        FakeClock::sleepMs(ms);
    }
    std::function<void()> duringSleep;
};

struct Tone {
    int type;
    int code;
    int value;
    bool operator==(const Tone &o) const {
        return type == o.type && code == o.code && value == o.value;
    }
};

std::vector<Tone> eventsWritten(const std::string &path) {
    std::vector<Tone> tones;
    for (std::size_t at = 0;; at += sizeof(input_event)) {
        const std::vector<std::uint8_t> bytes = test::readBytes(path);
        if (at + sizeof(input_event) > bytes.size()) break;
        input_event event{};
        std::copy(bytes.begin() + static_cast<long>(at),
                  bytes.begin() + static_cast<long>(at + sizeof event),
                  reinterpret_cast<std::uint8_t *>(&event));
        tones.push_back({event.type, event.code, event.value});
    }
    return tones;
}

const char *const keyboard =
    "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
    "N: Name=\"AT Translated Set 2 keyboard\"\n"
    "H: Handlers=sysrq kbd event0 leds\n"
    "B: EV=120013\n"
    "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n"
    "B: LED=7\n";
const char *const speaker =
    "I: Bus=0010 Vendor=001f Product=0001 Version=0100\n"
    "N: Name=\"PC Speaker\"\n"
    "H: Handlers=kbd event3\n"
    "B: EV=40001\n"
    "B: SND=6\n";
// Takes sound events, but only the bell, no tones.
const char *const bellOnly =
    "N: Name=\"Bell\"\n"
    "H: Handlers=event5\n"
    "B: EV=40001\n"
    "B: SND=2\n";

TEST(PcSpeaker, OnlyADeviceThatTakesTonesAndOpensIsUsed) {
    struct Case {
        const char *name;
        std::vector<std::string> devices;
        std::vector<std::string> eventFiles;
        bool found;
    };
    const Case cases[] = {
        {"no devices at all", {}, {}, false},
        {"only a keyboard", {keyboard}, {"event0"}, false},
        {"a bell without tones", {bellOnly}, {"event5"}, false},
        {"the speaker's event file is missing", {keyboard, speaker}, {"event0"}, false},
        {"the speaker after a keyboard",
         {keyboard, bellOnly, speaker},
         {"event0", "event5", "event3"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string list;
        for (const std::string &device : c.devices) list += device + "\n";
        test::writeBytes(folder.file("devices"), {list.begin(), list.end()});
        for (const std::string &name : c.eventFiles) test::writeBytes(folder.file(name), {});

        const std::unique_ptr<PcSpeaker> found =
            PcSpeaker::find(folder.file("devices"), folder.path());
        ASSERT_EQ(found != nullptr, c.found);
        if (!found) {
            for (const std::string &name : c.eventFiles)
                EXPECT_TRUE(test::readBytes(folder.file(name)).empty()) << name << " was written";
        }
    }
}

class WithoutSoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A server address where nothing listens, as on a machine without a
        // sound server; nothing else in this test program has touched sound.
        ::setenv("PULSE_SERVER", "unix:/nonexistent/kvl-no-sound-server", 1);
    }
};

TEST_F(WithoutSoundServer, NoSoundIsReportedAndBeepsAreSilentWaitsOfTheirLength) {
    WatchingClock clock;
    QtSound sound(clock, [] { return std::unique_ptr<PcSpeaker>(); });
    // A hang here would keep the program from ever coming up.
    ::alarm(60);
    EXPECT_FALSE(sound.initialise());
    ::alarm(0);

    // Clips that reach the layer anyway play nothing and hold nobody.
    sound.loadClip(5, dtmfClip(5));
    sound.playClip(5);
    EXPECT_TRUE(clock.sleeps.empty());

    sound.beep(450, 200);
    sound.beep(500, 400);
    EXPECT_EQ(clock.sleeps, (std::vector<int>{200, 400}));
    sound.shutdown();
    sound.shutdown();
}

TEST_F(WithoutSoundServer, BeepsSoundOnThePcSpeakerForTheirLength) {
    TempFolder folder;
    const std::string list = std::string(keyboard) + "\n" + speaker;
    test::writeBytes(folder.file("devices"), {list.begin(), list.end()});
    test::writeBytes(folder.file("event0"), {});
    test::writeBytes(folder.file("event3"), {});
    const std::string tones = folder.file("event3");

    WatchingClock clock;
    std::vector<std::vector<Tone>> heldWhile;
    clock.duringSleep = [&] { heldWhile.push_back(eventsWritten(tones)); };
    QtSound sound(clock, [&] { return PcSpeaker::find(folder.file("devices"), folder.path()); });
    EXPECT_FALSE(sound.initialise());

    sound.beep(450, 200);
    sound.beep(500, 400);
    EXPECT_EQ(clock.sleeps, (std::vector<int>{200, 400}));
    // Each tone is on while the caller is held and off once it goes on.
    const Tone tone450{EV_SND, SND_TONE, 450};
    const Tone tone500{EV_SND, SND_TONE, 500};
    const Tone off{EV_SND, SND_TONE, 0};
    ASSERT_EQ(heldWhile.size(), 2u);
    EXPECT_EQ(heldWhile[0], (std::vector<Tone>{tone450}));
    EXPECT_EQ(heldWhile[1], (std::vector<Tone>{tone450, off, tone500}));
    EXPECT_EQ(eventsWritten(tones), (std::vector<Tone>{tone450, off, tone500, off}));
    EXPECT_TRUE(test::readBytes(folder.file("event0")).empty());
    sound.shutdown();
}

}  // namespace
}  // namespace kvl
