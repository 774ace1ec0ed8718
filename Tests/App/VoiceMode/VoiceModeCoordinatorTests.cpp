// The coordinator against the stand-in in virtual time: a conversation from the status read to
// speech playback, mute and the meeting pause, the ends of a connection and the reconnect
// back-off, stop, enrollment, the engine restart and the launch-time resume.
#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceAudioEngine.h"
#include "App/VoiceMode/VoiceModeTest.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Support/StartedTask.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using Kind = VoiceModePhase::Kind;
using testing::ScriptedAnswer;
using testing::ScriptedFrame;
using testing::StartedTask;
using testing::WebSocketScript;

ScriptedFrame speechChunk(std::uint8_t id, std::size_t samples)
{
    return {true, std::string("\x02", 1) + char(id) + std::string(3, '\0') + std::string(2 * samples, '\x01')};
}

class VoiceModeCoordinatorTest : public testing::VoiceModeTest {
protected:
    VoiceModeCoordinatorTest()
    {
        scriptStatus(statusJSON());
        scriptVoiceSocket();
    }
    std::size_t countFrames(const std::string& text) const
    {
        const auto frames = textFrames();
        return std::size_t(std::count(frames.begin(), frames.end(), text));
    }
    void waitForFrame(const std::string& text) { waitFor([&] { return countFrames(text) > 0; }); }
    std::size_t playedBuffers() const
    {
        std::size_t buffers = 0;
        for (const auto& engine : platform->audioEngines->engines())
            for (const auto& player : engine->players())
                buffers += player->scheduled().size();
        return buffers;
    }
    VoiceModePhase phaseNow() const { return coordinator->phase.get(); }

    struct OtherRecording {
        std::shared_ptr<AudioCaptureService> service;
        std::shared_ptr<platform::headless::HeadlessAudioEngine> device;
    };
    // Another feature's recording (the agent-task capture), started and past its first buffer.
    OtherRecording recordElsewhere()
    {
        auto service = AudioCaptureService::make(nullptr, nullptr);
        auto device = platform->audioEngines->engines().back();
        StartedTask<void> recording(service->startRecording("agentTask"));
        env.settle();
        device->deliver(microphoneBuffer(1600));
        env.settle();
        EXPECT_TRUE(recording.done());
        return {std::move(service), std::move(device)};
    }
};

TEST_F(VoiceModeCoordinatorTest, AConversationStreamsAfterReadyAndReportsItsSpeech)
{
    scriptVoiceSocket(2s);
    perform(coordinator->start());
    waitFor([&] { return !textFrames().empty(); });
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::starting));
    EXPECT_EQ(lastSocket()->upgrade.target, "/voice-mode/ws?client=native&mode=session");
    EXPECT_EQ(textFrames().front(), R"({"output_route":"unknown","protocol":1,"type":"hello"})");
    ASSERT_TRUE(device()->deliver(microphoneBuffer(1280)));
    env.settle();
    EXPECT_TRUE(binaryFrames().empty()) << "no audio before ready";

    env.fastForwardBy(2s);
    waitFor([&] { return phaseNow().is(Kind::listening); });
    for (int buffer = 0; buffer < 2; ++buffer)
        device()->deliver(microphoneBuffer(1280));
    waitFor([&] { return binaryFrames().size() == 2; });
    EXPECT_EQ(binaryFrames()[0].data.size(), 2561u);
    waitFor([&] { return settingsWrites().size() == 1; });
    EXPECT_EQ(settingsWrites(), (std::vector<std::string>{R"({"enabled":true})"}));

    // Three chunks of 100 ms, then the speech's end.
    for (int chunk = 0; chunk < 3; ++chunk)
        backend->sendToSockets(speechChunk(3, 2400));
    backend->sendToSockets({false, R"({"type":"speech_end","speech_id":3})"});
    waitForFrame(R"({"speech_id":3,"type":"playback_started"})");
    env.settle();
    EXPECT_EQ(countFrames(R"({"speech_id":3,"type":"playback_idle"})"), 0u);
    env.fastForwardBy(400ms);
    waitForFrame(R"({"speech_id":3,"type":"playback_idle"})");
    EXPECT_EQ(countFrames(R"({"speech_id":3,"type":"playback_started"})"), 1u);
    EXPECT_EQ(countFrames(R"({"speech_id":3,"type":"playback_idle"})"), 1u);

    for (const char* name : {"listening", "done", "x"})
        backend->sendToSockets({false, std::string(R"({"type":"earcon","name":")") + name + "\"}"});
    waitFor([&] { return platform->systemSounds->played().size() == 3; });
    EXPECT_EQ(platform->systemSounds->played(), (std::vector<std::string>{"Tink", "Pop", "Basso"}));
    platform->systemSounds->removeSound("Tink");
    backend->sendToSockets({false, R"({"type":"earcon","name":"listening"})"});
    env.settle();
    EXPECT_EQ(platform->systemSounds->played().size(), 3u);
}

