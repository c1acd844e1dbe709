// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - clips and beeps through a real sound server,
// into a sink of the test's own whose monitor is recorded.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QAudioDevice>
#include <QMediaDevices>

#include "platform/linux/system_clock.h"
#include "platform/qt/qt_sound.h"
#include "resources/dtmf_clips.h"
#include "support/temp_folder.h"

extern char **environ;

namespace kvl {
namespace {

using test::TempFolder;

constexpr int recordRate = 16000;
constexpr const char *sinkPrefix = "korvalin_test_";

// A child process that dies with the test, however the test ends.
class Child {
public:
    Child(const std::vector<std::string> &arguments,
          const std::vector<std::string> &extraEnvironment, const std::string &outputFile,
          const std::string &logFile) {
        std::vector<std::string> environment(extraEnvironment);
        for (char **e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char *> argv;
        for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (const std::string &e : environment) envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(log, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(log);
        ::close(in);
    }
    ~Child() { stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }

    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            ::usleep(10000);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

std::string programPath(const std::string &name) {
    const test::CommandResult r = test::runCommand("command -v " + name + " 2>/dev/null");
    std::string path = r.output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return r.status == 0 ? path : std::string();
}

std::vector<std::int16_t> readSamples(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// A stretch of sound between silences, in samples of the recording.
struct Stretch {
    std::size_t begin;
    std::size_t end;
    // Quiet 1 ms windows inside: dropouts.
    int quietInside = 0;
    double milliseconds() const { return 1000.0 * static_cast<double>(end - begin) / recordRate; }
};

// Sound is where 1 ms windows rise above a low level; gaps under 20 ms are
// bridged so that one sound is one stretch.
std::vector<Stretch> soundingStretches(const std::vector<std::int16_t> &samples) {
    constexpr std::size_t window = recordRate / 1000;
    constexpr double level = 0.02 * 32768.0;
    constexpr std::size_t bridge = 20 * window;
    std::vector<Stretch> stretches;
    for (std::size_t w = 0; w + window <= samples.size(); w += window) {
        double energy = 0.0;
        for (std::size_t i = w; i < w + window; ++i)
            energy += static_cast<double>(samples[i]) * samples[i];
        if (std::sqrt(energy / window) < level) continue;
        if (!stretches.empty() && w - stretches.back().end <= bridge) {
            stretches.back().quietInside += static_cast<int>((w - stretches.back().end) / window);
            stretches.back().end = w + window;
        } else {
            stretches.push_back({w, w + window});
        }
    }
    return stretches;
}

// Share of the stretch's power at one frequency (about 0.5 for a pure sine).
double toneShare(const std::vector<std::int16_t> &samples, std::size_t begin, std::size_t end,
                 double hz) {
    const double coefficient = 2.0 * std::cos(2.0 * std::acos(-1.0) * hz / recordRate);
    double s1 = 0.0;
    double s2 = 0.0;
    double energy = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += static_cast<double>(samples[i]) * samples[i];
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return energy > 0 ? power / (energy * static_cast<double>(end - begin)) : 0.0;
}

const double listenedFrequencies[] = {450, 500, 697, 770, 852, 941, 1209, 1336, 1477};

// The frequencies among those listened for that carry a real share of the
// stretch's power.
std::vector<double> tonesIn(const std::vector<std::int16_t> &samples, std::size_t begin,
                            std::size_t end) {
    std::vector<double> found;
    for (double hz : listenedFrequencies)
        if (toneShare(samples, begin, end, hz) > 0.05) found.push_back(hz);
    return found;
}

std::string describe(const std::vector<Stretch> &stretches, const std::vector<std::int16_t> &s) {
    std::string text;
    for (const Stretch &st : stretches) {
        char line[64];
        std::snprintf(line, sizeof line, "\n  at %.0f ms, %.1f ms long, %d ms quiet inside:",
                      1000.0 * static_cast<double>(st.begin) / recordRate, st.milliseconds(),
                      st.quietInside);
        text += line;
        for (double hz : tonesIn(s, st.begin, st.end)) text += " " + std::to_string(int(hz));
    }
    return text;
}

// The clock of the program, counting how long it held the caller in sleeps.
class CountingClock : public Clock {
public:
    std::int32_t tick() override { return m_clock.tick(); }
    std::int64_t monotonicUs() override { return m_clock.monotonicUs(); }
    void sleepMs(int ms) override {
        slept += ms;
        m_clock.sleepMs(ms);
    }
    LocalDateTime localDateTime() override { return m_clock.localDateTime(); }
    int slept = 0;

private:
    SystemClock m_clock;
};

// A sink of the test's own, on a private PulseAudio daemon when one can be
// started from the installed pulseaudio, otherwise on the server that runs on
// this desktop (PulseAudio, or PipeWire's PulseAudio service), where it is
// added for the test and taken away after it. The sound plays into the sink,
// whose monitor is recorded: nothing is heard, and the server's own default
// output and settings stay as they were. No server at all: skipped.
class SoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string daemon = programPath("pulseaudio");
        const std::string recorder = programPath("parec");
        if (recorder.empty() || programPath("pactl").empty())
            GTEST_SKIP() << "pactl or parec is not installed (Debian package pulseaudio-utils, "
                            "which scripts/test.sh installs); the sound output was not "
                            "checked against a sound server";
        ASSERT_FALSE(m_folder.path().empty());
        m_sink = std::string(sinkPrefix) + std::to_string(::getpid());
        std::vector<std::string> environment;
        if (!daemon.empty()) {
            startPrivateDaemon(daemon);
            if (HasFatalFailure()) return;
            // The daemon keeps all its files in the scratch folder; so does
            // the recorder.
            environment = privateEnvironment();
        } else {
            const test::CommandResult info = test::runCommand("pactl info 2>&1");
            if (info.status != 0)
                GTEST_SKIP() << "no sound server is running (pactl info: " << firstLine(info.output)
                             << ") and pulseaudio is not installed to start a private one; the "
                                "sound output was not checked against a sound server";
            addSinkToRunningServer();
            if (HasFatalFailure() || IsSkipped()) return;
        }

        m_recorder = std::make_unique<Child>(
            std::vector<std::string>{recorder, "--device=" + m_sink + ".monitor", "--format=s16le",
                                     "--rate=" + std::to_string(recordRate), "--channels=1",
                                     "--latency-msec=20", "--raw"},
            environment, m_folder.file("recording.raw"), m_folder.file("recorder.log"));
        // The monitor delivers silence from the start; once it flows, the
        // recording runs.
        for (int i = 0; i < 100 && fileSize(m_folder.file("recording.raw")) < 3200; ++i)
            ::usleep(50000);
        ASSERT_GE(fileSize(m_folder.file("recording.raw")), 3200)
            << "the recorder did not start:\n"
            << readText(m_folder.file("recorder.log"));

        // Qt learns of a new sink from the server's announcements.
        bool listed = false;
        for (int i = 0; i < 50 && !listed; ++i) {
            for (const QAudioDevice &output : QMediaDevices::audioOutputs())
                listed = listed || output.id() == QByteArray::fromStdString(m_sink);
            if (!listed) ::usleep(100000);
        }
        ASSERT_TRUE(listed) << "Qt does not list the sink " << m_sink;
    }

    void TearDown() override {
        if (m_recorder) m_recorder->stop();
        if (!m_module.empty())
            test::runCommand("pactl unload-module " + test::shellQuoted(m_module) + " 2>&1");
    }

    void startPrivateDaemon(const std::string &daemon) {
        const std::string socket = m_folder.file("native");
        m_daemon = std::make_unique<Child>(
            std::vector<std::string>{
                daemon, "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                // Without rewinds: a rewound null sink re-renders the
                // start of a new stream after its monitor has
                // already passed it on, so the recording would
                // miss a stream's first milliseconds.
                "--load=module-null-sink norewinds=1 sink_name=" + m_sink,
                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
            privateEnvironment(), "/dev/null", m_folder.file("daemon.log"));
        // The program, pactl and parec find the server the way every client does.
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        bool ready = false;
        for (int i = 0; i < 100 && !ready && m_daemon->running(); ++i) {
            ready = test::runCommand("pactl info >/dev/null 2>&1").status == 0;
            if (!ready) ::usleep(100000);
        }
        ASSERT_TRUE(ready) << "the private sound server did not come up:\n"
                           << readText(m_folder.file("daemon.log"));
    }

    std::vector<std::string> privateEnvironment() const {
        return {"HOME=" + m_folder.path(), "XDG_RUNTIME_DIR=" + m_folder.path(),
                "XDG_CONFIG_HOME=" + m_folder.path(), "XDG_STATE_HOME=" + m_folder.path()};
    }

    void addSinkToRunningServer() {
        const test::CommandResult loaded =
            test::runCommand("pactl load-module module-null-sink norewinds=1 sink_name=" + m_sink +
                             " sink_properties=device.description=" + m_sink + " 2>&1");
        if (loaded.status != 0)
            GTEST_SKIP() << "the running sound server did not add a sink for the test: "
                         << firstLine(loaded.output);
        m_module = firstLine(loaded.output);
    }

    // Streams playing into the test's sink, the recorder's not counted.
    int playingStreams() const {
        const test::CommandResult sinks = test::runCommand("pactl list short sinks");
        const test::CommandResult inputs = test::runCommand("pactl list short sink-inputs");
        if (sinks.status != 0 || inputs.status != 0) return -1;
        // Lines of tab-separated fields: a sink's index and name; a stream's
        // index and the index of its sink.
        std::string sinkIndex;
        for (const std::vector<std::string> &fields : tabFields(sinks.output))
            if (fields.size() > 1 && fields[1] == m_sink) sinkIndex = fields[0];
        if (sinkIndex.empty()) return -1;
        int streams = 0;
        for (const std::vector<std::string> &fields : tabFields(inputs.output))
            if (fields.size() > 1 && fields[1] == sinkIndex) ++streams;
        return streams;
    }

    std::vector<std::int16_t> stopRecording() {
        m_recorder->stop();
        return readSamples(m_folder.file("recording.raw"));
    }

    static std::vector<std::vector<std::string>> tabFields(const std::string &text) {
        std::vector<std::vector<std::string>> lines;
        std::vector<std::string> fields(1);
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(fields);
                fields.assign(1, std::string());
            } else if (c == '\t') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        return lines;
    }
    static std::string firstLine(const std::string &text) {
        return text.substr(0, text.find('\n'));
    }
    static std::string readText(const std::string &path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static long fileSize(const std::string &path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return in ? static_cast<long>(in.tellg()) : 0;
    }

    TempFolder m_folder;
    std::string m_sink;
    // The module that holds the test's sink on a running server.
    std::string m_module;
    std::unique_ptr<Child> m_daemon;
    std::unique_ptr<Child> m_recorder;
};

TEST_F(SoundServer, ClipsAndBeepsSoundWithTheirTonesAndLengthsWhileTheCallerGoesOn) {
    CountingClock clock;
    QtSound sound(clock);
    sound.useOutput(m_sink);
    ASSERT_TRUE(sound.initialise()) << "the test's sink is no output of the sound server";
    for (int clip = 1; clip <= 12; ++clip) sound.loadClip(clip, dtmfClip(clip));

    // A clip on its own, while the caller sleeps and pumps no events, then
    // the fallback beep, which holds the caller for its length.
    sound.playClip(5);
    clock.sleepMs(700);
    const int sleptBeforeBeep = clock.slept;
    sound.beep(450, 200);
    EXPECT_EQ(clock.slept - sleptBeforeBeep, 200) << "the beep did not hold the caller";
    clock.sleepMs(600);

    // Quick cycles: each clip replaces the last; nothing queues up.
    for (int clip : {1, 2, 3, 4, 9}) sound.playClip(clip);
    clock.sleepMs(900);

    // The set beep right after a clip: it sounds while the clip still does,
    // because starting the clip returned at once.
    sound.playClip(10);
    sound.beep(500, 400);
    clock.sleepMs(800);

    // No clip under this number: silence.
    sound.playClip(13);
    clock.sleepMs(300);

    // Once their sounds have ended, the streams close: the output is not
    // held open while the program waits for the next cycle.
    int streams = -1;
    for (int i = 0; i < 50 && streams != 0; ++i) {
        streams = playingStreams();
        if (streams != 0) clock.sleepMs(100);
    }
    EXPECT_EQ(streams, 0) << "the streams stayed open";
    sound.shutdown();

    const std::vector<std::int16_t> samples = stopRecording();
    const std::vector<Stretch> heard = soundingStretches(samples);
    const std::string what = describe(heard, samples);
    std::printf("heard:%s\n", what.c_str());
    ASSERT_EQ(heard.size(), 4u) << what;

    // Clip 5: 770 and 1336 Hz for 300 ms (2400 samples at 8 kHz), unbroken.
    EXPECT_NEAR(heard[0].milliseconds(), 300.0, 15.0) << what;
    EXPECT_EQ(heard[0].quietInside, 0) << what;
    EXPECT_EQ(tonesIn(samples, heard[0].begin, heard[0].end), (std::vector<double>{770, 1336}))
        << what;

    // The beep: 450 Hz for 200 ms.
    EXPECT_NEAR(heard[1].milliseconds(), 200.0, 15.0) << what;
    EXPECT_EQ(heard[1].quietInside, 0) << what;
    EXPECT_EQ(tonesIn(samples, heard[1].begin, heard[1].end), (std::vector<double>{450})) << what;

    // Five quick clips sound as about one: the last, clip 9, whole.
    EXPECT_GE(heard[2].milliseconds(), 295.0) << what;
    EXPECT_LT(heard[2].milliseconds(), 450.0) << "clips queued up behind each other" << what;
    const std::size_t lastClip = heard[2].end - 300 * recordRate / 1000;
    EXPECT_EQ(tonesIn(samples, lastClip + recordRate / 100, heard[2].end),
              (std::vector<double>{852, 1477}))
        << what;

    // Clip 10 and the 500 Hz beep together, then the beep alone to 400 ms.
    EXPECT_NEAR(heard[3].milliseconds(), 400.0, 40.0) << what;
    EXPECT_EQ(heard[3].quietInside, 0) << what;
    const std::size_t together = heard[3].begin + 250 * recordRate / 1000;
    EXPECT_EQ(tonesIn(samples, heard[3].begin + recordRate / 50, together),
              (std::vector<double>{500, 941, 1336}))
        << what;
    EXPECT_EQ(tonesIn(samples, heard[3].end - 60 * recordRate / 1000, heard[3].end),
              (std::vector<double>{500}))
        << what;
}

}  // namespace
}  // namespace kvl
