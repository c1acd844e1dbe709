// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - tone clips and beeps on the desktop's sound output.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/linux/pc_speaker.h"
#include "platform/sound.h"

namespace kvl {

// Plays through the default output of the desktop's sound server, from a
// thread of its own, so that a clip goes on sounding while the caller works,
// sleeps or waits in a message box. Without an output the beep falls back to
// the PC speaker, where the system lets the user drive it, and otherwise to a
// silent wait.
class QtSound : public Sound {
public:
    using SpeakerFinder = std::function<std::unique_ptr<PcSpeaker>()>;

    // The clock holds the caller of beep; the finder is asked for a PC
    // speaker when there is no sound output.
    explicit QtSound(
        Clock &clock, SpeakerFinder findSpeaker = [] { return PcSpeaker::find(); });
    ~QtSound() override;
    // Plays through the sound server's output of this name instead of its
    // default one, so that a test can listen to a sink of its own on a
    // server that is in use; initialise fails when there is no such output.
    void useOutput(std::string name);
    bool initialise() override;
    void loadClip(int number, std::vector<std::uint8_t> wav) override;
    // A clip replaces the one still sounding, so quick cycles never queue
    // their tones up behind each other.
    void playClip(int number) override;
    void beep(int frequencyHz, int durationMs) override;
    void shutdown() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvl
