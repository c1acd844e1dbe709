// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the PCM samples of a WAV file held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kvl {

struct PcmClip {
    int sampleRate = 0;
    int channels = 0;
    // 8 (unsigned) or 16 (signed, little-endian).
    int bitsPerSample = 0;
    // Whole frames only.
    std::vector<std::uint8_t> samples;
};

// Nothing for a file that is not uncompressed 8- or 16-bit PCM with one or
// two channels; a data chunk cut short yields the frames that are there.
std::optional<PcmClip> readPcmWav(const std::vector<std::uint8_t> &wav);

}  // namespace kvl
