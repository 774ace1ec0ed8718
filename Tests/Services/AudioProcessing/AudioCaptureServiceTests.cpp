#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Support/AudioCaptureTest.h"

namespace nuvlo::testing {
namespace {

using namespace platform::audio;
using namespace std::chrono_literals;
using Counts = platform::headless::HeadlessAudioEngine::Counts;

class AudioCaptureServiceTests : public AudioCaptureTest {};

TEST_F(AudioCaptureServiceTests, ADictationUploadsItsContextThenTheWholeRecordingAsOneStreamedConversion)
{
    connectQuietly();
    events.clear();
    const auto fixture = readSoundFile(spokenFixturePath());
    ASSERT_EQ(fixture.sampleRate, 48000);
    ASSERT_EQ(fixture.channels.size(), 2u);
    auto capture = makeService();
    auto engine = engineOf();
    engine->scriptInputFormats({*AudioFormat::float32(48000, 2)});

    auto started = start(*capture, "transcription");
    EXPECT_TRUE(capture->isRecording.get());
    EXPECT_FALSE(started->done());
    deliverFromAudioThread(*engine, buffersOf(fixture, 1024));
    ASSERT_TRUE(started->done());
    ASSERT_FALSE(started->failed());

    capture->stopRecording(true, std::nullopt, std::nullopt);
    waitFor([&] { return rawFramesReceived().size() == 2; });
    const auto frames = rawFramesReceived();
    ASSERT_FALSE(frames[0].binary);
    const auto context = json::parse(frames[0].data).as_object();
    EXPECT_EQ(context.size(), 6u);
    EXPECT_EQ(context.at("type"), "context_info");
    EXPECT_EQ(context.at("app_name"), "");
    EXPECT_EQ(context.at("window_title"), "");
    EXPECT_EQ(context.at("task_category"), "");
    EXPECT_EQ(context.at("flowContext"), "transcription");
    EXPECT_TRUE(std::regex_match(std::string(context.at("chunk_id").as_string()),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));

    ASSERT_TRUE(frames[1].binary);
    const auto uploaded = floatsOf(frames[1].data);
    const auto reference = oneShotConversion(fixture);
    ASSERT_EQ(uploaded.size(), reference.size());
    double largest = 0;
    for (std::size_t i = 0; i < uploaded.size(); ++i)
        largest = std::max(largest, double(std::abs(uploaded[i] - reference[i])));
    EXPECT_LT(largest, 1e-6);
    EXPECT_TRUE(capture->recordingData().empty());
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(AudioCaptureServiceTests, TheFlowDecidesWhetherAStopUploadsAndWhetherTheSamplesStay)
{
    struct Case {
        std::string flow;
        bool send;
        bool connected;
        std::size_t frames;
        bool failsAsNotConnected;
        bool keeps;
    };
    const std::vector<Case> cases{
        {"assistantSession", true, true, 0, false, true},
        {"agentTask", false, true, 0, false, true},
        {"clarification", true, true, 2, false, true},
        {"nuvlo_board_home", false, true, 0, false, true},
        {"transcription", false, true, 0, false, false},
        {"transcription", true, false, 0, true, false},
        {"agentTask", true, false, 0, true, true},
    };
    connectQuietly();
    auto disconnected = std::make_shared<WebSocketService>(client());
    std::vector<WebSocketEvent> disconnectedEvents;
    auto tap = disconnected->eventSubject.subscribe(
        [&disconnectedEvents](const WebSocketEvent& event) { disconnectedEvents.push_back(event); });
    for (const auto& c : cases) {
        events.clear();
        disconnectedEvents.clear();
        const auto framesBefore = rawFramesReceived().size();
        auto capture = makeService();
        if (!c.connected)
            capture->webSocketService = disconnected;
        auto engine = platform->audioEngines->engines().back();
        auto started = start(*capture, c.flow);
        deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 4800, 1024));
        ASSERT_TRUE(started->done() && !started->failed()) << c.flow;
        capture->stopRecording(c.send, std::nullopt, std::nullopt);
        env.settle();
        flushOutgoing();
        EXPECT_EQ(rawFramesReceived().size() - framesBefore, c.frames) << c.flow;
        EXPECT_TRUE(events.empty()) << c.flow;
        EXPECT_EQ(disconnectedEvents, c.failsAsNotConnected
                                          ? std::vector<WebSocketEvent>{WebSocketEvent::transcriptionFailed(
                                                "Not connected to server")}
                                          : std::vector<WebSocketEvent>{})
            << c.flow;
        EXPECT_EQ(capture->recordingData().empty(), !c.keeps) << c.flow;
        EXPECT_FALSE(capture->isRecording.get());
    }
}

TEST_F(AudioCaptureServiceTests, FiveMinutesGoAsOneFrame)
{
    connectQuietly();
    auto capture = makeService();
    auto engine = engineOf();
    engine->scriptInputFormats({*AudioFormat::float32(16000, 1)});
    auto started = start(*capture, "transcription");
    auto second = sineBuffers(220, 0.25, 16000, 1, 16000, 1000);
    std::vector<PCMBuffer> fiveMinutes;
    for (int i = 0; i < 300; ++i)
        fiveMinutes.insert(fiveMinutes.end(), second.begin(), second.end());
    deliverFromAudioThread(*engine, fiveMinutes);
    ASSERT_TRUE(started->done());
    capture->stopRecording(true, std::nullopt, std::nullopt);
    waitFor([&] { return rawFramesReceived().size() == 2; });
    EXPECT_TRUE(rawFramesReceived()[1].binary);
    EXPECT_EQ(rawFramesReceived()[1].data.size(), 19'200'000u);
}

TEST_F(AudioCaptureServiceTests, ASineCapturedInBuffersHasNoStepLargerThanItsOwn)
{
    auto capture = makeService(false);
    auto engine = engineOf();
    auto started = start(*capture, "agentTask");
    const double amplitude = 0.5;
    deliverFromAudioThread(*engine, sineBuffers(440, amplitude, 48000, 1, 96000, 1024));
    ASSERT_TRUE(started->done());
    capture->stopRecording(false, std::nullopt, std::nullopt);
    const auto samples = floatsOf(capture->recordingData());
    ASSERT_NEAR(double(samples.size()), 32000, 1) << "nothing lost, nothing repeated";
    const double ownStep = amplitude * 2 * std::sin(3.14159265358979323846 * 440 / 16000);
    double largest = 0;
    // The very end is the converter's band-limited fade after the last input sample.
    for (std::size_t i = 1; i + 200 < samples.size(); ++i)
        largest = std::max(largest, double(std::abs(samples[i] - samples[i - 1])));
    EXPECT_LE(largest, ownStep * 1.001);
}

TEST_F(AudioCaptureServiceTests, AdmissionNamesTheOwnersSortedAndRefusesASecondStart)
{
    auto& owners = AudioCaptureService::activeRecordingOwnersByInstance();
    auto capture = makeService(false);
    owners["dictation-window"] = "transcription";
    owners["agent-window"] = "agentTask";
    owners["other-agent-window"] = "agentTask";
    auto refused = start(*capture, "assistantSession");
    EXPECT_EQ(failureText(*refused), "Microphone is already in use by agentTask, transcription.");
    EXPECT_EQ(owners.size(), 3u);
    EXPECT_FALSE(capture->isStartingUp());
    EXPECT_EQ(engineOf()->counts(), Counts{}) << "a refused start touches nothing";

    owners.clear();
    auto first = start(*capture, std::nullopt);
    EXPECT_EQ(owners.at(capture->recordingRegistryId()), "unspecifiedAudioCapture");
    auto second = start(*capture, "transcription");
    EXPECT_EQ(failureText(*second), "Audio recording is already starting or active.");
    EXPECT_FALSE(first->done());

    auto other = makeService(false);
    auto blocked = start(*other, "transcription");
    EXPECT_EQ(failureText(*blocked), "Microphone is already in use by unspecifiedAudioCapture.");
    capture->stopRecording(true, std::nullopt, std::nullopt);
    env.settle();
    EXPECT_TRUE(endedWithCancellation(*first));
    EXPECT_TRUE(owners.empty());
    auto admitted = start(*other, "transcription");
    EXPECT_FALSE(admitted->done());
    EXPECT_TRUE(other->isRecording.get());
    other->cancelRecordingStartup();
    env.settle();
    EXPECT_TRUE(endedWithCancellation(*admitted));
}

TEST_F(AudioCaptureServiceTests, PreWarmingAndAStartShareOneTapInstallation)
{
    auto capture = makeService(false);
    auto engine = engineOf();
    StartedTask<void> warming(capture->prepareRecordingPipelineIfAuthorized());
    auto started = std::make_unique<StartedTask<void>>(capture->startRecording("transcription"));
    env.settle();
    EXPECT_TRUE(warming.done());
    EXPECT_EQ(engine->counts().tapInstalls, 1);
    EXPECT_EQ(engine->counts().starts, 1);
    EXPECT_EQ(engine->tapBufferSize(), 1024u);
    deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 1024, 1024));
    EXPECT_TRUE(started->done() && !started->failed());

    capture->stopRecording(false, "agentTask", std::nullopt);
    env.settle();
    // After a stop the engine is paused, its tap removed, and a new tap prepared for the next start.
    const auto after = engine->counts();
    EXPECT_EQ(after.pauses, 1);
    EXPECT_EQ(after.tapRemovals, 1);
    EXPECT_EQ(after.tapInstalls, 2);
    EXPECT_TRUE(engine->hasTap());
    EXPECT_FALSE(engine->isRunning());
    EXPECT_TRUE(capture->isAudioTapPrepared());
    EXPECT_FALSE(capture->recordingData().empty());
}

