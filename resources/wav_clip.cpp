// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the PCM samples of a WAV file held in memory.
#include "resources/wav_clip.h"

#include <algorithm>
#include <cstring>

namespace kvl {

namespace {

// The RIFF header is the tag "RIFF", a 32-bit size and the tag "WAVE", 12 bytes in all; the first
// chunk starts right after it.
constexpr std::size_t riffHeaderSize = 12;
constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t formatFieldsSize = 16;
constexpr int pcmFormatTag = 1;

// Builds the value from the highest byte down, so the bytes 0x40 0x1F read with size 2 give 0x1F40
// = 8000; the caller keeps at + size within the vector.
std::uint32_t littleEndian(const std::vector<std::uint8_t> &bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

bool hasTag(const std::vector<std::uint8_t> &bytes, std::size_t at, const char *tag) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

std::optional<PcmClip> readPcmWav(const std::vector<std::uint8_t> &wav) {
    if (wav.size() < riffHeaderSize || !hasTag(wav, 0, "RIFF") || !hasTag(wav, 8, "WAVE"))
        return std::nullopt;

    PcmClip clip;
    bool haveFormat = false;
    std::size_t at = riffHeaderSize;
    // The loop only goes on while at stays below the size, so this unsigned difference cannot
    // wrap; there must be room for an 8-byte chunk header.
    while (wav.size() - at >= chunkHeaderSize) {
        const std::size_t body = at + chunkHeaderSize;
        // Sizes come from the file: never trust them past its end.
        const std::size_t size =
            std::min<std::size_t>(littleEndian(wav, at + 4, 4), wav.size() - body);
        if (hasTag(wav, at, "fmt ")) {
            if (size < formatFieldsSize) return std::nullopt;
            if (static_cast<int>(littleEndian(wav, body, 2)) != pcmFormatTag) return std::nullopt;
            clip.channels = static_cast<int>(littleEndian(wav, body + 2, 2));
            clip.sampleRate = static_cast<int>(littleEndian(wav, body + 4, 4));
            // The byte rate and block alignment at offsets 8 and 12 are skipped unchecked.
            clip.bitsPerSample = static_cast<int>(littleEndian(wav, body + 14, 2));
            if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0 ||
                (clip.bitsPerSample != 8 && clip.bitsPerSample != 16))
                return std::nullopt;
            haveFormat = true;
        } else if (hasTag(wav, at, "data")) {
            // A data chunk before any format chunk is refused, as its frame size is unknown.
            if (!haveFormat) return std::nullopt;
            const std::size_t frameSize =
                static_cast<std::size_t>(clip.channels) * (clip.bitsPerSample / 8);
            // Stereo 16-bit has 4-byte frames, so a 10-byte chunk keeps 8 bytes.
            const std::size_t whole = size - size % frameSize;
            clip.samples.assign(wav.begin() + static_cast<long>(body),
                                wav.begin() + static_cast<long>(body + whole));
            return clip;
        }
        // Chunks are padded to an even length.
        const std::size_t next = body + size + size % 2;
        // A chunk ending at the last byte leaves no room for another, so the search stops there.
        if (next >= wav.size()) break;
        at = next;
    }
    return std::nullopt;
}

}  // namespace kvl
