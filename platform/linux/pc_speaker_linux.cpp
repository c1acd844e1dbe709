// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the PC speaker, where the system lets the user
// drive it through an input device that takes tones.
#include "platform/linux/pc_speaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace kvl {

namespace {

// One block of the device list: its event handler name and the last hexadecimal word of its EV and
// SND capability lines, 0 where a line is absent.
struct InputDevice {
    std::string eventName;
    unsigned long eventTypes = 0;
    unsigned long soundCodes = 0;
};

// A capability line holds hexadecimal words, most significant first; the
// bits asked for here all lie in the last word.
unsigned long lowestBitmaskWord(const std::string &words) {
    std::istringstream in(words);
    std::string word;
    std::string last;
    while (in >> word) last = word;
    // No words at all gives an empty mask; a word stoul cannot read also gives 0 through the catch
    // below.
    if (last.empty()) return 0;
    try {
        return std::stoul(last, nullptr, 16);
    } catch (...) {
        return 0;
    }
}

std::vector<InputDevice> readDeviceList(const std::string &path) {
    std::vector<InputDevice> devices;
    std::ifstream in(path);
    InputDevice current;
    bool inDevice = false;
    std::string line;
    // A block is stored only once a line of it has been seen, so runs of blank lines add no empty
    // devices.
    auto finish = [&] {
        if (inDevice) devices.push_back(current);
        current = {};
        inDevice = false;
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            finish();
            continue;
        }
        inDevice = true;
        // rfind at position 0 is a prefix test; 12 is the length of the prefix cut off below.
        if (line.rfind("H: Handlers=", 0) == 0) {
            std::istringstream handlers(line.substr(12));
            std::string handler;
            // Where several handlers start with "event", the last one is kept.
            while (handlers >> handler)
                if (handler.rfind("event", 0) == 0) current.eventName = handler;
        } else if (line.rfind("B: EV=", 0) == 0) {
            current.eventTypes = lowestBitmaskWord(line.substr(6));
        } else if (line.rfind("B: SND=", 0) == 0) {
            current.soundCodes = lowestBitmaskWord(line.substr(7));
        }
    }
    // The list need not end with a blank line, so the last block is closed here.
    finish();
    return devices;
}

}  // namespace

std::unique_ptr<PcSpeaker> PcSpeaker::find(const std::string &deviceList,
                                           const std::string &deviceFolder) {
    for (const InputDevice &device : readDeviceList(deviceList)) {
        if (device.eventName.empty()) continue;
        // A device qualifies only with the sound event type and the tone code both set, e.g. EV
        // bit EV_SND and SND bit SND_TONE.
        if (!(device.eventTypes & (1UL << EV_SND)) || !(device.soundCodes & (1UL << SND_TONE)))
            continue;
        const std::string path = deviceFolder + "/" + device.eventName;
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) return std::unique_ptr<PcSpeaker>(new PcSpeaker(fd));
    }
    return nullptr;
}

PcSpeaker::PcSpeaker(int fd) : m_fd(fd) {}

PcSpeaker::~PcSpeaker() {
    // Silences the speaker first, so a tone does not outlive the object.
    tone(0);
    ::close(m_fd);
}

bool PcSpeaker::tone(int frequencyHz) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = frequencyHz;
    ssize_t written;
    do {
        written = ::write(m_fd, &event, sizeof event);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof event);
}

}  // namespace kvl