TEST_F(AudioCaptureServiceTests, StartFailuresCleanUpAndReturnToIdle)
{
    struct Case {
        std::string name;
        std::function<void(platform::headless::HeadlessAudioEngine&)> script;
        std::string error;
    };
    std::vector<Case> cases{
        {"no input format after four attempts",
         [](auto& engine) { engine.scriptInputFormats({AudioFormat{0, 0}}); },
         "AudioCaptureError.noInputFormat"},
        {"conversion refused", [](auto& engine) { engine.setRefusesConversion(true); },
         "AudioCaptureError.converterCreationFailed"},
        {"engine cannot start", [](auto& engine) { engine.setStartFailure("device busy"); }, "device busy"},
    };
    // A rate the converter cannot take, however the device declares it.
    for (const double rate : {std::numeric_limits<double>::infinity(), 1e-300, 1e22, 1e30})
        cases.push_back({"a rate of " + std::to_string(rate),
                         [rate](auto& engine) { engine.scriptInputFormats({AudioFormat{rate, 1}}); },
                         "AudioCaptureError.converterCreationFailed"});
    for (const auto& c : cases) {
        auto capture = makeService(false);
        auto engine = platform->audioEngines->engines().back();
        c.script(*engine);
        auto started = start(*capture, "transcription");
        env.fastForwardBy(2s);
        ASSERT_TRUE(started->failed()) << c.name;
        EXPECT_EQ(failureText(*started), c.error) << c.name;
        EXPECT_FALSE(capture->isRecording.get()) << c.name;
        EXPECT_FALSE(capture->isStartingUp()) << c.name;
        EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty()) << c.name;
        EXPECT_EQ(capture->currentFlowContext(), std::nullopt) << c.name;
    }
}

