// The process's end as main() runs it, with live work held by the delegate.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"
#include "App/Meeting/Recorder/NumberedCapture.h"
#include "App/Meeting/Recorder/RecordingBackup.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Transcription/TranscriptionWindowController.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Application.h"
#include "Platform/Headless/HeadlessMenu.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/ProcessEnd.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/VirtualClock.h"
#include "Services/AudioProcessing/SystemOutputTap.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Support/StandInBackend/LiveTranscriptionPeer.h"
#include "Support/TemporaryDirectory.h"
#include "Support/TestBundle.h"
#include "Support/WAVFixture.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

// What a delegate holds as the run ends: a recording's system-output tap and its microphone
// backup, with blocks still queued for the file.
struct LiveWorkDelegate : platform::ApplicationDelegate {
    std::shared_ptr<audio::SystemOutputTap> tap;
    std::shared_ptr<meeting::MicrophoneBackupWriter> backup;
};

TEST(ProcessEndTests, TheDelegateAndItsLiveWorkGoWhileTheEnvironmentIsThereAndNoQueuedBlockIsLost)
{
    struct Case {
        const char* name;
        bool systemOutput;
        bool backup;
        std::chrono::milliseconds poolBusy;
    };
    const std::vector<Case> cases{
        {"nothing live", false, false, 0ms},
        {"a system-output tap running", true, false, 0ms},
        {"backup blocks queued", false, true, 0ms},
        {"backup blocks behind a busy pool", false, true, 300ms},
        {"both, behind a busy pool", true, true, 300ms},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        testing::TemporaryDirectory home;
        testing::TemporaryDirectory bundle;
        const auto backupPath = home.path() / "microphone.wav";
        constexpr std::size_t blocks = 40;
        constexpr std::size_t blockSamples = 160;
        std::shared_ptr<platform::headless::HeadlessProcessAudio> audio;
        platform::audio::AudioObjectID device = 0;
        {
            runtime::Runtime runtime(std::make_shared<runtime::VirtualClock>());
            runtime.install();
            auto headless = std::make_unique<platform::headless::HeadlessPlatform>(
                testing::testBundle(bundle.path()),
                platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
                std::make_shared<platform::headless::CapturedOutputStream>());
            platform::installEnvironment(headless->environment());
            audio = headless->processAudio;
            audio->setDefaultOutputDevice("BuiltInSpeakerDevice");
            auto delegate = std::make_shared<LiveWorkDelegate>();
            if (row.systemOutput) {
                delegate->tap = std::make_shared<audio::SystemOutputTap>();
                delegate->tap->activate();
                delegate->tap->run(boost::asio::make_strand(runtime.backgroundExecutor()), [](auto&&...) {},
                                   [](audio::SystemOutputTap&) {});
                device = delegate->tap->aggregateDeviceID();
                ASSERT_TRUE(audio->isRunning(device));
            }
            for (int thread = 0; thread < 2; ++thread)
                boost::asio::post(runtime.backgroundExecutor(),
                                  [busy = row.poolBusy] { std::this_thread::sleep_for(busy); });
            if (row.backup) {
                delegate->backup = meeting::MicrophoneBackupWriter::make(backupPath);
                for (std::size_t block = 0; block < blocks; ++block) {
                    std::string bytes;
                    for (std::size_t sample = block * blockSamples; sample < (block + 1) * blockSamples; ++sample) {
                        bytes += char(sample & 0xff);
                        bytes += char(sample >> 8);
                    }
                    delegate->backup->write(std::make_shared<const std::string>(std::move(bytes)), [] {});
                }
            }
            headless->application->setDelegate(std::move(delegate));
            EXPECT_NO_THROW(platform::headless::endProcess(headless, runtime));
            EXPECT_FALSE(platform::hasEnvironment());
            runtime.uninstall();
        }
        if (row.systemOutput) {
            EXPECT_FALSE(audio->objectExists(device));
        }
        if (row.backup) {
            std::vector<std::int16_t> expected(blocks * blockSamples);
            for (std::size_t index = 0; index < expected.size(); ++index)
                expected[index] = std::int16_t(index);
            EXPECT_EQ(testing::wavShortSamples(backupPath), expected);
        }
    }
}

// The live work a person may have going as they quit.
enum class LiveWork {
    eventSocketBackingOff,
    voiceModeListening,
    downloadPollHeld,
    dictationWidgetShown,
    menuQuitAwaitingShutdown,
    microphoneRecording,
    microphoneAndSystemOutputRecording,
};

// What the backend does meanwhile.
enum class BackendBehaviour { answering, holdingHealth, holdingShutdown, trickling, gone };

