#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "Services/AudioProcessing/AudioStreamResampler.h"
#include "Services/AudioProcessing/ProcessTapRecorder.h"
#include "Services/AudioProcessing/SystemOutputTapRecorder.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/Logging/DevLogger.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::audio {
namespace {

using namespace platform::audio;
using namespace std::chrono_literals;
using platform::headless::RawAudioBuffer;
using platform::headless::RawAudioBufferList;

constexpr double pi = 3.14159265358979323846;

float tone(double frequency, std::uint64_t frame, std::uint32_t channel)
{
    return float(0.25 * std::sin(2 * pi * frequency * double(frame) / 48000.0) * (channel == 0 ? 1.0 : 0.5));
}

struct WAVContents {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    sf_count_t frames() const { return channels ? sf_count_t(samples.size()) / channels : 0; }
};

WAVContents readWAV(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    WAVContents contents{info.samplerate, info.channels, std::vector<float>(std::size_t(info.frames * info.channels))};
    contents.samples.resize(std::size_t(sf_readf_float(file, contents.samples.data(), info.frames) * info.channels));
    sf_close(file);
    return contents;
}

// Blocks the consumer received on the recorder's queue.
class Blocks {
public:
    TapRecorderCore::Consumer consumer()
    {
        return [this](const std::string& bytes, double capturedUntil) {
            std::lock_guard lock(mutex_);
            sizes_.push_back(bytes.size() / sizeof(float));
            ends_.push_back(capturedUntil);
            bytes_ += bytes;
        };
    }
    // When each block's last sample was captured.
    std::vector<double> ends() const
    {
        std::lock_guard lock(mutex_);
        return ends_;
    }
    std::string bytes() const
    {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::vector<std::size_t> sizes() const
    {
        std::lock_guard lock(mutex_);
        return sizes_;
    }
    std::size_t totalSamples() const
    {
        std::size_t total = 0;
        for (auto size : sizes())
            total += size;
        return total;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::size_t> sizes_;
    std::vector<double> ends_;
    std::string bytes_;
};

RawAudioBufferList unreadableCycle() { return {RawAudioBuffer{2, std::string(3840, '\0'), false}}; }

class TapRecorderTests : public testing::PlatformTest {
protected:
    TapRecorderTests()
    {
        audio.setDefaultOutputDevice("BuiltInSpeakerDevice");
        player = audio.addProcess({.pid = 812, .bundleID = "org.sample.Player", .isRunningOutput = true});
        file = env.home() / "Player-1700000000.wav";
    }

    std::shared_ptr<ProcessTap> activatedTap()
    {
        auto tap = std::make_shared<ProcessTap>(
            AudioProcess{.id = 812, .kind = AudioProcess::Kind::app, .name = "Player", .objectID = player}, false);
        tap->activate();
        return tap;
    }

    std::vector<std::string> errorLines()
    {
        std::lock_guard lock(logMutex);
        return errors;
    }

    platform::headless::HeadlessProcessAudio& audio = *platform.processAudio;
    AudioObjectID player = 0;
    std::filesystem::path file;
    std::mutex logMutex;
    std::vector<std::string> errors;
    runtime::Subscription logTap = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(logMutex);
        if (entry.level == DevLogLevel::error)
            errors.push_back(entry.text + " | " + entry.context.value_or(""));
    });
};

TEST_F(TapRecorderTests, BackupHoldsTheTappedAudioAndTheConsumerItsConversion)
{
    audio.setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) { return tone(440, frame, channel); });
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    Blocks blocks;
    recorder.setOnAudioDataAvailable(blocks.consumer());
    recorder.start();
    EXPECT_TRUE(recorder.isRecording());
    env.fastForwardBy(1s);
    recorder.stop();
    env.settle();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(audio.objectExists(tap->processTapID()));

    const auto wav = readWAV(file);
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.frames(), 48000);
    for (std::uint64_t frame : {0ull, 1ull, 12345ull, 47999ull})
        for (std::uint32_t channel : {0u, 1u})
            EXPECT_FLOAT_EQ(wav.samples[frame * 2 + channel], tone(440, frame, channel));

    // The consumer got the second's low-latency conversion, its tail included, sample for sample.
    AudioStreamResampler reference(AudioStreamResampler::Latency::perBuffer);
    std::string converted;
    for (std::uint64_t start = 0; start < 48000; start += 480) {
        auto buffer = *PCMBuffer::make(*AudioFormat::float32(48000, 2), 480);
        buffer.setFrameLength(480);
        for (std::uint32_t frame = 0; frame < 480; ++frame)
            for (std::uint32_t channel : {0u, 1u})
                buffer.channel(channel)[frame] = tone(440, start + frame, channel);
        converted += reference.resampledData(buffer).value();
    }
    converted += reference.drain();
    EXPECT_EQ(converted.size(), 16000 * sizeof(float));
    EXPECT_TRUE(blocks.bytes() == converted);
}