TEST_F(VoiceModeCoordinatorTest, MuteAndMeetingsReleaseTheMicrophone)
{
    startListening();
    coordinator->setMuted(true);
    waitForFrame(R"({"reason":"muted","type":"suspend"})");
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::suspended, VoiceModeCoordinator::mutedText));
    EXPECT_FALSE(coordinator->engine()->isRunning());
    EXPECT_FALSE(device()->isRunning());

    // A meeting while muted changes nothing on the wire; unmuting shows the meeting.
    auto recorder = std::make_shared<int>(0);
    postRecording(recorder, true);
    coordinator->setMuted(false);
    env.settle();
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::suspended, VoiceModeCoordinator::meetingText));
    coordinator->setMuted(true);
    env.settle();
    EXPECT_EQ(phaseNow().text, VoiceModeCoordinator::mutedText);
    coordinator->setMuted(false);
    env.settle();
    EXPECT_EQ(textFrames().size(), 2u);

    postRecording(recorder, false);
    waitForFrame(R"({"type":"resume"})");
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening));
    EXPECT_TRUE(coordinator->engine()->isRunning());

    // A recorder that goes away while recording is noticed by the watch within 5 s.
    postRecording(recorder, true);
    waitForFrame(R"({"reason":"meeting","type":"suspend"})");
    recorder.reset();
    env.fastForwardBy(5s);
    waitFor([&] { return countFrames(R"({"type":"resume"})") == 2; });
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening));
}

TEST_F(VoiceModeCoordinatorTest, AStartDuringAMeetingNeverTakesTheMicrophone)
{
    auto recorder = std::make_shared<int>(0);
    postRecording(recorder, true);
    perform(coordinator->start());
    waitForFrame(R"({"reason":"meeting","type":"suspend"})");
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::suspended, VoiceModeCoordinator::meetingText));
    EXPECT_TRUE(platform->audioEngines->engines().empty());
}

// Another feature's recording (an agent task, dictation, the writing assistant) takes the
// microphone from a conversation as a meeting does, whichever starts first, and gives it back.
TEST_F(VoiceModeCoordinatorTest, AnotherFeaturesRecordingPausesTheConversationWhicheverStartsFirst)
{
    const std::string suspend = R"({"reason":"meeting","type":"suspend"})";
    const std::string resume = R"({"type":"resume"})";
    for (const bool voiceFirst : {true, false}) {
        SCOPED_TRACE(voiceFirst ? "voice mode first" : "the recording first");
        if (voiceFirst)
            startListening();
        const auto [recorder, recorderDevice] = recordElsewhere();
        ASSERT_FALSE(HasFailure());
        if (!voiceFirst) {
            perform(coordinator->start());
            waitFor([&] { return phaseNow().is(Kind::suspended); });
        }
        waitForFrame(suspend);
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::suspended, VoiceModeCoordinator::recordingText));
        EXPECT_EQ(runningMicrophones(), 1);
        EXPECT_TRUE(recorderDevice->isRunning());

        recorder->stopRecording(false, std::nullopt, std::nullopt);
        waitForFrame(resume);
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening));
        EXPECT_EQ(runningMicrophones(), 1);
        EXPECT_TRUE(coordinator->engine()->isRunning());
        perform(coordinator->stop());
        env.settle();
    }
}

// The other recording leaves the registry as it stops, but its engine pauses on its own queue
// a moment later: the conversation takes the microphone back only once it has.
TEST_F(VoiceModeCoordinatorTest, AConversationResumesOnlyOnceTheOtherRecordingsEngineHasPaused)
{
    startListening();
    const auto [recorder, recorderDevice] = recordElsewhere();
    ASSERT_FALSE(HasFailure());
    waitForFrame(R"({"reason":"meeting","type":"suspend"})");

    recorderDevice->holdPauses(true);
    recorder->stopRecording(false, std::nullopt, std::nullopt);
    env.settle();
    EXPECT_TRUE(recorderDevice->isRunning());
    EXPECT_EQ(runningMicrophones(), 1);
    EXPECT_FALSE(coordinator->engine()->isRunning());
    EXPECT_TRUE(phaseNow().is(Kind::suspended));

    recorderDevice->holdPauses(false);
    env.settle();
    waitForFrame(R"({"type":"resume"})");
    EXPECT_FALSE(recorderDevice->isRunning());
    EXPECT_EQ(runningMicrophones(), 1);
    EXPECT_TRUE(coordinator->engine()->isRunning());
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening));
}

