// A meeting recording that runs until it is killed, for the tests that kill it:
//
//   nuvlo-recorder-child microphone|global
//
// $HOME holds the stand-in's port file and credentials; the backups go beneath it. The headless
// microphone gets 100 ms of noise for every 100 ms of virtual time, as fast as the recorder takes
// it; with "global" the system is 14.2 and a noisy application plays into the global output tap.
// It prints "recording" once the recording has started, and ends with the process that started it.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Services/Security/RefusedFileLog.h"
#include "Support/AudioFeed.h"
#include "Support/BackendClientTest.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StartedTask.h"

namespace {

using namespace nuvlo;
using namespace std::chrono_literals;
namespace headless = platform::headless;

struct Recording {
    explicit Recording(const std::filesystem::path& home, bool globalOutput)
        : platform(std::make_unique<headless::HeadlessPlatform>(
              headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR)
                                                      / "NuvloClient.app/Contents/MacOS/NuvloClient"),
              headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.string()}}),
              std::make_shared<headless::CapturedOutputStream>()))
    {
        platform::installEnvironment(platform->environment());
        platform->processInfo->setOperatingSystemVersion({globalOutput ? 14 : 13, globalOutput ? 2 : 0, 0});
        platform->processAudio->setDefaultOutputDevice("BuiltInSpeakerDevice");
        if (globalOutput) {
            // One cycle per 100 ms of virtual time.
            platform->processAudio->setCycleTiming(4'800);
            const auto player = platform->processAudio->addProcess({.pid = 812, .bundleID = "org.sample.Player", .isRunningOutput = true});
            platform->processAudio->setProcessSignal(player, [](std::uint64_t frame, std::uint32_t channel) {
                return float(std::int16_t((frame * 2 + channel) * 2654435761u >> 13)) / 65536.0f;
            });
        }
        engines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
        const auto log = std::make_shared<headless::HeadlessSystemLog>(nullptr);
        auto credentials = std::make_shared<BackendCredentialStore>(
            platform->fileSystem, BackendCredentialStore::credentialsFile(home), std::uint32_t(::getuid()),
            std::make_shared<RefusedFileLog>(platform::SystemLogger(log, "com.nuvlo.client", "BackendCredentialStore")));
        client = std::make_unique<APIClient>(
            nuvlo::testing::clientConfiguration(home, {"NuvloClient"}, platform->fileSystem, std::move(credentials), log,
                                         std::make_shared<headless::HeadlessAlertFactory>()),
            false);
    }

    bool start()
    {
        nuvlo::testing::StartedTask<void> refresh(client->updatePortAndCheckStatus());
        if (!env.runUntil([&] { return refresh.done(); }))
            return false;
        model = meeting::LiveTranscriptionViewModel::make({client.get(), engines, {}});
        nuvlo::testing::StartedTask<void> start(model->startRecording());
        return env.runUntil([&] { return start.done(); }, std::chrono::seconds(30))
               && model->connectionState.get() == meeting::ConnectionState::recording;
    }

    // Never returns: the test kills the process.
    [[noreturn]] void feedNoise()
    {
        nuvlo::testing::AudioFeed microphone({.declaredRate = 16'000, .trueRate = 16'000, .channels = 1, .bufferSpan = 100ms});
        while (true) {
            env.fastForwardBy(microphone.device().bufferSpan);
            const auto buffer = microphone.next();
            auto engine = engines->engines().back();
            std::thread audioThread([&] { engine->deliver(buffer); });
            audioThread.join();
        }
    }

    nuvlo::testing::RuntimeTestEnvironment env;
    std::unique_ptr<headless::HeadlessPlatform> platform;
    std::shared_ptr<headless::HeadlessAudioEngineFactory> engines = std::make_shared<headless::HeadlessAudioEngineFactory>();
    std::unique_ptr<APIClient> client;
    std::shared_ptr<meeting::LiveTranscriptionViewModel> model;
};

} // namespace

int main(int argc, char** argv)
{
    // Nothing is left running when the test goes, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char* home = std::getenv("HOME");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!home || (mode != "microphone" && mode != "global")) {
        std::cerr << "usage: HOME=<home> nuvlo-recorder-child microphone|global\n";
        return 2;
    }
    Recording recording(home, mode == "global");
    if (!recording.start()) {
        std::cerr << "the recording did not start: " << (recording.model ? recording.model->statusMessage.get() : "no backend") << "\n";
        return 1;
    }
    std::cout << "recording" << std::endl;
    recording.feedNoise();
}