TEST_F(TapRecorderTests, EachCycleHandsOnItsBlockAndTheRecordingEverySample)
{
    struct Case {
        double rate;
        std::uint32_t channels;
        std::uint32_t framesPerCycle;
        bool systemOutput;
    };
    for (const auto& [rate, channels, framesPerCycle, systemOutput] :
         std::vector<Case>{{48000, 2, 480, false}, {44100, 1, 441, true}, {48000, 2, 512, true}}) {
        audio.setTapFormat(AudioStreamBasicDescription::float32(rate, channels, true));
        audio.setCycleTiming(framesPerCycle);
        audio.setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) { return tone(440, frame, channel); });
        Blocks blocks;
        if (systemOutput) {
            auto tap = std::make_shared<SystemOutputTap>();
            tap->activate();
            SystemOutputTapRecorder recorder(file, tap);
            recorder.setOnAudioDataAvailable(blocks.consumer());
            recorder.start();
            env.fastForwardBy(2s);
            recorder.stop();
            env.settle();
        } else {
            auto tap = activatedTap();
            ProcessTapRecorder recorder(file, tap);
            recorder.setOnAudioDataAvailable(blocks.consumer());
            recorder.start();
            env.fastForwardBy(2s);
            recorder.stop();
            env.settle();
        }
        env.runUntilIdle();
        const auto cycles = std::size_t(readWAV(file).frames()) / framesPerCycle;
        ASSERT_GT(cycles, 150u) << rate;
        // The converter's start-up takes the first cycle; every later one hands on its own
        // block, and the stop hands on the tail.
        const auto sizes = blocks.sizes();
        ASSERT_EQ(sizes.size(), cycles) << rate;
        const double perCycle = 16000.0 / rate * framesPerCycle;
        for (std::size_t block = 1; block + 1 < sizes.size(); ++block)
            ASSERT_LE(std::abs(double(sizes[block]) - perCycle), 1) << rate << " block " << block;
        // Exact to the sample, where the cycles' duration at 16 kHz is a whole number of them.
        EXPECT_NEAR(double(blocks.totalSamples()), double(cycles) * perCycle, 0.999) << rate;
    }
}

TEST_F(TapRecorderTests, EachBlockEndsWhereItsLastSampleWasCaptured)
{
    for (const bool systemOutput : {false, true}) {
        audio.setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) { return tone(440, frame, channel); });
        Blocks blocks;
        const auto started = double(std::chrono::duration_cast<std::chrono::nanoseconds>(env.clock().now().time_since_epoch()).count()) * 1e-9;
        auto tap = systemOutput ? nullptr : activatedTap();
        auto systemTap = systemOutput ? std::make_shared<SystemOutputTap>() : nullptr;
        if (systemTap)
            systemTap->activate();
        auto process = tap ? std::make_unique<ProcessTapRecorder>(file, tap) : nullptr;
        auto system = systemTap ? std::make_unique<SystemOutputTapRecorder>(file, systemTap) : nullptr;
        process ? process->setOnAudioDataAvailable(blocks.consumer()) : system->setOnAudioDataAvailable(blocks.consumer());
        process ? process->start() : system->start();
        env.fastForwardBy(500ms);
        process ? process->stop() : system->stop();
        const auto ends = blocks.ends();
        const auto sizes = blocks.sizes();
        ASSERT_GT(ends.size(), 40u);
        // The first block begins with the first sample, each later one abuts the one before, and
        // the tail ends the last cycle, 500 ms after the start.
        for (std::size_t block = 1; block < ends.size(); ++block)
            ASSERT_NEAR(ends[block] - ends[block - 1], double(sizes[block]) / 16000, 1.0 / 16000) << block;
        EXPECT_NEAR(ends.back(), started + 0.5, 1e-9);
        EXPECT_NEAR(ends[0] - double(sizes[0]) / 16000, started, 1.0 / 16000);
    }
}