// A conversation stopping waits for the backend's close, but holds the microphone no longer than
// the stop's first step: another feature's recording that starts in the same turn, before or
// after the stop, is the only one listening during the wait and after it.
TEST_F(VoiceModeCoordinatorTest, AStoppingConversationLeavesTheMicrophoneToARecordingStartedBesideIt)
{
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "the stop first" : "the recording first");
        startListening();
        auto recorder = AudioCaptureService::make(nullptr, nullptr);
        const auto recorderDevice = platform->audioEngines->engines().back();
        std::optional<StartedTask<void>> stopping;
        if (stopFirst)
            stopping.emplace(coordinator->stop());
        StartedTask<void> recording(recorder->startRecording("agentTask"));
        if (!stopFirst)
            stopping.emplace(coordinator->stop());
        env.settle();
        recorderDevice->deliver(microphoneBuffer(1600));
        env.settle();
        ASSERT_TRUE(recording.done());
        ASSERT_FALSE(stopping->done()) << "the backend has not closed: the stop still waits";
        EXPECT_EQ(runningMicrophones(), 1);
        EXPECT_TRUE(recorderDevice->isRunning());

        env.fastForwardBy(2s);
        ASSERT_TRUE(stopping->done());
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
        EXPECT_EQ(runningMicrophones(), 1);
        EXPECT_TRUE(recorderDevice->isRunning());
        recorder->stopRecording(false, std::nullopt, std::nullopt);
        env.settle();
        EXPECT_EQ(runningMicrophones(), 0);
    }
}

// An enrollment cannot pause: another feature's recording ends it at once, and none starts while
// one records.
TEST_F(VoiceModeCoordinatorTest, AnotherFeaturesRecordingEndsAnEnrollmentAndRefusesTheNext)
{
    perform(coordinator->startEnrollment());
    waitFor([&] { return !textFrames().empty(); });
    ASSERT_EQ(runningMicrophones(), 1);
    auto recorder = AudioCaptureService::make(nullptr, nullptr);
    StartedTask<void> recording(recorder->startRecording("agentTask"));
    env.settle();
    platform->audioEngines->engines().at(1)->deliver(microphoneBuffer(1600));
    env.settle();
    ASSERT_TRUE(recording.done());
    EXPECT_EQ(runningMicrophones(), 1);
    EXPECT_FALSE(coordinator->engine() && coordinator->engine()->isRunning());
    env.fastForwardBy(2s);
    waitFor([&] { return phaseNow().is(Kind::off); });
    EXPECT_EQ(coordinator->lastEnrollmentResult.get(), "Voiceprint setup ended before it finished.");

    perform(coordinator->startEnrollment());
    EXPECT_EQ(coordinator->lastEnrollmentResult.get(), std::string(VoiceModeCoordinator::enrollmentRefusedText));
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    EXPECT_EQ(backend->sockets().size(), 1u);
    EXPECT_EQ(runningMicrophones(), 1);
}

TEST_F(VoiceModeCoordinatorTest, HowAConnectionEnds)
{
    struct Case {
        std::vector<std::string> events;
        int code;
        std::string reason;
        VoiceModePhase phase;
        std::vector<std::string> writesAfter;
    };
    const auto busy = VoiceModePhase::of(Kind::failed, "Another Voice Mode session is already running.");
    const std::vector<Case> cases{
        {{}, 4400, "", VoiceModePhase::of(Kind::failed, "Voice Mode rejected the connection."), {}},
        {{}, 4409, "", busy, {}},
        // A reason that is not UTF-8 is dropped, the code still counts.
        {{}, 4409, "\xff\xfe", busy, {}},
        {{R"({"type":"error","code":"x","message":"m"})"}, 1000, "", VoiceModePhase::of(Kind::failed, "m"), {R"({"enabled":false})"}},
        {{R"({"type":"closed","reason":"user_request"})"}, 1000, "", VoiceModePhase::of(Kind::off), {R"({"enabled":false})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto writes = settingsWrites().size() + 1;
        startListening();
        waitFor([&] { return settingsWrites().size() == writes; });
        for (const auto& event : c.events)
            backend->sendToSockets({false, event});
        env.settle();
        backend->closeSockets(c.code, c.reason);
        waitFor([&] { return !phaseNow().is(Kind::listening); });
        env.settle();
        EXPECT_EQ(phaseNow(), c.phase);
        EXPECT_FALSE(coordinator->wantsRunning());
        EXPECT_FALSE(coordinator->session());
        const auto all = settingsWrites();
        EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(writes), all.end()), c.writesAfter);
        env.fastForwardBy(60s);
        EXPECT_EQ(phaseNow(), c.phase) << "no reconnect";
    }
}