TEST_F(AudioCaptureServiceTests, PermissionIsAskedOnceWhenUndeterminedAndRefusalFailsTheStart)
{
    auto& permission = *platform->microphonePermission;
    permission.setStatus(MicrophoneAuthorization::denied);
    EXPECT_EQ(makeService(false)->error.get(), "Microphone access required. Click here to open System Settings.");
    permission.setStatus(MicrophoneAuthorization::restricted);
    auto restricted = makeService(false);
    EXPECT_EQ(restricted->error.get(), "Microphone access is restricted by system settings.");
    auto refusedAtOnce = start(*restricted, "transcription");
    EXPECT_EQ(failureText(*refusedAtOnce), "AudioCaptureError.permissionDenied");
    EXPECT_EQ(permission.requestCount(), 0);

    permission.setStatus(MicrophoneAuthorization::notDetermined);
    auto capture = makeService(false);
    EXPECT_FALSE(capture->permissionGranted.get());
    auto asked = start(*capture, "transcription");
    EXPECT_EQ(permission.pendingRequestCount(), 1);
    std::thread user([&permission] { permission.answer(false); });
    user.join();
    env.settle();
    EXPECT_EQ(failureText(*asked), "AudioCaptureError.permissionDenied");
    EXPECT_FALSE(capture->permissionGranted.get());
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());

    permission.setStatus(MicrophoneAuthorization::notDetermined);
    auto granted = start(*capture, "transcription");
    std::thread grantingUser([&permission] { permission.answer(true); });
    grantingUser.join();
    env.settle();
    EXPECT_TRUE(capture->permissionGranted.get());
    EXPECT_TRUE(capture->isRecording.get());
    // Once granted, the status is not read again.
    permission.setStatus(MicrophoneAuthorization::denied);
    capture->stopRecording(false, std::nullopt, std::nullopt);
    auto again = start(*capture, "transcription");
    EXPECT_FALSE(again->done());
    EXPECT_EQ(permission.requestCount(), 2);
    capture->cancelRecordingStartup();
    env.settle();
}

