// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the twelve tone clips, read back by a WAV
// reader of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resources/dtmf_clips.h"

namespace kvl {
namespace {

// Holds the format chunk's fields as read. The samples come from the data chunk, taken as signed
// 16-bit pairs whatever the format fields say.
struct WavFile {
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

// Builds the value from the highest byte down, so the bytes 0x10, 0x27 with size 2 give 0x2710,
// which is 10000. The caller keeps at + size within bytes.
std::uint32_t littleEndian(const std::vector<std::uint8_t> &bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Compares exactly four bytes, and answers false instead of reading when fewer than four remain.
bool textAt(const std::vector<std::uint8_t> &bytes, std::size_t at, const char *text) {
    return at + 4 <= bytes.size() &&
           std::equal(text, text + 4, bytes.begin() + static_cast<long>(at));
}

// Walks the RIFF chunks; fails on anything a strict reader would refuse.
std::optional<WavFile> readWav(const std::vector<std::uint8_t> &bytes, std::string &why) {
    if (bytes.size() < 12 || !textAt(bytes, 0, "RIFF") || !textAt(bytes, 8, "WAVE")) {
        why = "no RIFF/WAVE header";
        return std::nullopt;
    }
    // The RIFF size counts everything after its own 8 header bytes, so a 4758-byte file must state
    // 4750.
    if (littleEndian(bytes, 4, 4) != bytes.size() - 8) {
        why = "RIFF size " + std::to_string(littleEndian(bytes, 4, 4)) + " for a file of " +
              std::to_string(bytes.size()) + " bytes";
        return std::nullopt;
    }
    WavFile wav;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t at = 12;
    // Each chunk is an 8-byte header (four-letter id, 32-bit size) followed by its body. Chunks
    // with other ids are stepped over unread.
    while (at + 8 <= bytes.size()) {
        const std::size_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // Checked before any field of the body is read, so the reads below stay inside the file.
        if (body + size > bytes.size()) {
            why = "chunk runs past the end of the file";
            return std::nullopt;
        }
        if (textAt(bytes, at, "fmt ")) {
            if (size < 16) {
                why = "format chunk too short";
                return std::nullopt;
            }
            wav.formatTag = static_cast<int>(littleEndian(bytes, body, 2));
            wav.channels = static_cast<int>(littleEndian(bytes, body + 2, 2));
            wav.sampleRate = static_cast<int>(littleEndian(bytes, body + 4, 4));
            wav.byteRate = static_cast<int>(littleEndian(bytes, body + 8, 4));
            wav.blockAlign = static_cast<int>(littleEndian(bytes, body + 12, 2));
            wav.bitsPerSample = static_cast<int>(littleEndian(bytes, body + 14, 2));
            haveFormat = true;
        } else if (textAt(bytes, at, "data")) {
            // The data needs the format read first and must hold whole 16-bit samples.
            if (!haveFormat || size % 2 != 0) {
                why = "data chunk before the format chunk or of odd size";
                return std::nullopt;
            }
            for (std::size_t i = 0; i < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, body + i, 2)));
            haveData = true;
        }
        // A body of odd size is followed by one pad byte: a 5-byte chunk at 12 moves on to 12 + 8
        // + 5 + 1 = 26.
        at = body + size + size % 2;
    }
    // Landing exactly on the end rejects a tail of fewer than 8 bytes, which the loop condition
    // would otherwise pass over.
    if (at != bytes.size() || !haveData) {
        why = "trailing bytes or no data chunk";
        return std::nullopt;
    }
    return wav;
}

// Power of one frequency in the samples, normalised by the samples' own power.
double goertzelShare(const std::vector<std::int16_t> &samples, int sampleRate, double hz) {
    // Angle per sample of the probed frequency: 697 Hz at 8000 Hz gives about 0.547 rad.
    const double w = 2.0 * std::acos(-1.0) * hz / sampleRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    double energy = 0.0;
    for (std::int16_t sample : samples) {
        // Goertzel recurrence. Energy sums the squared samples for the normalisation below.
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += static_cast<double>(sample) * sample;
    }
    // Squared magnitude of the DFT term at hz, taken from the last two recurrence states.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A pure sine holding all of the energy gives about 0.5.
    return power / (energy * static_cast<double>(samples.size()));
}

// The frequency near `hz` at which the Goertzel power peaks, in 0.5 Hz steps.
double strongestNear(const std::vector<std::int16_t> &samples, int sampleRate, double hz) {
    double best = hz;
    double bestShare = -1.0;
    // Probes 81 frequencies. The strict comparison keeps the lowest one when shares tie.
    for (double f = hz - 20.0; f <= hz + 20.0; f += 0.5) {
        const double share = goertzelShare(samples, sampleRate, f);
        if (share > bestShare) {
            bestShare = share;
            best = f;
        }
    }
    return best;
}

// The clip number passed to dtmfClip, the key's row and column tones, and its expected length in
// samples.
struct ClipCase {
    int number;
    double lowHz;
    double highHz;
    int samples;
};

const ClipCase clipCases[] = {
    {1, 697, 1209, 2350}, {2, 697, 1336, 2425},  {3, 697, 1477, 2325},  {4, 770, 1209, 2399},
    {5, 770, 1336, 2400}, {6, 770, 1477, 2500},  {7, 852, 1209, 2450},  {8, 852, 1336, 2450},
    {9, 852, 1477, 2425}, {10, 941, 1336, 2375}, {11, 941, 1209, 2422}, {12, 941, 1477, 2227},
};

// Also lists 1633 Hz, which no clip uses, so the check for foreign tones covers it too.
const double dtmfFrequencies[] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};

TEST(DtmfClips, EachClipIsAPcmWavWithItsTwoTonesLengthAndFullScalePeaks) {
    for (const ClipCase &c : clipCases) {
        SCOPED_TRACE("clip " + std::to_string(c.number));
        std::string why;
        const std::optional<WavFile> wav = readWav(dtmfClip(c.number), why);
        ASSERT_TRUE(wav.has_value()) << why;

        EXPECT_EQ(wav->formatTag, 1);
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->sampleRate, 8000);
        EXPECT_EQ(wav->bitsPerSample, 16);
        EXPECT_EQ(wav->blockAlign, 2);
        // 8000 samples per second times 2 bytes per mono 16-bit frame.
        EXPECT_EQ(wav->byteRate, 16000);
        EXPECT_EQ(static_cast<int>(wav->samples.size()), c.samples);

        // Both tones of the key, each carrying a good share of the power...
        const double low = goertzelShare(wav->samples, 8000, c.lowHz);
        const double high = goertzelShare(wav->samples, 8000, c.highHz);
        // If the two tones share the energy equally, each comes to about 0.25 against the 0.5 of a
        // lone sine, so 0.15 leaves room for unequal levels.
        EXPECT_GT(low, 0.15);
        EXPECT_GT(high, 0.15);
        // ...at their own frequency, not a neighbour of it...
        EXPECT_NEAR(strongestNear(wav->samples, 8000, c.lowHz), c.lowHz, 1.0);
        EXPECT_NEAR(strongestNear(wav->samples, 8000, c.highHz), c.highHz, 1.0);
        // ...and no other DTMF tone anywhere near them, so no decoder
        // could take the clip for another key.
        for (double other : dtmfFrequencies) {
            // Exact comparison is sound here because every frequency is a whole number held
            // exactly in a double.
            if (other == c.lowHz || other == c.highHz) continue;
            // Every other DTMF tone must stay below a hundredth of the weaker key tone.
            EXPECT_LT(goertzelShare(wav->samples, 8000, other), std::min(low, high) / 100)
                << other << " Hz";
        }

        int peak = 0;
        int atRails = 0;
        for (std::int16_t s : wav->samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            // Samples at the int16 limits count as clipped, while the peak must still reach 0.9 ×
            // 32767, about 29490.
            if (s == 32767 || s == -32768) ++atRails;
        }
        EXPECT_GE(peak, 0.9 * 32767) << "peaks well below full scale";
        EXPECT_EQ(atRails, 0) << "samples clipped at full scale";
        // Silent edges: the clip starts and ends without a click.
        EXPECT_LT(std::abs(static_cast<int>(wav->samples.front())), 1000);
        EXPECT_LT(std::abs(static_cast<int>(wav->samples.back())), 1000);
    }
}

TEST(DtmfClips, NumbersOutsideTheTwelveHaveNoClip) {
    // Numbers below 1 or above 12, including zero, give an empty byte vector.
    for (int number : {-1, 0, 13, 15}) EXPECT_TRUE(dtmfClip(number).empty()) << number;
}

}  // namespace
}  // namespace kvl
