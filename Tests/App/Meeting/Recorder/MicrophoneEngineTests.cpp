#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <sndfile.h>

#include <gtest/gtest.h>

#include "LiveRecorderTest.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Support/StartedTask.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using platform::audio::AudioFormat;
using testing::LiveTranscriptionPeer;

constexpr const char* microphoneUnavailable = "Microphone unavailable. Retry microphone to continue capture.";

// Where the microphone's connections put the backup's samples, read as a backend reads the stream:
// each frame at the place the stream timing or a clock marker just named, else right after the
// frame before. The faults are what breaks the rules of placement; the jumps, the samples whose
// place is not the byte count's from the sample before (a gap of the capture), with their places.
struct StreamPlacement {
    std::vector<std::string> faults;
    std::vector<std::pair<std::size_t, double>> jumps;
};

StreamPlacement placementOf(const std::string& backup, const std::vector<LiveTranscriptionPeer::Connection>& connections)
{
    // What four decimals leave of a place, and a sample's length.
    constexpr double rounding = 0.00005 + 1e-7;
    constexpr double sampleSeconds = 1.0 / 16'000;
    StreamPlacement result;
    std::vector<std::optional<double>> places(backup.size() / 2);
    std::size_t covered = 0;
    std::size_t searchFrom = 0;
    for (std::size_t index = 0; index < connections.size(); ++index) {
        std::string audio;
        for (const auto& frame : connections[index].frames)
            audio += frame.bytes;
        if (audio.empty())
            continue;
        // Found by its first bytes, then compared whole: each connection carries one run of the backup.
        const auto probe = std::string_view(audio).substr(0, 512);
        auto found = backup.find(probe, searchFrom);
        while (found != std::string::npos && found % 2 != 0)
            found = backup.find(probe, found + 1);
        if (found == std::string::npos || backup.compare(found, audio.size(), audio) != 0) {
            result.faults.push_back(fmt::format("connection {} carries audio that is not a run of the backup", index));
            continue;
        }
        if (found > covered)
            result.faults.push_back(fmt::format("backup bytes {} to {} are on no connection", covered, found));
        covered = std::max(covered, found + audio.size());
        searchFrom = found;
        std::optional<double> place;
        std::size_t sample = found / 2;
        for (const auto& frame : connections[index].frames) {
            for (const double named : frame.places)
                if (std::abs(named - frame.places.front()) > rounding)
                    result.faults.push_back(fmt::format("connection {} names {:.4f} and {:.4f} for sample {}", index,
                                                        frame.places.front(), named, sample));
            if (!frame.places.empty())
                place = frame.places.back();
            if (!place) {
                result.faults.push_back(fmt::format("connection {} sends audio before naming its place", index));
                place = 0;
            }
            for (std::size_t offset = 0; offset < frame.bytes.size() / 2; ++offset, ++sample) {
                const double at = *place + double(offset) * sampleSeconds;
                if (places[sample] && std::abs(*places[sample] - at) > rounding)
                    result.faults.push_back(fmt::format("sample {} is placed at {:.5f} and at {:.5f} (connection {})", sample,
                                                        *places[sample], at, index));
                else if (!places[sample])
                    places[sample] = at;
            }
            *place += double(frame.bytes.size() / 2) * sampleSeconds;
        }
    }
    if (covered != backup.size())
        result.faults.push_back(fmt::format("the connections carry {} of the backup's {} bytes", covered, backup.size()));
    for (std::size_t sample = 1; sample < places.size(); ++sample) {
        if (!places[sample] || !places[sample - 1])
            continue;
        const double step = *places[sample] - *places[sample - 1] - sampleSeconds;
        if (step > 0.001)
            result.jumps.emplace_back(sample, *places[sample]);
        else if (std::abs(step) > rounding)
            result.faults.push_back(fmt::format("sample {} is placed {:.5f} s off the byte count", sample, step));
    }
    return result;
}