TEST_F(VoiceModeCoordinatorTest, RefusalsAreRetriedWithBackOffUntilTheTwentiethAttempt)
{
    WebSocketScript refused;
    refused.rejectStatus = 503;
    backend->scriptWebSocket("/voice-mode/ws", refused);
    // When each attempt starts, in virtual time.
    std::vector<runtime::TimePoint> starts;
    auto tap = coordinator->phase.subscribeToChanges([&](const VoiceModePhase& phase) {
        if (phase.is(Kind::starting))
            starts.push_back(env.clock().now());
    });
    perform(coordinator->start());
    for (int step = 0; step < 6000 && !phaseNow().is(Kind::failed); ++step) {
        env.fastForwardBy(100ms);
        env.settle();
    }
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::failed, "Voice Mode lost its connection to Nuvlo and could not reconnect."));
    ASSERT_EQ(starts.size(), 21u) << "the first attempt and 20 more";
    const std::vector<int> delays{1, 2, 4, 8, 16, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (std::size_t attempt = 0; attempt < delays.size(); ++attempt) {
        const auto waited = starts[attempt + 1] - starts[attempt];
        EXPECT_GE(waited, std::chrono::seconds(delays[attempt])) << attempt;
        EXPECT_LE(waited, std::chrono::seconds(delays[attempt]) + 200ms) << attempt;
    }
    EXPECT_TRUE(settingsWrites().empty());
}

TEST_F(VoiceModeCoordinatorTest, StopSaysSoWaitsAtMostASecondAndAHalfAndClosesNormally)
{
    startListening();
    const auto before = env.clock().now();
    perform(coordinator->stop());
    EXPECT_LE(env.clock().now() - before, 1600ms);
    waitFor([&] { return lastSocket()->closeCode.has_value(); });
    EXPECT_EQ(textFrames().back(), R"({"type":"stop"})");
    EXPECT_EQ(lastSocket()->closeCode, 1000);
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    waitFor([&] { return settingsWrites().size() == 2; });
    EXPECT_EQ(settingsWrites().back(), R"({"enabled":false})");
    EXPECT_FALSE(platform->audioEngines->engines().back()->isRunning());
}

TEST_F(VoiceModeCoordinatorTest, AStopBeforeTheHelloClosesTheSocketWithoutAWord)
{
    testing::WebSocketScript script;
    script.echo = false;
    script.acceptAfter = 200ms;
    backend->scriptWebSocket("/voice-mode/ws", std::move(script));
    StartedTask<void> starting(coordinator->start());
    env.settle();
    ASSERT_EQ(backend->sockets().size(), 1u);
    StartedTask<void> stopping(coordinator->stop());
    env.settle();
    EXPECT_TRUE(stopping.done()) << "nothing to tell the backend: the stop does not wait";
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    env.fastForwardBy(2s);
    EXPECT_TRUE(lastSocket()->frames.empty()) << "no hello and no stop on a socket stopped while it opened";
    EXPECT_FALSE(lastSocket()->open);
    EXPECT_EQ(runningMicrophones(), 0);
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
}

// The person starts again while a stop waits for the backend's close: the backend was told, so
// the old session closes at once, and the new start is what runs.
TEST_F(VoiceModeCoordinatorTest, AStartDuringAStopsWaitListens)
{
    startListening();
    StartedTask<void> stopping(coordinator->stop());
    env.settle();
    ASSERT_FALSE(stopping.done()) << "the backend has not closed: the stop waits";
    StartedTask<void> starting(coordinator->start());
    env.fastForwardBy(3s);
    EXPECT_TRUE(stopping.done());
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening)) << "the person's last word was a start";
    EXPECT_EQ(backend->sockets().size(), 2u);
    EXPECT_FALSE(backend->sockets().front().open);
    EXPECT_EQ(runningMicrophones(), 1);
}