std::string nameOf(LiveWork work)
{
    switch (work) {
    case LiveWork::eventSocketBackingOff:
        return "EventSocketBackingOff";
    case LiveWork::voiceModeListening:
        return "VoiceModeListening";
    case LiveWork::downloadPollHeld:
        return "DownloadPollHeld";
    case LiveWork::dictationWidgetShown:
        return "DictationWidgetShown";
    case LiveWork::menuQuitAwaitingShutdown:
        return "MenuQuitAwaitingShutdown";
    case LiveWork::microphoneRecording:
        return "MicrophoneRecording";
    case LiveWork::microphoneAndSystemOutputRecording:
        return "MicrophoneAndSystemOutputRecording";
    }
    return "?";
}

std::string nameOf(BackendBehaviour behaviour)
{
    switch (behaviour) {
    case BackendBehaviour::answering:
        return "Answering";
    case BackendBehaviour::holdingHealth:
        return "HoldingHealth";
    case BackendBehaviour::holdingShutdown:
        return "HoldingShutdown";
    case BackendBehaviour::trickling:
        return "Trickling";
    case BackendBehaviour::gone:
        return "Gone";
    }
    return "?";
}

// The threads of this process by their ids.
std::set<pid_t> processThreads()
{
    std::set<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(pid_t(std::stoi(entry.path().filename().string())));
    return threads;
}

// The threads the runtime runs its work on: the network thread and each of the pool's, the pool's
// found by holding every one of them at once.
std::set<pid_t> workerThreads(runtime::Runtime& runtime, unsigned poolThreads = 2)
{
    std::set<pid_t> threads;
    std::mutex mutex;
    std::latch allHeld(poolThreads);
    std::vector<std::future<void>> ran;
    const auto noteThread = [&] {
        std::lock_guard lock(mutex);
        threads.insert(::gettid());
    };
    for (unsigned thread = 0; thread < poolThreads; ++thread) {
        auto task = std::make_shared<std::packaged_task<void()>>([&] {
            noteThread();
            allHeld.arrive_and_wait();
        });
        ran.push_back(task->get_future());
        boost::asio::post(runtime.backgroundExecutor(), [task] { (*task)(); });
    }
    auto network = std::make_shared<std::packaged_task<void()>>(noteThread);
    ran.push_back(network->get_future());
    boost::asio::post(runtime.networkExecutor(), [network] { (*network)(); });
    for (auto& done : ran)
        done.wait();
    return threads;
}

// The network's first name lookup starts the thread its resolver runs getaddrinfo on, which goes
// only with the network itself, as the runtime goes (in main(), as it returns): made now, it is
// counted with what was there before.
void startNetworkResolver(runtime::Runtime& runtime)
{
    auto resolver = std::make_shared<boost::asio::ip::tcp::resolver>(runtime.networkExecutor());
    std::promise<void> resolved;
    resolver->async_resolve("localhost", "0", [&resolved, resolver](auto&&...) { resolved.set_value(); });
    resolved.get_future().wait();
}