// The device the table feeds: 100 ms buffers in whatever format the current engine was set up
// with, and where each engine's capture began on the recording clock.
struct ChangingDevice {
    struct Capture {
        double start = 0;
        double gap = 0;  // since the capture before ended
    };
    std::map<std::pair<double, std::uint32_t>, testing::AudioFeed> feeds;
    std::shared_ptr<platform::headless::HeadlessAudioEngine> engine;
    double capturedUntil = 0;
    std::vector<Capture> captures;

    testing::AudioFeed& feedFor(const AudioFormat& format)
    {
        const auto key = std::make_pair(format.sampleRate, format.channelCount);
        auto found = feeds.find(key);
        if (found == feeds.end())
            found = feeds.emplace(key, testing::AudioFeed({format.sampleRate, format.sampleRate, format.channelCount, 100ms},
                                                          std::uint32_t(feeds.size() * 7919 + 13)))
                        .first;
        return found->second;
    }
};

class MicrophoneEngineTests : public testing::LiveRecorderTest {
protected:
    bool recovered()
    {
        return !model().microphoneRecording().reconnectInFlight && model().connectionState.get() == ConnectionState::recording
               && model().microphoneInputRecoveryState.get() == MicrophoneInputRecoveryState{};
    }

    // The microphone's connections since the `first`.
    std::vector<LiveTranscriptionPeer::Connection> connectionsSince(std::size_t first)
    {
        const auto all = peer->connections(LiveTranscriptionPeer::microphoneSource);
        return {all.begin() + std::ptrdiff_t(std::min(first, all.size())), all.end()};
    }

    // Each 100 ms of virtual time, a buffer of the device to the current engine, in the format it
    // was set up with; an engine that is gone or not yet there takes none (a gap of the capture).
    void feedDevice(ChangingDevice& device, runtime::Duration span);

    // A buffer of 100 ms of `format`'s device, whatever its rate declares: one frame for a rate
    // that gives no count.
    static platform::audio::PCMBuffer deviceBuffer(const AudioFormat& format)
    {
        const double exact = format.sampleRate / 10;
        const auto frames = std::uint32_t(exact >= 1 && exact < 100'000 ? exact : 1);
        auto buffer = *platform::audio::PCMBuffer::make(format, frames);
        buffer.setFrameLength(frames);
        for (std::uint32_t channel = 0; channel < format.channelCount; ++channel)
            std::fill_n(buffer.channel(channel), frames, 0.25f);
        return buffer;
    }
};

void MicrophoneEngineTests::feedDevice(ChangingDevice& device, runtime::Duration span)
{
    for (; span > runtime::Duration::zero(); span -= 100ms) {
        env.fastForwardBy(100ms);
        auto engine = engines->engines().back();
        auto& feed = device.feedFor(engine->inputFormat());
        // The engine stamps the buffer as captured over the 100 ms before now.
        const double capturedFrom = model().recordingClock().elapsedSeconds() - 0.1;
        if (!deliver(feed.next(), env.clock().now() - 100ms))
            continue;
        if (engine != device.engine)
            device.captures.push_back({capturedFrom, capturedFrom - device.capturedUntil});
        device.engine = engine;
        device.capturedUntil = capturedFrom + 0.1;
    }
}

TEST_F(MicrophoneEngineTests, FourStallsAreRecoveredTheFifthGivesTheMicrophoneUpAndTheRecordingGoesOn)
{
    startRecording();
    for (int stall = 1; stall <= 4; ++stall) {
        env.fastForwardBy(6s);
        waitFor([&] { return recovered(); });
        SCOPED_TRACE(stall);
        EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, stall);
        EXPECT_EQ(engines->engines().size(), std::size_t(stall + 1));
        EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    }
    env.fastForwardBy(6s);

    EXPECT_EQ(model().microphoneInputRecoveryState.get(),
              MicrophoneInputRecoveryState::failed("The microphone stopped delivering audio."));
    EXPECT_EQ(model().statusMessage.get(), "Microphone unavailable. Retry microphone to continue capture.");
    EXPECT_EQ(model().connectionState.get(), ConnectionState::error);
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_EQ(model().audioEngine(), nullptr);
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 0);
    // Given up, the microphone is not watched any more.
    env.fastForwardBy(12s);
    EXPECT_EQ(engines->engines().size(), 5u);
}