TEST_F(VoiceModeCoordinatorTest, StatusAnswersThatStopAStart)
{
    struct Case {
        std::string body;
        int status;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {statusJSON(false, "downloading"), 200, "Install the Voice Mode download first."},
             {statusJSON(false, "installed", true), 200, "Another Voice Mode session is already running."},
             {"{}", 409, "Voice Mode is running or the request conflicts with its current state. Stop Voice Mode, then try again."},
         }) {
        scriptStatus(c.body, c.status);
        perform(coordinator->start());
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::failed, c.text));
    }
    scriptStatus(R"({"pack":{}})");
    perform(coordinator->start());
    EXPECT_TRUE(phaseNow().is(Kind::failed));
    EXPECT_FALSE(phaseNow().text.empty());
    EXPECT_TRUE(backend->sockets().empty());
}

TEST_F(VoiceModeCoordinatorTest, AResumeOutrunByAStopLeavesTheMicrophoneAlone)
{
    startListening();
    coordinator->setMuted(true);
    waitForFrame(R"({"reason":"muted","type":"suspend"})");
    // The resume's engine start waits for the user's answer.
    platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::notDetermined);
    coordinator->setMuted(false);
    env.runUntilIdle();
    ASSERT_EQ(platform->microphonePermission->pendingRequestCount(), 1);
    const auto engine = coordinator->engine();
    perform(coordinator->stop());
    platform->microphonePermission->answer(true);
    env.settle();
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    EXPECT_FALSE(engine->isRunning());
    for (const auto& device : platform->audioEngines->engines())
        EXPECT_FALSE(device->isRunning());
    EXPECT_EQ(countFrames(R"({"type":"resume"})"), 0u);
}

TEST_F(VoiceModeCoordinatorTest, ADeviceChangeRestartsTheEngineAndEndsWhatWasPlaying)
{
    startListening();
    backend->sendToSockets(speechChunk(1, 24'000));
    backend->sendToSockets(speechChunk(2, 24'000));
    waitForFrame(R"({"speech_id":2,"type":"playback_started"})");
    const auto before = platform->audioEngines->engines().size();
    device()->changeConfiguration(true);
    waitFor([&] { return countFrames(R"({"speech_id":2,"type":"playback_idle"})") == 1; });
    EXPECT_EQ(countFrames(R"({"speech_id":1,"type":"playback_idle"})"), 1u);
    EXPECT_EQ(platform->audioEngines->engines().size(), before + 1);
    EXPECT_TRUE(coordinator->engine()->isRunning());
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening));
}

TEST_F(VoiceModeCoordinatorTest, EnrollmentRunsToItsResult)
{
    perform(coordinator->startEnrollment());
    waitFor([&] { return !textFrames().empty(); });
    EXPECT_EQ(lastSocket()->upgrade.target, "/voice-mode/ws?client=native&mode=enrollment");
    coordinator->setMuted(true);
    EXPECT_FALSE(coordinator->isMuted.get());
    backend->sendToSockets({false, R"({"type":"enrollment_progress","seconds":3,"segments":2,"prompt":"Say hello"})"});
    waitFor([&] { return coordinator->enrollmentProgress.get().has_value() && phaseNow().is(Kind::enrolling); });
    EXPECT_EQ(coordinator->enrollmentProgress.get(), (VoiceEnrollmentProgress{3.0, 2, 20.0, "Say hello"}));
    // A meeting that starts now does not interrupt the enrollment.
    auto meeting = std::make_shared<int>(0);
    postRecording(meeting, true);
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::enrolling));
    EXPECT_TRUE(coordinator->engine()->isRunning());
    postRecording(meeting, false);
    backend->sendToSockets({false, R"({"type":"enrollment_complete","seconds":22,"segments":6})"});
    backend->closeSockets(1000);
    waitFor([&] { return phaseNow().is(Kind::off); });
    EXPECT_EQ(coordinator->lastEnrollmentResult.get(), "Voiceprint saved from 6 phrases.");
    EXPECT_FALSE(coordinator->enrollmentProgress.get());
    EXPECT_TRUE(settingsWrites().empty());

    perform(coordinator->startEnrollment());
    waitFor([&] { return backend->sockets().size() == 2 && !textFrames().empty(); });
    backend->closeSockets(1000);
    waitFor([&] { return phaseNow().is(Kind::off); });
    EXPECT_EQ(coordinator->lastEnrollmentResult.get(), "Voiceprint setup ended before it finished.");

    auto recorder = std::make_shared<int>(0);
    postRecording(recorder, true);
    perform(coordinator->startEnrollment());
    EXPECT_EQ(coordinator->lastEnrollmentResult.get(), "Stop the meeting recording before setting up your voiceprint.");
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    EXPECT_EQ(backend->sockets().size(), 2u);
}

