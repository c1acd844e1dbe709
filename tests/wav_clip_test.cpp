// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - reading the samples out of a WAV file in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/dtmf_clips.h"
#include "resources/wav_clip.h"

namespace kvl {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes &out, const std::string &text) {
    out.insert(out.end(), text.begin(), text.end());
}
// Writes the lowest `size` bytes of value lowest first (little-endian), as RIFF fields are stored:
// 16 with size 4 gives 10 00 00 00.
void put(Bytes &out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The size field is always 16, the length of the six fields that follow (2+2+4+4+2+2); the byte
// rate and block align are derived, so 8000 Hz mono 16-bit gives 16000 bytes per second and 2
// bytes per frame.
Bytes formatChunk(int tag, int channels, int rate, int bits) {
    Bytes out;
    put(out, "fmt ");
    put(out, 16, 4);
    put(out, static_cast<std::uint32_t>(tag), 2);
    put(out, static_cast<std::uint32_t>(channels), 2);
    put(out, static_cast<std::uint32_t>(rate), 4);
    put(out, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(out, static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(out, static_cast<std::uint32_t>(bits), 2);
    return out;
}

// The declared size is passed apart from the body, so a case can claim more or fewer bytes than it
// holds; no pad byte is added here.
Bytes chunk(const std::string &tag, const Bytes &body, std::uint32_t declaredSize) {
    Bytes out;
    put(out, tag);
    put(out, declaredSize, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes wavOf(const std::vector<Bytes> &chunks) {
    Bytes inner;
    put(inner, "WAVE");
    for (const Bytes &c : chunks) inner.insert(inner.end(), c.begin(), c.end());
    Bytes out;
    put(out, "RIFF");
    // The RIFF size counts "WAVE" and every chunk but not the eight bytes of the RIFF header
    // itself.
    put(out, static_cast<std::uint32_t>(inner.size()), 4);
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

TEST(WavClip, TheToneClipsReadAsTheirSamples) {
    const Bytes wav = dtmfClip(5);
    const std::optional<PcmClip> clip = readPcmWav(wav);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->bitsPerSample, 16);
    ASSERT_EQ(clip->samples.size(), 4800u);
    // The clip's samples must be exactly the last 4800 bytes of the file, so the data chunk ends
    // the file and nothing follows it.
    EXPECT_TRUE(std::equal(clip->samples.begin(), clip->samples.end(), wav.end() - 4800));
}

TEST(WavClip, OddFilesGiveWhatTheyHoldAndNeverReadPastTheirEnd) {
    const Bytes samples = {1, 2, 3, 4, 5, 6};
    const Bytes pcm16 = formatChunk(1, 1, 8000, 16);
    // An odd-sized chunk is padded by one byte before the next.
    const Bytes oddList = chunk("LIST", {'a', 'b', 'c', 0}, 3);
    struct Case {
        const char *name;
        Bytes wav;
        bool readable;
        Bytes expected;
    };
    const Case cases[] = {
        {"a chunk of odd size before the data", wavOf({pcm16, oddList, chunk("data", samples, 6)}),
         true, samples},
        {"data cut short by the end of the file", wavOf({pcm16, chunk("data", samples, 1000)}),
         true, samples},
        {"half a frame at the end", wavOf({pcm16, chunk("data", {1, 2, 3}, 3)}), true, {1, 2}},
        {"stereo 8-bit", wavOf({formatChunk(1, 2, 11025, 8), chunk("data", samples, 6)}), true,
         samples},
        {"floating-point samples",
         wavOf({formatChunk(3, 1, 8000, 32), chunk("data", samples, 6)}),
         false,
         {}},
        {"24-bit samples",
         wavOf({formatChunk(1, 1, 8000, 24), chunk("data", samples, 6)}),
         false,
         {}},
        {"data before its format", wavOf({chunk("data", samples, 6), pcm16}), false, {}},
        {"no data chunk", wavOf({pcm16}), false, {}},
        {"a format chunk too short", wavOf({chunk("fmt ", {1, 0, 1, 0}, 4)}), false, {}},
        {"a chunk size past the end", wavOf({chunk("JUNK", {}, 0xffffffffu)}), false, {}},
        {"not a WAV file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, false, {}},
        {"empty", {}, false, {}},
    };
    // Each case expects either no clip or exactly the bytes the file really holds: a size of 1000
    // over six bytes gives those six, and three bytes at a block align of 2 give two.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PcmClip> clip = readPcmWav(c.wav);
        // ASSERT ends the whole loop at the first case whose readability is wrong.
        ASSERT_EQ(clip.has_value(), c.readable);
        if (clip) {
            EXPECT_EQ(clip->samples, c.expected);
        }
    }
}

}  // namespace
}  // namespace kvl
