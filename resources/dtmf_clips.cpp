// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the twelve DTMF tone clips, synthesised as WAV files.
#include "resources/dtmf_clips.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kvl {

namespace {

struct DtmfTone {
    double lowHz;
    double highHz;
    int samples;
};

// Clip n plays for a cycle of n pulses: 10 is the digit 0, 11 star, 12 hash.
constexpr std::array<DtmfTone, 12> dtmfTones{{
    {697, 1209, 2350},
    {697, 1336, 2425},
    {697, 1477, 2325},
    {770, 1209, 2399},
    {770, 1336, 2400},
    {770, 1477, 2500},
    {852, 1209, 2450},
    {852, 1336, 2450},
    {852, 1477, 2425},
    {941, 1336, 2375},
    {941, 1209, 2422},
    {941, 1477, 2227},
}};

constexpr int sampleRate = 8000;
constexpr int bitsPerSample = 16;
constexpr int bytesPerSample = bitsPerSample / 8;
constexpr int channels = 1;
constexpr int pcmFormatTag = 1;
constexpr int formatChunkSize = 16;
constexpr int headerSize = 44;
// Loud, but clear of the rails so that no resampler or mixer downstream
// has to clip the peaks.
constexpr double peakLevel = 0.95 * 32767.0;
// 5 ms raised-cosine edges: a tone that starts or stops at full swing clicks.
constexpr int edgeSamples = sampleRate * 5 / 1000;

void putText(std::vector<std::uint8_t> &out, const char *fourCharacters) {
    out.insert(out.end(), fourCharacters, fourCharacters + 4);
}

void putLittleEndian(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<double> twoToneSignal(const DtmfTone &tone) {
    const double pi = std::acos(-1.0);
    std::vector<double> signal(static_cast<std::size_t>(tone.samples));
    for (int i = 0; i < tone.samples; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double edge = 1.0;
        const int fromEdge = std::min(i, tone.samples - 1 - i);
        if (fromEdge < edgeSamples) edge = 0.5 - 0.5 * std::cos(pi * fromEdge / edgeSamples);
        signal[static_cast<std::size_t>(i)] =
            edge * (std::sin(2 * pi * tone.lowHz * t) + std::sin(2 * pi * tone.highHz * t));
    }
    return signal;
}

}  // namespace

std::vector<std::uint8_t> dtmfClip(int number) {
    if (number < 1 || number > static_cast<int>(dtmfTones.size())) return {};
    const DtmfTone &tone = dtmfTones[static_cast<std::size_t>(number - 1)];

    // Scaled by the peak this clip really reaches: the two tones meet at
    // their crests at different moments in every clip.
    const std::vector<double> signal = twoToneSignal(tone);
    double peak = 0.0;
    for (double s : signal) peak = std::max(peak, std::abs(s));
    const double scale = peakLevel / peak;

    const std::uint32_t dataBytes = static_cast<std::uint32_t>(tone.samples) * bytesPerSample;
    std::vector<std::uint8_t> wav;
    wav.reserve(headerSize + dataBytes);
    putText(wav, "RIFF");
    putLittleEndian(wav, headerSize - 8 + dataBytes, 4);
    putText(wav, "WAVE");
    putText(wav, "fmt ");
    putLittleEndian(wav, formatChunkSize, 4);
    putLittleEndian(wav, pcmFormatTag, 2);
    putLittleEndian(wav, channels, 2);
    putLittleEndian(wav, sampleRate, 4);
    putLittleEndian(wav, sampleRate * channels * bytesPerSample, 4);
    putLittleEndian(wav, channels * bytesPerSample, 2);
    putLittleEndian(wav, bitsPerSample, 2);
    putText(wav, "data");
    putLittleEndian(wav, dataBytes, 4);
    for (double s : signal) {
        const auto sample = static_cast<std::int16_t>(std::lround(s * scale));
        putLittleEndian(wav, static_cast<std::uint16_t>(sample), 2);
    }
    return wav;
}

}  // namespace kvl