TEST_F(VoiceModeCoordinatorTest, AStopDuringTheEnrollmentsStatusReadOpensNothing)
{
    auto slow = ScriptedAnswer::json(200, statusJSON());
    slow.delay = 3s;
    backend->script("GET", "/voice-mode/status", {slow});
    StartedTask<void> enrollment(coordinator->startEnrollment());
    env.runUntilIdle();
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::enrolling));
    perform(coordinator->stop());
    env.fastForwardBy(3s);
    waitFor([&] { return enrollment.done(); });
    enrollment.value();
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    EXPECT_TRUE(platform->audioEngines->engines().empty());
    EXPECT_TRUE(backend->sockets().empty());
}

TEST_F(VoiceModeCoordinatorTest, MuteIsRefusedFromTheEnrollmentsFirstStepButNotInTheConversationAfter)
{
    auto slow = ScriptedAnswer::json(200, statusJSON());
    slow.delay = 3s;
    backend->script("GET", "/voice-mode/status", {slow});
    StartedTask<void> enrollment(coordinator->startEnrollment());
    env.runUntilIdle();
    ASSERT_EQ(phaseNow(), VoiceModePhase::of(Kind::enrolling));
    coordinator->setMuted(true);
    EXPECT_FALSE(coordinator->isMuted.get());
    env.fastForwardBy(3s);
    waitFor([&] { return enrollment.done(); });
    perform(coordinator->stop());

    // A conversation started next takes its mute while it reads the status.
    backend->script("GET", "/voice-mode/status", {slow});
    StartedTask<void> conversation(coordinator->start());
    env.runUntilIdle();
    coordinator->setMuted(true);
    EXPECT_TRUE(coordinator->isMuted.get());
    env.fastForwardBy(3s);
    waitFor([&] { return conversation.done(); });
}

TEST_F(VoiceModeCoordinatorTest, TheLaunchResumesOnlyWhatWasSwitchedOn)
{
    perform(coordinator->resumeIfEnabledAtLaunch());
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::notDetermined);
    scriptStatus(statusJSON(true));
    perform(coordinator->resumeIfEnabledAtLaunch());
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    EXPECT_EQ(requestsTo("/voice-mode/status").size(), 1u);
    EXPECT_EQ(platform->microphonePermission->requestCount(), 0);
    platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::authorized);
    perform(coordinator->resumeIfEnabledAtLaunch());
    waitFor([&] { return phaseNow().is(Kind::listening); });

    // Termination: no stop, a normal close, the switch left on.
    coordinator->stopForTermination();
    waitFor([&] { return lastSocket()->closeCode.has_value(); });
    EXPECT_EQ(lastSocket()->closeCode, 1000);
    EXPECT_EQ(countFrames(R"({"type":"stop"})"), 0u);
    env.settle();
    EXPECT_EQ(settingsWrites(), (std::vector<std::string>{R"({"enabled":true})"}));
}

TEST_F(VoiceModeCoordinatorTest, ALaunchResumeOutrunByAStartAndAStopOpensNothing)
{
    auto slow = ScriptedAnswer::json(200, statusJSON(true));
    slow.delay = 3s;
    backend->script("GET", "/voice-mode/status", {slow, ScriptedAnswer::json(200, statusJSON(true))});
    StartedTask<void> launch(coordinator->resumeIfEnabledAtLaunch());
    env.runUntilIdle();
    startListening();
    perform(coordinator->stop());
    env.fastForwardBy(3s);
    waitFor([&] { return launch.done(); });
    env.settle();
    EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
    EXPECT_EQ(backend->sockets().size(), 1u);
    EXPECT_EQ(runningMicrophones(), 0);
}