TEST_F(TapRecorderTests, RateEstimateFollowsWhatTheTapReallyDelivers)
{
    audio.setCycleTiming(441, 44100); // declares 48 kHz, delivers 44,100 frames a second
    audio.setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) { return tone(440, frame, channel); });
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    Blocks blocks;
    recorder.setOnAudioDataAvailable(blocks.consumer());
    recorder.start();
    // Labelled 48 kHz, a second of 44,100 frames gives 14,700 samples; at the real rate 16,000.
    // The estimate switches after the second window, at about two seconds.
    env.fastForwardBy(500ms);
    const auto atHalf = blocks.totalSamples();
    env.fastForwardBy(1s);
    const auto firstRate = blocks.totalSamples() - atHalf;
    env.fastForwardBy(1s);
    const auto atTwoAndHalf = blocks.totalSamples();
    env.fastForwardBy(1s);
    const auto laterRate = blocks.totalSamples() - atTwoAndHalf;
    recorder.stop();
    env.settle();
    EXPECT_NEAR(double(firstRate), 14700, 500);
    EXPECT_NEAR(double(laterRate), 16000, 500);
}

TEST_F(TapRecorderTests, UnreadableAudioIsReportedOncePerRun)
{
    struct Case {
        std::vector<bool> readable; // one entry per cycle
        int reports;
    };
    const std::vector<Case> cases{
        {{false, false, false, false, true, false, false, false, false}, 0},
        {std::vector<bool>(5, false), 1},
        {std::vector<bool>(15, false), 1},
        {{false, false, false, false, false, true, false, false, false, false, false}, 2},
    };
    for (const auto& [readable, reports] : cases) {
        auto tap = activatedTap();
        ProcessTapRecorder recorder(file, tap);
        std::vector<std::string> messages;
        recorder.setOnRecordingFailure([&messages](const std::string& message) { messages.push_back(message); });
        std::vector<RawAudioBufferList> cycles;
        for (bool ok : readable)
            cycles.push_back(ok ? RawAudioBufferList{RawAudioBuffer{2, std::string(3840, '\0')}} : unreadableCycle());
        audio.queueRawCycles(cycles);
        recorder.start();
        env.fastForwardBy(10ms * readable.size());
        recorder.stop();
        env.settle();
        EXPECT_EQ(messages, std::vector<std::string>(reports, "Could not read audio buffers from Player."));
    }
}

TEST_F(TapRecorderTests, MeterStepsTowardsTheRawLevelAndPublishesEveryThirdCycle)
{
    audio.setProcessSignal(player, [](std::uint64_t, std::uint32_t) { return 1.0f; });
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    std::vector<float> levels;
    auto observation = recorder.audioLevel().subscribeToChanges([&levels](float level) { levels.push_back(level); });
    recorder.start();
    env.fastForwardBy(20ms);
    EXPECT_TRUE(levels.empty());
    env.fastForwardBy(40ms);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 0.135f, 1e-5);
    EXPECT_NEAR(levels[1], 0.27f, 1e-5);
    recorder.stop();
    env.settle();
    EXPECT_EQ(levels.back(), 0.0f);
    EXPECT_EQ(recorder.audioLevel().get(), 0.0f);
}

TEST_F(TapRecorderTests, FailingAppendsAreLoggedPerCycleAndDeliveryGoesOn)
{
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    Blocks blocks;
    recorder.setOnAudioDataAvailable(blocks.consumer());
    recorder.start();
    env.fastForwardBy(200ms);
    const auto before = blocks.totalSamples();
    platform.fileSystem->injectFault(file, platform::headless::FileOperation::write, std::errc::no_space_on_device);
    env.fastForwardBy(300ms);
    recorder.stop();
    env.settle();

    EXPECT_GT(blocks.totalSamples(), before + 3000); // 30 cycles, 4,800 samples less what is held back
    const auto line = "[ERROR] Failed to write audio buffer: cannot write \"" + file.string()
                      + "\": No space left on device | ProcessTapRecorder(Player-1700000000.wav)";
    EXPECT_EQ(errorLines(), std::vector<std::string>(30, line));
}