TEST_F(MicrophoneEngineTests, ANewRecordingCountsNoneOfTheLastOnesStalls)
{
    startRecording();
    for (int stall = 1; stall <= 4; ++stall) {
        env.fastForwardBy(6s);
        waitFor([&] { return recovered(); });
    }
    model().stopRecording(false);
    env.settle();

    startRecording();
    env.fastForwardBy(6s);
    waitFor([&] { return recovered() || model().connectionState.get() == ConnectionState::error; });
    EXPECT_TRUE(recovered()) << model().statusMessage.get();
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 1);
    EXPECT_NE(model().audioEngine(), nullptr);
}

TEST_F(MicrophoneEngineTests, ABufferAfterARestartClearsTheStallCountAtTheNextTick)
{
    startRecording();
    env.fastForwardBy(6s);
    waitFor([&] { return recovered(); });
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 1);
    deliverNow(chunkFrames);
    env.fastForwardBy(1s);
    EXPECT_EQ(model().microphoneRecording().stallRecoveryCount, 0);
}

TEST_F(MicrophoneEngineTests, ADeviceChangeReconnectsAndRestartsAndAnOldEnginesChangeIsIgnored)
{
    startRecording();
    deliverChunks(3);
    std::vector<std::string> statuses;
    auto tap = model().statusMessage.subscribeToChanges([&statuses](const std::string& status) { statuses.push_back(status); });
    const auto first = engines->engines().back();
    first->changeConfiguration(true);
    env.fastForwardBy(0s);
    waitFor([&] { return recovered() && engines->engines().size() == 2; });
    EXPECT_EQ(statuses.front(), "Microphone changed. Reconnecting...") << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses.back(), "Recording and transcribing...");
    deliverChunks(3);
    EXPECT_EQ(peer->connectionCount(), 2u);
    EXPECT_EQ(peer->joinedAudio(), capturedAudio());
    // The replaced engine no longer speaks for the microphone.
    first->changeConfiguration(false);
    env.settle();
    EXPECT_EQ(engines->engines().size(), 2u);
    EXPECT_TRUE(recovered());
}

TEST_F(MicrophoneEngineTests, ARecoveryBegunBeforeAStopDoesNothingAfterIt)
{
    startRecording();
    LiveTranscriptionPeer::Policy slow;
    slow.firstMessageDelay = 5s;
    peer->setPolicy(slow);
    engines->engines().back()->changeConfiguration(true);
    env.fastForwardBy(0s);
    waitFor([&] { return peer->connectionCount() == 2; });
    model().stopRecording(false);
    env.fastForwardBy(10s);

    EXPECT_FALSE(model().isRecording.get());
    EXPECT_EQ(model().audioEngine(), nullptr);
    EXPECT_EQ(model().microphoneInputRecoveryState.get(), MicrophoneInputRecoveryState{});
    EXPECT_EQ(model().statusMessage.get(), "Ready to start transcription");
    EXPECT_EQ(model().connectionState.get(), ConnectionState::ready);
    EXPECT_FALSE(model().microphoneRecording().reconnectInFlight);
    EXPECT_EQ(engines->engines().size(), 1u);
}