TEST_F(VoiceModeCoordinatorTest, WhatTheBackendSendsDuringAStopsWaitNeverReachesTheNextSession)
{
    using SessionKind = VoiceModeSession::Kind;
    struct Case {
        std::string name;
        SessionKind kind = SessionKind::session;
        bool readyBeforeStop = true;
        // Sent once the backend has read the stop.
        std::vector<ScriptedFrame> afterStop{};
        // Then the backend closes with this code.
        std::optional<int> closeCode{};
        // And the person starts again at once.
        bool startsAgain = false;
        std::optional<std::string> enrollmentResult{};
    };
    const ScriptedFrame ready{false, R"({"type":"ready","mode":"session"})"};
    const ScriptedFrame speechEnd{false, R"({"type":"speech_end","speech_id":4})"};
    const std::vector<Case> cases{
        {.name = "ready again", .afterStop = {ready}},
        {.name = "the first ready", .readyBeforeStop = false, .afterStop = {ready}},
        {.name = "speech", .afterStop = {speechChunk(4, 2400), speechEnd}},
        {.name = "speech and a close", .afterStop = {speechChunk(4, 2400)}, .closeCode = 1000},
        {.name = "an error and a close", .afterStop = {{false, R"({"type":"error","code":"x","message":"m"})"}}, .closeCode = 1011},
        {.name = "a close and a start at once", .closeCode = 1000, .startsAgain = true},
        {.name = "a close before ready and a start at once", .readyBeforeStop = false, .closeCode = 1000, .startsAgain = true},
        {.name = "an enrollment's ready", .kind = SessionKind::enrollment, .readyBeforeStop = false, .afterStop = {ready}},
        {.name = "an enrollment's close",
         .kind = SessionKind::enrollment,
         .closeCode = 1000,
         .enrollmentResult = "Voiceprint setup ended before it finished."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptVoiceSocket(c.readyBeforeStop ? std::optional(runtime::Duration::zero()) : std::nullopt);
        const auto opened = backend->sockets().size();
        const auto writes = settingsWrites().size();
        perform(c.kind == SessionKind::session ? coordinator->start() : coordinator->startEnrollment());
        waitFor([&] { return backend->sockets().size() == opened + 1 && !textFrames().empty(); });
        if (c.readyBeforeStop)
            waitFor([&] { return coordinator->session() && coordinator->session()->socketBox()->audioEnabled(); });
        speak();
        const auto played = playedBuffers();

        StartedTask<void> stopping(coordinator->stop());
        waitForFrame(R"({"type":"stop"})");
        for (const auto& frame : c.afterStop)
            backend->sendToSockets(frame);
        env.settle();
        speak();
        std::optional<StartedTask<void>> again;
        if (c.closeCode) {
            backend->closeSockets(*c.closeCode);
            env.settle();
        }
        if (c.startsAgain) {
            scriptVoiceSocket();
            again.emplace(coordinator->start());
        }
        env.settle();
        speak();
        env.fastForwardBy(2s);
        speak();
        waitFor([&] { return stopping.done(); });

        const auto sockets = backend->sockets();
        ASSERT_GT(sockets.size(), opened);
        EXPECT_TRUE(framesAfterStop(sockets[opened]).empty()) << "no microphone frame and no message after the stop";
        EXPECT_EQ(playedBuffers(), played) << "nothing played after the stop";
        // The backend's close ends the stop at once, so a start right after it is taken and runs
        // on past the stop's wait; without one, voice mode is off.
        const bool startedAgain = c.startsAgain;
        EXPECT_EQ(sockets.size(), opened + (startedAgain ? 2 : 1));
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(startedAgain ? Kind::listening : Kind::off));
        EXPECT_EQ(coordinator->wantsRunning(), startedAgain);
        EXPECT_EQ(runningMicrophones(), startedAgain ? 1 : 0);
        EXPECT_EQ(openSockets(), startedAgain ? 1 : 0);
        EXPECT_EQ(coordinator->lastEnrollmentResult.get(), c.enrollmentResult);
        std::vector<std::string> expected;
        if (c.kind == SessionKind::session) {
            if (c.readyBeforeStop)
                expected.push_back(R"({"enabled":true})");
            expected.push_back(R"({"enabled":false})");
            if (startedAgain)
                expected.push_back(R"({"enabled":true})");
        }
        waitFor([&] { return settingsWrites().size() >= writes + expected.size(); });
        env.settle();
        const auto all = settingsWrites();
        EXPECT_EQ(std::vector<std::string>(all.begin() + std::ptrdiff_t(writes), all.end()), expected);

        // The next conversation hears nothing of the stopped one and ends only when asked.
        scriptVoiceSocket();
        if (!startedAgain)
            startListening();
        env.fastForwardBy(2s);
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::listening));
        EXPECT_EQ(textFrames(), (std::vector<std::string>{R"({"output_route":"unknown","protocol":1,"type":"hello"})"}));
        EXPECT_EQ(openSockets(), 1);
        const auto heard = binaryFrames().size();
        speak();
        EXPECT_EQ(binaryFrames().size(), heard + 1);
        perform(coordinator->stop());
        EXPECT_EQ(phaseNow(), VoiceModePhase::of(Kind::off));
        EXPECT_EQ(runningMicrophones(), 0);
    }
}