TEST_F(AudioCaptureServiceTests, ConfigurationChangesDuringTheFirstBufferWaitReinstallTheTapAndStartOnce)
{
    auto capture = makeService(false);
    auto engine = engineOf();
    auto started = start(*capture, "transcription");
    const auto before = engine->counts();
    std::thread device([&engine] {
        engine->changeConfiguration(true);
        engine->changeConfiguration(true);
    });
    device.join();
    env.settle();
    const auto after = engine->counts();
    EXPECT_EQ(after.starts - before.starts, 1);
    EXPECT_GE(after.tapInstalls - before.tapInstalls, 1);
    EXPECT_TRUE(engine->hasTap());
    EXPECT_TRUE(engine->isRunning());
    EXPECT_FALSE(started->done());
    deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 1024, 1024));
    EXPECT_TRUE(started->done() && !started->failed());
    EXPECT_EQ(capture->error.get(), std::nullopt);
}

TEST_F(AudioCaptureServiceTests, AConfigurationChangeThatStopsAnEstablishedRecordingEndsItByItsFlow)
{
    connectQuietly();
    for (const std::string flow : {"transcription", "agentTask"}) {
        auto capture = makeService();
        auto engine = platform->audioEngines->engines().back();
        auto started = start(*capture, flow);
        deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 4800, 1024));
        ASSERT_TRUE(started->done());
        std::thread device([&engine] { engine->changeConfiguration(true); });
        device.join();
        env.settle();
        EXPECT_EQ(capture->error.get(), "Microphone recording was interrupted.") << flow;
        EXPECT_FALSE(capture->isRecording.get()) << flow;
        EXPECT_EQ(capture->recordingData().empty(), flow == "transcription") << flow;
        flushOutgoing();
        EXPECT_TRUE(rawFramesReceived().empty()) << flow;
        EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty()) << flow;

        // An engine that survives its change keeps recording.
        auto next = start(*capture, flow);
        deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 1024, 1024));
        engine->changeConfiguration(false);
        env.settle();
        EXPECT_TRUE(capture->isRecording.get()) << flow;
        capture->stopRecording(false, std::nullopt, std::nullopt);
    }
}

