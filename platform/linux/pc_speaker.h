// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the PC speaker, where the system lets the user
// drive it through an input device that takes tones.
#pragma once

#include <memory>
#include <string>

namespace kvl {

class PcSpeaker {
public:
    // The first device of the list (the kernel's input device list) that
    // takes tones and whose event file in `deviceFolder` opens for writing;
    // nothing when there is none.
    static std::unique_ptr<PcSpeaker> find(
        const std::string &deviceList = "/proc/bus/input/devices",
        const std::string &deviceFolder = "/dev/input");

    ~PcSpeaker();
    PcSpeaker(const PcSpeaker &) = delete;
    PcSpeaker &operator=(const PcSpeaker &) = delete;

    // A tone of the frequency until the next call; 0 silences it. false
    // when the device refused it.
    bool tone(int frequencyHz);

private:
    explicit PcSpeaker(int fd);
    int m_fd = -1;
};

}  // namespace kvl