TEST_F(VoiceModeCoordinatorTest, AnEngineStartWaitingOnThePromptActsOnlyForItsOwnSession)
{
    enum class Step { mute, stop, startAnother, changeDevice, loseConnection };
    struct Case {
        std::string name;
        // The waiting start: a resume after unmuting, else the restart after a device change.
        bool resume;
        std::vector<Step> meanwhile;
        Kind phase;
        bool muted;
    };
    const std::vector<Case> cases{
        {"a restart alone", false, {}, Kind::listening, false},
        {"a restart, then a mute", false, {Step::mute}, Kind::suspended, true},
        {"a restart, then a stop and another session", false, {Step::stop, Step::startAnother}, Kind::listening, false},
        {"a restart, then a stop and another session whose device changes",
         false,
         {Step::stop, Step::startAnother, Step::changeDevice},
         Kind::listening,
         false},
        {"a restart, then a lost connection and a new one", false, {Step::loseConnection}, Kind::listening, false},
        {"a resume, then a stop and another session that mutes", true, {Step::stop, Step::startAnother, Step::mute}, Kind::suspended, true},
    };
    using platform::audio::MicrophoneAuthorization;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform->microphonePermission->setStatus(MicrophoneAuthorization::authorized);
        startListening();
        const auto first = backend->sockets().size();
        backend->sendToSockets(speechChunk(1, 24'000));
        waitForFrame(R"({"speech_id":1,"type":"playback_started"})");
        if (c.resume) {
            coordinator->setMuted(true);
            waitForFrame(R"({"reason":"muted","type":"suspend"})");
        }
        platform->microphonePermission->setStatus(MicrophoneAuthorization::notDetermined);
        if (c.resume)
            coordinator->setMuted(false);
        else
            device()->changeConfiguration(true);
        env.runUntilIdle();
        ASSERT_EQ(platform->microphonePermission->pendingRequestCount(), 1);
        for (const auto step : c.meanwhile) {
            switch (step) {
            case Step::mute:
                coordinator->setMuted(true);
                env.settle();
                break;
            case Step::stop:
                perform(coordinator->stop());
                break;
            case Step::startAnother:
                // The new session's engine starts at once; the old prompt stays open.
                platform->microphonePermission->setStatus(MicrophoneAuthorization::authorized);
                startListening();
                break;
            case Step::changeDevice:
                device()->changeConfiguration(true);
                env.settle();
                break;
            case Step::loseConnection:
                platform->microphonePermission->setStatus(MicrophoneAuthorization::authorized);
                backend->closeSockets(1011);
                env.fastForwardBy(1100ms);
                waitFor([&] { return phaseNow().is(Kind::listening); });
                break;
            }
        }
        platform->microphonePermission->answer(true);
        env.settle();
        const auto heard = binaryFrames().size();
        speak();

        EXPECT_EQ(phaseNow().kind, c.phase);
        EXPECT_EQ(coordinator->isMuted.get(), c.muted);
        const bool streams = c.phase == Kind::listening;
        EXPECT_EQ(runningMicrophones(), streams ? 1 : 0);
        EXPECT_EQ(coordinator->engine()->isRunning(), streams);
        EXPECT_EQ(binaryFrames().size() - heard, streams ? 1u : 0u);
        EXPECT_EQ(openSockets(), 1);
        // The old session's speech is reported ended on its own socket only, by its own restart.
        const bool sameSession = backend->sockets().size() == first;
        EXPECT_EQ(countFrames(R"({"speech_id":1,"type":"playback_idle"})"), sameSession && !c.resume && c.meanwhile.empty() ? 1u : 0u);
        perform(coordinator->stop());
        EXPECT_EQ(runningMicrophones(), 0);
    }
}

} // namespace
} // namespace nuvlo