TEST_F(AudioCaptureServiceTests, ABadBufferIsDroppedWithItsLinesAndTheRecordingGoesOn)
{
    auto capture = makeService(false);
    auto engine = engineOf();
    auto started = start(*capture, "agentTask");
    struct Case {
        double rate;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {1600,
         {"Unreasonable sample rate conversion ratio: 0.1", "Source rate: 1600.0 Hz", "Target rate: 16000.0 Hz"}},
        {160000,
         {"Unreasonable sample rate conversion ratio: 10.0", "Source rate: 160000.0 Hz", "Target rate: 16000.0 Hz"}},
        {0, {"Failed to create audio converter"}},
    };
    for (const auto& c : cases) {
        const auto before = printedLines().size();
        auto buffer = *PCMBuffer::make(AudioFormat{c.rate, 1}, 512);
        buffer.setFrameLength(512);
        capture->processAudioBuffer(buffer, buffer.format());
        env.settle();
        const auto lines = printedLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + std::ptrdiff_t(before), lines.end()), c.lines) << c.rate;
        EXPECT_FALSE(started->done()) << "a dropped buffer does not count as the first";
    }
    auto passing = *PCMBuffer::make(*AudioFormat::float32(1601, 1), 160);
    passing.setFrameLength(160);
    capture->processAudioBuffer(passing, passing.format());
    env.settle();
    EXPECT_TRUE(started->done() && !started->failed());
    deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 4800, 1024));
    capture->stopRecording(false, std::nullopt, std::nullopt);
    // The 1,601 Hz stream's tail is kept when the format changes.
    EXPECT_NEAR(double(capture->recordingData().size() / 4), 160 * 16000.0 / 1601 + 1600, 2);
}

TEST_F(AudioCaptureServiceTests, ARefusedBufferMidRecordingLeavesTheConverterAsItWas)
{
    const auto second = sineBuffers(440, 0.5, 48000, 1, 48000, 1024);
    const auto recordingWith = [&](std::optional<double> refusedRate) {
        auto capture = makeService(false);
        auto started = start(*capture, "agentTask");
        for (std::size_t i = 0; i < second.size(); ++i) {
            if (refusedRate && i == second.size() / 2) {
                auto refused = *PCMBuffer::make(AudioFormat{*refusedRate, 1}, 512);
                refused.setFrameLength(512);
                std::fill_n(refused.channel(0), 512, 0.5f);
                capture->processAudioBuffer(refused, refused.format());
            }
            capture->processAudioBuffer(second[i], second[i].format());
        }
        env.settle();
        EXPECT_TRUE(started->done() && !started->failed());
        capture->stopRecording(false, std::nullopt, std::nullopt);
        env.settle();
        return floatsOf(capture->recordingData());
    };
    const auto clean = recordingWith(std::nullopt);
    ASSERT_NEAR(double(clean.size()), 16000, 1);
    for (double rate : {1600.0, 160000.0, 0.0}) {
        const auto dirty = recordingWith(rate);
        ASSERT_EQ(dirty.size(), clean.size()) << rate;
        const auto differs = std::mismatch(dirty.begin(), dirty.end(), clean.begin());
        EXPECT_TRUE(differs.first == dirty.end()) << rate << " Hz: first differing sample " << (differs.first - dirty.begin());
    }
}