// The delegate with its live work as main() ends the process: the termination (the delegate's
// applicationWillTerminate), then the process's end (the delegate let go while the environment is
// there, the workers stopped, the environment and the platform gone).
class ProcessEndTable : public testing::AppDelegateTest,
                        public ::testing::WithParamInterface<std::tuple<LiveWork, BackendBehaviour>> {
protected:
    static constexpr std::uint32_t chunkFrames = 1'600;

    ProcessEndTable()
    {
        if (!records())
            return;
        backend->seedSettings("/settings/transcription",
                              R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                              R"("selected_model":"whisper-small","live_transcription_by_default":true})");
        platform->audioEngines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
        platform->processAudio->setDefaultOutputDevice("BuiltInSpeakerDevice");
        if (work() == LiveWork::microphoneAndSystemOutputRecording) {
            // The whole output is captured (a system at 14.2); its device hands on only the cycles the test delivers.
            platform->processInfo->setOperatingSystemVersion({14, 2, 0});
            platform->processAudio->setTapFormat(systemFormat);
            platform->processAudio->setCycleTiming(48'000u * 36'000u);
        } else {
            platform->processInfo->setOperatingSystemVersion({13, 0, 0});
        }
    }

    static LiveWork work() { return std::get<0>(GetParam()); }
    static BackendBehaviour behaviour() { return std::get<1>(GetParam()); }
    static bool records()
    {
        return work() == LiveWork::microphoneRecording || work() == LiveWork::microphoneAndSystemOutputRecording;
    }

    // Runs the main loop, virtual time moving, until `done` holds or `span` has passed.
    bool runUntil(const std::function<bool()>& done, runtime::Duration span = std::chrono::seconds(10))
    {
        const auto until = env.clock().now() + span;
        while (!done() && env.clock().now() < until)
            env.fastForwardBy(std::chrono::milliseconds(100));
        return done();
    }

    void startLiveWork()
    {
        using namespace std::chrono_literals;
        switch (work()) {
        case LiveWork::eventSocketBackingOff:
            EXPECT_TRUE(runUntil([&] { return socket->isReconnecting(); }));
            break;
        case LiveWork::voiceModeListening: {
            auto& voiceMode = VoiceModeCoordinator::shared();
            run(voiceMode.start()).value();
            EXPECT_TRUE(env.runUntil([&] { return voiceMode.phase.get().is(VoiceModePhase::Kind::listening); }));
            break;
        }
        case LiveWork::downloadPollHeld:
            downloads->start(client());
            EXPECT_TRUE(runUntil([&] { return backend->pendingDelays() > 0 && !requestsTo("/models/download/active").empty(); }));
            break;
        case LiveWork::dictationWidgetShown:
            delegate->statusBarManager->transcriptionController->show(false);
            runFor(1s);
            EXPECT_TRUE(delegate->statusBarManager->transcriptionController->isWidgetOpen());
            break;
        case LiveWork::menuQuitAwaitingShutdown:
            dynamic_cast<platform::headless::HeadlessMenu&>(*platform->application->mainMenu()).invokeItem("Quit Nuvlo Client");
            EXPECT_TRUE(runUntil([&] { return !requestsTo("/shutdown").empty(); }));
            EXPECT_FALSE(platform->application->isTerminated());
            break;
        case LiveWork::microphoneRecording:
        case LiveWork::microphoneAndSystemOutputRecording: {
            recorder = delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator()->ensureSession();
            run(recorder->startRecording()).value();
            ASSERT_EQ(recorder->connectionState.get(), meeting::ConnectionState::recording) << recorder->statusMessage.get();
            backupFolder = recorder->recordingBackupFolder();
            ASSERT_TRUE(backupFolder);
            for (int chunk = 0; chunk < 10; ++chunk) {
                env.fastForwardBy(100ms);
                ASSERT_TRUE(capture.deliverMicrophone(*platform->audioEngines->engines().back(), chunkFrames));
                if (work() == LiveWork::microphoneAndSystemOutputRecording) {
                    const auto devices = platform->processAudio->runningDevices();
                    ASSERT_EQ(devices.size(), 1u);
                    ASSERT_TRUE(capture.deliverSystemCycle(*platform->processAudio, devices[0], systemFormat));
                }
                env.settle();
            }
            break;
        }
        }
    }

    // The stand-in's /health and /shutdown as the column has them from now on.
    void applyBackendBehaviour()
    {
        using namespace std::chrono_literals;
        using testing::ScriptedAnswer;
        switch (behaviour()) {
        case BackendBehaviour::answering:
            backend->script("POST", "/shutdown", {ScriptedAnswer::json(200, R"({"status":"success"})")});
            break;
        case BackendBehaviour::holdingHealth:
            backend->script("GET", "/health", {ScriptedAnswer::hanging()});
            break;
        case BackendBehaviour::holdingShutdown:
            backend->script("POST", "/shutdown", {ScriptedAnswer::hanging()});
            break;
        case BackendBehaviour::trickling: {
            // A byte every half second: each answer takes longer than the whole bound.
            const std::string health = R"({"status":"ok"})";
            const std::string shutdown = R"({"status":"success"})";
            std::vector<std::string> healthPieces;
            for (char byte : health)
                healthPieces.push_back(std::string(1, byte));
            std::vector<std::string> shutdownPieces;
            for (char byte : shutdown)
                shutdownPieces.push_back(std::string(1, byte));
            backend->script("GET", "/health", {ScriptedAnswer::inPieces(healthPieces, 500ms, "application/json")});
            backend->script("POST", "/shutdown", {ScriptedAnswer::inPieces(shutdownPieces, 500ms, "application/json")});
            break;
        }
        case BackendBehaviour::gone:
            backend->stopListening();
            backend->dropConnections();
            break;
        }
    }

    static inline const auto systemFormat = platform::audio::AudioStreamBasicDescription::float32(48'000, 2, true);
    std::unique_ptr<testing::LiveTranscriptionPeer> peer =
        records() ? std::make_unique<testing::LiveTranscriptionPeer>(*backend) : nullptr;
    testing::NumberedCapture capture;
    std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder;
    std::optional<std::filesystem::path> backupFolder;
};

TEST_P(ProcessEndTable, TheQuitEndsWithinItsBoundThrowsNothingAndLeavesNoThreadOfTheClient)
{
    using namespace std::chrono_literals;
    using testing::ScriptedAnswer;
    const auto workers = workerThreads(env.runtime());
    ASSERT_EQ(workers.size(), 3u);
    startNetworkResolver(env.runtime());
    const auto threadsBefore = processThreads();
    switch (work()) {
    case LiveWork::eventSocketBackingOff: {
        testing::WebSocketScript refused;
        refused.rejectStatus = 503;
        backend->scriptWebSocket("/ws", refused);
        break;
    }
    case LiveWork::voiceModeListening: {
        scriptVoiceModeReady();
        break;
    }
    case LiveWork::downloadPollHeld:
        backend->script("GET", "/models/download/active", {ScriptedAnswer::hanging()});
        break;
    case LiveWork::menuQuitAwaitingShutdown:
        backend->script("POST", "/shutdown", {ScriptedAnswer::hanging()});
        break;
    default:
        break;
    }
    launch();
    runFor(1s);
    startLiveWork();
    if (HasFatalFailure())
        return;
    applyBackendBehaviour();

    // The application holds the delegate as main()'s does, and nothing else does.
    const std::weak_ptr<AppDelegate> released = std::exchange(delegate, nullptr);
    const std::weak_ptr<meeting::LiveTranscriptionViewModel> releasedRecorder = std::exchange(recorder, nullptr);
    const auto bound = BackendLaunch::terminationBound();
    // The backend's exchange has the bound, and a recording's sockets have it once more for their close.
    const auto quitBound = records() ? 2 * bound : bound;
    const auto quitAt = env.clock().now();
    EXPECT_NO_THROW(env.whileBlocked(3 * quitBound, [&] { platform->application->terminate(); }));
    EXPECT_LE(env.clock().now() - quitAt, quitBound);
    EXPECT_TRUE(platform->application->isTerminated());

    const auto endAt = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(env.whileBlocked(10s, [&] { platform::headless::endProcess(platform, env.runtime()); }));
    // Only kept work still queued may hold the end, and that for its bound in real time.
    EXPECT_LT(std::chrono::steady_clock::now() - endAt, runtime::Runtime::defaultKeptWorkBound);
    EXPECT_FALSE(platform);
    EXPECT_FALSE(platform::hasEnvironment());
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(releasedRecorder.expired());

    auto expectedThreads = threadsBefore;
    for (const auto thread : workers)
        expectedThreads.erase(thread);
    EXPECT_EQ(processThreads(), expectedThreads);

    if (!records())
        return;
    // A backend still there was told of each live stream's end, behind all its audio.
    if (behaviour() != BackendBehaviour::gone) {
        EXPECT_EQ(peer->connectionCount(), work() == LiveWork::microphoneAndSystemOutputRecording ? 2u : 1u);
        for (const auto& connection : peer->connections()) {
            SCOPED_TRACE(connection.source);
            EXPECT_TRUE(connection.terminated);
            EXPECT_EQ(connection.audioAfterTerminate, 0u);
        }
    }
    // Every frame the recording accepted is in a whole backup.
    for (const auto& entry : std::filesystem::directory_iterator(*backupFolder))
        testing::expectHeaderSizesEndAtTheFile(entry.path());
    const auto microphone = testing::RecordingBackup::microphoneIn(*backupFolder);
    EXPECT_EQ(microphone.sampleRate, 16'000);
    EXPECT_TRUE(microphone.samples == capture.microphoneBytes())
        << microphone.samples.size() << " of " << capture.microphoneBytes().size() << " bytes";
    if (work() != LiveWork::microphoneAndSystemOutputRecording)
        return;
    std::vector<std::filesystem::path> systemBackups;
    for (const auto& folder : std::filesystem::directory_iterator(home.path() / "Documents/Nuvlo/Recordings"))
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (!entry.path().filename().string().starts_with("Microphone-"))
                systemBackups.push_back(entry.path());
    ASSERT_EQ(systemBackups.size(), 1u);
    testing::expectHeaderSizesEndAtTheFile(systemBackups[0]);
    const auto system = testing::RecordingBackup::systemAudioAt(systemBackups[0]);
    EXPECT_TRUE(system.samples == capture.systemBytes())
        << system.samples.size() << " of " << capture.systemBytes().size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    LiveWorkAndBackends, ProcessEndTable,
    ::testing::Combine(::testing::Values(LiveWork::eventSocketBackingOff, LiveWork::voiceModeListening,
                                         LiveWork::downloadPollHeld, LiveWork::dictationWidgetShown,
                                         LiveWork::menuQuitAwaitingShutdown, LiveWork::microphoneRecording,
                                         LiveWork::microphoneAndSystemOutputRecording),
                       ::testing::Values(BackendBehaviour::answering, BackendBehaviour::holdingHealth,
                                         BackendBehaviour::holdingShutdown, BackendBehaviour::trickling,
                                         BackendBehaviour::gone)),
    [](const auto& info) { return nameOf(std::get<0>(info.param)) + "_" + nameOf(std::get<1>(info.param)); });

} // namespace
} // namespace nuvlo