TEST_F(TapRecorderTests, StartRefusesWhatItCannotRecord)
{
    auto messageOf = [](auto& recorder) -> std::string {
        try {
            recorder.start();
        } catch (const TextError& error) {
            return error.what();
        }
        return "no error";
    };
    {
        auto tap = activatedTap();
        ProcessTapRecorder recorder(file, tap);
        tap.reset();
        EXPECT_EQ(messageOf(recorder), "Process tap unavailable");
    }
    {
        auto tap = std::make_shared<ProcessTap>(AudioProcess{.id = 812, .objectID = player}, false);
        ProcessTapRecorder recorder(file, tap);
        EXPECT_EQ(messageOf(recorder), "Tap stream description not available");
    }
    for (auto format : {AudioStreamBasicDescription{}, AudioStreamBasicDescription::float32(0, 2, true),
                        AudioStreamBasicDescription::float32(48000, 0, true)}) {
        audio.setTapFormat(format);
        auto tap = activatedTap();
        ProcessTapRecorder recorder(file, tap);
        EXPECT_EQ(messageOf(recorder), "Failed to create AVAudioFormat from stream description");
        auto systemTap = std::make_shared<SystemOutputTap>();
        systemTap->activate();
        SystemOutputTapRecorder system(file, systemTap);
        EXPECT_EQ(messageOf(system), "Global system output tap stream description is unavailable");
        EXPECT_FALSE(system.isRecording());
    }
    audio.setTapFormat(AudioStreamBasicDescription::float32(48000, 2, true));
    {
        SystemOutputTapRecorder system(file, std::make_shared<SystemOutputTap>());
        EXPECT_EQ(messageOf(system), "Global system output tap stream description is unavailable");
    }
    platform.fileSystem->injectFault(file, platform::headless::FileOperation::write, std::errc::read_only_file_system);
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    EXPECT_EQ(messageOf(recorder), "cannot write \"" + file.string() + "\": Read-only file system");
    EXPECT_FALSE(recorder.isRecording());
}

TEST_F(TapRecorderTests, StopAndStartAreIdempotentAndSurviveTheTapsRelease)
{
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    recorder.stop();
    env.settle();
    recorder.start();
    recorder.start();
    EXPECT_EQ(audio.aggregateDescriptions().size(), 1u);
    env.fastForwardBy(30ms);
    tap.reset(); // invalidates, and the recorder with it
    EXPECT_FALSE(recorder.isRecording());
    recorder.stop();
    env.settle();
    EXPECT_EQ(readWAV(file).frames(), 3 * 480);
}

TEST_F(TapRecorderTests, StoppingWhileCyclesStreamLeavesAWholeBackup)
{
    auto tap = activatedTap();
    ProcessTapRecorder recorder(file, tap);
    Blocks blocks;
    recorder.setOnAudioDataAvailable(blocks.consumer());
    recorder.start();
    const auto device = tap->aggregateDeviceID();
    std::atomic<int> delivered{0};
    std::thread deviceThread([&] {
        std::string bytes(480 * 2 * sizeof(float), '\0');
        auto* samples = reinterpret_cast<float*>(bytes.data());
        for (int i = 0; i < 960; ++i)
            samples[i] = 0.1f;
        for (int cycle = 0; cycle < 2000 && audio.deliverCycle(device, {RawAudioBuffer{2, bytes}}); ++cycle)
            delivered.fetch_add(1);
    });
    while (blocks.totalSamples() < 16000)
        std::this_thread::yield();
    recorder.stop();
    env.settle();
    const auto wav = readWAV(file);
    deviceThread.join();

    EXPECT_EQ(wav.channels, 2);
    EXPECT_GT(wav.frames(), 0);
    EXPECT_EQ(wav.frames() % 480, 0);
    // The header claims exactly the data that is there: what follows the samples is no torn cycle.
    EXPECT_LT(std::filesystem::file_size(file) - std::uintmax_t(wav.frames()) * 8, 256u);
    for (float sample : wav.samples)
        ASSERT_EQ(sample, 0.1f);
}

// The RIFF size in the backup's header as it stands.
std::uint32_t riffSize(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[8] = {};
    in.read(header, sizeof header);
    std::uint32_t riff = 0;
    std::memcpy(&riff, header + 4, 4);
    return riff;
}

// A consumer whose state goes with it: a call after it is gone is a use after free.
struct OwnedConsumer {
    std::vector<std::string> blocks;
    std::atomic<bool> gone{false};
    std::atomic<int> callsAfterGone{0};
};

