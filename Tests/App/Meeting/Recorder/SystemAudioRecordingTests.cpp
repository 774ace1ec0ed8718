#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <regex>
#include <thread>
#include <algorithm>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <boost/url/parse_query.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Float32Samples.h"
#include <sndfile.h>

#include "App/Meeting/Recorder/LiveSocketMessages.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "Services/AudioProcessing/ProcessTapRecorder.h"
#include "LiveRecorderTest.h"
#include "Support/StartedTask.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::LiveTranscriptionPeer;
using testing::StartedTask;

constexpr const char* systemSource = "System Audio";

std::optional<std::string> queryItem(const std::string& target, const std::string& key)
{
    const auto params = boost::urls::parse_query(std::string_view(target).substr(target.find('?') + 1));
    for (const auto& param : *params)
        if (param.key == key)
            return param.value.decode();
    return std::nullopt;
}

// Global output on a system at 14.2 whose taps deliver nothing by themselves: the tests hand the
// sender its blocks as the recorder's queue would.
class SystemAudioRecordingTests : public testing::LiveRecorderTest {
protected:
    SystemAudioRecordingTests() { captureGlobalOutput(platform::audio::AudioStreamBasicDescription::float32(48'000, 2, true)); }

    // A block of `samples` from the recorder's queue, processed before this returns.
    void submitSystem(const std::vector<float>& samples)
    {
        auto& sender = model().systemAudioSender();
        const double captured = model().recordingClock().elapsedSeconds();
        std::thread recorderQueue([&] {
            sender.submit(std::make_shared<const std::string>(testing::float32SampleBytes(samples)), captured);
        });
        recorderQueue.join();
        std::promise<void> idle;
        sender.whenIdle([&idle] { idle.set_value(); });
        idle.get_future().wait();
        env.settle();
    }
    // `count` blocks of 100 ms of numbered samples, 100 ms apart; their 16-bit bytes. Unless
    // `waiting` is false, each is processed before the next.
    std::string streamSystem(std::size_t count, bool waiting = true)
    {
        std::string sent;
        for (std::size_t block = 0; block < count; ++block) {
            env.fastForwardBy(100ms);
            std::vector<float> samples(1'600);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = float(std::int16_t((nextSystemSample_++ * 40503u) >> 3)) / 32767.0f;
            if (waiting) {
                submitSystem(samples);
            } else {
                auto& sender = model().systemAudioSender();
                const double captured = model().recordingClock().elapsedSeconds();
                std::thread recorderQueue([&] {
                    sender.submit(std::make_shared<const std::string>(testing::float32SampleBytes(samples)), captured);
                });
                recorderQueue.join();
                env.settle();
            }
            sent += SystemAudioChunkSender::int16Samples(testing::float32SampleBytes(samples));
        }
        return sent;
    }
    // A recording whose system socket dropped at once, stopped during its recovery's back-off; the
    // source keeps dropping.
    void stopDuringSystemBackOff()
    {
        LiveTranscriptionPeer::Policy dropping;
        dropping.dropAfter = 1;
        peer->setSourcePolicy(systemSource, dropping);
        startRecording();
        streamSystem(1);
        waitFor([&] { return model().systemAudioRecording().reconnectInFlight(); });
        model().stopRecording(false);
    }
    // The current sender's strand waits until the returned promise is kept.
    std::promise<void> holdSystemSender()
    {
        std::promise<void> release;
        std::promise<void> holding;
        model().systemAudioSender().whenIdle([released = release.get_future().share(), &holding] {
            holding.set_value();
            released.wait();
        });
        holding.get_future().wait();
        return release;
    }
    std::vector<testing::RecordedSocket> systemSockets()
    {
        std::vector<testing::RecordedSocket> found;
        for (auto& socket : backend->sockets())
            if (queryItem(socket.upgrade.target, "audio_source") == systemSource)
                found.push_back(std::move(socket));
        return found;
    }
    void run(boost::asio::awaitable<void> task)
    {
        StartedTask<void> started(std::move(task));
        waitFor([&] { return started.done(); });
    }

private:
    std::uint32_t nextSystemSample_ = 1;
};

TEST_F(SystemAudioRecordingTests, GlobalOutputStreamsOnASecondSocketInChunksWithMarkersAndKeepsABackup)
{
    model().meetingName.set("Standup");
    startRecording();
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    ASSERT_EQ(peer->connections(systemSource).size(), 1u);
    ASSERT_EQ(peer->connections(LiveTranscriptionPeer::microphoneSource).size(), 1u);
    const auto target = peer->connections(systemSource)[0].upgrade.target;
    EXPECT_EQ(queryItem(target, "meeting_name"), "Standup - System Audio");
    EXPECT_EQ(queryItem(target, "audio_source"), "System Audio");
    EXPECT_EQ(queryItem(target, "meeting_id"), model().systemAudioMeetingId.get());
    EXPECT_NE(model().systemAudioMeetingId.get(), model().microphoneMeetingId.get());
    EXPECT_EQ(queryItem(target, "session_id"), model().sessionId);

    auto sent = streamSystem(45);
    env.fastForwardBy(100ms);
    submitSystem(std::vector<float>(2'500, 0.0f));  // 5,000 bytes: one chunk and a shorter one
    submitSystem({2.0f, -1.0f, std::numeric_limits<float>::infinity(), 0.25f});
    waitFor([&] { return peer->connections(systemSource)[0].audioFrames == 48; });

    const auto connection = peer->connections(systemSource)[0];
    EXPECT_EQ(connection.gapBytes, 0u);
    EXPECT_EQ(connection.misplacedMarkers, 0u);
    std::vector<std::size_t> sizes;
    const auto sockets = systemSockets();
    for (const auto& frame : sockets[0].frames)
        if (frame.binary)
            sizes.push_back(frame.data.size());
    EXPECT_EQ(std::vector<std::size_t>(sizes.begin(), sizes.begin() + 45), std::vector<std::size_t>(45, 3'200));
    EXPECT_EQ(std::vector<std::size_t>(sizes.begin() + 45, sizes.end()), (std::vector<std::size_t>{3'200, 1'800, 8}));
    std::vector<double> markers;
    for (const auto& text : connection.texts)
        if (text.find("native_stream_clock") != std::string::npos)
            markers.push_back(std::stod(text.substr(text.find("elapsed_seconds") + 17)));
    ASSERT_GE(markers.size(), 2u);
    for (std::size_t index = 1; index < markers.size(); ++index)
        EXPECT_GE(markers[index] - markers[index - 1], 2.0 - 1e-9);

    const auto joined = peer->joinedAudio(systemSource);
    ASSERT_GE(joined.size(), sent.size() + 5'008);
    EXPECT_EQ(joined.substr(0, sent.size()), sent);
    std::int16_t last[4];
    std::memcpy(last, joined.data() + joined.size() - 8, 8);
    EXPECT_EQ(std::vector<std::int16_t>(last, last + 4), (std::vector<std::int16_t>{32767, -32767, 0, 8191}));

    const auto backups = systemAudioBackups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(std::regex_match(backups[0].filename().string(), std::regex(R"(SystemAudio-\d+\.wav)")));
    model().stopRecording(false);
    SF_INFO info{};
    SNDFILE* sound = sf_open(backups[0].c_str(), SFM_READ, &info);
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    if (sound)
        sf_close(sound);
}

TEST_F(SystemAudioRecordingTests, WhatTheSenderHoldsAtTheStopGoesOnTheRecordingsSocketBehindItsMarkersBeforeTheTerminate)
{
    startRecording();
    auto sent = streamSystem(18);
    auto release = holdSystemSender();
    // Four blocks wait on the sender's strand, across the marker due at 2 s.
    sent += streamSystem(4, false);
    model().stopRecording(false);
    env.settle();
    EXPECT_FALSE(peer->connections(systemSource).at(0).terminated);
    release.set_value();
    env.settle();

    ASSERT_EQ(peer->connections(systemSource).size(), 1u);
    const auto connection = peer->connections(systemSource)[0];
    EXPECT_TRUE(connection.terminated);
    EXPECT_EQ(connection.texts.back(), LiveSocketMessages::forceTerminate());
    EXPECT_EQ(connection.audioAfterTerminate, 0u);
    EXPECT_EQ(connection.misplacedMarkers, 0u);
    EXPECT_EQ(connection.overlapBytes, 0u);
    std::vector<double> markers;
    for (const auto& text : connection.texts)
        if (text.find("native_stream_clock") != std::string::npos)
            markers.push_back(std::stod(text.substr(text.find("elapsed_seconds") + 17)));
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_GE(markers[1], 2.0 - 1e-6);
    EXPECT_LT(markers[1], 2.2);
    EXPECT_TRUE(peer->joinedAudio(systemSource) == sent);
}

TEST_F(SystemAudioRecordingTests, ANewRecordingsSenderGetsNoneOfTheStalledOnesAudioAndTheOldSocketsFailureChangesNothing)
{
    startRecording();
    streamSystem(10);
    const auto old = model().systemAudioWebSocketTask();
    auto release = holdSystemSender();
    streamSystem(3, false);
    model().stopRecording(false);
    startRecording();
    ASSERT_EQ(peer->connections(systemSource).size(), 2u);
    const auto current = model().systemAudioWebSocketTask();
    EXPECT_EQ(model().systemAudioSender().retention().retainedBytes(), 0u);
    release.set_value();
    env.settle();

    EXPECT_EQ(peer->connections(systemSource)[0].audioBytes, 13u * 3'200);
    EXPECT_EQ(peer->connections(systemSource)[0].audioAfterTerminate, 0u);
    EXPECT_EQ(peer->connections(systemSource)[1].audioBytes, 0u);
    model().handleError(std::make_exception_ptr(boost::system::system_error(boost::asio::error::connection_reset)),
                        AudioSource::systemAudio, old);
    env.settle();
    streamSystem(5);
    EXPECT_EQ(peer->connections(systemSource)[1].audioBytes, 5u * 3'200);
    EXPECT_EQ(peer->connections(systemSource).size(), 2u);
    EXPECT_EQ(model().systemAudioWebSocketTask(), current);
    EXPECT_FALSE(model().systemAudioRecording().reconnectInFlight());
    EXPECT_EQ(model().connectionState.get(), ConnectionState::recording);
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
}

TEST_F(SystemAudioRecordingTests, PauseKeepsNothingAndResumeAnnouncesTheTimingThenAWrittenSecondBackup)
{
    startRecording();
    streamSystem(2);
    model().pauseCapture();
    EXPECT_EQ(model().statusMessage.get(), "Paused");
    const auto retained = model().systemAudioSender().retention().retainedBytes();
    const auto framesBefore = peer->connections(systemSource)[0].audioFrames;
    streamSystem(3);
    EXPECT_EQ(model().systemAudioSender().retention().retainedBytes(), retained);
    EXPECT_EQ(peer->connections(systemSource)[0].audioFrames, framesBefore);

    run(model().resumeCapture());
    env.settle();
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    for (const auto& connection : peer->connections()) {
        const auto& texts = connection.texts;
        ASSERT_GE(texts.size(), 2u) << connection.source;
        EXPECT_EQ(texts[texts.size() - 2], LiveSocketMessages::captureState(true)) << connection.source;
        EXPECT_EQ(texts.back(), LiveSocketMessages::captureState(false)) << connection.source;
    }
    streamSystem(2);
    waitFor([&] { return peer->connections(systemSource)[0].audioFrames == framesBefore + 2; });
    // The timing goes with the first audio that goes on, and names its place.
    const auto systemConnection = peer->connections(systemSource)[0];
    const auto resumed = std::find(systemConnection.texts.begin(), systemConnection.texts.end(), LiveSocketMessages::captureState(false));
    ASSERT_GE(systemConnection.texts.end() - resumed, 3);
    EXPECT_TRUE(resumed[1].starts_with(R"({"type":"native_stream_timing","stream_offset_seconds":)")) << resumed[1];
    EXPECT_EQ(systemConnection.frames[framesBefore].places.size(), 2u);
    EXPECT_EQ(systemConnection.misplacedMarkers, 0u);

    const auto backups = systemAudioBackups();
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(backups[0].parent_path(), backups[1].parent_path());
    const auto names = std::vector<std::string>{backups[0].filename().string(), backups[1].filename().string()};
    const std::regex plain(R"(SystemAudio-\d+\.wav)");
    const std::regex distinct(R"(SystemAudio-\d+-[0-9A-F-]{8}\.wav)");
    EXPECT_TRUE((std::regex_match(names[0], plain) && std::regex_match(names[1], distinct))
                || (std::regex_match(names[1], plain) && std::regex_match(names[0], distinct)))
        << names[0] << " " << names[1];
}

TEST_F(SystemAudioRecordingTests, AfterEachPauseBothSourcesGoOnWhereTheClockStoodWhateverCameWhilePaused)
{
    // Where frame `frames` of the source's last connection is placed, as its last marker says.
    const auto placeAfter = [&](const std::string& source, std::size_t frames) -> std::optional<double> {
        const auto connections = peer->connections(source);
        if (connections.empty() || connections.back().frames.size() <= frames || connections.back().frames[frames].places.empty())
            return std::nullopt;
        return connections.back().frames[frames].places.back();
    };
    const auto bothOnce = [&] {
        streamSystem(1);
        deliverNow(chunkFrames);
    };
    for (const int pauses : {1, 3}) {
        SCOPED_TRACE(pauses);
        startRecording();
        for (int pause = 0; pause < pauses; ++pause) {
            SCOPED_TRACE(pause);
            for (int block = 0; block < 3; ++block)
                bothOnce();
            const std::size_t microphoneFrames = peer->connections(LiveTranscriptionPeer::microphoneSource).back().audioFrames;
            const std::size_t systemFrames = peer->connections(systemSource).back().audioFrames;
            model().pauseCapture();
            const double pausedAt = model().recordingClock().elapsedSeconds();
            // A second of the system's late cycles while paused: dropped, and they take no place.
            streamSystem(10);
            run(model().resumeCapture());
            env.settle();
            bothOnce();
            waitFor([&] {
                return peer->connections(LiveTranscriptionPeer::microphoneSource).back().audioFrames > microphoneFrames
                       && peer->connections(systemSource).back().audioFrames > systemFrames;
            });
            for (const auto& [source, frames] : {std::pair{std::string(LiveTranscriptionPeer::microphoneSource), microphoneFrames},
                                                 std::pair{std::string(systemSource), systemFrames}}) {
                const auto place = placeAfter(source, frames);
                ASSERT_TRUE(place) << source;
                EXPECT_NEAR(*place, pausedAt, 0.5 / 16'000) << source;
            }
        }
        model().stopRecording(false);
        env.settle();
    }
}

TEST_F(SystemAudioRecordingTests, CancelDiscardsEveryMeetingAndRemovesOnlyRecordingFolders)
{
    struct Case {
        const char* name;
        bool microphoneDiscardFails;
        bool microphoneFolderKept;
        const char* status;
    };
    for (const auto& c : {Case{"all discarded", false, false, "Recording canceled"},
                          Case{"one refused", true, false, "Recording canceled, but some audio could not be deleted"},
                          Case{"one folder kept", false, true, "Recording canceled, but some audio could not be deleted"}}) {
        startRecording();
        streamSystem(2);
        const auto microphoneId = *model().microphoneMeetingId.get();
        const auto systemId = *model().systemAudioMeetingId.get();
        std::vector<std::string> discarded;
        std::mutex discardedMutex;
        backend->handle("POST", "/meetings/{id}/discard-recording", [&](const testing::RecordedRequest& request) {
            const auto id = request.parameters.at("id");
            std::lock_guard lock(discardedMutex);
            discarded.push_back(id);
            return c.microphoneDiscardFails && id == microphoneId
                       ? testing::ScriptedAnswer::json(500, R"({"detail":"busy"})")
                       : testing::ScriptedAnswer::json(200, R"({"status":"success"})");
        });
        // A folder outside the recordings is never deleted, whatever the state says.
        const auto elsewhere = home.path() / "Elsewhere" / "Kept";
        std::filesystem::create_directories(elsewhere);
        model().systemAudioRecording().pausedBackupDirectory = elsewhere;

        const auto microphoneFolder = *model().recordingBackupFolder();
        if (c.microphoneFolderKept)
            platform->fileSystem->injectFault(microphoneFolder, platform::headless::FileOperation::write);

        run(model().cancelActiveRecording());
        EXPECT_EQ(model().statusMessage.get(), c.status) << c.name;
        EXPECT_FALSE(model().isRecording.get());
        EXPECT_EQ(discarded, (std::vector<std::string>{microphoneId, systemId})) << c.name;
        // Every deletion is tried: a folder that stays keeps only itself.
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() / "Documents/Nuvlo/Recordings"))
            left.push_back(entry.path());
        EXPECT_EQ(left, c.microphoneFolderKept ? std::vector{microphoneFolder} : std::vector<std::filesystem::path>{}) << c.name;
        EXPECT_TRUE(std::filesystem::exists(elsewhere)) << c.name;
        EXPECT_FALSE(model().hasRecordedAudio.get());
    }
}

TEST_F(SystemAudioRecordingTests, LiveTranscriptionUnavailableSwitchesItOffOnEverySocket)
{
    startRecording();
    backend->sendToSockets({false, R"({"lines":[],"remaining_time_transcription":0,"remaining_time_diarization":0,"status":"live_transcription_unavailable"})", {}});
    waitFor([&] { return model().statusMessage.get() == "Live transcription unavailable; recording continues"; });
    env.settle();
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_FALSE(model().sessionLiveTranscriptionEnabled.get());
    for (const auto& connection : peer->connections())
        EXPECT_EQ(std::count(connection.texts.begin(), connection.texts.end(), LiveSocketMessages::liveTranscription(false)), 1)
            << connection.source;
}

TEST_F(SystemAudioRecordingTests, GlobalCaptureThatCannotStartLeavesTheMicrophoneRecording)
{
    setSystemVersion(14, 0);
    startRecording();
    EXPECT_EQ(model().statusMessage.get(),
              "Recording microphone only. System audio could not start: Global system output capture requires macOS 14.2 or later");
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_EQ(peer->connections(systemSource).size(), 0u);
}

// The step of the global capture's start that fails once its socket is open and its backup's
// name is taken.
struct GlobalTapFailure {
    const char* name;
    platform::headless::HeadlessProcessAudio::Call call;
    std::optional<platform::audio::FourCharCode> selector;
};

class GlobalTapFailureTests : public SystemAudioRecordingTests, public ::testing::WithParamInterface<GlobalTapFailure> {};

// The microphone records on, and the system output leaves no backup behind: neither an empty
// file of the name it had taken, nor an empty folder.
TEST_P(GlobalTapFailureTests, AGlobalCaptureThatFailsAfterItsSocketLeavesNoSystemBackupBehind)
{
    platform->processAudio->failCalls(GetParam().call, platform::audio::kAudioHardwareIllegalOperationError, std::nullopt,
                                      GetParam().selector);
    startRecording();
    EXPECT_TRUE(model().statusMessage.get().starts_with("Recording microphone only. System audio could not start: "))
        << model().statusMessage.get();
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_EQ(peer->connections(systemSource).size(), 1u);
    EXPECT_EQ(systemAudioBackups(), std::vector<std::filesystem::path>{});
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(home.path() / "Documents/Nuvlo/Recordings"))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(std::filesystem::directory_iterator(folders[0])->path().filename().string().starts_with("Microphone-"));
}

using ProcessAudioCall = platform::headless::HeadlessProcessAudio::Call;

INSTANTIATE_TEST_SUITE_P(
    Steps, GlobalTapFailureTests,
    ::testing::Values(GlobalTapFailure{"OutputDeviceUnreadable", ProcessAudioCall::propertyDataSize,
                                       platform::audio::kAudioDevicePropertyDeviceUID},
                      GlobalTapFailure{"TapRefused", ProcessAudioCall::createProcessTap, std::nullopt},
                      GlobalTapFailure{"AggregateDeviceRefused", ProcessAudioCall::createAggregateDevice, std::nullopt},
                      GlobalTapFailure{"DeviceDoesNotStart", ProcessAudioCall::startDevice, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemAudioRecordingTests, ADroppedSystemSocketReconnectsAfterItsBackOffAndReplaysWithoutAGap)
{
    LiveTranscriptionPeer::Policy dropping;
    dropping.acknowledging = LiveTranscriptionPeer::Acknowledging::everyNth;
    dropping.n = 3;
    dropping.dropAfter = 5;
    peer->setSourcePolicy(systemSource, dropping);
    startRecording();
    peer->setSourcePolicy(systemSource, {});
    auto sent = streamSystem(5);
    waitFor([&] { return model().systemAudioRecording().reconnectInFlight(); });
    sent += streamSystem(3);  // retained while the socket is gone
    EXPECT_EQ(peer->connections(systemSource).size(), 1u);
    env.fastForwardBy(1s);
    waitFor([&] { return !model().systemAudioRecording().reconnectInFlight() && peer->connections(systemSource).size() == 2; });
    sent += streamSystem(2);
    waitFor([&] { return peer->joinedAudio(systemSource).size() >= sent.size(); });

    const auto second = peer->connections(systemSource)[1];
    EXPECT_EQ(queryItem(second.upgrade.target, "reconnect"), "true");
    EXPECT_EQ(second.gapBytes, 0u);
    EXPECT_EQ(second.disagreeingBytes, 0u);
    EXPECT_EQ(second.audioBeforeTiming, 0u);
    EXPECT_EQ(peer->joinedAudio(systemSource), sent);
    EXPECT_EQ(model().systemAudioRecording().reconnectAttempt, 0);
    EXPECT_TRUE(model().isRecording.get());
}

TEST_F(SystemAudioRecordingTests, TheThreeHundredSixtiethRecoveryGivesUpSystemAudioWhileTheMicrophoneGoesOn)
{
    LiveTranscriptionPeer::Policy dropping;
    dropping.dropAfter = 1;
    peer->setSourcePolicy(systemSource, dropping);
    startRecording();
    model().systemAudioRecording().reconnectAttempt = 358;
    backend->stopListening();
    streamSystem(1);
    waitFor([&] { return model().systemAudioRecording().reconnectInFlight(); });
    env.fastForwardBy(11s);
    waitFor([&] {
        return model().statusMessage.get() == "System audio capture stopped and could not reconnect. Recording may be incomplete.";
    });
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_TRUE(model().microphoneWebSocketTask());
    EXPECT_EQ(model().systemAudioRecording().reconnectAttempt, 360);
    backend->resumeListening();
}

TEST_F(SystemAudioRecordingTests, AReconnectionThatEndsAfterTheStopClosesWhatItOpened)
{
    // Stopped during the back-off: no connection is made afterwards.
    stopDuringSystemBackOff();
    env.fastForwardBy(5s);
    EXPECT_EQ(peer->connections(systemSource).size(), 1u);

    // Stopped while the new socket waits for its first message: it is closed once it arrives.
    startRecording();
    streamSystem(1);
    waitFor([&] { return model().systemAudioRecording().reconnectInFlight(); });
    LiveTranscriptionPeer::Policy slow;
    slow.firstMessageDelay = 5s;
    peer->setPolicy(slow);
    env.fastForwardBy(1500ms);
    waitFor([&] { return peer->connections(systemSource).size() == 3; });
    model().stopRecording(false);
    env.fastForwardBy(10s);
    env.settle();
    const auto sockets = systemSockets();
    ASSERT_EQ(sockets.size(), 3u);
    waitFor([&] { return !systemSockets().back().open; });
    EXPECT_FALSE(model().systemAudioWebSocketTask());
}

TEST_F(SystemAudioRecordingTests, ARecordingStartedDuringTheLastOnesBackOffSendsAtOnceAndTheOldBackOffChangesNothing)
{
    stopDuringSystemBackOff();
    peer->setSourcePolicy(systemSource, {});

    // The stopped recording's back-off has not ended yet.
    startRecording();
    ASSERT_EQ(peer->connections(systemSource).size(), 2u);
    EXPECT_FALSE(model().systemAudioRecording().reconnectInFlight());
    const auto current = model().systemAudioWebSocketTask();
    streamSystem(3);
    env.settle();
    EXPECT_EQ(peer->connections(systemSource)[1].audioBytes, 3u * 3'200);

    // The old back-off ending changes nothing.
    env.fastForwardBy(5s);
    env.settle();
    EXPECT_EQ(peer->connections(systemSource).size(), 2u);
    EXPECT_EQ(model().systemAudioWebSocketTask(), current);
    EXPECT_FALSE(model().systemAudioRecording().reconnectInFlight());
    EXPECT_EQ(peer->connections(systemSource)[1].audioBytes, 3u * 3'200);
}

TEST_F(SystemAudioRecordingTests, LinesOfBothSocketsAssembleIntoSentencesPerSourceInOneTimeOrder)
{
    startRecording();
    const auto piece = [](const char* text, double start) {
        return fmt::format(R"({{"lines":[{{"text":"{}","timeline_start_seconds":{},"timeline_end_seconds":{}}}],"remaining_time_transcription":0,"remaining_time_diarization":0}})", text,
                           start, start + 0.5);
    };
    // Both sockets' receive loops deliver to their own source.
    backend->sendToSockets({false, R"({"lines":[{"text":"Hello","timeline_start_seconds":0.1,"line_complete":true}],"remaining_time_transcription":0,"remaining_time_diarization":0})", {}});
    waitFor([&] { return model().systemAudioTranscript.get().size() == 1 && model().microphoneTranscript.get().size() == 1; });
    model().microphoneSocket().processMicrophoneTranscriptionMessage(piece("We met on", 1.0));
    model().systemAudio().processSystemAudioTranscriptionMessage(piece("Agenda item", 0.5));
    model().microphoneSocket().processMicrophoneTranscriptionMessage(piece("the fifth of June.", 1.2));
    model().microphoneSocket().processMicrophoneTranscriptionMessage(piece("Next", 3.0));
    model().systemAudio().processSystemAudioTranscriptionMessage(piece(", first", 0.9));

    const auto& microphone = model().microphoneTranscript.get();
    ASSERT_EQ(microphone.size(), 3u);
    EXPECT_EQ(microphone[1].text, "We met on the fifth of June.");
    EXPECT_TRUE(microphone[1].lineComplete);
    EXPECT_EQ(microphone[1].timelineStartSeconds, 1.0);
    EXPECT_FALSE(microphone[2].lineComplete);
    const auto& system = model().systemAudioTranscript.get();
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[1].text, "Agenda item, first");
    EXPECT_FALSE(system[1].lineComplete);
    EXPECT_EQ(system[1].source, AudioSource::systemAudio);

    // A quiet 1.5 s completes the open line of each source.
    env.fastForwardBy(1600ms);
    EXPECT_TRUE(model().microphoneTranscript.get().back().lineComplete);
    EXPECT_TRUE(model().systemAudioTranscript.get().back().lineComplete);
    std::vector<std::string> combined;
    for (const auto& line : model().transcriptionLines.get())
        combined.push_back(line.text);
    // On equal times the microphone's line comes first.
    EXPECT_EQ(combined,
              (std::vector<std::string>{"Hello", "Hello", "Agenda item, first", "We met on the fifth of June.", "Next"}));
    EXPECT_EQ(model().transcriptionLines.get()[0].source, AudioSource::microphone);
}

TEST_F(SystemAudioRecordingTests, AFailingApplicationRecorderFallsBackToTheMicrophone)
{
    platform->processAudio->setCycleTiming(480);
    const auto object = platform->processAudio->addProcess({.pid = 812, .bundleID = "org.sample.Player", .isRunningOutput = true});
    const audio::AudioProcess player{.id = 812, .kind = audio::AudioProcess::Kind::app, .name = "Player", .objectID = object};
    model().setSelectedAudioProcess(player);
    env.runUntilIdle();
    EXPECT_EQ(model().systemAudioCaptureMode.get(), SystemAudioCaptureMode::selectedProcess);
    ASSERT_TRUE(model().systemAudioState()->processTap);
    std::vector<platform::headless::RawAudioBufferList> unreadable(6, {platform::headless::RawAudioBuffer{2, std::string(3840, '\0'), false}});
    platform->processAudio->queueRawCycles(unreadable);
    startRecording();
    EXPECT_EQ(queryItem(peer->connections("Player")[0].upgrade.target, "meeting_name"),
              model().meetingName.get() + " - Player");
    env.fastForwardBy(100ms);
    waitFor([&] { return model().statusMessage.get() == "Recording microphone only. Could not read audio buffers from Player."; });
    EXPECT_TRUE(model().isRecording.get());
    EXPECT_FALSE(model().systemAudioWebSocketTask());
    EXPECT_FALSE(model().systemAudioRecording().processTapRecorder());
    EXPECT_EQ(model().systemAudioLevelSubject.get(), 0.0f);
    EXPECT_TRUE(model().microphoneWebSocketTask());
}

// Player chosen; cycles come only when a test hands them to its running device.
class HandedCyclesRecordingTests : public SystemAudioRecordingTests {
protected:
    void startWithPlayer()
    {
        const auto object = platform->processAudio->addProcess({.pid = 812, .bundleID = "org.sample.Player", .isRunningOutput = true});
        const audio::AudioProcess player{.id = 812, .kind = audio::AudioProcess::Kind::app, .name = "Player", .objectID = object};
        model().setSelectedAudioProcess(player);
        env.runUntilIdle();
        startRecording();
        ASSERT_TRUE(model().systemAudioRecording().processTapRecorder());
        ASSERT_EQ(platform->processAudio->runningDevices().size(), 1u);
        device = platform->processAudio->runningDevices()[0];
    }
    // 480 stereo float frames per cycle, readable or not; handled before this returns, while
    // the main executor stands, so what they post to it waits.
    void handCycles(std::size_t count, bool readable)
    {
        for (std::size_t cycle = 0; cycle < count; ++cycle) {
            std::vector<float> samples(960, readable ? 0.25f : 0.0f);
            std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
            ASSERT_TRUE(platform->processAudio->deliverCycle(device, {{2, std::move(bytes), readable}}));
        }
        std::promise<void> handled;
        ASSERT_TRUE(platform->processAudio->whenCyclesHandled(device, [&handled] { handled.set_value(); }));
        handled.get_future().wait();
    }

    platform::audio::AudioObjectID device = 0;
};

TEST_F(HandedCyclesRecordingTests, ALateReportFromAReplacedRecorderChangesNothing)
{
    startWithPlayer();
    const auto replaced = model().systemAudioRecording().processTapRecorder();
    // Five unreadable cycles: the recorder's report waits on the main executor while a pause and
    // a resume replace it.
    handCycles(5, false);
    model().pauseCapture();
    run(model().resumeCapture());
    env.settle();
    const auto current = model().systemAudioRecording().processTapRecorder();
    ASSERT_TRUE(current);
    EXPECT_NE(current, replaced);
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    EXPECT_TRUE(model().systemAudioWebSocketTask());
    EXPECT_TRUE(model().systemAudioState()->processTap);
}

TEST_F(HandedCyclesRecordingTests, ABackupThatCannotBeWrittenIsLoggedAndTheStreamGoesOn)
{
    startWithPlayer();
    const auto file = model().systemAudioRecording().processTapRecorder()->fileURL();
    platform->fileSystem->injectFault(file.parent_path(), platform::headless::FileOperation::write);
    handCycles(40, true);
    env.settle();
    const auto logged = loggedTexts();
    EXPECT_TRUE(std::ranges::any_of(logged, [&file](const std::string& text) {
        return text.find("Failed to write audio buffer: ") != std::string::npos && text.find(file.filename().string()) != std::string::npos;
    }));
    // 40 cycles of 10 ms at 48 kHz are 12,800 bytes at 16 kHz, less what the resampler holds.
    waitFor([&] { return peer->connections("Player")[0].audioBytes >= 9'600; });
    EXPECT_EQ(model().statusMessage.get(), "Recording and transcribing...");
    EXPECT_TRUE(model().isRecording.get());
}

// Whatever the application is called and whatever already has the backup's name, the recording
// starts with a new regular file of its own directly in its folder, and writes nothing elsewhere.
TEST_F(HandedCyclesRecordingTests, EveryApplicationGetsABackupFileOfItsOwnInTheRecordingFolder)
{
    const auto recordings = home.path() / "Documents/Nuvlo/Recordings";
    const auto outside = home.path() / "outside.wav";
    // A hundred three-byte characters; behind an "a" the longest name that fits ends inside one.
    std::string euros;
    for (int count = 0; count < 100; ++count)
        euros += "\xE2\x82\xAC";
    enum class Taken { none, file, folder, danglingLink };
    struct Case {
        std::string name;
        Taken taken;
    };
    const std::vector<Case> cases{
        {std::string(240, 'a'), Taken::none},   {std::string(241, 'b'), Taken::none},
        {std::string(255, 'c'), Taken::none},   {std::string(5'000, 'd'), Taken::none},
        {euros, Taken::none},                   {"a" + euros, Taken::none},
        {"Player", Taken::file},                {"Player", Taken::folder},
        {"Player", Taken::danglingLink},
    };
    const auto isOwnBackup = [&](const std::filesystem::path& file) {
        return file.parent_path().parent_path() == recordings && std::filesystem::is_regular_file(std::filesystem::symlink_status(file))
               && file.filename().string().size() <= 255 && isValidUTF8(file.filename().string()) && file.extension() == ".wav";
    };
    int pid = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 12) + " " + std::to_string(c.name.size()) + " taken " + std::to_string(int(c.taken)));
        const auto object = platform->processAudio->addProcess({.pid = ++pid, .bundleID = "org.sample.App", .isRunningOutput = true});
        model().setSelectedAudioProcess(audio::AudioProcess{.id = pid, .kind = audio::AudioProcess::Kind::app, .name = c.name, .objectID = object});
        env.runUntilIdle();
        startRecording();
        auto recorder = model().systemAudioRecording().processTapRecorder();
        ASSERT_TRUE(recorder);
        const auto first = recorder->fileURL();
        EXPECT_TRUE(isOwnBackup(first)) << first;
        if (c.taken != Taken::none) {
            // The resumed recorder writes a further file into the same folder, a second later.
            model().pauseCapture();
            env.fastForwardBy(2s);
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(env.clock().wallNow().time_since_epoch()).count();
            const auto taken = first.parent_path() / fmt::format("{}-{}.wav", c.name, seconds);
            if (c.taken == Taken::file)
                std::ofstream(taken) << "kept";
            else if (c.taken == Taken::folder)
                std::filesystem::create_directory(taken);
            else
                std::filesystem::create_symlink(outside, taken);
            run(model().resumeCapture());
            env.settle();
            recorder = model().systemAudioRecording().processTapRecorder();
            ASSERT_TRUE(recorder);
            const auto resumed = recorder->fileURL();
            EXPECT_TRUE(isOwnBackup(resumed)) << resumed;
            EXPECT_EQ(resumed.parent_path(), first.parent_path());
            EXPECT_NE(resumed, taken);
            EXPECT_TRUE(resumed.filename().string().starts_with(fmt::format("{}-{}-", c.name, seconds))) << resumed;
            if (c.taken == Taken::file) {
                std::ifstream in(taken);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
            }
            EXPECT_EQ(std::filesystem::symlink_status(taken).type(),
                      c.taken == Taken::file     ? std::filesystem::file_type::regular
                      : c.taken == Taken::folder ? std::filesystem::file_type::directory
                                                 : std::filesystem::file_type::symlink);
        }
        model().stopRecording(false);
        env.settle();
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside)));
    }
    // Nothing but the recordings' folders beside the test's own folders.
    for (const auto& entry : std::filesystem::directory_iterator(home.path()))
        EXPECT_NE(entry.path().extension(), ".wav") << entry.path();
}

TEST_F(SystemAudioRecordingTests, ModesAndEnginesOutsideTheAllowedValuesAreIgnored)
{
    const std::vector<std::pair<std::string, std::optional<SystemAudioCaptureMode>>> modes{
        {"none", SystemAudioCaptureMode::none},
        {"selectedProcess", SystemAudioCaptureMode::selectedProcess},
        {"globalOutput", SystemAudioCaptureMode::globalOutput},
        {"GlobalOutput", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, mode] : modes)
        EXPECT_EQ(systemAudioCaptureModeFromText(text), mode) << text;

    model().setSessionLiveEngineOverride("deepgram");
    model().setSessionLiveEngineOverride("whisper.cpp");
    EXPECT_EQ(model().sessionLiveEngineOverride.get(), "deepgram");
    startRecording();
    EXPECT_EQ(queryItem(peer->connections(systemSource)[0].upgrade.target, "live_engine"), "deepgram");
    model().setSessionLiveEngineOverride(std::nullopt);  // a running recording keeps its engine
    EXPECT_EQ(model().sessionLiveEngineOverride.get(), "deepgram");
    model().stopRecording(false);
    model().setSessionLiveEngineOverride("local");
    model().setSessionLiveEngineOverride(std::nullopt);
    EXPECT_EQ(model().sessionLiveEngineOverride.get(), std::nullopt);
}

TEST(SystemAudioBackupNames, AnApplicationNameBecomesOneSafeFileNameComponent)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Player", "Player"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"../x/Player", "_x_Player"},
        {".hidden", "hidden"},
        {"...", "SystemAudio"},
        {"a/b\\c", "a_b_c"},
        {"tab\tand\nnewline", "tab_and_newline"},
        {"..", "SystemAudio"},
        {".", "SystemAudio"},
        {"", "SystemAudio"},
        {"Zoom Meetings (2)", "Zoom Meetings (2)"},
        {"Café", "Café"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(MeetingSystemAudio::safeBackupBaseName(name), safe) << name;
}

} // namespace
} // namespace nuvlo::meeting