TEST_F(MicrophoneEngineTests, AudioDeclaredAtFortyEightKilohertzThatRunsAtFortyFourOneIsSentWholeAndBackedUp)
{
    engines->setInputFormat(platform::audio::AudioFormat::float32(48'000, 2));
    LiveTranscriptionPeer::Policy firstPart;
    firstPart.acknowledging = LiveTranscriptionPeer::Acknowledging::firstN;
    firstPart.n = 20;
    peer->setPolicy(firstPart);
    startRecording();
    // 100 ms of stereo noise a buffer, at the true rate, under the declared one.
    testing::AudioFeed device({.declaredRate = 48'000, .trueRate = 44'100, .channels = 2, .bufferSpan = 100ms});
    feed(device, 3s);
    peer->setPolicy({});
    backend->dropConnections();
    feed(device, 3s);
    EXPECT_EQ(peer->connectionCount(), 2u) << model().statusMessage.get();
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording) << model().statusMessage.get();
    feed(device, 1s);
    model().stopRecording(false);
    env.settle();

    const auto connections = peer->connections();
    EXPECT_GT(connections.at(0).audioBytes, 0u);
    for (const auto& connection : connections) {
        EXPECT_EQ(connection.gapBytes, 0u);
        EXPECT_EQ(connection.disagreeingBytes, 0u);
    }
    EXPECT_EQ(connections.back().texts.back(), R"({"action":"force_terminate","reason":"shutdown"})");
    const auto backup = microphoneBackup();
    EXPECT_EQ(backup.sampleRate, 16'000);
    EXPECT_EQ(backup.channels, 1);
    // A plain 16-bit PCM WAV (format tag 1), as a backup below 4 GiB is.
    EXPECT_EQ(backup.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(peer->joinedAudio().size(), backup.samples.size());
    EXPECT_TRUE(peer->joinedAudio() == backup.samples);
    // 16,000 frames a second of true time once the estimate took over from the declared rate,
    // in its first seconds.
    EXPECT_GT(backup.samples.size() / 2, 6 * 16'000u);
    EXPECT_LT(backup.samples.size() / 2, 7 * 16'000u);
}

TEST_F(MicrophoneEngineTests, AnUnconvertibleBufferIsDroppedAndCaptureGoesOn)
{
    startRecording();
    deliverChunks(2);
    // No channel: nothing can convert it.
    auto refused = *platform::audio::PCMBuffer::make(platform::audio::AudioFormat{16'000, 0}, chunkFrames);
    refused.setFrameLength(chunkFrames);
    ASSERT_TRUE(deliver(refused));
    deliverChunks(3);
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording) << model().statusMessage.get();
    waitFor([&] { return peer->joinedAudio().size() == capturedAudio().size(); });
    EXPECT_TRUE(peer->joinedAudio() == capturedAudio());
    model().stopRecording(false);
    env.settle();
    EXPECT_TRUE(microphoneBackup().samples == capturedAudio());
}

TEST_F(MicrophoneEngineTests, TheBackupHoldsEveryCapturedSampleAndAFolderThatCannotBeMadeLeavesTheRecordingGoing)
{
    startRecording();
    deliverChunks(5);
    model().stopRecording(false);
    env.settle();
    const auto backup = microphoneBackup();
    EXPECT_EQ(backup.samples, capturedAudio());
    EXPECT_TRUE(model().recordingBackupFolder()->string().starts_with((home.path() / "Documents/Nuvlo/Recordings/").string()));

    platform->fileSystem->injectFault(home.path() / "Documents", platform::headless::FileOperation::write);
    startRecording();
    deliverChunks(5);
    EXPECT_FALSE(model().recordingBackupFolder());
    EXPECT_EQ(peer->connections().back().audioBytes, 5u * chunkFrames * 2);
    EXPECT_TRUE(std::ranges::any_of(loggedTexts(), [](const std::string& line) {
        return line.find("recording's backup could not be made") != std::string::npos;
    }));
}

TEST_F(MicrophoneEngineTests, ThroughEveryDeviceChangeEachByteKeepsOnePlaceAndTheStreamCarriesTheWholeBackup)
{
    const auto wire = *AudioFormat::float32(16'000, 1);
    const auto changeTo = [this](const AudioFormat& format) {
        engines->setInputFormat(format);
        engines->engines().back()->changeConfiguration(true);
    };
    struct Scenario {
        const char* name;
        std::function<void(ChangingDevice&, const AudioFormat&)> run;
    };
    const std::vector<Scenario> scenarios{
        {"an instant reconnection",
         [&](ChangingDevice& device, const AudioFormat& format) {
             changeTo(format);
             feedDevice(device, 700ms);
         }},
        {"a reconnection of 300 ms",
         [&](ChangingDevice& device, const AudioFormat& format) {
             LiveTranscriptionPeer::Policy slow;
             slow.firstMessageDelay = 300ms;
             peer->setPolicy(slow);
             const auto before = peer->connectionCount();
             changeTo(format);
             env.fastForwardBy(0s);
             waitFor([&] { return peer->connectionCount() > before; });
             peer->setPolicy({});
             feedDevice(device, 1s);
         }},
        {"a burst of changes",
         [&](ChangingDevice& device, const AudioFormat& format) {
             changeTo(format);
             feedDevice(device, 200ms);
             changeTo(wire);
             changeTo(format);
             feedDevice(device, 200ms);
             changeTo(wire);
             feedDevice(device, 400ms);
         }},
        {"during a reconnection of the socket",
         [&](ChangingDevice& device, const AudioFormat& format) {
             backend->dropConnections();
             feedDevice(device, 300ms);
             changeTo(format);
             feedDevice(device, 1500ms);
         }},
        {"while paused",
         [&](ChangingDevice& device, const AudioFormat& format) {
             // Its recovery runs while paused and reconnects; the new format starts with the resume.
             changeTo(format);
             model().pauseCapture();
             env.fastForwardBy(300ms);
             testing::StartedTask<void> resume(model().resumeCapture());
             waitFor([&] { return resume.done(); });
             feedDevice(device, 700ms);
         }},
        {"just before the stop", [&](ChangingDevice&, const AudioFormat& format) { changeTo(format); }},
        {"during the stop",
         [&](ChangingDevice&, const AudioFormat& format) {
             engines->setInputFormat(format);
             std::thread audioThread([engine = engines->engines().back()] { engine->changeConfiguration(true); });
             model().stopRecording(false);
             audioThread.join();
         }},
    };
    const std::vector<AudioFormat> formats{*AudioFormat::float32(48'000, 2), *AudioFormat::float32(44'100, 1), wire,
                                           *AudioFormat::float32(96'000, 1), *AudioFormat::float32(48'000, 8),
                                           *AudioFormat::float32(8'000, 1)};
    for (const auto& scenario : scenarios)
        for (const auto& format : formats) {
            SCOPED_TRACE(fmt::format("{} to {} Hz, {} channels", scenario.name, format.sampleRate, format.channelCount));
            engines->setInputFormat(wire);
            const auto first = peer->connections(LiveTranscriptionPeer::microphoneSource).size();
            startRecording();
            ChangingDevice device;
            feedDevice(device, 500ms);
            scenario.run(device, format);
            if (model().isRecording.get())
                model().stopRecording(false);
            env.settle();

            const auto backup = microphoneBackup();
            EXPECT_GE(backup.samples.size(), 2u * 16'000 * 4 / 10);
            const auto placement = placementOf(backup.samples, connectionsSince(first));
            EXPECT_TRUE(placement.faults.empty()) << ::testing::PrintToString(placement.faults);
            // The first byte after each gap of the device is at its capture time, within a buffer;
            // the stream jumps nowhere else.
            std::vector<double> gaps;
            for (std::size_t capture = 1; capture < device.captures.size(); ++capture)
                if (device.captures[capture].gap > 0.15)
                    gaps.push_back(device.captures[capture].start);
            ASSERT_EQ(placement.jumps.size(), gaps.size()) << ::testing::PrintToString(placement.jumps);
            for (std::size_t jump = 0; jump < gaps.size(); ++jump)
                EXPECT_NEAR(placement.jumps[jump].second, gaps[jump], 0.1 + 1e-3);
        }
}

TEST_F(MicrophoneEngineTests, BuffersHandedOverBetweenAChangeAndItsRecoveryAreReplayedWhereTheyWerePlaced)
{
    for (const std::uint32_t frames : {1'600u, 1'597u})
        for (const int handedOver : {1, 2}) {
            SCOPED_TRACE(fmt::format("{} buffers of {} frames", handedOver, frames));
            const auto first = peer->connections(LiveTranscriptionPeer::microphoneSource).size();
            const auto from = capturedAudio().size();
            startRecording();
            for (int buffer = 0; buffer < 3; ++buffer) {
                env.fastForwardBy(100ms);
                deliverNow(frames);
            }
            const auto before = engines->engines().size();
            // The device's thread goes on after the change is posted, before the recovery runs.
            engines->engines().back()->changeConfiguration(false);
            for (int buffer = 0; buffer < handedOver; ++buffer)
                deliverNow(frames, false);
            env.fastForwardBy(0s);
            waitFor([&] { return recovered() && engines->engines().size() == before + 1; });
            for (int buffer = 0; buffer < 3; ++buffer) {
                env.fastForwardBy(100ms);
                deliverNow(frames);
            }
            model().stopRecording(false);
            env.settle();

            const auto backup = microphoneBackup();
            EXPECT_TRUE(backup.samples == capturedAudio().substr(from));
            const auto connections = connectionsSince(first);
            ASSERT_EQ(connections.size(), 2u);
            const auto placement = placementOf(backup.samples, connections);
            EXPECT_TRUE(placement.faults.empty()) << ::testing::PrintToString(placement.faults);
            EXPECT_TRUE(placement.jumps.empty()) << ::testing::PrintToString(placement.jumps);
        }
}

TEST_F(MicrophoneEngineTests, ARateTheConverterCannotTakeIsRefusedAndReportedAtTheStartAfterAChangeAndOnResume)
{
    struct Outcome {
        std::string status;
        ConnectionState state;
        bool recording;
        bool operator==(const Outcome&) const = default;
    };
    std::optional<Outcome> refusedAtStart;
    // A rate of 0 first: every other rate is refused as it is.
    for (const double rate : {0.0, std::numeric_limits<double>::infinity(), 1e-300, 1e22, 1e30, std::nan(""), -1.0}) {
        SCOPED_TRACE(rate);
        const AudioFormat refused{rate, 1};
        engines->setInputFormat(refused);
        testing::StartedTask<void> start(model().startRecording());
        waitFor([&] { return start.done(); });
        deliver(deviceBuffer(refused));
        const Outcome outcome{model().statusMessage.get(), model().connectionState.get(), model().isRecording.get()};
        EXPECT_FALSE(outcome.recording);
        EXPECT_EQ(outcome, refusedAtStart.value_or(outcome)) << outcome.status;
        refusedAtStart = refusedAtStart.value_or(outcome);
        if (model().isRecording.get())
            model().stopRecording(false);
        env.settle();

        for (const bool onResume : {false, true}) {
            SCOPED_TRACE(onResume ? "on resume" : "after a change");
            engines->setInputFormat(AudioFormat::float32(16'000, 1));
            const auto from = capturedAudio().size();
            startRecording();
            deliverChunks(5);
            engines->setInputFormat(refused);
            if (onResume) {
                model().pauseCapture();
                testing::StartedTask<void> resume(model().resumeCapture());
                waitFor([&] { return resume.done(); });
            } else {
                engines->engines().back()->changeConfiguration(true);
                env.fastForwardBy(0s);
                waitFor([&] {
                    return model().microphoneInputRecoveryState.get().kind == MicrophoneInputRecoveryState::Kind::failed
                           || (recovered() && model().audioEngine() == engines->engines().back());
                });
            }
            deliver(deviceBuffer(refused));
            EXPECT_EQ(model().microphoneInputRecoveryState.get(),
                      MicrophoneInputRecoveryState::failed("Failed to create audio format"));
            EXPECT_EQ(model().statusMessage.get(), microphoneUnavailable);
            EXPECT_TRUE(model().isRecording.get());
            model().stopRecording(false);
            env.settle();
            EXPECT_FALSE(model().isRecording.get());
            EXPECT_EQ(model().audioEngine(), nullptr);
            EXPECT_TRUE(microphoneBackup().samples == capturedAudio().substr(from));
        }
    }
}

} // namespace
} // namespace nuvlo::meeting
