// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - tone clips and beeps on the desktop's sound output.
#include "platform/qt/qt_sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "resources/wav_clip.h"

namespace kvl {

namespace {

// Longer than the server holds of a stream (Qt asks it for 200 ms) plus the
// output's own delay: an ended sound's stream stays open that long, so that
// closing it cuts nothing off.
constexpr std::chrono::milliseconds drainTime{1000};

constexpr int beepSampleRate = 48000;
// Half of full scale: the beep may sound on top of a clip that already
// reaches nearly full scale.
constexpr double beepLevel = 0.5 * 32767.0;
// Short raised-cosine edges keep the beep from clicking.
constexpr int beepEdgeSamples = beepSampleRate * 5 / 1000;

struct Playable {
    QAudioFormat format;
    QByteArray pcm;
};

Playable playableOf(const PcmClip &clip) {
    Playable sound;
    sound.format.setSampleRate(clip.sampleRate);
    sound.format.setChannelCount(clip.channels);
    sound.format.setSampleFormat(clip.bitsPerSample == 8 ? QAudioFormat::UInt8
                                                         : QAudioFormat::Int16);
    sound.pcm = QByteArray(reinterpret_cast<const char *>(clip.samples.data()),
                           static_cast<qsizetype>(clip.samples.size()));
    return sound;
}

Playable beepTone(int frequencyHz, int durationMs) {
    Playable sound;
    sound.format.setSampleRate(beepSampleRate);
    sound.format.setChannelCount(1);
    sound.format.setSampleFormat(QAudioFormat::Int16);
    const int samples =
        static_cast<int>(static_cast<long long>(durationMs) * beepSampleRate / 1000);
    sound.pcm.resize(static_cast<qsizetype>(samples) * 2);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < samples; ++i) {
        const int fromEdge = std::min(i, samples - 1 - i);
        const double edge = fromEdge < beepEdgeSamples
                                ? 0.5 - 0.5 * std::cos(pi * fromEdge / beepEdgeSamples)
                                : 1.0;
        const auto sample = static_cast<std::int16_t>(
            std::lround(beepLevel * edge * std::sin(2.0 * pi * frequencyHz * i / beepSampleRate)));
        sound.pcm[2 * i] = static_cast<char>(sample & 0xff);
        sound.pcm[2 * i + 1] = static_cast<char>((sample >> 8) & 0xff);
    }
    return sound;
}

// One stream of the sound output. A new sound replaces the one it plays.
// Lives and is used only in the sound thread.
class Voice {
public:
    void play(const QAudioDevice &device, const Playable &sound) {
        stop();
        auto *sink = new QAudioSink(device, sound.format);
        auto *buffer = new QBuffer(sink);
        buffer->setData(sound.pcm);
        buffer->open(QIODevice::ReadOnly);
        // The sound has been handed over when the stream runs dry; the
        // server still plays what it holds, so the stream closes only later.
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [this, sink](QAudio::State state) {
            if (state != QAudio::IdleState) return;
            QTimer::singleShot(drainTime, sink, [this, sink] {
                if (m_sink == sink) stop();
            });
        });
        m_sink = sink;
        sink->start(buffer);
    }

    void stop() {
        if (!m_sink) return;
        m_sink->stop();
        // Possibly called from one of the stream's own signals.
        m_sink->deleteLater();
        m_sink = nullptr;
    }

private:
    QAudioSink *m_sink = nullptr;
};

}  // namespace

struct QtSound::Impl {
    Impl(Clock &c, SpeakerFinder f) : clock(c), findSpeaker(std::move(f)) {}

    Clock &clock;
    SpeakerFinder findSpeaker;
    std::string outputName;
    QAudioDevice device;
    std::map<int, Playable> clips;
    std::unique_ptr<PcSpeaker> speaker;

    // The sound thread: it runs its own event loop, which feeds the streams
    // whatever the program's thread is doing.
    QThread thread;
    std::unique_ptr<QObject> inThread;
    Voice clipVoice;
    Voice beepVoice;

    bool playing() const { return inThread != nullptr; }

    void post(std::function<void()> job) {
        QMetaObject::invokeMethod(inThread.get(), std::move(job), Qt::QueuedConnection);
    }
};

QtSound::QtSound(Clock &clock, SpeakerFinder findSpeaker)
    : d(std::make_unique<Impl>(clock, std::move(findSpeaker))) {}

QtSound::~QtSound() {
    shutdown();
}

void QtSound::useOutput(std::string name) {
    d->outputName = std::move(name);
}

bool QtSound::initialise() {
    if (d->playing()) return true;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!d->outputName.empty()) {
        device = QAudioDevice();
        for (const QAudioDevice &output : QMediaDevices::audioOutputs())
            if (output.id() == QByteArray::fromStdString(d->outputName)) device = output;
    }
    if (device.isNull()) {
        if (!d->speaker && d->findSpeaker) d->speaker = d->findSpeaker();
        return false;
    }
    d->device = device;
    d->thread.setObjectName(QStringLiteral("sound"));
    d->inThread = std::make_unique<QObject>();
    d->inThread->moveToThread(&d->thread);
    d->thread.start();
    return true;
}

void QtSound::loadClip(int number, std::vector<std::uint8_t> wav) {
    const std::optional<PcmClip> clip = readPcmWav(wav);
    if (clip) d->clips[number] = playableOf(*clip);
}

void QtSound::playClip(int number) {
    if (!d->playing()) return;
    const auto clip = d->clips.find(number);
    if (clip == d->clips.end()) return;
    d->post([impl = d.get(), sound = clip->second] { impl->clipVoice.play(impl->device, sound); });
}

void QtSound::beep(int frequencyHz, int durationMs) {
    if (durationMs <= 0) return;
    if (frequencyHz > 0 && d->playing()) {
        d->post([impl = d.get(), sound = beepTone(frequencyHz, durationMs)] {
            impl->beepVoice.play(impl->device, sound);
        });
    } else if (frequencyHz > 0 && d->speaker && d->speaker->tone(frequencyHz)) {
        d->clock.sleepMs(durationMs);
        d->speaker->tone(0);
        return;
    }
    d->clock.sleepMs(durationMs);
}

void QtSound::shutdown() {
    if (d->playing()) {
        QMetaObject::invokeMethod(
            d->inThread.get(),
            [impl = d.get()] {
                impl->clipVoice.stop();
                impl->beepVoice.stop();
            },
            Qt::BlockingQueuedConnection);
        d->thread.quit();
        d->thread.wait();
        d->inThread.reset();
    }
    d->speaker.reset();
}

}  // namespace kvl