TEST_F(AudioCaptureServiceTests, LevelsAreChannelZeroOnADecibelScaleAndPublishedAtMostTenTimesASecond)
{
    struct Case {
        std::vector<float> channel0;
        std::vector<float> channel1;
        float level;
    };
    const float minus25dB = std::pow(10.0f, -25.0f / 20.0f);
    const std::vector<Case> cases{
        {{minus25dB, -minus25dB}, {1, 1}, 0.5f},
        {{0.001f, -0.001f}, {1, 1}, 0},
        {{1, -1}, {0, 0}, 1},
        {{0, 0}, {1, 1}, 0},
        {{std::nanf(""), 0.5f}, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        auto buffer = *PCMBuffer::make(*AudioFormat::float32(48000, 2), 2);
        buffer.setFrameLength(2);
        std::copy(c.channel0.begin(), c.channel0.end(), buffer.channel(0));
        std::copy(c.channel1.begin(), c.channel1.end(), buffer.channel(1));
        EXPECT_NEAR(AudioCaptureService::calculateAudioLevel(buffer), c.level, 1e-5) << c.channel0[0];
    }

    auto capture = makeService(false);
    auto engine = engineOf();
    auto loud = sineBuffers(440, 1.0, 48000, 1, 1024, 1024);
    auto quiet = sineBuffers(440, 0.01, 48000, 1, 1024, 1024);
    capture->processAudioBuffer(loud[0], loud[0].format());
    env.settle();
    EXPECT_EQ(capture->audioLevel.get(), 0) << "nothing is metered while idle";
    auto started = start(*capture, "agentTask");
    deliverFromAudioThread(*engine, loud);
    const float first = capture->audioLevel.get();
    EXPECT_GT(first, 0.9f);
    env.fastForwardBy(60ms);
    deliverFromAudioThread(*engine, quiet);
    EXPECT_EQ(capture->audioLevel.get(), first);
    env.fastForwardBy(60ms);
    deliverFromAudioThread(*engine, quiet);
    EXPECT_LT(capture->audioLevel.get(), 0.4f);
    capture->stopRecording(false, std::nullopt, std::nullopt);
}

TEST_F(AudioCaptureServiceTests, AStartRightAfterAStopDuringStartUpIsNotTornDownByTheOldOne)
{
    auto& permission = *platform->microphonePermission;
    permission.setStatus(MicrophoneAuthorization::notDetermined);
    auto capture = makeService(false);
    auto engine = engineOf();
    auto first = start(*capture, "transcription");
    capture->stopRecording(true, std::nullopt, std::nullopt);
    auto second = start(*capture, "agentTask");
    std::thread user([&permission] { permission.answer(true); });
    user.join();
    env.settle();
    EXPECT_TRUE(endedWithCancellation(*first));
    EXPECT_FALSE(second->done());
    EXPECT_TRUE(capture->isRecording.get());
    EXPECT_EQ(capture->currentFlowContext(), "agentTask");
    EXPECT_EQ(AudioCaptureService::activeRecordingOwnersByInstance().at(capture->recordingRegistryId()), "agentTask");
    deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 2048, 1024));
    EXPECT_TRUE(second->done() && !second->failed());
    capture->stopRecording(false, std::nullopt, std::nullopt);
    EXPECT_FALSE(capture->recordingData().empty());
}

TEST_F(AudioCaptureServiceTests, AReleasedServiceGivesTheMicrophoneBackAndStopsItsEngine)
{
    auto capture = makeService(false);
    auto engine = engineOf();
    auto started = start(*capture, "agentTask");
    deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 48000, 1, 1024, 1024));
    ASSERT_TRUE(started->done());
    EXPECT_FALSE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    capture.reset();
    env.settle();
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->hasTap());
    EXPECT_FALSE(engine->hasConfigurationChangeHandler());
    EXPECT_FALSE(engine->deliver(sineBuffers(440, 0.5, 48000, 1, 1024, 1024)[0]));

    auto waiting = makeService(false);
    auto pending = start(*waiting, "transcription");
    waiting.reset();
    env.settle();
    EXPECT_TRUE(endedWithCancellation(*pending));
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
}

} // namespace
} // namespace nuvlo::testing