TEST_F(TapRecorderTests, StopReturnsWithTheRecordingOverWhileCyclesStreamAndNothingCallsTheConsumerAfterIt)
{
    std::string bytes(480 * 2 * sizeof(float), '\0');
    auto* samples = reinterpret_cast<float*>(bytes.data());
    for (int i = 0; i < 960; ++i)
        samples[i] = 0.1f;
    for (int round = 0; round < 200; ++round) {
        auto tap = round % 2 ? nullptr : activatedTap();
        auto systemTap = round % 2 ? std::make_shared<SystemOutputTap>() : nullptr;
        if (systemTap)
            systemTap->activate();
        auto process = tap ? std::make_unique<ProcessTapRecorder>(file, tap) : nullptr;
        auto system = systemTap ? std::make_unique<SystemOutputTapRecorder>(file, systemTap) : nullptr;
        auto consumer = std::make_unique<OwnedConsumer>();
        auto* state = consumer.get();
        std::atomic<bool> stopped{false};
        std::atomic<int> callsAfterStop{0};
        auto onBlock = [state, &stopped, &callsAfterStop](const std::string& block, double) {
            callsAfterStop += stopped.load();
            state->blocks.push_back(block);
        };
        process ? process->setOnAudioDataAvailable(onBlock) : system->setOnAudioDataAvailable(onBlock);
        process ? process->start() : system->start();
        const auto device = tap ? tap->aggregateDeviceID() : systemTap->aggregateDeviceID();
        std::atomic<int> delivered{0};
        // A few cycles ahead of the queue at most, as a device keeps time.
        std::thread deviceThread([&] {
            while (audio.deliverCycle(device, {RawAudioBuffer{2, bytes}})) {
                if (delivered.fetch_add(1) % 4 != 3)
                    continue;
                std::promise<void> handled;
                if (!audio.whenCyclesHandled(device, [&handled] { handled.set_value(); }))
                    break;
                handled.get_future().wait();
            }
        });
        while (delivered.load() < 20 + round % 7)
            std::this_thread::yield();
        process ? process->stop() : system->stop();
        stopped = true;
        // Over when the stop returns: whole cycles, and a header that claims them all.
        const auto size = std::filesystem::file_size(file);
        const auto riff = riffSize(file);
        const auto frames = readWAV(file).frames();
        process.reset();
        system.reset();
        consumer.reset();
        deviceThread.join();
        env.settle();
        ASSERT_EQ(std::uintmax_t(riff) + 8, size) << "round " << round;
        ASSERT_GT(frames, 0) << "round " << round;
        ASSERT_EQ(frames % 480, 0) << "round " << round;
        ASSERT_LT(size - std::uintmax_t(frames) * 8, 256u) << "round " << round;
        ASSERT_EQ(std::filesystem::file_size(file), size) << "round " << round;
        ASSERT_EQ(callsAfterStop.load(), 0) << "round " << round;
        tap.reset();
        systemTap.reset();
        env.settle();
    }
}

class SystemOutputTapRecorderTests : public TapRecorderTests {};

TEST_F(SystemOutputTapRecorderTests, RecordsEverythingButThisApplication)
{
    const auto own = audio.addProcess({.pid = int(platform.processInfo->processIdentifier()), .isRunningOutput = true});
    audio.setProcessSignal(own, [](std::uint64_t frame, std::uint32_t channel) { return tone(1000, frame, channel); });
    audio.setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) { return tone(440, frame, channel); });
    auto tap = std::make_shared<SystemOutputTap>();
    tap->activate();
    SystemOutputTapRecorder recorder(file, tap);
    Blocks blocks;
    recorder.setOnAudioDataAvailable(blocks.consumer());
    recorder.start();
    env.fastForwardBy(500ms);
    recorder.stop();
    env.settle();
    EXPECT_FALSE(recorder.isRecording());

    const auto wav = readWAV(file);
    ASSERT_EQ(wav.frames(), 24000);
    for (std::uint64_t frame = 0; frame < 24000; frame += 997)
        EXPECT_FLOAT_EQ(wav.samples[frame * 2], tone(440, frame, 0));
    EXPECT_GT(blocks.totalSamples(), 6000u);

    auto again = std::make_shared<SystemOutputTap>();
    again->activate();
    SystemOutputTapRecorder second(env.home() / "SystemAudio-2.wav", again);
    second.start();
    EXPECT_THROW(again->run(boost::asio::make_strand(env.runtime().backgroundExecutor()), [](auto&&...) {},
                            [](SystemOutputTap&) {}),
                 TextError);
    second.stop();
    env.settle();
}

TEST_F(SystemOutputTapRecorderTests, PassesUnreadableCyclesAndFailedAppendsSilently)
{
    auto tap = std::make_shared<SystemOutputTap>();
    tap->activate();
    SystemOutputTapRecorder recorder(file, tap);
    audio.queueRawCycles(std::vector<RawAudioBufferList>(6, unreadableCycle()));
    recorder.start();
    env.fastForwardBy(60ms);
    platform.fileSystem->injectFault(file, platform::headless::FileOperation::write, std::errc::io_error);
    env.fastForwardBy(30ms);
    recorder.stop();
    env.settle();
    EXPECT_TRUE(errorLines().empty());
}

} // namespace
} // namespace nuvlo::audio
